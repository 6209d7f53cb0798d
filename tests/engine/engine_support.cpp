#include "engine_support.h"
#include "capture_engine.h"
#include "error.h"
#include "process.h"
#include "temp_folder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace enginetest {

// Returns only standard output; errors go where the test's own do unless the command redirects
// them. The status is the exit code, or -1 when the command could not be started or the shell was
// ended by a signal.
std::string run(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[65536];
    size_t n;
    // Appending by length keeps zero bytes, which raw audio is full of. Reading on to the end
    // before pclose() lets the command write all its output.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

void sleepFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool waitForEnd(quorvel::engine::CaptureEngine& engine, double timeout)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (engine.recording() && std::chrono::steady_clock::now() < until)
        sleepFor(0.01);
    return !engine.recording();
}

// Makes one shell word of the text. A single quote cannot stand inside single quotes, so the
// string is closed, an escaped quote added and the string reopened: it's becomes 'it'\''s'.
std::string quote(const std::string& text)
{
    std::string q = "'";
    for (char c : text) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

ScratchDir::ScratchDir()
{
    std::string tmpl = testsupport::tempFolder() + "/quorvel-engine-XXXXXX";
    path_ = mkdtemp(tmpl.data());
}

ScratchDir::~ScratchDir()
{
    run("rm -rf " + quote(path_));
}

// Looks at the first audio stream only. Fields that ffprobe does not print, as for a file it
// cannot read, keep their defaults.
Probe probe(const std::string& path)
{
    Probe p;
    std::string out = run("ffprobe -v error -select_streams a:0 -show_entries "
                          "stream=codec_name,sample_rate,channels,bit_rate:format=format_name,duration,start_time "
                          "-of default=noprint_wrappers=1 " +
                          quote(path));
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name")
            p.codec = value;
        else if (key == "sample_rate")
            p.sampleRate = std::atoi(value.c_str());
        else if (key == "channels")
            p.channels = std::atoi(value.c_str());
        else if (key == "bit_rate")
            p.bitRate = std::atoll(value.c_str());
        else if (key == "format_name")
            p.formatName = value;
        else if (key == "duration")
            p.duration = std::atof(value.c_str());
        else if (key == "start_time")
            p.startTime = std::atof(value.c_str());  // "N/A" is 0
    }
    return p;
}

// Mixes all channels to one at the file's own rate. A failed decode gives an empty or shorter
// list, not an error, so callers check the length.
std::vector<float> decodeMono(const std::string& path)
{
    std::string raw = run("ffmpeg -v error -i " + quote(path) + " -f f32le -ac 1 -");
    // The division drops an incomplete sample at the end.
    std::vector<float> samples(raw.size() / sizeof(float));
    if (!samples.empty())  // an empty vector's data() may be null
        std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

long long decodedFrames(const std::string& path)
{
    return static_cast<long long>(decodeMono(path).size());
}

// The first rising crossing only marks the start, so the count is of whole periods between first
// and last. At 48000 Hz, 351 periods over 38291 samples give 440 Hz. Silence, or fewer than two
// periods, gives 0.
double toneFrequency(const std::vector<float>& samples, int rate)
{
    // Skip the encoders' start-up; count rising crossings over the rest.
    size_t begin = samples.size() / 10, end = samples.size() - samples.size() / 10;
    long first = -1, last = -1, crossings = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = static_cast<long>(i);
            else
                ++crossings;
            last = static_cast<long>(i);
        }
    }
    if (crossings < 2)
        return 0;
    return crossings * static_cast<double>(rate) / static_cast<double>(last - first);
}

// Interleaved samples with a peak of 0.5. All channels carry the same value, so a mix to mono
// keeps the tone's level.
std::vector<float> tone(double hertz, int rate, int channels, long long frames)
{
    std::vector<float> out(static_cast<size_t>(frames * channels));
    for (long long i = 0; i < frames; ++i) {
        float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * hertz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i * channels + c)] = v;
    }
    return out;
}

