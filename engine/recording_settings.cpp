/*
 * Turns recording settings into encoder parameters, refusing what the chosen format cannot take.
 * WAV passes on the caller's channels, sample size and rate, WMA takes its values from a profile
 * table, and MP3 derives its sample rate from the bit rate. The first check that fails throws an
 * Error, so no partly filled parameters are returned.
 */
#include "recording_settings.h"

#include "error.h"
#include "out_of_range.h"

#include <iterator>

namespace quorvel::engine {

namespace {

std::string mp3RateList()
{
    std::string list;
    for (size_t i = 0; i < std::size(kMp3Bitrates); ++i) {
        // The separator goes before the second entry and later ones, with "or" before the last:
        // three rates a, b and c read "a, b or c".
        if (i > 0)
            list += i + 1 == std::size(kMp3Bitrates) ? " or " : ", ";
        list += std::to_string(kMp3Bitrates[i]);
    }
    return list;
}

}  // namespace

// An index outside the table gives 0 rather than an Error.
int mp3KbpsAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= std::size(kMp3Bitrates))
        return 0;
    return kMp3Bitrates[index];
}

EncodeParams encodeParamsFor(const RecordingSettings& s)
{
    EncodeParams p;
    p.format = s.format;
    switch (s.format) {
    case OutputFormat::Wav:
        if (s.channels != 1 && s.channels != 2)
            throw Error("A WAV recording takes 1 or 2 channels, not " + std::to_string(s.channels) + ".");
        if (s.bitsPerSample != 8 && s.bitsPerSample != 16)
            throw Error("A WAV recording takes samples of 1 or 2 bytes, not " + std::to_string(s.bitsPerSample) +
                        " bits.");
        if (s.sampleRate < 1000 || s.sampleRate > 192000)
            throw Error("A WAV recording takes a sample rate from 1000 to 192000 Hz, not " +
                        std::to_string(s.sampleRate) + " Hz.");
        p.channels = s.channels;
        p.bitsPerSample = s.bitsPerSample;
        p.sampleRate = s.sampleRate;
        break;
    case OutputFormat::Wma: {
        const auto& table = wmaProfileTable();
        // -1 stands for the first profile; other negative values are refused below, and the
        // message quotes the index as it was given.
        int index = s.wmaProfile == -1 ? 0 : s.wmaProfile;
        if (index < 0 || static_cast<size_t>(index) >= table.size())
            throw Error(outOfRange("WMA profile", s.wmaProfile, table.size(), "profiles"));
        const WmaProfile& profile = table[static_cast<size_t>(index)];
        p.channels = profile.channels;
        p.sampleRate = profile.sampleRate;
        p.bitRate = profile.bitRate;
        break;
    }
    case OutputFormat::Mp3:
        if (mp3SampleRateFor(s.mp3Kbps) == 0)
            throw Error("An MP3 recording takes one of the bit rates " + mp3RateList() +
                        " kbit/s (bit-rate index 0 to " + std::to_string(std::size(kMp3Bitrates) - 1) + ").");
        if (s.channels != 1 && s.channels != 2)
            throw Error("An MP3 recording takes 1 or 2 channels, not " + std::to_string(s.channels) + ".");
        p.channels = s.channels;
        // From kbit/s to bit/s: 128 becomes 128000. The settings' own sample rate is not consulted
        // for MP3.
        p.bitRate = s.mp3Kbps * 1000;
        p.sampleRate = mp3SampleRateFor(s.mp3Kbps);
        break;
    default:
        throw Error("The output format " + std::to_string(static_cast<int>(s.format)) +
                    " is unknown: it is 0 for WAV, 1 for WMA or 2 for MP3.");
    }
    if (s.fileName.empty())
        throw Error("No output file name is set.");
    // -1 itself passes, and no upper bound is tested here.
    if (s.pinIndex < -1)
        throw Error("The input index " + std::to_string(s.pinIndex) + " is out of range.");
    return p;
}

}  // namespace quorvel::engine
