// Figures for the capture engine, in parts (all by default):
//  encode   CPU seconds per minute of audio for the engine's encode path,
//           beside the ffmpeg command line encoding the same PCM, and their
//           ratio, per format;
//  start    from start() to the first captured sample, and the recorded
//           length against the time from start() to stop(), per format:
//           a pipe source fed by this program in real time is silent until a
//           known moment, then plays a tone; where the tone begins in the
//           decoded file tells which moment the file's first sample was
//           captured at;
//  latency  time from start() to the first sample in the file, and from
//           stop() to the file closed, recording from a pipe source fed in
//           real time;
//  memory   resident memory while a long recording runs.
// Needs a running sound server (as the tests do), pactl, parec and ffmpeg.
//   bench_engine [--parts encode,start,latency,memory] [--minutes M] [--long SECONDS]
//                [--trials N] [--span SECONDS]
#include "capture_engine.h"
#include "encoder.h"
#include "formats.h"
#include "process.h"
#include "recording_settings.h"
#include "temp_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quorvel::engine;
using Clock = std::chrono::steady_clock;

namespace {

// Counts the CPU time of the whole process, every thread included, so work an encoder might hand
// to another thread is counted too. Child processes are not in it, which is why ffmpeg is measured
// through commandCpu().
double cpuNow()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A failed stat gives -1, below the size of even an empty file, so callers can compare results
// without a separate error case.
long long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

long rssKb()
{
    // The kernel gives this line as a label, padding, a number and a unit. atol skips the padding
    // and stops at the unit, so the result is in kB; -1 means no such line was found.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// CPU seconds (user + system) of a command line, run to its end.
double commandCpu(const std::vector<std::string>& args)
{
    pid_t pid = testsupport::spawnWritingTo(args, "/dev/null");
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and hands back the usage of that one child. getrusage(RUSAGE_CHILDREN)
    // would add up the earlier ffmpeg runs as well.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "bench: %s failed\n", args[0].c_str());
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// One row of the encode table. The engine parameters and the ffmpeg arguments must describe the
// same encoding, or the ratio means nothing; the extension also tells ffmpeg which container to
// write.
struct Format {
    const char* name;
    EncodeParams params;
    std::vector<std::string> ffmpegCodec;
    const char* extension;
};

// The PCM is made in memory before the clock is read, then goes to the engine directly and to
// ffmpeg through a raw file holding the same bytes. Memory grows with the minutes: two minutes of
// 44100 Hz stereo float are 5,292,000 frames of 8 bytes, about 42 MB.
void encodeBench(double minutes, const std::string& dir)
{
    std::printf("Encode path, CPU seconds per minute of audio (%.1f minutes encoded):\n", minutes);
    std::printf("  %-28s %10s %10s %7s\n", "format", "engine", "ffmpeg", "ratio");
    // Rate, channels and bit rate of the first WMA case follow the profile table, but its label
    // and ffmpeg's 192k are literals. If the table's first row changes, those two must change with
    // it.
    const WmaProfile& wma = wmaProfileTable()[0];
    std::vector<Format> formats = {
        {"WAV 16-bit stereo 44100", {OutputFormat::Wav, 44100, 2, 16, 0}, {"-c:a", "pcm_s16le"}, "wav"},
        {"WAV 8-bit mono 8000", {OutputFormat::Wav, 8000, 1, 8, 0}, {"-c:a", "pcm_u8"}, "wav"},
        {"WMA 192 kbit/s 48 kHz stereo",
         {OutputFormat::Wma, wma.sampleRate, wma.channels, 16, wma.bitRate},
         {"-c:a", "wmav2", "-b:a", "192k"},
         "wma"},
        {"WMA 32 kbit/s 22 kHz mono",
         {OutputFormat::Wma, 22050, 1, 16, 32000},
         {"-c:a", "wmav2", "-b:a", "32k"},
         "wma"},
        {"MP3 224 kbit/s 44100 stereo",
         {OutputFormat::Mp3, 44100, 2, 16, 224000},
         {"-c:a", "libmp3lame", "-b:a", "224k"},
         "mp3"},
        {"MP3 32 kbit/s 22050 stereo",
         {OutputFormat::Mp3, 22050, 2, 16, 32000},
         {"-c:a", "libmp3lame", "-b:a", "32k"},
         "mp3"},
    };
    for (const Format& f : formats) {
        const EncodeParams& p = f.params;
        const long long frames = static_cast<long long>(minutes * 60 * p.sampleRate);
        const bool wav = p.format == OutputFormat::Wav;
        // WAV input has the width of the file's own samples; the compressed formats are fed 4-byte
        // floats whatever bitsPerSample says.
        const int sampleBytes = wav ? p.bitsPerSample / 8 : 4;
        // A tone with a little noise, as the server would deliver it.
        std::vector<uint8_t> pcm(static_cast<size_t>(frames * p.channels * sampleBytes));
        // The seed restarts for each format, so runs are repeatable. The unsigned product wraps by
        // definition. Its top 16 bits, 0 to 65535, map to noise from -1 to just under 1, so tone
        // and noise together peak near 0.41 and cannot clip.
        unsigned seed = 1;
        for (long long i = 0; i < frames * p.channels; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The integer division turns the sample index into a frame index: samples 6 and 7 of a
            // stereo stream are both frame 3 and carry the same tone value, while the noise
            // differs between them.
            double v = 0.4 * std::sin(2 * M_PI * 440 * static_cast<double>(i / p.channels) / p.sampleRate) +
                       0.01 * (static_cast<double>(seed >> 16) / 32768.0 - 1.0);
            // 8-bit samples are unsigned around 128, so a value of 0.4 becomes 178; 16-bit and
            // float samples are signed around zero.
            if (!wav)
                reinterpret_cast<float*>(pcm.data())[i] = static_cast<float>(v);
            else if (sampleBytes == 2)
                reinterpret_cast<int16_t*>(pcm.data())[i] = static_cast<int16_t>(v * 32767);
            else
                pcm[static_cast<size_t>(i)] = static_cast<uint8_t>(128 + v * 127);
        }
        std::string raw = dir + "/bench.raw";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ffmpeg opens it.
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));

        // The engine: 20 ms fragments, as the stream delivers them.
        std::string ours = dir + "/engine." + f.extension;
        // Dividing the rate first keeps a fragment to whole frames: 44100 / 50 is 882 frames,
        // which in stereo float makes 7056 bytes.
        const size_t fragment = static_cast<size_t>(p.sampleRate / 50 * p.channels * sampleBytes);
        // The timed region covers creating the encoder, writing, finish() and, because of the
        // inner block, the encoder's destruction. Work put off until the end of the file is
        // therefore counted.
        double cpu0 = cpuNow();
        {
            auto encoder = Encoder::create(p, ours);
            // The last fragment may be shorter than the others; the min keeps the write inside the
            // buffer.
            for (size_t at = 0; at < pcm.size(); at += fragment)
                encoder->write(pcm.data() + at, std::min(fragment, pcm.size() - at));
            encoder->finish();
        }
        double engineCpu = cpuNow() - cpu0;

        std::string theirs = dir + "/ffmpeg." + f.extension;
        // Raw PCM has no header, so the sample format, rate and channels must come before -i,
        // where ffmpeg applies them to the input. The codec arguments appended afterwards apply to
        // the output.
        std::vector<std::string> args = {"ffmpeg", "-v",
                                         "error",  "-y",
                                         "-f",     wav ? (sampleBytes == 2 ? "s16le" : "u8") : "f32le",
                                         "-ar",    std::to_string(p.sampleRate),
                                         "-ac",    std::to_string(p.channels),
                                         "-i",     raw};
        args.insert(args.end(), f.ffmpegCodec.begin(), f.ffmpegCodec.end());
        args.push_back(theirs);
        // This figure is for the whole ffmpeg process, its start-up and the reading of the raw
        // file included, while the engine's covers the encoder alone. Short runs therefore weigh
        // more heavily on ffmpeg.
        double ffmpegCpu = commandCpu(args);
        std::printf("  %-28s %10.4f %10.4f %7.2f\n", f.name, engineCpu / minutes, ffmpegCpu / minutes,
                    engineCpu / ffmpegCpu);
        std::fflush(stdout);
        unlink(raw.c_str());
        unlink(ours.c_str());
        unlink(theirs.c_str());
    }
}

// A pipe source fed with a tone at real-time pace, kept flowing by a reader.
struct PipeSource {
    std::string name = "quorvel_bench_" + std::to_string(getpid());
    std::string description = "Bench_pipe_" + std::to_string(getpid());
    std::string fifo = testsupport::tempFolder() + "/" + name + ".fifo";
    std::string module;
    pid_t reader = -1, feeder = -1;

