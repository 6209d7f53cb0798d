// The encode path alone, fed with generated PCM: every MP3 bit rate, every
// WMA profile, the WAV layouts, silence for holes and the settings the
// encoders refuse.
#include "capture_engine.h"
#include "encoder.h"
#include "engine_support.h"
#include "formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace quorvel::engine;
using namespace enginetest;

namespace {

// Builds the number from the lowest byte up, so 48 00 00 00 in hex gives 72 whatever the host's
// byte order. Each char goes through uint8_t first: where char is signed, a byte of 0x80 or more
// would otherwise spread its sign over the higher bits. There is no bounds check, so at + 3 must
// lie inside the string.
uint32_t le32(const std::string& s, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

// Feeds the tone in uneven pieces, as the server's fragments come, some
// splitting a sample frame.
void feed(Encoder& encoder, const std::vector<float>& pcm)
{
    auto bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    // Both steps, 3527 and 1763, are odd, so pieces do not line up with the 4 bytes of a float. In
    // stereo the first write ends 7 bytes into the 441st frame (3527 = 440 * 8 + 7), and the
    // encoder has to keep that remainder for the next call.
    size_t total = pcm.size() * sizeof(float), at = 0, step = 3527;
    while (at < total) {
        size_t n = std::min(step, total - at);
        encoder.write(bytes + at, n);
        at += n;
        step = step == 3527 ? 1763 : 3527;
    }
}

}  // namespace

// The parameter is an index into kMp3Bitrates, not a rate.
class Mp3Rates : public ::testing::TestWithParam<int> {};

TEST_P(Mp3Rates, FileHasExactlyTheIndexBitRateAndDuration)
{
    ScratchDir dir;
    int kbps = kMp3Bitrates[GetParam()];
    EncodeParams p;
    p.format = OutputFormat::Mp3;
    p.channels = 2;
    p.bitRate = kbps * 1000;
    p.sampleRate = mp3SampleRateFor(kbps);
    // Fatal, because a rate of 0 would also make the tone below zero frames long.
    ASSERT_GT(p.sampleRate, 0);
    const long long frames = p.sampleRate;  // one second
    std::string path = dir.file("t.mp3");
    {
        // The inner scope destroys the encoder after finish(), so the file is probed and decoded
        // when nothing holds it open any more.
        auto encoder = Encoder::create(p, path);
        feed(*encoder, tone(440, p.sampleRate, 2, frames));
        encoder->finish();
    }
    Probe info = probe(path);
    EXPECT_EQ(info.codec, "mp3");
    EXPECT_EQ(info.sampleRate, p.sampleRate);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bitRate, kbps * 1000);
    // The Info header's delay and padding give back exactly what went in.
    std::vector<float> decoded = decodeMono(path);
    EXPECT_EQ(static_cast<long long>(decoded.size()), frames);
    // A sample frame joined wrongly across two writes would spoil the tone although the length
    // still fits, so the pitch is checked as well.
    EXPECT_NEAR(toneFrequency(decoded, p.sampleRate), 440.0, 5.0);
}

// The end of the range is exclusive: the indexes are 0 to 17.
INSTANTIATE_TEST_SUITE_P(AllEighteen, Mp3Rates, ::testing::Range(0, 18));

class WmaProfiles : public ::testing::TestWithParam<size_t> {};

TEST_P(WmaProfiles, FileHasTheProfileSettings)
{
    ScratchDir dir;
    // The index picks a row, and channels, bit rate and sample rate are all taken from it, since
    // the encoder is tested on the combination.
    const WmaProfile& profile = wmaProfileTable()[GetParam()];
    EncodeParams p;
    p.format = OutputFormat::Wma;
    p.channels = profile.channels;
    p.bitRate = profile.bitRate;
    p.sampleRate = profile.sampleRate;
    const long long frames = p.sampleRate;
    std::string path = dir.file("t.wma");
    {
        auto encoder = Encoder::create(p, path);
        feed(*encoder, tone(440, p.sampleRate, p.channels, frames));
        encoder->finish();
    }
    Probe info = probe(path);
    EXPECT_EQ(info.codec, "wmav2");
    EXPECT_EQ(info.formatName, "asf");
    EXPECT_EQ(info.sampleRate, profile.sampleRate);
    EXPECT_EQ(info.channels, profile.channels);
    // The encoder rounds the rate to whole bytes per block.
    EXPECT_NEAR(static_cast<double>(info.bitRate), profile.bitRate, profile.bitRate * 0.01);
    std::vector<float> decoded = decodeMono(path);
    // Nothing lost; at most the silence that completes the last block.
    EXPECT_GE(static_cast<long long>(decoded.size()), frames);
    EXPECT_LE(static_cast<long long>(decoded.size()), frames + 2048);
    EXPECT_NEAR(toneFrequency(decoded, p.sampleRate), 440.0, 5.0);
}

