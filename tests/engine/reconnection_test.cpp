// A recording through a sound server that restarts and a device that goes
// away, each on a server of the test's own: what comes back is recorded on
// into the same file, the time without sound as silence; what stays away
// ends the recording after the wait, with a file that keeps everything.
#include "capture_engine.h"
#include "engine_support.h"
#include "process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quorvel::engine;
using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A decoded recording: where its longest quiet stretch is, and the tone of a
// stretch of it.
struct Decoded {
    explicit Decoded(const std::string& path)
    {
        Probe info = probe(path);
        rate = info.sampleRate;
        pcm = decodeMono(path);
        // An MP3 begins with its encoder's delay, which plays as nothing.
        skip = static_cast<long long>(info.startTime * rate);
        long long run = 0;
        for (long long i = skip; i < static_cast<long long>(pcm.size()); ++i) {
            run = std::abs(pcm[static_cast<size_t>(i)]) < 0.01f ? run + 1 : 0;
            if (run > quietFrames) {
                quietFrames = run;
                quietEnd = i + 1;
            }
        }
    }
    double length() const { return rate > 0 ? static_cast<double>(pcm.size() - skip) / rate : 0; }
    double quiet() const { return rate > 0 ? static_cast<double>(quietFrames) / rate : 0; }
    double quietFrom() const { return rate > 0 ? static_cast<double>(quietEnd - quietFrames - skip) / rate : 0; }
    // The tone from `from` seconds into the recording, for `seconds`.
    double toneAt(double from, double seconds) const
    {
        auto first = static_cast<size_t>(skip + static_cast<long long>(from * rate));
        auto count = static_cast<size_t>(seconds * rate);
        if (rate <= 0 || first + count > pcm.size())
            return 0;
        std::vector<float> part(pcm.begin() + static_cast<long>(first), pcm.begin() + static_cast<long>(first + count));
        return toneFrequency(part, rate);
    }

    int rate = 0;
    std::vector<float> pcm;
    long long skip = 0;
    long long quietFrames = 0, quietEnd = 0;
};

// The module numbers of the "High" sink and, under PulseAudio, of the tone
// that plays into it.
std::vector<std::string> highModules(const OwnServer& server)
{
    std::vector<std::string> modules;
    for (const char* what : {"sink_name=own_high", "sink=own_high"}) {
        std::string line = server.pactl("list short modules | grep -- '" + std::string(what) + "' | cut -f1");
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (!line.empty())
            modules.push_back(line);
    }
    return modules;
}

// PipeWire has no tone module: there the tone is a client that plays into the
// sink (the server's script starts one; addHigh() starts the next).
pid_t g_highTone = -1;

void stopHighTone(const OwnServer& server)
{
    if (g_highTone > 0) {
        kill(g_highTone, SIGTERM);
        waitpid(g_highTone, nullptr, 0);
        g_highTone = -1;
    } else {
        run("pkill -TERM -g " + std::to_string(server.processGroup()) + " -f 'tone 1000 Hz'");
    }
}

void removeHigh(const OwnServer& server)
{
    // A tone left without its sink would move on to the other one.
    if (soundServerIsPipeWire())
        stopHighTone(server);
    for (const std::string& module : highModules(server))
        server.pactl("unload-module " + module + " 2>/dev/null");
}

// The "High" sink again, with the same name and the same tone; once a
// recording records from it (within `wait` seconds), its clock is started
// again at that recording's latency.
bool addHigh(const OwnServer& server, double wait = 2.0, Clock::time_point* made = nullptr)
{
    int a = -1, b = 0;
    server.pactl("load-module module-null-sink sink_name=own_high sink_properties=device.description=High", &a);
    if (made)
        *made = Clock::now();
    if (soundServerIsPipeWire()) {
        int out = -1;
        g_highTone = testsupport::spawn({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                         "sine=frequency=1000:sample_rate=44100", "-f", "pulse", "-device", "own_high",
                                         "tone 1000 Hz"},
                                        &out, {"PULSE_SERVER=" + server.address()});
        if (out >= 0)
            close(out);
        b = g_highTone > 0 ? 0 : 1;
    } else {
        server.pactl("load-module module-sine sink=own_high frequency=1000", &b);
    }
    if (a != 0 || b != 0)
        return false;
    const std::string monitor = server.pactl("list short sources | grep own_high.monitor | cut -f1");
    const auto until = Clock::now() + std::chrono::duration<double>(wait);
    while (
        Clock::now() < until &&
        server.pactl("list short source-outputs | cut -f2 | grep -x " + monitor.substr(0, monitor.size() - 1)).empty())
        sleepFor(0.01);
    // PipeWire's sinks render at their readers' latency from the start, and
    // a suspended one would give streams open through it only silence.
    if (!soundServerIsPipeWire())
        server.restartClock("own_high");
    return true;
}