    bool open()
    {
        module = testsupport::loadPipeSource(name, description, fifo);
        if (module.empty())
            return false;
        reader = testsupport::spawnWritingTo({"parec", "--latency-msec=20", "--raw", "-d", name}, "/dev/null");
        feeder = testsupport::spawnWritingTo({"ffmpeg", "-v", "error", "-re", "-f", "lavfi", "-i",
                                              "sine=frequency=440:sample_rate=44100:samples_per_frame=441",
                                              "-flush_packets", "1", "-f", "s16le", "-ac", "1", "-"},
                                             fifo.c_str());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    }
    ~PipeSource()
    {
        for (pid_t pid : {feeder, reader})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        if (!module.empty())
            std::system(("pactl unload-module " + module).c_str());
        unlink(fifo.c_str());
    }
};

// A pipe source fed by this program as a microphone delivers: 10 ms of
// samples once those 10 ms have passed, each sample due at a known moment.
// It is silent until the onset moment, then plays a tone.
struct MarkedSource {
    static constexpr int kRate = 44100;
    std::string name = "quorvel_marked_" + std::to_string(getpid());
    std::string description = "Bench_marked_" + std::to_string(getpid());
    std::string fifo = testsupport::tempFolder() + "/" + name + ".fifo";
    std::string module;
    pid_t reader = -1;
    int fd = -1;
    std::thread feeder;
    std::atomic<bool> stop{false};
    // The onset, in nanoseconds of the steady clock; silence before it.
    std::atomic<long long> onsetNs{std::numeric_limits<long long>::max()};

