// Stalls, made real against a sound server of the test's own: the server
// stopped (SIGSTOP) for a while, as a loaded or swapping machine stops it, and
// the recording process stopped likewise, briefly and for longer than the
// server's buffer holds. Sound that comes late is written once, at its time;
// sound the server dropped is silence of its length, so what follows stays at
// its time; either way the file is as long as the recording.
#include "engine_support.h"
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The longest stretch of silence in decoded sound, and where it ends, in
// seconds; the first and last tenth of a second (an encoder's start and its
// last frame's padding) are left out.
struct Quiet {
    double longest = 0;
    double endsAt = 0;
};

Quiet longestQuiet(const std::vector<float>& pcm, int rate)
{
    Quiet q;
    const size_t edge = static_cast<size_t>(rate / 10);
    size_t run = 0;
    for (size_t i = edge; i + edge < pcm.size(); ++i) {
        run = std::abs(pcm[i]) < 0.01f ? run + 1 : 0;
        const double seconds = static_cast<double>(run) / rate;
        if (seconds > q.longest) {
            q.longest = seconds;
            q.endsAt = static_cast<double>(i + 1) / rate;
        }
    }
    return q;
}

enum class Stopped { Server, Recorder };

struct Case {
    const char* what;
    Stopped stopped;
    double stall;                       // seconds
    const char* file;                   // its extension picks the format
    std::vector<std::string> settings;  // the record helper's name=value settings
    double lengthWithin;                // of the recording's time, seconds
    bool drops;                         // the stall is longer than the server's buffer holds
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

// The record helper's formats: 0 WAV, 2 MP3.
const Case kCases[] = {
    {"AServerHiccup", Stopped::Server, 1.5, "hiccup.wav", {}, 0.1, false},
    {"AServerHiccupInMp3", Stopped::Server, 1.5, "hiccup.mp3", {}, 0.1, false},
    {"ARecorderStall", Stopped::Recorder, 2.0, "stall.wav", {}, 0.1, false},
    // At 192 kHz the server's buffer holds some 7 seconds: a 10-second stall
    // makes it drop what came after.
    {"ARecorderStallTheBufferCannotHold", Stopped::Recorder, 10.0, "overrun.wav", {"rate=192000"}, 0.2, true},
};

class Stall : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Stall, TheFileKeepsTheRecordingsTimeAndSilenceOnlyForWhatWasDropped)
{
    const Case& c = GetParam();
    ScratchDir dir;
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready()) << "the test's own sound server did not start";
    const std::string file = dir.file(c.file);
    const bool mp3 = std::string(c.file).find(".mp3") != std::string::npos;
    // Recording for 3 seconds after the stall ends.
    const double before = 2.5, seconds = before + c.stall + 3.0;
    std::vector<std::string> args = {QUORVEL_RECORD_HELPER, file, mp3 ? "2" : "0",
                                     "seconds=" + std::to_string(seconds)};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    int out = -1;
    const pid_t recorder = testsupport::spawn(args, &out);
    ASSERT_GT(recorder, 0);
    ASSERT_EQ(testsupport::readLine(out), "started");
    const Clock::time_point started = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(before));
    const auto halt = [&](bool go) {
        if (c.stopped == Stopped::Server)
            go ? server.thaw() : server.freeze();
        else
            kill(recorder, go ? SIGCONT : SIGSTOP);
    };
    halt(false);
    std::this_thread::sleep_for(std::chrono::duration<double>(c.stall));
    halt(true);
    const double resumed = since(started);
    EXPECT_EQ(testsupport::readLine(out), "stopped");
    const double recorded = since(started);
    int status = -1;
    waitpid(recorder, &status, 0);
    close(out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the recording did not end well";

    const Probe info = probe(file);
    ASSERT_GT(info.sampleRate, 0) << "the file does not open";
    const std::vector<float> pcm = decodeMono(file);
    const double length = static_cast<double>(pcm.size()) / info.sampleRate;
    EXPECT_NEAR(length - info.startTime, recorded, c.lengthWithin) << "the file's length is not the time";
    EXPECT_NEAR(info.duration - info.startTime, recorded, c.lengthWithin) << "the length the file states";
    const Quiet quiet = longestQuiet(pcm, info.sampleRate);
    if (!c.drops) {
        EXPECT_LT(quiet.longest, 0.05) << "silence was put in at " << quiet.endsAt - quiet.longest << " s";
    } else {
        // The dropped span is silence that ends where the stall did: what
        // follows is at its time.
        EXPECT_GT(quiet.longest, 1.0) << "nothing was dropped: the stall proves nothing";
        EXPECT_NEAR(quiet.endsAt - info.startTime, resumed, 0.2);
    }
    const std::vector<float> after(pcm.end() - info.sampleRate, pcm.end() - info.sampleRate / 2);
    EXPECT_NEAR(toneFrequency(after, info.sampleRate), 440, 5) << "the sound after the stall";
}

INSTANTIATE_TEST_SUITE_P(Faults, Stall, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });
