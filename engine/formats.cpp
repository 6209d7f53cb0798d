/*
 * Answers questions about output settings from fixed tables and arithmetic, without opening an
 * encoder or a file. The WMA functions list and label the presets, the MP3 ones pair bit rates
 * with sample rates, and the last two derive the input sample type and the data rate from a set of
 * parameters. Apart from the WMA table, built once at its first use, nothing is kept between
 * calls.
 */
#include "formats.h"

#include <cstdio>

namespace quorvel::engine {

const std::vector<WmaProfile>& wmaProfileTable()
{
    // wmav2 takes at least 24 kbit/s, at most 48 kHz and two channels, and
    // needs at least about 0.5 bit per sample and channel to fit a block.
    static const std::vector<WmaProfile> table = {
        {192000, 48000, 2}, {160000, 44100, 2}, {128000, 44100, 2}, {96000, 44100, 2},
        {80000, 44100, 2},  {64000, 44100, 2},  {48000, 32000, 2},  {48000, 44100, 1},
        {40000, 32000, 1},  {32000, 22050, 2},  {32000, 22050, 1},  {24000, 16000, 1},
    };
    return table;
}

std::string wmaProfileName(const WmaProfile& profile)
{
    // Whole kilohertz lose the decimals: 48000 gives "48", 44100 gives "44.1".
    char rate[32];
    if (profile.sampleRate % 1000 == 0)
        std::snprintf(rate, sizeof rate, "%d", profile.sampleRate / 1000);
    else
        std::snprintf(rate, sizeof rate, "%.1f", profile.sampleRate / 1000.0);
    char text[96];
    std::snprintf(text, sizeof text, "%d kbit/s, %s kHz, %s", profile.bitRate / 1000, rate,
                  profile.channels == 1 ? "mono" : "stereo");
    return text;
}

int mp3SampleRateFor(int kbps)
{
    // Each pair chosen here must also pass mp3Allows: 144 is missing from its MPEG-1 list, hence
    // 24000.
    switch (kbps) {
    case 8:
    case 16:
    case 24:
    case 32:
    case 40:
    case 48:
    case 56:
    case 64:
        return 22050;
    case 80:
        return 32000;
    case 144:
        return 24000;
    case 96:
    case 112:
    case 128:
    case 160:
    case 192:
    case 224:
    case 256:
    case 320:
        return 44100;
    default:
        return 0;
    }
}

bool mp3Allows(int kbps, int sampleRate)
{
    static const int mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // The pointer carries no length, so both lists must keep exactly the 14 entries that the loop
    // reads.
    auto has = [kbps](const int* list) {
        for (int i = 0; i < 14; ++i)
            if (list[i] == kbps)
                return true;
        return false;
    };
    switch (sampleRate) {
    case 32000:
    case 44100:
    case 48000:
        return has(mpeg1);
    case 8000:
    case 11025:
    case 12000:
    case 16000:
    case 22050:
    case 24000:
        return has(mpeg2);
    default:
        return false;
    }
}

SampleType inputSampleType(const EncodeParams& params)
{
    if (params.format != OutputFormat::Wav)
        return SampleType::Float32;
    return params.bitsPerSample == 8 ? SampleType::U8 : SampleType::S16;
}

long long fileBytesPerSecond(const EncodeParams& params)
{
    // Widened before multiplying, so that the product is not limited to int.
    if (params.format == OutputFormat::Wav)
        return static_cast<long long>(params.sampleRate) * params.channels * (params.bitsPerSample / 8);
    // Compressed size follows the bit rate alone: 128000 bits give 16000 bytes per second.
    return params.bitRate / 8;
}

}  // namespace quorvel::engine
