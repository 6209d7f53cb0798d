// The codec libraries are mapped only when the first WMA or MP3 encoder is
// made: a program that is open, lists devices or records WAV does not carry
// them.
#include "capture_engine.h"
#include "encoder.h"
#include "engine_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

TEST(CodecModule, LoadsAtTheFirstCompressedFormatAndNotBefore)
{
    using namespace quorvel::engine;
    {
        CaptureEngine engine;
        engine.wmaProfiles();
    }
    EXPECT_FALSE(mapped("libquorvel-codecs.so"));
    EXPECT_FALSE(mapped("libavcodec.so"));

    std::string wavPath = ::testing::TempDir() + "codec_module_test.wav";
    EncodeParams wav;
    wav.format = OutputFormat::Wav;
    auto wavEncoder = Encoder::create(wav, wavPath);
    ASSERT_TRUE(wavEncoder);
    wavEncoder->finish();
    EXPECT_FALSE(mapped("libavcodec.so")) << "WAV needs no codec library";
    std::remove(wavPath.c_str());

    std::string path = ::testing::TempDir() + "codec_module_test.mp3";
    EncodeParams params;
    params.format = OutputFormat::Mp3;
    params.sampleRate = 44100;
    params.channels = 2;
    params.bitRate = 128000;
    auto encoder = Encoder::create(params, path);
    ASSERT_TRUE(encoder);
    encoder->finish();
    EXPECT_TRUE(mapped("libquorvel-codecs.so"));
    EXPECT_TRUE(mapped("libavcodec.so"));
    std::remove(path.c_str());
}

TEST(CodecModule, RefusalsInsideTheModuleComeBackAsErrors)
{
    using namespace quorvel::engine;
    EncodeParams params;
    params.format = OutputFormat::Mp3;
    params.sampleRate = 44100;
    params.channels = 2;
    params.bitRate = 144000;  // MPEG-1 layer III has no 144 kbit/s
    try {
        Encoder::create(params, ::testing::TempDir() + "refused.mp3");
        FAIL() << "a bit rate the format lacks was accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("144"), std::string::npos) << e.what();
    }
}

// The module is code that runs with the recorder's rights: it is loaded from
// beside the program only, never from the folder above, which may be one that
// anybody can write to (a program in /tmp/x, a module in /tmp).
TEST(CodecModule, IsLoadedFromBesideTheProgramAndNotFromTheFolderAbove)
{
    using namespace enginetest;
    ASSERT_TRUE(serverReachable()) << "no sound server is reachable";
    ScratchDir dir;
    const std::string program = dir.file("x/engine_record_helper");
    const std::string module = std::string(QUORVEL_BINARY_DIR) + "/libquorvel-codecs.so";
    int status = -1;
    run("mkdir " + quote(dir.file("x")) + " && cp " + quote(QUORVEL_RECORD_HELPER) + " " + quote(program) + " && cp " +
            quote(module) + " " + quote(dir.path()),
        &status);
    ASSERT_EQ(status, 0);
    const std::string record =
        quote(program) + " " + quote(dir.file("x/take.mp3")) + " 2 rate=44100 channels=1 mp3=2 seconds=0.2 2>&1";

    std::string output = run(record, &status);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("The encoders cannot be loaded"), std::string::npos) << output;

    run("cp " + quote(module) + " " + quote(dir.file("x")), &status);
    ASSERT_EQ(status, 0);
    output = run(record, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("stopped"), std::string::npos) << output;
}

}  // namespace