class Reconnecting : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<OwnServer>(dir.path());
        ASSERT_TRUE(server->ready()) << "the test's own sound server did not start";
        engine.setEndHandler([this](const std::string& why) {
            std::lock_guard lock(mutex);
            reasons.push_back(why);
        });
        // The device that is not the default: a recording that went on from
        // the default instead would show.
        int high = indexOf(engine.devices(), "Monitor of High");
        ASSERT_GE(high, 1);
        settings.deviceIndex = high;
    }
    void TearDown() override
    {
        if (g_highTone > 0)
            stopHighTone(*server);
    }
    std::vector<std::string> ended()
    {
        std::lock_guard lock(mutex);
        return reasons;
    }

    ScratchDir dir;
    std::unique_ptr<OwnServer> server;
    CaptureEngine engine;
    RecordingSettings settings;
    std::mutex mutex;
    std::vector<std::string> reasons;
};

enum class Outage { ServerKilled, ServerExited, DeviceRemoved };

struct Case {
    const char* name;
    OutputFormat format;
    Outage outage;
    double away = 1.0;  // how long there is no server, or no device
};

class ComingBack : public Reconnecting, public ::testing::WithParamInterface<Case> {};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const char* extensionOf(OutputFormat format)
{
    return format == OutputFormat::Wav ? ".wav" : format == OutputFormat::Wma ? ".wma" : ".mp3";
}

}  // namespace

// The server restarted (killed, or exited cleanly, and a new one started on
// the same socket) or the device removed and added again, in the middle of a
// recording: the recording goes on into the same file, with no message; the
// file is as long as the time recorded; its one quiet stretch is where the
// outage was and no longer than it; the tone after it is the device's.
TEST_P(ComingBack, TheRecordingGoesOnIntoTheSameFileWithTheGapAsSilence)
{
    const Case& c = GetParam();
    settings.format = c.format;
    settings.fileName = dir.file(std::string("back") + extensionOf(c.format));
    engine.start(settings);
    const auto started = Clock::now();
    sleepFor(2.0);

    const auto lost = Clock::now();
    Clock::time_point back;
    // The shortest the outage can be: from the moment the server or the
    // device was surely gone to the soonest it can deliver again (a restarted
    // server answers, and a device is there, before the test's own setup of
    // them is over, and the recording may be back on it in between).
    Clock::time_point gone = lost, soonest;
    switch (c.outage) {
    case Outage::ServerKilled:
    case Outage::ServerExited:
        if (c.outage == Outage::ServerKilled)
            server->kill();
        else
            server->terminate();
        // No server at all for a while: the socket is not there.
        sleepFor(c.away);
        ASSERT_TRUE(server->start()) << "the server did not start again";
        soonest = server->answeredAt();
        break;
    case Outage::DeviceRemoved:
        removeHigh(*server);
        gone = Clock::now();
        sleepFor(c.away);
        ASSERT_TRUE(addHigh(*server, 2.0, &soonest));
        break;
    }
    // The device delivers again from here on.
    back = Clock::now();
    const double outage = secondsBetween(lost, back);
    const double shortest = secondsBetween(gone, soonest);
    sleepFor(2.5);
    EXPECT_TRUE(engine.recording()) << "the recording ended";
    const double recorded = secondsBetween(started, Clock::now());
    EXPECT_EQ(errorOf([&] { engine.stop(); }), "");
    EXPECT_TRUE(ended().empty()) << ended().front();

    Decoded file(settings.fileName);
    std::printf("%s: outage %.3f s (at least %.3f s), silence %.3f s from %.3f s (lost at %.3f s); "
                "length %.3f s, recorded %.3f s\n",
                c.name, outage, shortest, file.quiet(), file.quietFrom(), secondsBetween(started, lost), file.length(),
                recorded);
    EXPECT_NEAR(file.length(), recorded, 0.15) << "the file's length is not the time recorded";
    EXPECT_LE(file.quiet(), outage + 0.25) << "more silence than the outage";
    // A null sink loaded again renders ahead until its clock is restarted at
    // the recording's latency (addHigh): on a slow run (the sanitizers) the
    // recording may get up to a fifth of a second of that tone early, which
    // shortens the quiet stretch by as much while the file keeps its length.
    const double early = c.outage == Outage::DeviceRemoved ? 0.25 : 0.1;
    EXPECT_GE(file.quiet(), shortest - early) << "the outage is not silence";
    EXPECT_NEAR(file.quietFrom(), secondsBetween(started, lost), 0.15) << "the silence is not where the outage was";
    EXPECT_NEAR(file.toneAt(0.5, 1.0), 1000, 10) << "before the outage";
    EXPECT_NEAR(file.toneAt(file.length() - 1.5, 1.0), 1000, 10) << "after it, not the device's tone";
}