ServerSources serverSources()
{
    ServerSources s;
    s.defaultName = run("pactl get-default-source");
    while (!s.defaultName.empty() && std::isspace(static_cast<unsigned char>(s.defaultName.back())))
        s.defaultName.pop_back();
    // The C locale keeps the labels matched below from being translated.
    std::istringstream in(run("LC_ALL=C pactl list sources"));
    std::string line;
    while (std::getline(in, line)) {
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        line = line.substr(start);
        // Names and descriptions are collected in the order printed, so the same index in both
        // lists means the same source. Property lines such as device.description start differently
        // and are passed over.
        if (line.rfind("Name: ", 0) == 0)
            s.names.push_back(line.substr(6));
        else if (line.rfind("Description: ", 0) == 0)
            s.descriptions.push_back(line.substr(13));
    }
    return s;
}

bool soundServerIsPipeWire()
{
    const char* kind = std::getenv("QUORVEL_SOUND_SERVER");
    return kind && std::string(kind) == "pipewire";
}

bool serverReachable()
{
    int status = 0;
    run("pactl info >/dev/null 2>&1", &status);
    return status == 0;
}

OwnServer::OwnServer(const std::string& folder)
{
    runtime_ = folder + "/own-server";
    mkdir(runtime_.c_str(), 0700);
    address_ = "unix:" + runtime_ + "/native";
    const char* saved = std::getenv("PULSE_SERVER");
    hadServer_ = saved != nullptr;
    savedServer_ = saved ? saved : "";
    setenv("PULSE_SERVER", address_.c_str(), 1);
    if (start())
        usleep(2000000);  // the sinks settle at the short latency
}

bool OwnServer::start()
{
    const std::string& runtime = runtime_;
    const std::string socket = runtime + "/native";
    const std::string readyFile = runtime + "/sound-server.ready";
    unlink(readyFile.c_str());
    ready_ = false;
    // The server runs in a process group of its own, so that freezing or
    // killing it reaches every process it is made of (PipeWire's are three).
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // Settled here instead (below), so that a restarted server delivers
        // as soon as it can.
        setenv("QUORVEL_SOUND_SERVER_SETTLE", "0", 1);
        execlp("bash", "bash", QUORVEL_SOURCE_DIR "/scripts/sound_server.sh", runtime.c_str(), socket.c_str(),
               "sink:own_low:Low:440", "sink:own_high:High:1000", "default:own_low.monitor",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ > 0)
        setpgid(pid_, pid_);
    // Asked often, so that answeredAt() is close to the moment it answered.
    bool answered = false;
    for (int i = 0; i < 500 && !answered; ++i) {
        int status = 0;
        pactl("info >/dev/null 2>&1", &status);
        answered = status == 0;
        if (!answered)
            usleep(20000);
    }
    answeredAt_ = std::chrono::steady_clock::now();
    // The devices are made, and the sinks settled at a short latency (the
    // script keeps a reader on each monitor), when the script says ready.
    for (int i = 0; i < 150 && answered && !ready_; ++i) {
        ready_ = access(readyFile.c_str(), F_OK) == 0;
        if (!ready_)
            usleep(20000);
    }
    if (!ready_ || soundServerIsPipeWire())
        return ready_;
    // Once the script's readers are there, the sinks' clocks start again at
    // the latency they ask for, rather than after the first long block.
    for (int i = 0; i < 100 && pactl("list short source-outputs | wc -l") != "2\n"; ++i)
        usleep(10000);
    for (const char* sink : {"own_low", "own_high"})
        restartClock(sink);
    return true;
}

void OwnServer::restartClock(const std::string& sink) const
{
    pactl("suspend-sink " + sink + " 1");
    pactl("suspend-sink " + sink + " 0");
}