// The range follows the table's size, so a row added to the table is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Table, WmaProfiles, ::testing::Range<size_t>(0, wmaProfileTable().size()));

TEST(WmaProfileList, NamedByRateAndOrderedFromHighToLowQuality)
{
    const auto& table = wmaProfileTable();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(wmaProfileName(table[0]), "192 kbit/s, 48 kHz, stereo");
    // This profile is built on the spot, to check the rounding: 22050 Hz is named with one
    // decimal, as 22.1 kHz.
    EXPECT_EQ(wmaProfileName({32000, 22050, 1}), "32 kbit/s, 22.1 kHz, mono");
    // Starts at 1 because each row is compared with the one before it. Equal bit rates may stand
    // next to each other, so the order among those is not checked here.
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_LE(table[i].bitRate, table[i - 1].bitRate) << i;
        EXPECT_GE(table[i].bitRate, 24000);
        EXPECT_LE(table[i].sampleRate, 48000);
    }
    CaptureEngine engine;
    auto names = engine.wmaProfiles();
    // Fatal, since the loop below indexes both lists with the same i. The names must keep the
    // table's order, so that a position in one list means the same profile in the other.
    ASSERT_EQ(names.size(), table.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], wmaProfileName(table[i]));
}

TEST(WavEncoder, WritesThePcmAsGivenUnderAValidHeader)
{
    struct Case {
        int channels, bytes, rate;
    };
    for (Case c : {Case{1, 1, 8000}, Case{2, 1, 11025}, Case{1, 2, 22050}, Case{2, 2, 44100}}) {
        SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.bytes << "B " << c.rate << "Hz");
        ScratchDir dir;
        EncodeParams p;
        p.format = OutputFormat::Wav;
        p.channels = c.channels;
        p.bitsPerSample = 8 * c.bytes;
        p.sampleRate = c.rate;
        EXPECT_EQ(inputSampleType(p), c.bytes == 1 ? SampleType::U8 : SampleType::S16);
        // A recognisable byte pattern with an odd length (for 8-bit mono),
        // delivered with a hole in the middle.
        std::string pcm;
        // 7 shares no factor with 256, so the low bytes run through all 256 values before they
        // repeat, and a byte lost or doubled shows up as a shift in the comparisons below.
        for (int i = 0; i < 3000 * c.channels * c.bytes; ++i)
            pcm += static_cast<char>(i * 7 + 1);
        // Five sample frames: 5 bytes for 8-bit mono, 20 for 16-bit stereo. With the 3000 bytes of
        // PCM the mono case comes to 3005, the one odd total among the four.
        const size_t hole = static_cast<size_t>(5 * c.channels * c.bytes);
        std::string path = dir.file("t.wav");
        {
            auto encoder = Encoder::create(p, path);
            // 1000 is a multiple of each layout's frame size (1, 2 or 4 bytes), so the hole starts
            // on a frame border.
            encoder->write(pcm.data(), 1000);
            encoder->writeSilence(hole);
            encoder->write(pcm.data() + 1000, pcm.size() - 1000);
            encoder->finish();
        }
        std::string file = readAll(path);
        ASSERT_GE(file.size(), 80u);
        // 8-bit mono ends on an even sample count (a sample of silence
        // more), so the data chunk needs no pad byte, which some players
        // misread.
        const size_t data = pcm.size() + hole;
        // Rounds up to even: 3005 becomes 3006, and an even total stays as it is.
        const size_t stated = data + data % 2;
        // A RIFF header with room kept (a JUNK chunk) for the 64-bit sizes
        // of an RF64 one.
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        // The explicit length of 8 keeps the zero bytes, at which a plain literal would end. The
        // size 0x1c is 28, so the chunk that starts at 12 ends at 12 + 8 + 28 = 48, where "fmt "
        // is expected.
        EXPECT_EQ(file.substr(12, 8), std::string("JUNK\x1c\0\0\0", 8));
        EXPECT_EQ(file.substr(48, 4), "fmt ");
        EXPECT_EQ(file.substr(72, 4), "data");
        // The RIFF size leaves out its own first 8 bytes: of the 80 bytes before the samples 72
        // count. For 8-bit mono that is 72 + 3006 = 3078, in a file of 3086 bytes.
        EXPECT_EQ(le32(file, 4), 72 + stated);
        EXPECT_EQ(le32(file, 76), stated);
        EXPECT_EQ(file.size(), 80 + stated);
        if (data % 2 != 0) {
            EXPECT_EQ(file[80 + data], '\x80');
        }
        EXPECT_EQ(file.substr(80, 1000), pcm.substr(0, 1000));
        // Silence is the middle of the sample range: 0x80 for unsigned 8-bit samples, 0 for signed
        // 16-bit ones.
        EXPECT_EQ(file.substr(80 + 1000, hole), std::string(hole, c.bytes == 1 ? '\x80' : '\0'));
        EXPECT_EQ(file.substr(80 + 1000 + hole, pcm.size() - 1000), pcm.substr(1000));
        Probe info = probe(path);
        EXPECT_EQ(info.codec, c.bytes == 1 ? "pcm_u8" : "pcm_s16le");
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
    }
}