INSTANTIATE_TEST_SUITE_P(Outages, ComingBack,
                         ::testing::Values(Case{"WavServerKilled", OutputFormat::Wav, Outage::ServerKilled},
                                           Case{"WmaServerKilled", OutputFormat::Wma, Outage::ServerKilled},
                                           Case{"Mp3ServerKilled", OutputFormat::Mp3, Outage::ServerKilled},
                                           Case{"WavServerExited", OutputFormat::Wav, Outage::ServerExited},
                                           Case{"WmaServerExited", OutputFormat::Wma, Outage::ServerExited},
                                           Case{"Mp3ServerExited", OutputFormat::Mp3, Outage::ServerExited},
                                           Case{"WavDeviceRemoved", OutputFormat::Wav, Outage::DeviceRemoved},
                                           Case{"WmaDeviceRemoved", OutputFormat::Wma, Outage::DeviceRemoved},
                                           Case{"Mp3DeviceRemoved", OutputFormat::Mp3, Outage::DeviceRemoved},
                                           // Back shortly before the wait is over.
                                           Case{"WavDeviceBackAfterNineSeconds", OutputFormat::Wav,
                                                Outage::DeviceRemoved, 9.0}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A server or a device that stays away ends the recording after the wait,
// with a message that says what stayed away and for how long; the file
// keeps what came before and the silence after, up to the end, and states
// the length that plays.
TEST_F(Reconnecting, WhatStaysAwayEndsTheRecordingAfterTheWait)
{
    struct Gone {
        const char* name;
        OutputFormat format;
        Outage outage;
        const char* message;
    };
    for (const Gone& g :
         {Gone{"server.wav", OutputFormat::Wav, Outage::ServerKilled,
               "The connection to the sound server was lost and no server came back within 10 seconds; the "
               "recording was ended."},
          Gone{"device.mp3", OutputFormat::Mp3, Outage::DeviceRemoved,
               "The audio device \"Monitor of High\" is no longer available and did not come back within 10 "
               "seconds; the recording was ended."}}) {
        SCOPED_TRACE(g.name);
        if (!server->ready()) {
            ASSERT_TRUE(server->start());
            ASSERT_GE(indexOf(engine.devices(), "Monitor of High"), 1);
        }
        settings.format = g.format;
        settings.fileName = dir.file(g.name);
        engine.start(settings);
        const auto started = Clock::now();
        sleepFor(1.5);
        const auto lost = Clock::now();
        if (g.outage == Outage::ServerKilled)
            server->kill();
        else
            removeHigh(*server);
        ASSERT_TRUE(waitForEnd(engine, 12.0)) << "the recording did not end";
        const auto end = Clock::now();
        std::printf("%s: ended %.3f s after the loss\n", g.name, secondsBetween(lost, end));
        EXPECT_GE(secondsBetween(lost, end), 9.9);
        EXPECT_LE(secondsBetween(lost, end), 10.5);
        sleepFor(0.1);  // a watch for a second call of the end handler
        ASSERT_EQ(ended().size(), 1u);
        EXPECT_EQ(ended().front(), g.message);
        EXPECT_EQ(errorOf([&] { engine.wmaProfiles(); }), g.message) << "the next call raises it";
        EXPECT_EQ(errorOf([&] { engine.stop(); }), "");

        Decoded file(settings.fileName);
        std::printf("%s: length %.3f s, silence %.3f s from %.3f s\n", g.name, file.length(), file.quiet(),
                    file.quietFrom());
        EXPECT_NEAR(file.length(), secondsBetween(started, end), 0.2);
        EXPECT_NEAR(file.quietFrom(), secondsBetween(started, lost), 0.15);
        EXPECT_NEAR(file.toneAt(0.3, 1.0), 1000, 10);
        EXPECT_NEAR(probe(settings.fileName).duration, file.length() + file.skip / double(file.rate), 0.1)
            << "the stated length is not the one that plays";
        reasons.clear();
        if (g.outage == Outage::DeviceRemoved) {
            ASSERT_TRUE(addHigh(*server));
        }
    }
}

// Stop while the recording waits finishes the file at once, with the
// silence up to the stop.
TEST_F(Reconnecting, StopWhileWaitingFinishesTheFileAtOnce)
{
    settings.fileName = dir.file("stopped.wav");
    engine.start(settings);
    const auto started = Clock::now();
    sleepFor(1.5);
    const auto lost = Clock::now();
    server->kill();
    sleepFor(1.5);
    EXPECT_TRUE(engine.recording()) << "the recording did not wait";
    const auto stopping = Clock::now();
    EXPECT_EQ(errorOf([&] { engine.stop(); }), "");
    const auto stopped = Clock::now();
    std::printf("stop while waiting took %.3f s\n", secondsBetween(stopping, stopped));
    EXPECT_LT(secondsBetween(stopping, stopped), 0.3);
    EXPECT_TRUE(ended().empty());
    Decoded file(settings.fileName);
    EXPECT_NEAR(file.length(), secondsBetween(started, stopped), 0.15);
    EXPECT_NEAR(file.quietFrom(), secondsBetween(started, lost), 0.15);
    EXPECT_NEAR(file.quiet(), secondsBetween(lost, stopped), 0.15);
}

// While the recording waits for its device the lists are the server's as it
// is now (the window is told they changed); the device that comes back is
// recorded on.
TEST_F(Reconnecting, WhileWaitingTheListsFollowTheServer)
{
    std::atomic<int> changes{0};
    engine.setListsChangedHandler([&] { ++changes; });
    settings.fileName = dir.file("lists.wav");
    engine.start(settings);
    sleepFor(1.5);
    removeHigh(*server);
    int status = -1;
    server->pactl("load-module module-null-sink sink_name=own_other sink_properties=device.description=Other", &status);
    ASSERT_EQ(status, 0);
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (changes.load() == 0 && Clock::now() < until)
        sleepFor(0.02);
    EXPECT_GT(changes.load(), 0) << "the window was not told";
    std::vector<std::string> devices = engine.devices();
    EXPECT_GE(indexOf(devices, "Monitor of Other"), 0);
    EXPECT_LT(indexOf(devices, "Monitor of High"), 0);
    EXPECT_TRUE(engine.recording());
    ASSERT_TRUE(addHigh(*server));
    sleepFor(2.0);
    EXPECT_TRUE(engine.recording());
    EXPECT_EQ(errorOf([&] { engine.stop(); }), "");
    Decoded file(settings.fileName);
    EXPECT_NEAR(file.toneAt(file.length() - 1.5, 1.0), 1000, 10);
}

// A recording process killed while it waits leaves a file whose header
// states the length that plays: what came, and the silence up to about the
// kill.
TEST_F(Reconnecting, AKillWhileWaitingLeavesATrueHeader)
{
    for (const char* name : {"killed.wav", "killed.mp3"}) {
        SCOPED_TRACE(name);
        if (!server->ready()) {
            ASSERT_TRUE(server->start());
        }
        std::string path = dir.file(name);
        const std::string format = std::string(name).substr(7) == "wav" ? "0" : "2";
        int out = -1;
        pid_t pid = testsupport::spawn({QUORVEL_RECORD_HELPER, path, format}, &out);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(testsupport::readLine(out), "started");
        const auto started = Clock::now();
        sleepFor(1.5);
        server->kill();
        sleepFor(2.0);
        kill(pid, SIGKILL);
        const auto killed = Clock::now();
        waitpid(pid, nullptr, 0);
        close(out);
        Probe info = probe(path);
        ASSERT_GT(info.sampleRate, 0) << "the file does not open";
        const double decoded = static_cast<double>(decodedFrames(path)) / info.sampleRate;
        std::printf("%s: killed %.3f s after the start, %.3f s decoded, %.3f s stated\n", name,
                    secondsBetween(started, killed), decoded, info.duration);
        EXPECT_NEAR(info.duration, decoded, 0.15);
        EXPECT_GE(decoded, secondsBetween(started, killed) - 0.3) << "the silence of the wait is not in the file";
    }
}