    // Counts from the steady clock's own epoch, so a value can be turned back into a time_point
    // for sleep_until.
    static long long nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    }

    bool open()
    {
        module = testsupport::loadPipeSource(name, description, fifo);
        if (module.empty())
            return false;
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        reader = testsupport::spawnWritingTo({"parec", "--latency-msec=20", "--raw", "-d", name}, "/dev/null");
        feeder = std::thread([this] { feed(); });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    }

    // Runs on the feeder thread. Deadlines are computed from base rather than from the previous
    // wake-up, so a late wake-up does not shift later chunks. Chunk 3, for example, holds samples
    // 1323 to 1763, due from 30 ms on, and is written at 40 ms.
    void feed()
    {
        const long long base = nowNs();
        const int chunk = kRate / 100;
        std::vector<int16_t> samples(static_cast<size_t>(chunk));
        for (long long k = 0; !stop; ++k) {
            // Chunk k holds the samples due from k*10 ms; it is handed over
            // when its last sample is due.
            auto due = Clock::time_point(std::chrono::nanoseconds(base + (k + 1) * 10000000LL));
            std::this_thread::sleep_until(due);
            // Read once per chunk, so a change from the other thread cannot fall in the middle of
            // one.
            const long long onset = onsetNs;
            for (int i = 0; i < chunk; ++i) {
                long long n = k * chunk + i;
                // Multiplying before dividing keeps the nanoseconds exact to the last unit. The
                // product fits in 64 bits for about 58 hours of samples.
                long long at = base + n * 1000000000LL / kRate;
                // The tone's phase follows the sample number, not the onset, so it may begin near
                // a zero crossing. A 440 Hz tone of this height then needs at most about 0.14 ms
                // to pass the threshold in onsetOf().
                samples[static_cast<size_t>(i)] =
                    at < onset ? 0 : static_cast<int16_t>(16000 * std::sin(2 * M_PI * 440 * double(n) / kRate));
            }
            if (write(fd, samples.data(), samples.size() * sizeof(int16_t)) < 0)
                break;
        }
    }