// A file cut short at any moment (the program killed, the machine off) is
// one that players read: the header states what is already in the file, and
// what was taken in is in the file but for the encoder's own lag. Snapshots
// copied while the encoder writes stand for the file a kill leaves.
TEST(Encoders, AFileCutShortAtAnyMomentStatesWhatItHolds)
{
    struct Case {
        const char* name;
        OutputFormat format;
        int rate, channels, bits, bitRate;
    };
    const Case cases[] = {
        {"WAV 8-bit mono", OutputFormat::Wav, 11025, 1, 8, 0},
        {"WAV 16-bit stereo", OutputFormat::Wav, 44100, 2, 16, 0},
        {"WMA 192 kbit/s", OutputFormat::Wma, 48000, 2, 0, 192000},
        {"WMA 32 kbit/s stereo", OutputFormat::Wma, 22050, 2, 0, 32000},
        {"WMA 24 kbit/s mono", OutputFormat::Wma, 16000, 1, 0, 24000},
        {"MP3 8 kbit/s", OutputFormat::Mp3, mp3SampleRateFor(8), 2, 0, 8000},
        {"MP3 16 kbit/s", OutputFormat::Mp3, mp3SampleRateFor(16), 1, 0, 16000},
        {"MP3 128 kbit/s", OutputFormat::Mp3, mp3SampleRateFor(128), 2, 0, 128000},
    };
    // Seconds of input, in rising order because the write position runs on from one cut to the
    // next. The last must stay below the 4 seconds of tone made for each case.
    const double cuts[] = {0.61, 1.37, 2.02, 3.53};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        EncodeParams p;
        p.format = c.format;
        p.sampleRate = c.rate;
        p.channels = c.channels;
        p.bitsPerSample = c.bits ? c.bits : 16;
        p.bitRate = c.bitRate;
        const std::string path = dir.file("t");
        std::vector<float> pcm = tone(440, c.rate, c.channels, static_cast<long long>(c.rate * 4));
        // The input in the layout the encoder takes.
        std::string input;
        if (inputSampleType(p) == SampleType::Float32) {
            input.assign(reinterpret_cast<const char*>(pcm.data()), pcm.size() * sizeof(float));
        } else {
            for (float v : pcm) {
                if (c.bits == 8) {
                    // Moves -1..1 to 1..255 around the silent value 128.
                    input += static_cast<char>(static_cast<uint8_t>(128 + v * 127));
                } else {
                    // Written low byte first, as the S16 input is laid out in the file.
                    auto s = static_cast<int16_t>(v * 32767);
                    input += static_cast<char>(s & 0xFF);
                    input += static_cast<char>((s >> 8) & 0xFF);
                }
            }
        }
        // Input bytes divided by the number of frames: 1 for 8-bit mono, 4 for 16-bit stereo, 8
        // for stereo floats.
        const size_t frameBytes = input.size() / (pcm.size() / static_cast<size_t>(c.channels));
        // Fragments of 20 ms plus one byte, so some end inside a sample.
        const size_t fragment = frameBytes * static_cast<size_t>(c.rate / 50) + 1;
        std::vector<std::string> snapshots;
        {
            auto encoder = Encoder::create(p, path);
            size_t at = 0;
            for (double cut : cuts) {
                // The cast drops the fraction of a frame, so a cut falls on a whole frame: 1.37 s
                // at 11025 Hz is 15104.25 frames, hence 15104 bytes in 8-bit mono. The min below
                // shortens the last fragment to stop exactly there.
                const size_t until = frameBytes * static_cast<size_t>(cut * c.rate);
                while (at < until) {
                    size_t n = std::min(fragment, until - at);
                    encoder->write(input.data() + at, n);
                    at += n;
                }
                snapshots.push_back(dir.file("cut" + std::to_string(snapshots.size())));
                int status = -1;
                // Copied while the encoder is still open and before finish(), so sound that it
                // holds in memory is missing from the copy, as it would be after a kill.
                run("cp " + quote(path) + " " + quote(snapshots.back()), &status);
                ASSERT_EQ(status, 0);
            }
            encoder->finish();
        }
        for (size_t i = 0; i < snapshots.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "cut after " << cuts[i] << " s");
            const Probe info = probe(snapshots[i]);
            const double stated = info.duration - info.startTime;
            // Frames divided by the rate give seconds, comparable with both the header's length
            // and the cut. For the cut at 2.02 s the bounds below allow 1.87 to 2.03 s.
            const double decoded = static_cast<double>(decodedFrames(snapshots[i])) / c.rate;
            EXPECT_NEAR(stated, decoded, 0.05) << "the header does not state what the file holds";
            EXPECT_GE(decoded, cuts[i] - 0.15) << "sound taken in has not reached the file";
            EXPECT_LE(decoded, cuts[i] + 0.01);
            if (c.format == OutputFormat::Wav) {
                std::string file = readAll(snapshots[i]);
                // Even sizes, and nothing but whole data after the chunk: an
                // odd size, or one stray byte after it, some players take for
                // a broken file.
                EXPECT_EQ(le32(file, 76) % 2, 0u);
                EXPECT_EQ(le32(file, 4), le32(file, 76) + 72);
                EXPECT_EQ(file.size() % 2, 0u) << "an odd byte after the data chunk";
            }
        }
        if (c.format == OutputFormat::Mp3) {
            // The LAME tag's encoder delay is the one the finished file states.
            auto delayOf = [](const std::string& file) {
                size_t tag = file.find("Info");
                if (tag == std::string::npos || tag + 144 > file.size())
                    return -1;
                // The delay is a 12-bit number: all of byte 141 and the upper half of byte 142,
                // counted from the tag. The bytes 0x24 and 0x05 give 0x240, which is 576.
                return static_cast<int>(static_cast<uint8_t>(file[tag + 141])) << 4 |
                       static_cast<uint8_t>(file[tag + 142]) >> 4;
            };
            const int finished = delayOf(readAll(path));
            // Also rules out the -1 for a missing tag, with which the comparisons below could pass
            // though no file had one.
            EXPECT_GT(finished, 0);
            for (const std::string& snapshot : snapshots)
                EXPECT_EQ(delayOf(readAll(snapshot)), finished);
        }
    }
}

