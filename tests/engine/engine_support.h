// Helpers for the engine tests: a scratch folder, the sound server's own view
// (pactl), decoding written files with ffprobe/ffmpeg, the tone's frequency,
// and a private pipe source fed in real time by ffmpeg.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace quorvel::engine {
class CaptureEngine;
}

namespace enginetest {

void sleepFor(double seconds);
// Waits, up to `timeout` seconds, until the engine's recording has ended by
// itself; whether it has.
bool waitForEnd(quorvel::engine::CaptureEngine& engine, double timeout);

// Runs a shell command; its standard output, and its exit status in *status.
std::string run(const std::string& command, int* status = nullptr);
std::string quote(const std::string& text);
// What the engine's Error thrown by the call says; empty when it throws none.
std::string errorOf(const std::function<void()>& call);

// A file's whole contents ("" when it cannot be read), a file written anew,
// and whether anything (a link included) lies at a path.
std::string readAll(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool exists(const std::string& path);

// A fresh folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct Probe {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    long long bitRate = 0;
    std::string formatName;
    double duration = 0;  // the length the file states, in seconds, as players show it
    // When the first sample plays (an MP3's encoder delay, which the
    // duration above includes).
    double startTime = 0;
};
Probe probe(const std::string& path);

// The whole file decoded to mono float at its own rate.
std::vector<float> decodeMono(const std::string& path);
// Decoded frames (per channel), counted.
long long decodedFrames(const std::string& path);
// Frequency of a tone by its rising zero crossings.
double toneFrequency(const std::vector<float>& samples, int rate);

// A tone, interleaved float in [-0.5, 0.5], the same in every channel.
std::vector<float> tone(double hertz, int rate, int channels, long long frames);

// The descriptions of the server's sources and the default's, by pactl.
struct ServerSources {
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    std::string defaultName;
};
ServerSources serverSources();

// Fails the current test with a clear message when no server is reachable.
bool serverReachable();
// Whether the tests run against PipeWire (QUORVEL_SOUND_SERVER=pipewire, set
// by scripts/services.sh) rather than the PulseAudio daemon.
bool soundServerIsPipeWire();

// A source of its own (module-pipe-source), mono s16 at 44100 Hz, that a
// background ffmpeg feeds in real time. Unloaded when destroyed.
//
// The pipe source reads its fifo only while some stream records from it;
// otherwise the fifo fills, ffmpeg blocks and afterwards catches up in a
// burst. A reader of its own (parec) therefore stays connected while it is
// fed, so any recording gets the data at their real pace.
class PipeSource {
public:
    explicit PipeSource(const std::string& tag);
    ~PipeSource();
    // Feeds a 440 Hz tone, or the raw s16le mono file, in 10 to 25 ms
    // packets at real-time pace (ffmpeg -re).
    void feedTone();
    void feedRaw(const std::string& rawFile);
    void stopFeeding();
    // Removes the source from the server while it may be in use.
    void unload();
    const std::string& description() const { return description_; }

private:
    void feed(const std::vector<std::string>& input);
    std::string name_, description_, fifo_, module_;
    pid_t feeder_ = -1;
    pid_t reader_ = -1;
    int readerOut_ = -1;
    std::thread drain_;
};

// A sound server of a test's own, in a folder of its own: the process uses it
// (PULSE_SERVER) while the object lives. It is of the kind the main test
// server is (scripts/sound_server.sh) and never shares its session bus. Its sources are
// the monitors of two null sinks, "Low" with a 440 Hz tone and "High" with a
// 1000 Hz tone; Low's monitor is the default.
class OwnServer {
public:
    explicit OwnServer(const std::string& folder);
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool ready() const { return ready_; }
    // When the server first answered.
    std::chrono::steady_clock::time_point answeredAt() const { return answeredAt_; }
    const std::string& address() const { return address_; }  // "unix:..."
    // The process group every process of the server runs in.
    pid_t processGroup() const { return pid_; }
    // pactl against this server.
    std::string pactl(const std::string& arguments, int* status = nullptr) const;
    void freeze();     // SIGSTOP
    void thaw();       // SIGCONT
    void kill();       // SIGKILL, and reaped
    void terminate();  // SIGTERM (the server exits cleanly), and reaped
    // Starts the server again, on the same socket, once it has been killed
    // or terminated: true once it answers (answeredAt() then tells when) and
    // its sinks render at a short latency.
    bool start();
    // A null sink renders ahead in blocks of up to two seconds, and a reader
    // that asks for a shorter latency gets it only after the block under
    // way: suspended and resumed, the sink starts again at once at the
    // latency its readers ask for.
    void restartClock(const std::string& sink) const;

private:
    void stopWith(int signal);
    std::string runtime_, address_, savedServer_;
    bool hadServer_ = false;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::chrono::steady_clock::time_point answeredAt_{};
};

// The index of a device in the engine's list by its description, or -1.
int indexOf(const std::vector<std::string>& list, const std::string& name);

}  // namespace enginetest