OwnServer::~OwnServer()
{
    // The processes end before PULSE_SERVER is given back.
    kill();
    if (hadServer_)
        setenv("PULSE_SERVER", savedServer_.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}

// Names this server in the command itself, whatever PULSE_SERVER holds now. The arguments are not
// quoted, so callers may add redirections.
std::string OwnServer::pactl(const std::string& arguments, int* status) const
{
    return run("PULSE_SERVER=" + quote(address_) + " pactl " + arguments, status);
}

void OwnServer::freeze()
{
    if (pid_ > 0)
        ::kill(-pid_, SIGSTOP);
}

void OwnServer::thaw()
{
    if (pid_ > 0)
        ::kill(-pid_, SIGCONT);
}

void OwnServer::terminate()
{
    stopWith(SIGTERM);
}

void OwnServer::kill()
{
    stopWith(SIGKILL);
}

void OwnServer::stopWith(int signal)
{
    ready_ = false;
    if (pid_ <= 0)
        return;
    // The script passes SIGTERM on to the server, which exits cleanly; a
    // SIGKILL reaches every process of the group at once.
    ::kill(signal == SIGKILL ? -pid_ : pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

PipeSource::PipeSource(const std::string& tag)
{
    name_ = "quorvel_pipe_" + tag + "_" + std::to_string(getpid());
    description_ = "Pipe_" + tag + "_" + std::to_string(getpid());
    fifo_ = testsupport::tempFolder() + "/" + name_ + ".fifo";
    module_ = testsupport::loadPipeSource(name_, description_, fifo_);
}

PipeSource::~PipeSource()
{
    // The feeder writes into the FIFO that unload() removes, so it is stopped first.
    stopFeeding();
    unload();
}

void PipeSource::feedTone()
{
    feed({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:samples_per_frame=441", "-t", "600"});
}

void PipeSource::feedRaw(const std::string& rawFile)
{
    feed({"-f", "s16le", "-ar", "44100", "-ac", "1", "-i", rawFile});
}

void PipeSource::feed(const std::vector<std::string>& input)
{
    stopFeeding();
    reader_ = testsupport::spawn(
        {"parec", "--latency-msec=20", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "-d", name_},
        &readerOut_);
    if (reader_ < 0)
        return;
    // PulseAudio's pipe source hands on what comes when it comes, so the
    // feeder keeps real time; PipeWire's is clocked by the server, and
    // reads the pipe at the sound's own pace (a feeder pacing itself would
    // race that clock, and each time it falls behind PipeWire fills the gap
    // with silence).
    std::vector<std::string> args = {"ffmpeg", "-v", "error"};
    if (!soundServerIsPipeWire())
        args.push_back("-re");
    args.insert(args.end(), input.begin(), input.end());
    for (const char* a : {"-flush_packets", "1", "-f", "s16le", "-ac", "1", "-"})
        args.push_back(a);
    feeder_ = testsupport::spawnWritingTo(args, fifo_);
    // Wait until the data flow (a tenth of a second has come through the
    // reader), then keep the reader drained.
    size_t got = 0;
    char buf[4096];
    while (got < 8820) {
        ssize_t n = read(readerOut_, buf, sizeof buf);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    int fd = readerOut_;
    drain_ = std::thread([fd] {
        char sink[4096];
        while (read(fd, sink, sizeof sink) > 0) {
        }
    });
}

// The order matters: ending the reader closes its side of the pipe, which ends the drain thread's
// read(), so join() returns. The descriptor is closed last, when no thread reads from it any more.
void PipeSource::stopFeeding()
{
    for (pid_t* pid : {&feeder_, &reader_}) {
        if (*pid > 0) {
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
            *pid = -1;
        }
    }
    if (drain_.joinable())
        drain_.join();
    if (readerOut_ >= 0) {
        close(readerOut_);
        readerOut_ = -1;
    }
}

// An empty module_ means nothing is loaded, so a second call does nothing.
void PipeSource::unload()
{
    if (!module_.empty()) {
        run("pactl unload-module " + module_ + " 2>/dev/null");
        module_.clear();
        unlink(fifo_.c_str());
    }
}

// Gives the first match if a name occurs twice, and -1 if it is absent.
int indexOf(const std::vector<std::string>& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name)
            return static_cast<int>(i);
    return -1;
}

// An empty result means that no engine error was thrown; exceptions of other types pass through to
// the test.
std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const quorvel::engine::Error& e) {
        return e.what();
    }
    return "";
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace enginetest