    ~MarkedSource()
    {
        // The thread must be joined before fd is closed, since it may still be writing, and before
        // the std::thread is destroyed, which would otherwise terminate the program. It is not
        // joinable if open() failed before starting it.
        stop = true;
        if (feeder.joinable())
            feeder.join();
        if (reader > 0) {
            kill(reader, SIGTERM);
            waitpid(reader, nullptr, 0);
        }
        if (fd >= 0)
            close(fd);
        if (!module.empty())
            std::system(("pactl unload-module " + module).c_str());
        unlink(fifo.c_str());
    }
};

// The file decoded to mono 16-bit at 44100 Hz.
std::vector<int16_t> decode(const std::string& path)
{
    int out = -1;
    // Bringing every format to one rate and one channel makes an index a time: sample 441 is at 10
    // ms. An empty result stands for failure, and callers see it as a file without a tone.
    pid_t pid =
        testsupport::spawn({"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "44100", "-"}, &out);
    std::vector<int16_t> samples;
    if (pid < 0)
        return samples;
    std::vector<char> bytes;
    char buf[65536];
    // The pipe is read to its end before waitpid. Waiting first could deadlock, with ffmpeg
    // blocked on a full pipe.
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    close(out);
    waitpid(pid, nullptr, 0);
    // The halving drops an odd trailing byte, so the copy below takes whole samples.
    samples.resize(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// mp3 is an index for mp3KbpsAt(), not a bit rate: 15 goes with the 224 kbit/s row and 0 with the
// 8 kbit/s one. The rows of other formats carry 15 too, and profile is -1 where the format is not
// WMA.
struct StartCase {
    const char* name;
    OutputFormat format;
    int profile, mp3;
    const char* ext;
};

std::vector<StartCase> startCases()
{
    const int lastProfile = static_cast<int>(wmaProfileTable().size()) - 1;
    return {StartCase{"WAV 16-bit stereo 44100", OutputFormat::Wav, -1, 15, "wav"},
            StartCase{"WMA 192 kbit/s (first)", OutputFormat::Wma, 0, 15, "wma"},
            StartCase{"WMA 24 kbit/s (last)", OutputFormat::Wma, lastProfile, 15, "wma"},
            StartCase{"MP3 224 kbit/s", OutputFormat::Mp3, -1, 15, "mp3"},
            StartCase{"MP3 8 kbit/s", OutputFormat::Mp3, -1, 0, "mp3"}};
}

// The index of the first sample at or above the marker's threshold, or the
// size when there is none.
size_t onsetOf(const std::vector<int16_t>& pcm)
{
    // The test tones peak near 16000, so 3000 lies well above faint codec noise in the silence and
    // well below the tone. std::abs works on the promoted int, so -32768 is no special case.
    size_t first = 0;
    while (first < pcm.size() && std::abs(pcm[first]) < 3000)
        ++first;
    return first;
}

// What the codec alone does to the measure, in ms: a second of silence then
// a tone, encoded offline by the engine's encoder and decoded again. A block
// codec's decoder may hand out its first block late or its last block
// padded, which would read as a late start or a long recording; these
// figures are taken off the recorded ones.
struct CodecShift {
    double onsetMs = 0;   // how much earlier the tone begins in the decoded file
    double lengthMs = 0;  // decoded length less the length encoded
};

// Encodes 1.5 s with the parameters a recording with these settings would get, so the shift
// belongs to the same codec setup. If the tone decodes at sample 43218, which is 980 ms, onsetMs
// is +20: the file makes the start look 20 ms late, and startBench() takes that off.
CodecShift codecShift(const RecordingSettings& settings, const std::string& dir, const char* ext)
{
    const EncodeParams p = encodeParamsFor(settings);
    const SampleType type = inputSampleType(p);
    // The onset is one second in at any rate: at 48000 Hz, frame 48000 of 72000. That is the 1000
    // ms used in the result below.
    const long long frames = p.sampleRate * 3 / 2, onset = p.sampleRate;
    const size_t fragmentFrames = static_cast<size_t>(p.sampleRate / 50);
    const size_t sampleBytes = type == SampleType::Float32 ? 4 : type == SampleType::S16 ? 2 : 1;
    std::vector<uint8_t> pcm(static_cast<size_t>(frames) * static_cast<size_t>(p.channels) * sampleBytes);
    for (long long i = 0; i < frames; ++i) {
        const double v = i < onset ? 0.0 : 0.5 * std::sin(2 * M_PI * 440 * double(i) / p.sampleRate);
        // The same value goes to each channel, so mixing down to mono in decode() keeps the tone's
        // level against the threshold.
        for (int c = 0; c < p.channels; ++c) {
            const size_t at = static_cast<size_t>(i * p.channels + c);
            if (type == SampleType::Float32)
                reinterpret_cast<float*>(pcm.data())[at] = static_cast<float>(v);
            else if (type == SampleType::S16)
                reinterpret_cast<int16_t*>(pcm.data())[at] = static_cast<int16_t>(v * 32767);
            else
                pcm[at] = static_cast<uint8_t>(128 + v * 127);
        }
    }
    const std::string path = dir + "/shift." + ext;
    {
        // The inner block destroys the encoder before decode() opens the file.
        auto encoder = Encoder::create(p, path);
        const size_t fragment = fragmentFrames * static_cast<size_t>(p.channels) * sampleBytes;
        for (size_t at = 0; at < pcm.size(); at += fragment)
            encoder->write(pcm.data() + at, std::min(fragment, pcm.size() - at));
        encoder->finish();
    }
    std::vector<int16_t> decoded = decode(path);
    unlink(path.c_str());
    CodecShift shift;
    const size_t first = onsetOf(decoded);
    // With no tone found the shift stays zero, which leaves the recorded figures uncorrected.
    if (first == decoded.size())
        return shift;
    shift.onsetMs = 1000.0 - double(first) * 1000.0 / MarkedSource::kRate;
    shift.lengthMs = double(decoded.size()) * 1000.0 / MarkedSource::kRate - double(frames) * 1000.0 / p.sampleRate;
    return shift;
}

// Each case's first trial in a fresh engine's process is the first to need
// the codec module only for the first WMA case; the worst column shows it.
void startBench(const std::string& dir, int trials, double span)
{
    MarkedSource source;
    if (!source.open()) {
        std::fprintf(stderr, "bench: cannot make a pipe source (is the sound server running?)\n");
        return;
    }
    CaptureEngine engine;
    auto devices = engine.devices();
    RecordingSettings base;
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i] == source.description)
            base.deviceIndex = static_cast<int>(i);
    std::printf("\nstart() to the first captured sample, and the recorded length less the start()-to-stop() span "
                "(ms; median and worst of %d, %.1f s spans):\n",
                trials, span);
    std::printf("  %-28s %8s %8s %10s %8s %11s   %s\n", "format", "start", "worst", "length", "worst", "call worst",
                "codec's own shift taken off (start, length)");
    for (const StartCase& c : startCases()) {
        RecordingSettings codecSettings = base;
        codecSettings.format = c.format;
        codecSettings.wmaProfile = c.profile;
        codecSettings.mp3Kbps = mp3KbpsAt(c.mp3);
        codecSettings.fileName = dir + "/shift." + c.ext;
        std::vector<double> lags, shorts, calls;
        for (int trial = 0; trial < trials; ++trial) {
            std::string path = dir + "/start." + c.ext;
            RecordingSettings settings = base;
            settings.format = c.format;
            settings.wmaProfile = c.profile;
            settings.mp3Kbps = mp3KbpsAt(c.mp3);
            settings.fileName = path;
            const long long t0 = MarkedSource::nowNs();
            const long long onset = t0 + 300000000LL;
            source.onsetNs = onset;
            engine.start(settings);
            calls.push_back(double(MarkedSource::nowNs() - t0) / 1e6);
            std::this_thread::sleep_until(
                Clock::time_point(std::chrono::nanoseconds(t0)) +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(span)));
            const long long t1 = MarkedSource::nowNs();
            engine.stop();
            source.onsetNs = std::numeric_limits<long long>::max();
            std::vector<int16_t> pcm = decode(path);
            unlink(path.c_str());
            const size_t first = onsetOf(pcm);
            if (first == pcm.size()) {
                lags.push_back(1e9);
                shorts.push_back(1e9);
                continue;
            }
            // The file's first sample was captured at the onset less the
            // time the file holds before it.
            const double firstCapturedNs = double(onset) - double(first) * 1e9 / MarkedSource::kRate;
            lags.push_back((firstCapturedNs - double(t0)) / 1e6);
            const double lengthMs = double(pcm.size()) * 1000.0 / MarkedSource::kRate;
            shorts.push_back(lengthMs - double(t1 - t0) / 1e6);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the silence comes back
        }
        // The codec's own shift, measured after the trials: the first trial
        // of the first WMA case is then the first load of the codec module.
        const CodecShift shift = codecShift(codecSettings, dir, c.ext);
        for (double& lag : lags)
            lag -= shift.onsetMs;
        for (double& s : shorts)
            s -= shift.lengthMs;
        auto worstOf = [](const std::vector<double>& v, bool highest) {
            return highest ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end());
        };
        std::vector<double> sortedLags = lags, sortedShorts = shorts;
        std::sort(sortedLags.begin(), sortedLags.end());
        std::sort(sortedShorts.begin(), sortedShorts.end());
        std::printf("  %-28s %8.1f %8.1f %+10.1f %+8.1f %11.1f   %+.1f, %+.1f\n", c.name,
                    sortedLags[sortedLags.size() / 2], worstOf(lags, true), sortedShorts[sortedShorts.size() / 2],
                    worstOf(shorts, false), worstOf(calls, true), shift.onsetMs, shift.lengthMs);
        std::fflush(stdout);
    }
    std::printf("  (call: how long start() itself took. WMA lengths are true to one codec block, 42.7 ms at 48 kHz:\n"
                "  the encoder pads the last block, so the shift measured offline holds for one remainder only)\n");
}

