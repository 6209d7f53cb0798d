// The codec libraries are mapped only when the first WMA or MP3 encoder is
// made: a program that is open, lists devices or records WAV does not carry
// them.
#include "capture_engine.h"
#include "codec_module.h"
#include "encoder.h"
#include "engine_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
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

// The module's C interface, called directly as the engine calls it.
const quorvel_codecs& moduleInterface()
{
    void* module = dlopen((std::string(QUORVEL_BINARY_DIR) + "/libquorvel-codecs.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw std::runtime_error(dlerror());
    auto entry = reinterpret_cast<quorvel_codecs_entry>(dlsym(module, QUORVEL_CODECS_ENTRY));
    if (!entry)
        throw std::runtime_error("the module has no entry");
    return *entry();
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

using Handle = std::unique_ptr<quorvel_codecs_encoder, void (*)(quorvel_codecs_encoder*)>;

Handle newHandle(const quorvel_codecs& codecs)
{
    return Handle(codecs.create(), codecs.destroy);
}

// Every failure comes back as a status and a text the handle keeps; a handle
// whose open failed has made no file and takes no data.
TEST(CodecModuleInterface, AFailedOpenReportsWhyLeavesNoFileAndTakesNoData)
{
    const quorvel_codecs& codecs = moduleInterface();
    ASSERT_EQ(codecs.version, QUORVEL_CODECS_VERSION);
    enginetest::ScratchDir dir;
    struct Case {
        quorvel_codecs_params params;
        std::string path;
        const char* expect;
    };
    const Case cases[] = {
        {{QUORVEL_CODECS_MP3, 44100, 2, 144000}, dir.file("rate.mp3"), "MP3 encoder refuses 144 kbit/s"},
        {{QUORVEL_CODECS_WMA, 44100, 2, 8000}, dir.file("rate.wma"), "WMA encoder refuses 8 kbit/s"},
        {{QUORVEL_CODECS_MP3, 44100, 3, 128000}, dir.file("channels.mp3"), "MP3 encoder"},
        {{0, 44100, 2, 128000}, dir.file("wav.wav"), "no such format"},
        {{QUORVEL_CODECS_WMA, 44100, 2, 128000},
         "/nonexistent-dir/rec.wma",
         "Cannot create the file \"/nonexistent-dir/rec.wma\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        Handle encoder = newHandle(codecs);
        ASSERT_TRUE(encoder);
        EXPECT_STREQ(codecs.error(encoder.get()), "");
        EXPECT_EQ(codecs.open(encoder.get(), &c.params, c.path.c_str()), -1);
        EXPECT_NE(std::string(codecs.error(encoder.get())).find(c.expect), std::string::npos)
            << codecs.error(encoder.get());
        EXPECT_FALSE(fileExists(c.path));

        const float samples[4] = {};
        EXPECT_EQ(codecs.write(encoder.get(), samples, sizeof samples), -1);
        EXPECT_STREQ(codecs.error(encoder.get()), "The encoder is not open.");
        EXPECT_EQ(codecs.write_silence(encoder.get(), sizeof samples), -1);
        EXPECT_EQ(codecs.finish(encoder.get()), -1);
        EXPECT_EQ(codecs.samples_written(encoder.get()), 0);
    }
}

TEST(CodecModuleInterface, AnOpenEncoderWritesItsFileAndClearsTheErrorOfTheLastCall)
{
    const quorvel_codecs& codecs = moduleInterface();
    enginetest::ScratchDir dir;
    for (int format : {QUORVEL_CODECS_WMA, QUORVEL_CODECS_MP3}) {
        SCOPED_TRACE(format);
        const std::string path = dir.file(format == QUORVEL_CODECS_WMA ? "take.wma" : "take.mp3");
        const quorvel_codecs_params params = {format, 44100, 2, 128000};
        Handle encoder = newHandle(codecs);
        ASSERT_EQ(codecs.open(encoder.get(), &params, path.c_str()), 0) << codecs.error(encoder.get());
        EXPECT_STREQ(codecs.error(encoder.get()), "");
        // A second open of the same handle is refused and leaves it as it was.
        EXPECT_EQ(codecs.open(encoder.get(), &params, dir.file("other").c_str()), -1);
        EXPECT_STREQ(codecs.error(encoder.get()), "The encoder is already open.");
        EXPECT_FALSE(fileExists(dir.file("other")));

        const std::vector<float> sound = enginetest::tone(440, 44100, 2, 44100);
        ASSERT_EQ(codecs.write(encoder.get(), sound.data(), sound.size() * sizeof(float)), 0);
        EXPECT_STREQ(codecs.error(encoder.get()), "") << "a call that works clears the last failure";
        ASSERT_EQ(codecs.write_silence(encoder.get(), 4410 * 2 * sizeof(float)), 0);
        EXPECT_EQ(codecs.samples_written(encoder.get()), 44100 + 4410);
        ASSERT_EQ(codecs.finish(encoder.get()), 0) << codecs.error(encoder.get());
        encoder.reset();

        const enginetest::Probe probe = enginetest::probe(path);
        EXPECT_EQ(probe.sampleRate, 44100);
        EXPECT_EQ(probe.channels, 2);
        EXPECT_NEAR(probe.duration - probe.startTime, 1.1, 0.1);
    }
}

// A handle destroyed before its file is finished closes the file as it
// stands; the header, kept up to date while recording, still says how long
// it is.
TEST(CodecModuleInterface, AHandleDestroyedUnfinishedLeavesAFileThatStatesItsLength)
{
    const quorvel_codecs& codecs = moduleInterface();
    enginetest::ScratchDir dir;
    for (int format : {QUORVEL_CODECS_WMA, QUORVEL_CODECS_MP3}) {
        SCOPED_TRACE(format);
        const std::string path = dir.file(format == QUORVEL_CODECS_WMA ? "cut.wma" : "cut.mp3");
        const quorvel_codecs_params params = {format, 44100, 1, 64000};
        Handle encoder = newHandle(codecs);
        ASSERT_EQ(codecs.open(encoder.get(), &params, path.c_str()), 0) << codecs.error(encoder.get());
        const std::vector<float> sound = enginetest::tone(440, 44100, 1, 2 * 44100);
        ASSERT_EQ(codecs.write(encoder.get(), sound.data(), sound.size() * sizeof(float)), 0);
        encoder.reset();
        EXPECT_NEAR(enginetest::probe(path).duration, 2.0, 0.25);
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

// A module of another version than the program's is not used: its table may
// hold other functions, or the same ones meaning other things.
TEST(CodecModule, OfAnotherVersionIsRefused)
{
    using namespace enginetest;
    ASSERT_TRUE(serverReachable()) << "no sound server is reachable";
    ScratchDir dir;
    const std::string program = dir.file("engine_record_helper");
    int status = -1;
    run("cp " + quote(QUORVEL_RECORD_HELPER) + " " + quote(program) + " && cp " + quote(QUORVEL_STALE_CODEC_MODULE) +
            " " + quote(dir.file("libquorvel-codecs.so")),
        &status);
    ASSERT_EQ(status, 0);
    const std::string output =
        run(quote(program) + " " + quote(dir.file("take.mp3")) + " 2 rate=44100 channels=1 mp3=2 seconds=0.2 2>&1",
            &status);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("The encoders cannot be loaded: " + dir.file("libquorvel-codecs.so") +
                          " is of another version than the program."),
              std::string::npos)
        << output;
}

}  // namespace
