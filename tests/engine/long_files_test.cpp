// Recordings past the 32-bit sizes of their formats, on small files: the WAV
// encoder with its RIFF limit set low switches to RF64 in place, and the MP3
// Info frame without its byte count, as players read them. (bench_long_files
// makes real 4.5 GiB files.)
#include "encoder.h"
#include "engine_support.h"
#include "mp3_info_tag.h"
#include "players.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace quorvel::engine;
using namespace enginetest;

namespace {

uint64_t le(const std::string& s, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

uint32_t be32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// What the players make of a file, against the seconds it holds.
void expectPlayersRead(const std::string& path, bool mp3, double seconds)
{
    const testsupport::PlayerLengths p = testsupport::playerLengths(path, mp3);
    EXPECT_NEAR(p.ffprobeStated, seconds, 0.06) << "ffprobe";
    EXPECT_NEAR(p.ffmpegDecoded, seconds, 0.06) << "ffmpeg";
    if (p.gstStated >= 0 || p.gstDecoded >= 0) {
        EXPECT_NEAR(p.gstStated, seconds, 0.06) << "gst-discoverer";
        EXPECT_NEAR(p.gstDecoded, seconds, 0.06) << "GStreamer";
    }
    if (p.mediainfoStated >= 0) {
        EXPECT_NEAR(p.mediainfoStated, seconds, 0.06) << "mediainfo";
    }
    if (mp3 && p.mpg123Decoded >= 0) {
        EXPECT_NEAR(p.mpg123Decoded, seconds, 0.06) << "mpg123";
    }
    const std::string warnings = run("ffprobe -v warning -i " + quote(path) + " 2>&1 >/dev/null");
    EXPECT_EQ(warnings, "") << "ffprobe warns";
}

// Past its RIFF limit a WAV file is rewritten in place as RF64: "RF64", the
// JUNK chunk become ds64 with the 64-bit sizes, the data chunk's size 0 (to
// the end of the file); below the limit it stays a plain RIFF file with its
// JUNK chunk. Either way, finished or cut short, the players read it whole.
TEST(WavEncoder, PastItsRiffLimitBecomesRf64InPlace)
{
    const int rate = 8000;
    const uint64_t limit = 40000;  // 2.5 s of 16-bit mono
    struct Case {
        const char* name;
        double seconds;
        bool finished;
        bool rf64;
    } cases[] = {
        {"below the limit", 2.0, true, false},
        {"past it", 6.0, true, true},
        {"past it, cut short", 6.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        EncodeParams p;
        p.format = OutputFormat::Wav;
        p.sampleRate = rate;
        p.channels = 1;
        p.bitsPerSample = 16;
        const std::string path = dir.file("t.wav"), cut = dir.file("cut.wav");
        std::vector<float> t = tone(440, rate, 1, static_cast<long long>(rate * c.seconds));
        std::vector<int16_t> pcm(t.size());
        for (size_t i = 0; i < t.size(); ++i)
            pcm[i] = static_cast<int16_t>(t[i] * 32767);
        auto encoder = openWavEncoder(p, path, limit);
        const size_t fragment = static_cast<size_t>(rate / 50);
        for (size_t at = 0; at < pcm.size(); at += fragment)
            encoder->write(pcm.data() + at, std::min(fragment, pcm.size() - at) * 2);
        std::string file;
        if (c.finished) {
            encoder->finish();
            file = readAll(path);
        } else {
            run("cp " + quote(path) + " " + quote(cut));
            file = readAll(cut);
            encoder->finish();
        }
        const uint64_t data = file.size() - 80;
        ASSERT_EQ(data, pcm.size() * 2);
        EXPECT_EQ(file.substr(8, 4), "WAVE");
        EXPECT_EQ(file.substr(48, 4), "fmt ");
        EXPECT_EQ(file.substr(72, 4), "data");
        if (c.rf64) {
            EXPECT_EQ(file.substr(0, 4), "RF64");
            EXPECT_EQ(le(file, 4, 4), 0xFFFFFFFFu);
            EXPECT_EQ(file.substr(12, 4), "ds64");
            EXPECT_EQ(le(file, 16, 4), 28u);
            EXPECT_EQ(le(file, 20, 8), 72 + data) << "ds64's RIFF size";
            EXPECT_EQ(le(file, 28, 8), data) << "ds64's data size";
            EXPECT_EQ(le(file, 36, 8), data / 2) << "ds64's sample count";
            EXPECT_EQ(le(file, 76, 4), 0u);
        } else {
            EXPECT_EQ(file.substr(0, 4), "RIFF");
            EXPECT_EQ(le(file, 4, 4), 72 + data);
            EXPECT_EQ(file.substr(12, 4), "JUNK");
            EXPECT_EQ(le(file, 76, 4), data);
        }
        expectPlayersRead(c.finished ? path : cut, false, c.seconds);
        if (!c.rf64) {
            EXPECT_NEAR(testsupport::playerLengths(path, false).soxDecoded, c.seconds, 0.06) << "sox";
        }
    }
}

// An MP3 file past 4 GiB leaves the byte count out of its Info frame: the
// fields after it move up, and players read the length from the frame count
// alone, with no complaint that the size does not match. Shown here on a
// short file whose frame is rewritten so.
TEST(Mp3InfoFrame, WithoutItsByteCountStatesTheLengthFromTheFrames)
{
    ScratchDir dir;
    EncodeParams p;
    p.format = OutputFormat::Mp3;
    p.sampleRate = 44100;
    p.channels = 2;
    p.bitRate = 128000;
    const std::string path = dir.file("t.mp3");
    {
        std::vector<float> pcm = tone(440, p.sampleRate, 2, p.sampleRate * 3);
        auto encoder = Encoder::create(p, path);
        encoder->write(pcm.data(), pcm.size() * sizeof(float));
        encoder->finish();
    }
    std::string file = readAll(path);
    const size_t tag = file.find("Info");
    ASSERT_NE(tag, std::string::npos);
    ASSERT_EQ(be32(file, tag + 4), 0x0Fu) << "the muxer's frame has all four fields";
    const uint32_t frames = be32(file, tag + 8);
    const std::string toc = file.substr(tag + 16, 100);
    const std::string lame = file.substr(tag + 120, 28);

    std::vector<uint8_t> frame(file.begin(), file.begin() + 1024);
    ASSERT_TRUE(dropInfoByteCount(frame.data(), frame.size(), tag));
    EXPECT_FALSE(dropInfoByteCount(frame.data(), frame.size(), tag)) << "dropped twice";
    std::memcpy(file.data(), frame.data(), frame.size());
    std::ofstream(path, std::ios::binary) << file;

    EXPECT_EQ(be32(file, tag + 4), 0x0Du) << "frames, table of contents, quality";
    EXPECT_EQ(be32(file, tag + 8), frames);
    EXPECT_EQ(file.substr(tag + 12, 100), toc);
    EXPECT_EQ(file.substr(tag + 116, 28), lame) << "the LAME tag up to its music length";
    EXPECT_EQ(be32(file, tag + 116 + 28), 0u) << "the music length, a 32-bit byte count too";
    expectPlayersRead(path, true, 3.0);
}

}  // namespace