// Watches the file from outside, by its size, so the start figure includes capture, encoding and
// buffering up to the write, unlike the capture moment startBench() works out.
void latencyBench(CaptureEngine& engine, const RecordingSettings& base, const std::string& dir)
{
    std::printf("\nStart to first sample in the file, stop to file closed (ms; median and worst of 5):\n");
    std::printf("  %-28s %8s %8s %8s %8s\n", "format", "start", "worst", "stop", "worst");
    struct Case {
        const char* name;
        OutputFormat format;
        int profile, mp3;
        const char* ext;
    };
    const int lastProfile = static_cast<int>(wmaProfileTable().size()) - 1;
    for (Case c : {Case{"WAV 16-bit stereo 44100", OutputFormat::Wav, -1, 15, "wav"},
                   Case{"WMA 192 kbit/s (first)", OutputFormat::Wma, 0, 15, "wma"},
                   Case{"WMA 24 kbit/s (last)", OutputFormat::Wma, lastProfile, 15, "wma"},
                   Case{"MP3 224 kbit/s", OutputFormat::Mp3, -1, 15, "mp3"},
                   Case{"MP3 8 kbit/s", OutputFormat::Mp3, -1, 0, "mp3"}}) {
        std::vector<double> starts, stops;
        for (int trial = 0; trial < 5; ++trial) {
            std::string path = dir + "/latency." + c.ext;
            RecordingSettings settings = base;
            settings.format = c.format;
            settings.wmaProfile = c.profile;
            settings.mp3Kbps = mp3KbpsAt(c.mp3);
            settings.fileName = path;
            auto t0 = Clock::now();
            engine.start(settings);
            // What start() itself has written by the time it returns is the baseline; the first
            // growth beyond it counts as sound reaching the file.
            long long header = fileSize(path);
            double first = -1;
            // The size is polled about every half millisecond, which limits the precision. After 2
            // s without growth the loop gives up, and first stays at -1.
            while (since(t0) < 2.0) {
                if (fileSize(path) > header) {
                    first = since(t0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            // Lets the recording run on, so stop() is timed on one that is well under way.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            auto t1 = Clock::now();
            engine.stop();
            stops.push_back(since(t1) * 1000);
            starts.push_back(first * 1000);
            unlink(path.c_str());
        }
        std::sort(starts.begin(), starts.end());
        std::sort(stops.begin(), stops.end());
        // Indexes 2 and 4 are the median and the worst of exactly five trials; they must change if
        // the trial count does.
        std::printf("  %-28s %8.1f %8.1f %8.1f %8.1f\n", c.name, starts[2], starts[4], stops[2], stops[4]);
        std::fflush(stdout);
    }
}

void memoryBench(CaptureEngine& engine, const RecordingSettings& base, const std::string& dir, int seconds)
{
    std::printf("\nResident memory during a %d s MP3 224 kbit/s recording (kB):\n ", seconds);
    std::string path = dir + "/long.mp3";
    RecordingSettings settings = base;
    settings.format = OutputFormat::Mp3;
    // Here the setting takes the bit rate itself, not an index through mp3KbpsAt().
    settings.mp3Kbps = 224;
    settings.fileName = path;
    engine.start(settings);
    // At least 1, since a step of zero for recordings under ten seconds would loop forever. For 60
    // s the step is 6, giving eleven readings.
    const int step = std::max(1, seconds / 10);
    for (int t = 0; t <= seconds; t += step) {
        std::printf(" %ds:%ld", t, rssKb());
        std::fflush(stdout);
        // The last pause is cut to what remains: with 65 s the step is 6, and after the reading at
        // 60 it sleeps 5, so the recording still lasts its full length.
        if (t < seconds)
            std::this_thread::sleep_for(std::chrono::seconds(std::min(step, seconds - t)));
    }
    engine.stop();
    std::printf("\n");
    unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    double minutes = 2, span = 1.5;
    int longSeconds = 60, trials = 5;
    std::string parts = "encode,start,latency,memory";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--long") == 0)
            longSeconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--parts") == 0)
            parts = argv[++i];
        else if (std::strcmp(argv[i], "--trials") == 0)
            trials = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--span") == 0)
            span = std::atof(argv[++i]);
    }
    auto wanted = [&parts](const char* part) {
        return ("," + parts + ",").find(std::string(",") + part + ",") != std::string::npos;
    };
    std::string tmpl = testsupport::tempFolder() + "/quorvel-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl.data());
    try {
        if (wanted("encode"))
            encodeBench(minutes, dir);
        if (wanted("start"))
            startBench(dir, trials, span);
        if (wanted("latency") || wanted("memory")) {
            PipeSource source;
            if (!source.open()) {
                std::fprintf(stderr, "bench: cannot make a pipe source (is the sound server running?)\n");
                return 1;
            }
            CaptureEngine engine;
            auto devices = engine.devices();
            int device = -1;
            for (size_t i = 0; i < devices.size(); ++i)
                if (devices[i] == source.description)
                    device = static_cast<int>(i);
            RecordingSettings base;
            base.deviceIndex = device;
            if (wanted("latency"))
                latencyBench(engine, base, dir);
            if (wanted("memory"))
                memoryBench(engine, base, dir, longSeconds);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        rmdir(dir.c_str());
        return 1;
    }
    rmdir(dir.c_str());
    return 0;
}