TEST(CompressedEncoders, AHoleBecomesSilenceOfItsLength)
{
    for (OutputFormat format : {OutputFormat::Mp3, OutputFormat::Wma}) {
        SCOPED_TRACE(static_cast<int>(format));
        ScratchDir dir;
        EncodeParams p;
        p.format = format;
        p.channels = 2;
        p.sampleRate = 44100;
        p.bitRate = 128000;
        std::string path = dir.file("t");
        const long long toneFrames = 22050, holeFrames = 22050;
        {
            auto encoder = Encoder::create(p, path);
            feed(*encoder, tone(440, 44100, 2, toneFrames));
            // The hole is given in bytes of the input layout: 22050 frames * 2 channels * 4 bytes
            // = 176400.
            encoder->writeSilence(static_cast<size_t>(holeFrames) * 2 * sizeof(float));
            feed(*encoder, tone(440, 44100, 2, toneFrames));
            // Counted in frames, not in single channel values, and with the hole included: 66150.
            EXPECT_EQ(encoder->samplesWritten(), 2 * toneFrames + holeFrames);
            encoder->finish();
        }
        std::vector<float> decoded = decodeMono(path);
        // Fatal, because level() reads the decoded samples without a bounds check.
        ASSERT_GE(static_cast<long long>(decoded.size()), 2 * toneFrames + holeFrames);
        if (format == OutputFormat::Mp3) {
            EXPECT_EQ(static_cast<long long>(decoded.size()), 2 * toneFrames + holeFrames);
        }
        // The middle of the hole is quiet, the middle of each tone is not.
        auto level = [&](long long from) {
            // 2000 frames at 44100 Hz are about 45 ms, some 20 periods of the tone, so the peak is
            // met wherever the window starts.
            float peak = 0;
            for (long long i = from; i < from + 2000; ++i)
                peak = std::max(peak, std::abs(decoded[static_cast<size_t>(i)]));
            return peak;
        };
        EXPECT_GT(level(toneFrames / 2), 0.3f);
        // The window starts at frame 33075, a quarter of a second from either tone, so what the
        // codec smears over the edges stays out of it.
        EXPECT_LT(level(toneFrames + holeFrames / 2), 0.01f);
        EXPECT_GT(level(toneFrames + holeFrames + toneFrames / 2), 0.3f);
    }
}

