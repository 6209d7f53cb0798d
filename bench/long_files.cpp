// Recordings longer than the 32-bit sizes of their formats: a WAV and an MP3
// file of a few GiB, written by the engine's encoders from a tone fed as
// fast as they take it, then read by the players (ffprobe, ffmpeg,
// GStreamer, sox for WAV, mpg123 for MP3, mediainfo). Prints, per format, the
// length written, the size, the time taken, what each player states and
// decodes, and what ffprobe warns of.
//   bench_long_files [--gib G] [--formats wav,mp3] [--folder DIR] [--keep]
// The folder needs G GiB free per format; the files are removed afterwards
// unless --keep.
#include "encoder.h"
#include "formats.h"
#include "players.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

using namespace quorvel::engine;
using Clock = std::chrono::steady_clock;

namespace {

long long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void report(const char* player, double seconds, double written)
{
    if (seconds < 0)
        std::printf("  %-22s (not read, or the tool is missing)\n", player);
    else
        std::printf("  %-22s %12.3f s  (%+.3f s)\n", player, seconds, seconds - written);
}

void longFile(const std::string& folder, OutputFormat format, double gib, bool keep)
{
    const bool mp3 = format == OutputFormat::Mp3;
    EncodeParams p;
    p.format = format;
    p.sampleRate = 44100;
    p.channels = 2;
    p.bitsPerSample = 16;
    p.bitRate = mp3 ? 320000 : 0;
    const std::string path = folder + (mp3 ? "/long.mp3" : "/long.wav");
    const long long target = static_cast<long long>(gib * 1024 * 1024 * 1024);

    // One second of a 440 Hz tone in the encoder's input layout.
    const int rate = p.sampleRate;
    std::vector<float> f(static_cast<size_t>(rate * p.channels));
    std::vector<int16_t> s(f.size());
    for (int i = 0; i < rate; ++i)
        for (int c = 0; c < p.channels; ++c) {
            const double v = 0.5 * std::sin(2 * M_PI * 440.0 * i / rate);
            f[static_cast<size_t>(i * p.channels + c)] = static_cast<float>(v);
            s[static_cast<size_t>(i * p.channels + c)] = static_cast<int16_t>(v * 32767);
        }
    const void* second = mp3 ? static_cast<const void*>(f.data()) : static_cast<const void*>(s.data());
    const size_t secondBytes = mp3 ? f.size() * sizeof(float) : s.size() * sizeof(int16_t);

    const auto began = Clock::now();
    long long seconds = 0;
    {
        auto encoder = Encoder::create(p, path);
        for (;;) {
            encoder->write(second, secondBytes);
            ++seconds;
            if (seconds % 60 == 0 && fileSize(path) >= target)
                break;
        }
        encoder->finish();
    }
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    const long long size = fileSize(path);
    char head[5] = {};
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        if (std::fread(head, 1, 4, in) != 4)
            head[0] = 0;
        std::fclose(in);
    }
    std::printf("%s: %lld s of sound (%.2f h), %lld bytes (%.3f GiB), written in %.1f s (%.0fx real time)%s%s\n",
                mp3 ? "MP3 320 kbit/s" : "WAV 16-bit stereo 44.1 kHz", seconds, seconds / 3600.0, size,
                size / 1073741824.0, took, seconds / took, mp3 ? "" : ", header ", mp3 ? "" : head);
    std::fflush(stdout);

    const auto readBegan = Clock::now();
    const testsupport::PlayerLengths l = testsupport::playerLengths(path, mp3);
    const double written = static_cast<double>(seconds);
    report("ffprobe states", l.ffprobeStated, written);
    report("ffmpeg decodes", l.ffmpegDecoded, written);
    report("gst-discoverer states", l.gstStated, written);
    report("GStreamer decodes", l.gstDecoded, written);
    if (mp3)
        report("mpg123 decodes", l.mpg123Decoded, written);
    else {
        report("sox states", l.soxStated, written);
        report("sox decodes", l.soxDecoded, written);
    }
    report("mediainfo states", l.mediainfoStated, written);
    const std::string warnings =
        testsupport::shellOutput("ffprobe -v warning -i " + testsupport::shellQuote(path) + " 2>&1 >/dev/null");
    std::printf("  ffprobe warnings: %s\n", warnings.empty() ? "none" : warnings.c_str());
    std::printf("  (players took %.0f s)\n", std::chrono::duration<double>(Clock::now() - readBegan).count());
    std::fflush(stdout);
    if (!keep)
        std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    double gib = 4.5;
    std::string formats = "wav,mp3", folder = "/tmp";
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--gib" && i + 1 < argc)
            gib = std::atof(argv[++i]);
        else if (a == "--formats" && i + 1 < argc)
            formats = argv[++i];
        else if (a == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: bench_long_files [--gib G] [--formats wav,mp3] [--folder DIR] [--keep]\n");
            return 2;
        }
    }
    struct statvfs fs;
    if (statvfs(folder.c_str(), &fs) == 0 &&
        static_cast<double>(fs.f_bavail) * fs.f_frsize < (gib + 0.5) * 1073741824.0) {
        std::fprintf(stderr, "%s has less than %.1f GiB free\n", folder.c_str(), gib + 0.5);
        return 1;
    }
    if (formats.find("wav") != std::string::npos)
        longFile(folder, OutputFormat::Wav, gib, keep);
    if (formats.find("mp3") != std::string::npos)
        longFile(folder, OutputFormat::Mp3, gib, keep);
    return 0;
}
