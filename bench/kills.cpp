// Figures for recordings cut short: each format at a few settings is
// recorded by the record helper and killed (SIGKILL) at random moments; for
// every kill it prints how long the recording ran, the length each player
// states and decodes (see tests/support/players.h), the sound lost (the time
// recorded less the shortest decoded length) and the largest gap between a
// stated and the decoded length. Ends with the worst of each per setting.
// Needs a running sound server (as the tests do), ffmpeg, and for the other
// columns GStreamer's tools, mpg123 and mediainfo.
//   bench_kills [--kills N] [--paced MS]
// --paced MS records on a sound server of the benchmark's own instead (a null
// sink with a tone playing into it, whose monitor is the default source),
// whose source is paced as a microphone is for a reader of MS milliseconds
// alone on it: a reader at that latency holds it there (the null sink would
// otherwise render two seconds ahead). The recorder's fragments then come at
// that pace, as on a desktop; the tests' server paces its source at 20 ms.
#include "players.h"
#include "process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

struct Setting {
    const char* name;
    const char* extension;
    std::vector<std::string> args;
};

void column(double v)
{
    if (v < 0)
        std::printf(" %7s", "-");
    else
        std::printf(" %7.3f", v);
}

// The sound server of --paced, and the reader that paces its source; both
// end with the benchmark.
struct PacedServer {
    pid_t server = -1;
    pid_t reader = -1;
    ~PacedServer() { stop(); }
    void stop()
    {
        for (pid_t* p : {&reader, &server})
            if (*p > 0) {
                kill(*p, SIGTERM);
                waitpid(*p, nullptr, 0);
                *p = -1;
            }
    }
    bool start(const std::string& folder, int paceMs)
    {
        const std::string runtime = folder + "/runtime", socket = folder + "/native";
        if (mkdir(runtime.c_str(), 0700) != 0 || mkdir((runtime + "/pulse").c_str(), 0700) != 0)
            return false;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (runtime + "/pulse").c_str(), 1);
        server = testsupport::spawnWritingTo(
            {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
             "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
             "--load=module-null-sink sink_name=paced_null", "--load=module-sine sink=paced_null frequency=440"},
            "/dev/null");
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            up = access(socket.c_str(), F_OK) == 0 && run({"pactl", "info"});
            if (!up)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!up || !run({"pactl", "set-default-source", "paced_null.monitor"}))
            return false;
        reader = testsupport::spawnWritingTo(
            {"parec", "-d", "paced_null.monitor", "--latency-msec=" + std::to_string(paceMs)}, "/dev/null");
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the sink settles at that latency
        return reader > 0;
    }
    static bool run(const std::vector<std::string>& args)
    {
        pid_t p = testsupport::spawnWritingTo(args, "/dev/null");
        int status = 0;
        return p > 0 && waitpid(p, &status, 0) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int kills = 5, paceMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kills") == 0 && i + 1 < argc)
            kills = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--paced") == 0 && i + 1 < argc)
            paceMs = std::max(1, std::atoi(argv[++i]));
    }
    const std::vector<Setting> settings = {
        {"WAV 8-bit mono 11025 Hz", "wav", {"0", "channels=1", "bytes=1", "rate=11025"}},
        {"WAV 16-bit stereo 44100 Hz", "wav", {"0", "channels=2", "bytes=2", "rate=44100"}},
        {"WMA 192 kbit/s 48 kHz stereo", "wma", {"1", "profile=0"}},
        {"WMA 32 kbit/s 22 kHz stereo", "wma", {"1", "profile=9"}},
        {"WMA 24 kbit/s 16 kHz mono", "wma", {"1", "profile=11"}},
        {"MP3 8 kbit/s mono", "mp3", {"2", "mp3=0", "channels=1"}},
        {"MP3 16 kbit/s stereo", "mp3", {"2", "mp3=1"}},
        {"MP3 32 kbit/s stereo", "mp3", {"2", "mp3=3"}},
        {"MP3 128 kbit/s stereo", "mp3", {"2", "mp3=11"}},
    };
    char folder[] = "/tmp/quorvel-kills.XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    PacedServer paced;
    if (paceMs > 0 && !paced.start(folder, paceMs)) {
        std::fprintf(stderr, "bench_kills: the paced sound server did not start (pulseaudio, pactl, parec)\n");
        return 1;
    }
    std::mt19937 random(std::random_device{}());
    std::printf("%-30s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s\n", "setting", "ran", "ff-st", "ff-dec", "gst-st",
                "gst-dec", "mpg123", "mi-st", "lost", "st-err", "");
    struct Worst {
        double lost = 0, statedError = 0;
    };
    std::vector<Worst> worst(settings.size());
    for (size_t si = 0; si < settings.size(); ++si) {
        const Setting& s = settings[si];
        const bool mp3 = std::string(s.extension) == "mp3";
        for (int k = 0; k < kills; ++k) {
            const double after = std::uniform_real_distribution<double>(0.5, 4.0)(random);
            const std::string path = std::string(folder) + "/kill." + s.extension;
            std::vector<std::string> args = {QUORVEL_RECORD_HELPER, path};
            args.insert(args.end(), s.args.begin(), s.args.end());
            int out = -1;
            pid_t pid = testsupport::spawn(args, &out);
            if (pid <= 0 || testsupport::readLine(out) != "started") {
                std::fprintf(stderr, "%s: the recording did not start\n", s.name);
                return 1;
            }
            const auto started = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(after));
            kill(pid, SIGKILL);
            const double ran = std::chrono::duration<double>(Clock::now() - started).count();
            waitpid(pid, nullptr, 0);
            close(out);

            const testsupport::PlayerLengths p = testsupport::playerLengths(path, mp3);
            double shortest = p.ffmpegDecoded;
            for (double d : {p.gstDecoded, p.mpg123Decoded})
                if (d >= 0)
                    shortest = std::min(shortest, d);
            double statedError = 0;
            for (double st : {p.ffprobeStated, p.gstStated, p.mediainfoStated})
                if (st >= 0)
                    statedError = std::max(statedError, std::abs(st - p.ffmpegDecoded));
            const double lost = ran - shortest;
            worst[si].lost = std::max(worst[si].lost, lost);
            worst[si].statedError = std::max(worst[si].statedError, statedError);
            std::printf("%-30s", s.name);
            for (double v :
                 {ran, p.ffprobeStated, p.ffmpegDecoded, p.gstStated, p.gstDecoded, p.mpg123Decoded, p.mediainfoStated})
                column(v);
            std::printf(" %7.3f %7.3f\n", lost, statedError);
            std::fflush(stdout);
            unlink(path.c_str());
        }
    }
    std::printf("\n%-30s %9s %22s\n", "worst per setting", "lost (s)", "stated vs decoded (s)");
    for (size_t si = 0; si < settings.size(); ++si)
        std::printf("%-30s %9.3f %22.3f\n", settings[si].name, worst[si].lost, worst[si].statedError);
    if (paceMs > 0)
        std::printf("(the source paced as for a reader of %d ms alone on it)\n", paceMs);
    paced.stop();
    std::filesystem::remove_all(folder);
    return 0;
}