TEST(Encoders, RefusedSettingsAreErrorsAndMakeNoFile)
{
    struct Case {
        OutputFormat format;
        int channels, rate, bitRate;
        const char* expect;
    };
    for (Case c : {Case{OutputFormat::Wma, 2, 44100, 8000, "WMA encoder refuses 8 kbit/s"},
                   Case{OutputFormat::Wma, 2, 96000, 128000, "WMA encoder refuses"},
                   Case{OutputFormat::Mp3, 2, 44100, 144000, "MP3 encoder refuses 144 kbit/s at 44100 Hz"},
                   Case{OutputFormat::Mp3, 3, 44100, 128000, "MP3 encoder refuses"}}) {
        SCOPED_TRACE(c.expect);
        ScratchDir dir;
        EncodeParams p;
        p.format = c.format;
        p.channels = c.channels;
        p.sampleRate = c.rate;
        p.bitRate = c.bitRate;
        std::string path = dir.file("refused");
        try {
            // The refusal must come from create() itself, before any sound is written. The failure
            // noted on the next line does not end the test, so the remaining cases still run.
            Encoder::create(p, path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Searched for as a part of the message, since some of the expected texts are just its
            // beginning.
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
        EXPECT_FALSE(exists(path));
    }
}

TEST(Encoders, UnwritablePathNamesThePathAndTheReason)
{
    for (OutputFormat format : {OutputFormat::Wav, OutputFormat::Wma, OutputFormat::Mp3}) {
        EncodeParams p;
        p.format = format;
        p.bitRate = 128000;
        try {
            // A directory that does not exist fails for root too, which a missing write permission
            // would not.
            Encoder::create(p, "/nonexistent-dir/rec.out");
            ADD_FAILURE() << "no error for format " << static_cast<int>(format);
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Cannot create the file \"/nonexistent-dir/rec.out\": No such file or directory.");
        }
    }
}
