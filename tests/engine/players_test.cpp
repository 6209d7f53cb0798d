// Recordings as people open them: each format at a few settings, recorded to
// the end and killed at a random moment, is read by FFmpeg, GStreamer (as the
// desktop's players use it) and, for MP3, mpg123. Every one of them states
// the length that plays and decodes all of it, and a killed recording keeps
// all but a moment of what was recorded before the kill.
#include "engine_support.h"
#include "players.h"
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

// What the players may differ by from each other and from the recording.
constexpr double kTolerance = 0.15;

struct Setting {
    const char* name;
    const char* extension;
    std::vector<std::string> args;  // the record helper's format and settings
};

void PrintTo(const Setting& setting, std::ostream* out)
{
    *out << setting.name;
}

class Players : public ::testing::TestWithParam<Setting> {};

TEST_P(Players, StateAndPlayTheWholeRecordingCompleteAndKilled)
{
    ASSERT_TRUE(serverReachable()) << "no sound server is reachable";
    const Setting& s = GetParam();
    const bool mp3 = std::string(s.extension) == "mp3";
    ScratchDir dir;
    std::mt19937 random(std::random_device{}());
    for (bool killed : {false, true}) {
        // Killed at a random moment; a complete one stops after 1.5 s.
        const double seconds = killed ? std::uniform_real_distribution<double>(0.6, 2.6)(random) : 1.5;
        SCOPED_TRACE(testing::Message() << (killed ? "killed after " : "stopped after ") << seconds << " s");
        const std::string path = dir.file(std::string(killed ? "killed." : "complete.") + s.extension);
        std::vector<std::string> args = {QUORVEL_RECORD_HELPER, path};
        args.insert(args.end(), s.args.begin(), s.args.end());
        if (!killed)
            args.push_back("seconds=" + std::to_string(seconds));
        int out = -1;
        pid_t pid = testsupport::spawn(args, &out);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(testsupport::readLine(out), "started");
        const auto started = Clock::now();
        double recorded = seconds;
        if (killed) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            kill(pid, SIGKILL);
            recorded = std::chrono::duration<double>(Clock::now() - started).count();
        } else {
            EXPECT_EQ(testsupport::readLine(out), "stopped");
        }
        waitpid(pid, nullptr, 0);
        close(out);

        const testsupport::PlayerLengths p = testsupport::playerLengths(path, mp3);
        ASSERT_GT(p.sampleRate, 0) << "ffprobe does not read the file";
        const double plays = p.ffmpegDecoded;
        EXPECT_GE(plays, recorded - kTolerance) << "sound recorded before the end is missing";
        EXPECT_LE(plays, recorded + kTolerance);
        EXPECT_NEAR(p.ffprobeStated, plays, kTolerance) << "ffprobe";
        EXPECT_NEAR(p.gstStated, plays, kTolerance) << "gst-discoverer";
        EXPECT_NEAR(p.gstDecoded, plays, kTolerance) << "GStreamer's decoding";
        if (mp3) {
            EXPECT_NEAR(p.mpg123Decoded, plays, kTolerance) << "mpg123";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Players,
    ::testing::Values(Setting{"Wav8BitMono", "wav", {"0", "channels=1", "bytes=1", "rate=11025"}},
                      Setting{"Wav16BitStereo", "wav", {"0", "channels=2", "bytes=2", "rate=44100"}},
                      Setting{"Wma192", "wma", {"1", "profile=0"}}, Setting{"Wma32Stereo", "wma", {"1", "profile=9"}},
                      Setting{"Wma24Mono", "wma", {"1", "profile=11"}},
                      Setting{"Mp3At8", "mp3", {"2", "mp3=0", "channels=1"}}, Setting{"Mp3At16", "mp3", {"2", "mp3=1"}},
                      Setting{"Mp3At128", "mp3", {"2", "mp3=11"}}),
    [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
