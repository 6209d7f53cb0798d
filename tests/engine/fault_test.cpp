// Faults of the sound server and of the disk, each with a server or a file
// system of the test's own: a server that stops answering (SIGSTOP) during a
// call and during a recording, the default device changing or a device going
// away between the list and the start, a server that comes up only after the
// first call, and a disk that fills up.
#include "capture_engine.h"
#include "engine_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quorvel::engine;
using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The tone of a file, from its middle half second.
double toneOf(const std::string& path)
{
    std::vector<float> pcm = decodeMono(path);

    if (pcm.size() < 44100)
        return 0;
    std::vector<float> middle(pcm.begin() + static_cast<long>(pcm.size() / 2 - 11025),
                              pcm.begin() + static_cast<long>(pcm.size() / 2 + 11025));
    return toneFrequency(middle, 44100);
}

class Fault : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<OwnServer>(dir.path());
        ASSERT_TRUE(server->ready()) << "the test's own sound server did not start";
    }
    void TearDown() override
    {
        if (server)
            server->thaw();
        server.reset();
    }

    ScratchDir dir;
    std::unique_ptr<OwnServer> server;
    RecordingSettings settings;
};

}  // namespace

// A server that does not answer costs a call about two seconds, on an open
// connection and on a new one, and the error says which server it is.
TEST_F(Fault, AFrozenServerIsAnErrorWithinTwoSecondsThatNamesIt)
{
    CaptureEngine engine;
    ASSERT_FALSE(engine.devices().empty());
    server->freeze();
    for (const char* connection : {"open", "new"}) {
        SCOPED_TRACE(connection);
        auto began = Clock::now();
        std::string error = errorOf([&] { engine.devices(); });
        double took = since(began);
        EXPECT_NE(error.find("The sound server (" + server->address() + ")"), std::string::npos) << error;
        EXPECT_NE(error.find("does not answer"), std::string::npos) << error;
        EXPECT_GE(took, 1.5);
        EXPECT_LT(took, 3.0);
    }
    settings.fileName = dir.file("frozen.wav");
    auto began = Clock::now();
    EXPECT_NE(errorOf([&] { engine.start(settings); }).find("does not answer"), std::string::npos);
    EXPECT_LT(since(began), 3.0);
    server->thaw();
    EXPECT_FALSE(engine.devices().empty()) << "the engine works again once the server answers";
}

// A server frozen while recording ends the recording: the file keeps what
// came, the end handler hears why, and the next call raises it once.
TEST_F(Fault, AServerFrozenWhileRecordingEndsTheRecording)
{
    CaptureEngine engine;
    std::string reason;
    std::atomic<int> ends{0};
    engine.setEndHandler([&](const std::string& why) {
        reason = why;
        ++ends;
    });
    settings.fileName = dir.file("stalled.wav");
    engine.start(settings);
    sleepFor(1.0);
    server->freeze();
    auto frozen = Clock::now();
    ASSERT_TRUE(waitForEnd(engine, 6.0)) << "the recording went on with a frozen server";
    EXPECT_LT(since(frozen), 4.5);
    sleepFor(0.1);  // a watch for a second call of the end handler
    EXPECT_EQ(ends.load(), 1);
    EXPECT_NE(reason.find("stopped delivering sound"), std::string::npos) << reason;
    EXPECT_EQ(errorOf([&] { engine.wmaProfiles(); }), reason);
    EXPECT_EQ(errorOf([&] { engine.stop(); }), "");
    EXPECT_GT(decodedFrames(settings.fileName), 44100 / 2);
}

// A source that delivers nothing for a while (its device suspended) while
// the server answers is no frozen server: the recording goes on, the pause
// becomes silence of its length, and the file's length is the time that
// passed between start and stop.
TEST_F(Fault, ASourcePausedWhileRecordingBecomesSilenceOfItsLength)
{
    // PipeWire (0.3.65) resumes the sink, but the links of the streams that
    // were connected to it stay paused: a recording stream open across the
    // suspension gets only silence afterwards, at the full rate and with no
    // event that would tell it, so the recording cannot go on with sound.
    if (soundServerIsPipeWire())
        GTEST_SKIP() << "PipeWire: a recording stream open across a suspended sink gets only silence after it resumes";
    for (double pause : {1.5, 5.0}) {
        SCOPED_TRACE(testing::Message() << pause << " s pause");
        CaptureEngine engine;
        std::atomic<int> ends{0};
        engine.setEndHandler([&](const std::string&) { ++ends; });
        settings.fileName = dir.file("paused.wav");
        settings.channels = 1;
        engine.start(settings);
        auto started = Clock::now();
        sleepFor(2.0);
        int status = -1;
        server->pactl("suspend-sink own_low 1", &status);
        ASSERT_EQ(status, 0);
        auto suspended = Clock::now();
        sleepFor(pause);
        server->pactl("suspend-sink own_low 0", &status);
        ASSERT_EQ(status, 0);
        const double paused = since(suspended);
        sleepFor(2.0);
        EXPECT_TRUE(engine.recording()) << "the recording ended during the pause";
        const double recorded = since(started);
        EXPECT_EQ(errorOf([&] { engine.stop(); }), "");
        EXPECT_EQ(ends.load(), 0);

        std::vector<float> pcm = decodeMono(settings.fileName);
        EXPECT_NEAR(static_cast<double>(pcm.size()) / 44100, recorded, 0.15) << "the file's length is not the time";
        // The longest quiet stretch is the pause.
        long long quiet = 0, longest = 0;
        for (float v : pcm) {
            quiet = std::abs(v) < 0.01f ? quiet + 1 : 0;
            longest = std::max(longest, quiet);
        }
        EXPECT_NEAR(static_cast<double>(longest) / 44100, paused, 0.25);
        std::vector<float> before(pcm.begin() + 22050, pcm.begin() + 66150);
        std::vector<float> after(pcm.end() - 66150, pcm.end() - 22050);
        EXPECT_NEAR(toneFrequency(before, 44100), 440, 5);
        EXPECT_NEAR(toneFrequency(after, 44100), 440, 5);
    }
}

// The device index means the device of the list that was read: after the
// default changes, Start records that device and not the new default; after
// it has gone, Start says so and records nothing.
TEST_F(Fault, StartRecordsTheDeviceOfTheListThatWasRead)
{
    CaptureEngine engine;
    std::vector<std::string> devices = engine.devices();
    int high = indexOf(devices, "Monitor of High");
    ASSERT_GE(high, 1) << "the default (Low) comes first";
    server->pactl("set-default-source own_high.monitor");
    ASSERT_EQ(engine.pins(high).size(), 0u);

    settings.deviceIndex = high;
    settings.fileName = dir.file("high.wav");
    engine.start(settings);
    sleepFor(1.5);
    engine.stop();
    EXPECT_NEAR(toneOf(settings.fileName), 1000.0, 20.0) << "another device was recorded";

    // The default itself is the server's default at the time of the start.
    settings.deviceIndex = -1;
    settings.fileName = dir.file("default.wav");
    engine.start(settings);
    sleepFor(1.5);
    engine.stop();
    EXPECT_NEAR(toneOf(settings.fileName), 1000.0, 20.0);

    int low = indexOf(devices, "Monitor of Low");
    std::string module = server->pactl("list short modules | grep 'sink_name=own_low' | cut -f1");
    server->pactl("unload-module " + module);
    settings.deviceIndex = low;
    settings.fileName = dir.file("gone.wav");
    std::string error = errorOf([&] { engine.start(settings); });
    EXPECT_EQ(error.rfind("The audio device \"Monitor of Low\" is no longer available.", 0), 0u) << error;
    EXPECT_FALSE(engine.recording());
    EXPECT_NE(access(settings.fileName.c_str(), F_OK), 0);
}

// Without a server the lists fail, and a start once the server is there
// records from its default device.
TEST(NoServerAtFirst, AStartAfterTheServerComesUpRecordsFromTheDefault)
{
    ScratchDir dir;
    std::string saved = getenv("PULSE_SERVER") ? getenv("PULSE_SERVER") : "";
    std::string socket = dir.file("own-server/native");
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    CaptureEngine engine;
    EXPECT_EQ(errorOf([&] { engine.devices(); }).rfind("No sound server is running", 0), 0u);
    {
        OwnServer server(dir.path());
        ASSERT_TRUE(server.ready());
        ASSERT_EQ(server.address(), "unix:" + socket);
        RecordingSettings settings;
        settings.fileName = dir.file("later.wav");
        engine.start(settings);
        sleepFor(1.5);
        engine.stop();
        EXPECT_NEAR(toneOf(settings.fileName), 440.0, 10.0);
    }
    setenv("PULSE_SERVER", saved.c_str(), 1);
}

// A disk that fills up while recording (a small file system of the test's
// own, made in a mount namespace of the recording process): the recording
// ends with the system's reason and the file plays to its end and states the
// length that plays.
TEST(DiskFull, TheRecordingEndsAndTheFileStatesItsTrueLength)
{
    ScratchDir dir;
    int status = 0;
    run("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs " + quote(dir.path()) + "' 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "cannot mount a small file system here (no user namespaces)";
    struct Case {
        const char* name;
        const char* format;
        const char* size;
    };
    // Each disk holds the first 5 seconds that Start asks room for, and fills
    // up a few seconds later.
    for (const Case& c :
         {Case{"full.wav", "0", "1100k"}, Case{"full.wma", "1", "240k"}, Case{"full.mp3", "2", "240k"}}) {
        SCOPED_TRACE(c.name);
        std::string disk = dir.file("disk");
        mkdir(disk.c_str(), 0700);
        std::string kept = dir.file(c.name);
        // Records until the disk is full, then copies the file out of the
        // namespace before it goes.
        std::string script = "mount -t tmpfs -o size=" + std::string(c.size) + " tmpfs " + quote(disk) + " && " +
                             quote(QUORVEL_RECORD_HELPER) + " " + quote(disk + "/" + c.name) + " " + c.format +
                             " seconds=12 2>" + quote(dir.file("stderr")) + "; cp " + quote(disk + "/" + c.name) + " " +
                             quote(kept);
        run("unshare -rm sh -c " + quote(script), &status);
        std::ifstream err(dir.file("stderr"));
        std::string stderrText((std::istreambuf_iterator<char>(err)), {});
        EXPECT_NE(stderrText.find("No space left on device"), std::string::npos) << stderrText;
        Probe info = probe(kept);
        ASSERT_GT(info.sampleRate, 0) << "the file does not open";
        double decoded = static_cast<double>(decodedFrames(kept)) / info.sampleRate;
        EXPECT_GT(decoded, 1.0);
        EXPECT_NEAR(info.duration, decoded, 0.5);
    }
}
