// Recording under load: the engine records WAV and MP3 at the same time, for
// a number of minutes, from the sound server's default source (a steady
// 440 Hz tone under scripts/test.sh), while stress-ng keeps every core busy;
// parecord records the same source in the same run, for comparison. Each file
// is then decoded and searched for gaps in the tone: places where the sine
// does not continue (a dropped or repeated piece, a hole filled with
// silence), and its length is compared with the time recorded.
//   bench_load [--minutes M] [--no-load]
//   bench_load --check FILE   (only searches FILE for gaps in a 440 Hz tone)
// Prints one line per recorder.
#include "capture_engine.h"
#include "process.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quorvel::engine;

namespace {

// A helper program (stress-ng, parecord) with its output discarded.
pid_t spawn(const std::vector<std::string>& args)
{
    return testsupport::spawnWritingTo(args, "/dev/null");
}

// The file decoded to mono float at 44100 Hz.
std::vector<float> decode(const std::string& path)
{
    std::vector<float> samples;
    std::string command = "ffmpeg -v error -i '" + path + "' -ac 1 -ar 44100 -f f32le -";
    FILE* in = popen(command.c_str(), "r");
    if (!in)
        return samples;
    float buffer[65536];
    size_t n;
    while ((n = fread(buffer, sizeof(float), 65536, in)) > 0)
        samples.insert(samples.end(), buffer, buffer + n);
    pclose(in);
    return samples;
}

struct Gaps {
    double seconds = 0;
    int count = 0;        // breaks in the tone, those within 50 ms of each other as one
    double silentMs = 0;  // silence inside the tone (holes filled with silence)
};

// A pure tone obeys s[n+1] = 2 cos(w) s[n] - s[n-1]; where it breaks by more
// than a fifth of the tone's level, the tone was interrupted. Breaks closer
// than 50 ms together count as one gap. The first and last 0.2 s (encoder
// ramps) are left out.
Gaps findGaps(const std::vector<float>& s, double hertz)
{
    Gaps g;
    g.seconds = static_cast<double>(s.size()) / 44100;
    if (s.size() < 44100)
        return g;
    const double k = 2 * std::cos(2 * M_PI * hertz / 44100);
    const size_t from = 8820, to = s.size() - 8820;
    double level = 0;
    for (size_t i = from; i < to; ++i)
        level = std::max(level, static_cast<double>(std::fabs(s[i])));
    const double limit = 0.2 * level;
    long long lastBreak = -100000, quiet = 0;
    for (size_t i = from + 1; i + 1 < to; ++i) {
        // A tone passes zero for a sample or two; longer than 1 ms is a hole.
        quiet = std::fabs(s[i]) < 0.02 * level ? quiet + 1 : 0;
        if (quiet == 44)
            g.silentMs += 1.0;
        else if (quiet > 44)
            g.silentMs += 1000.0 / 44100;
        double residual = std::fabs(s[i + 1] - (k * s[i] - s[i - 1]));
        if (residual <= limit && quiet != 44)
            continue;
        long long at = static_cast<long long>(i);
        if (at - lastBreak > 2205)
            ++g.count;
        lastBreak = at;
    }
    return g;
}

}  // namespace

int main(int argc, char** argv)
{
    double minutes = 10;
    bool load = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
            minutes = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--no-load") == 0)
            load = false;
        else if (std::strcmp(argv[i], "--check") == 0 && i + 1 < argc) {
            Gaps g = findGaps(decode(argv[i + 1]), 440);
            std::printf("%s: %.2f s, %d gaps, %.1f ms silent\n", argv[i + 1], g.seconds, g.count, g.silentMs);
            return 0;
        }
    }
    char tmpl[] = "/tmp/quorvel-load-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    const int seconds = static_cast<int>(minutes * 60);
    unsigned cores = std::thread::hardware_concurrency();
    std::printf("Recording %.1f min of WAV and MP3 from the default source%s\n", minutes,
                load ? (" with stress-ng keeping " + std::to_string(cores) + " cores busy").c_str() : "");
    std::fflush(stdout);

    pid_t stress = -1;
    if (load)
        stress = spawn({"stress-ng", "--quiet", "--cpu", std::to_string(cores), "--cpu-method", "matrixprod",
                        "--timeout", std::to_string(seconds + 30) + "s"});
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the load is on

    const std::string wav = dir + "/load.wav", mp3 = dir + "/load.mp3", reference = dir + "/parecord.wav";
    pid_t parecord = spawn({"parecord", "--file-format=wav", "--latency-msec=20", reference});
    try {
        CaptureEngine wavEngine, mp3Engine;
        RecordingSettings settings;
        settings.fileName = wav;
        wavEngine.start(settings);
        settings.format = OutputFormat::Mp3;
        settings.fileName = mp3;
        mp3Engine.start(settings);
        auto began = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        wavEngine.stop();
        mp3Engine.stop();
        kill(parecord, SIGINT);
        waitpid(parecord, nullptr, 0);
        if (stress > 0) {
            kill(stress, SIGTERM);
            waitpid(stress, nullptr, 0);
        }
        std::printf("  %-28s %9s %9s %6s %10s\n", "recorder", "length s", "wall s", "gaps", "silent ms");
        for (auto [name, path] : {std::pair<const char*, std::string>{"engine WAV 16-bit 44100", wav},
                                  {"engine MP3 224 kbit/s", mp3},
                                  {"parecord (same source)", reference}}) {
            Gaps g = findGaps(decode(path), 440);
            std::printf("  %-28s %9.2f %9.2f %6d %10.1f\n", name, g.seconds, recorded, g.count, g.silentMs);
            unlink(path.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        if (stress > 0)
            kill(stress, SIGTERM);
        kill(parecord, SIGINT);
        return 1;
    }
    rmdir(dir.c_str());
    return 0;
}
