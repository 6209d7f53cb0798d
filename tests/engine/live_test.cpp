// The engine against a real sound server: the lists, recordings in every
// format checked by decoding them, continuity, what a killed recording
// leaves, stop and the held settings, and every kind of error.
#include "capture_engine.h"
#include "engine_support.h"
#include "process.h"
#include "formats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quorvel::engine;
using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

using testsupport::readLine;
using testsupport::spawn;

}  // namespace

// Every test here needs the sound server that scripts/test.sh starts (a
// null sink and a 440 Hz sine source as the default source). The sine source
// hands out its tone in blocks of up to two seconds, so the tests that time a
// recording record from a pipe source fed in real time instead.
class Live : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // missing server. The variable is read through a check because getenv returns null when it
        // is unset, and a null must not be streamed as text.
        ASSERT_TRUE(serverReachable()) << "No sound server is reachable (PULSE_SERVER="
                                       << (getenv("PULSE_SERVER") ? getenv("PULSE_SERVER") : "")
                                       << "): the engine tests need the PulseAudio daemon that scripts/test.sh starts.";
    }

    // A pipe source playing a 440 Hz tone in real time, chosen as the
    // engine's device. Other tests running at the same time add and remove
    // sources of their own, which moves the indexes: the index is looked up
    // again right before each start (startTone).
    void useTone(CaptureEngine& engine)
    {
        // The source is made once per test and then kept, so a test that loops over several
        // engines records from the same running tone. Later calls only look its index up again.
        if (!tone_) {
            tone_ = std::make_unique<PipeSource>("tone");
            tone_->feedTone();
        }
        // An index means a position in the list this engine read last, so devices() is called here
        // on the very engine that will record, and not on another one.
        int device = indexOf(engine.devices(), tone_->description());
        ASSERT_GE(device, 0) << "the pipe source is missing";
        settings.deviceIndex = device;
    }
    void start(CaptureEngine& engine)
    {
        // A test that never called useTone keeps the device index it set itself. Once useTone has
        // run, each start through this helper replaces settings.deviceIndex with the tone's
        // current index.
        if (tone_)
            useTone(engine);
        engine.start(settings);
    }

    // Records for about `length` seconds; the time between start's return
    // and stop's call.
    double record(CaptureEngine& engine, double length)
    {
        // The clock starts after start() has returned and is read again before stop() is called.
        // The time those two calls take is therefore not in the result, and callers allow for it
        // in their tolerances.
        start(engine);
        auto began = Clock::now();
        EXPECT_TRUE(engine.recording());
        sleepFor(length);
        auto ended = Clock::now();
        engine.stop();
        EXPECT_FALSE(engine.recording());
        return seconds(ended - began);
    }

    // Members are destroyed in reverse order, so the pipe source goes before the folder does.
    ScratchDir dir;
    // GoogleTest builds a new fixture for each test, so settings start from their defaults. Within
    // one test they carry over from one recording to the next, and loops must set each field that
    // differs between their cases.
    RecordingSettings settings;
    std::unique_ptr<PipeSource> tone_;
};

// The expected order is built from pactl's answer, independently of the engine, and the two lists
// are then compared in full, so a missing, extra or misplaced device shows.
TEST_F(Live, DevicesAreTheServersSourcesDefaultFirst)
{
    CaptureEngine engine;
    // Other tests may add pipe sources of their own meanwhile: leave those out.
    auto mine = [](const std::vector<std::string>& list) {
        // rfind with position 0 is a prefix test: it can match only at the start, so a description
        // with "Pipe_" further in is kept.
        std::vector<std::string> out;
        for (const auto& s : list)
            if (s.rfind("Pipe_", 0) != 0)
                out.push_back(s);
        return out;
    };
    ServerSources server = serverSources();
    // The loop below indexes both lists with one counter, so a mismatch has to end the test here.
    ASSERT_EQ(server.names.size(), server.descriptions.size());
    std::vector<std::string> expected;
    // The default is put in front and the others keep the server's order: sources A, B and C with
    // B as the default give B, A, C.
    for (size_t i = 0; i < server.names.size(); ++i)
        if (server.names[i] == server.defaultName)
            expected.insert(expected.begin(), server.descriptions[i]);
        else
            expected.push_back(server.descriptions[i]);
    std::vector<std::string> devices = engine.devices();
    EXPECT_EQ(mine(devices), mine(expected));
    EXPECT_EQ(devices.front(), "Monitor of Null_Output");
    EXPECT_NE(indexOf(devices, "Sine source at 440 Hz"), -1);
}

TEST_F(Live, SourcesWithoutPortsHaveNoPins)
{
    CaptureEngine engine;
    // Neither test source has ports: the default one, then the monitor. The
    // pins of a source with ports are in ports_test.cpp.
    EXPECT_TRUE(engine.pins(-1).empty());
    auto devices = engine.devices();
    EXPECT_TRUE(engine.pins(indexOf(devices, "Monitor of Null_Output")).empty());
    std::string error = errorOf([&] { engine.pins(99); });
    EXPECT_EQ(error.rfind("The device index 99 is out of range: there are ", 0), 0u) << error;
}

TEST_F(Live, RecordsEachFormatWithItsSettings)
{
    struct Case {
        const char* name;
        OutputFormat format;
        // The last field is an index into kMp3Bitrates and not a rate: 15 selects 224 and 3
        // selects 32. A rate of 0 marks the compressed formats, whose expected rate is worked out
        // below.
        int channels, rate, bytes, profile, mp3;
    };
    const int lastProfile = static_cast<int>(wmaProfileTable().size()) - 1;
    for (Case c : {Case{"wav-u8-mono-8000", OutputFormat::Wav, 1, 8000, 1, -1, 15},
                   Case{"wav-s16-stereo-44100", OutputFormat::Wav, 2, 44100, 2, -1, 15},
                   Case{"wma-first", OutputFormat::Wma, 2, 0, 2, -1, 15},
                   Case{"wma-last", OutputFormat::Wma, 2, 0, 2, lastProfile, 15},
                   Case{"mp3-224-stereo", OutputFormat::Mp3, 2, 0, 2, -1, 15},
                   Case{"mp3-32-mono", OutputFormat::Mp3, 1, 0, 2, -1, 3}}) {
        SCOPED_TRACE(c.name);
        CaptureEngine engine;
        // This first call creates the source. Without it start() would find no tone_ and record
        // from whatever device index the settings hold.
        useTone(engine);
        std::string path = dir.file(c.name);
        settings.fileName = path;
        settings.format = c.format;
        settings.channels = c.channels;
        settings.sampleRate = c.rate;
        settings.bitsPerSample = 8 * c.bytes;
        settings.wmaProfile = c.profile;
        settings.mp3Kbps = kMp3Bitrates[c.mp3];
        double recorded = record(engine, 1.5);

        int rate = c.rate, channels = c.channels;
        long long bitRate = 0;
        std::string codec;
        if (c.format == OutputFormat::Wav) {
            codec = c.bytes == 1 ? "pcm_u8" : "pcm_s16le";
            // Uncompressed sound has an exact bit rate: 8000 Hz mono with 1 byte gives 8 * 8000 *
            // 1 * 1 = 64000, and 44100 Hz stereo with 2 bytes gives 1411200.
            bitRate = 8LL * rate * channels * c.bytes;
        } else if (c.format == OutputFormat::Wma) {
            // Profile -1 is expected to record like the first entry of the table. For WMA the
            // profile decides rate, channels and bit rate together, so the case's own channel
            // count is replaced here.
            const WmaProfile& p = wmaProfileTable()[static_cast<size_t>(c.profile < 0 ? 0 : c.profile)];
            codec = "wmav2";
            rate = p.sampleRate;
            channels = p.channels;
            bitRate = p.bitRate;
        } else {
            codec = "mp3";
            // The table holds kilobits per second while ffprobe reports bits per second, so 224
            // becomes 224000. The sample rate follows from the bit rate and is asked of the same
            // function the engine's headers offer.
            bitRate = kMp3Bitrates[c.mp3] * 1000;
            rate = mp3SampleRateFor(kMp3Bitrates[c.mp3]);
        }
        Probe info = probe(path);
        EXPECT_EQ(info.codec, codec);
        EXPECT_EQ(info.sampleRate, rate);
        EXPECT_EQ(info.channels, channels);
        EXPECT_NEAR(static_cast<double>(info.bitRate), static_cast<double>(bitRate), bitRate * 0.01);
        std::vector<float> pcm = decodeMono(path);
        // Decoding to mono leaves one value per frame, so size divided by rate is the length in
        // seconds for stereo files as well.
        double duration = static_cast<double>(pcm.size()) / rate;
        // Start and stop each take a fragment or two; a compressed format
        // may add up to a block of silence at the end.
        EXPECT_NEAR(duration, recorded, c.format == OutputFormat::Wav ? 0.06 : 0.12);
        EXPECT_NEAR(toneFrequency(pcm, rate), 440.0, 5.0);
    }
}

TEST_F(Live, NoSampleIsDroppedOrDuplicated)
{
    // A pipe source fed in real time with a counter: the recording must hold
    // the counter without a gap or a repeat from its first sample to its last.
    PipeSource source("continuity");
    std::string raw = dir.file("counter.raw");
    {
        std::vector<int16_t> counter(44100 * 6);
        for (size_t i = 0; i < counter.size(); ++i)
            counter[i] = static_cast<int16_t>(static_cast<uint16_t>(i + 1));
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(counter.data()),
                   static_cast<std::streamsize>(counter.size() * sizeof(int16_t)));
    }
    CaptureEngine engine;
    int device = indexOf(engine.devices(), source.description());
    ASSERT_GE(device, 0);
    std::string path = dir.file("counter.wav");
    settings.deviceIndex = device;
    settings.fileName = path;
    settings.format = OutputFormat::Wav;
    settings.channels = 1;
    settings.bitsPerSample = 16;
    settings.sampleRate = 44100;
    engine.start(settings);
    source.feedRaw(raw);
    sleepFor(3.5);
    engine.stop();
    source.stopFeeding();

    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    const size_t header = 80;
    ASSERT_GT(file.size(), header);
    std::vector<int16_t> samples((file.size() - header) / 2);
    std::memcpy(samples.data(), file.data() + header, samples.size() * 2);
    size_t first = 0;
    while (first < samples.size() && samples[first] != 1)
        ++first;
    ASSERT_LT(first, samples.size()) << "the counter never arrived";
    size_t i = first + 1;
    while (i < samples.size() && static_cast<uint16_t>(samples[i]) == static_cast<uint16_t>(samples[i - 1] + 1))
        ++i;
    EXPECT_EQ(i, samples.size()) << "the counter breaks after " << (i - first) << " samples at " << samples[i - 1]
                                 << " -> " << samples[i];
    EXPECT_GT(samples.size() - first, 44100u * 2);
}

TEST_F(Live, AKilledRecordingLeavesAFilePlayableToWithinASecondOfTheKill)
{
    const int lastProfile = static_cast<int>(wmaProfileTable().size()) - 1;
    std::string device;
    {
        CaptureEngine engine;
        useTone(engine);
        device = "device=" + std::to_string(indexOf(engine.devices(), tone_->description()));
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // The lowest rates: the longest for a muxer or encoder to fill a packet.
    for (const Case& c : {Case{"kill.wav", {"0"}}, Case{"kill.wma", {"1", "profile=" + std::to_string(lastProfile)}},
                          Case{"kill.mp3", {"2", "mp3=0"}}}) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(c.name);
        std::vector<std::string> args = {QUORVEL_RECORD_HELPER, path, device};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int out = -1;
        pid_t pid = spawn(args, &out);
        ASSERT_GT(pid, 0);
        // The helper prints this line only after its start() has returned, and flushes it, so the
        // time measured from here excludes the launch of the process.
        ASSERT_EQ(readLine(out), "started");
        auto started = Clock::now();
        sleepFor(2.5);
        // SIGKILL cannot be caught, so neither the helper's stop() nor any destructor runs. The
        // file holds just what had been written by then.
        kill(pid, SIGKILL);
        auto killed = Clock::now();
        // Waiting reaps the child and makes sure that it is gone before its file is examined.
        waitpid(pid, nullptr, 0);
        close(out);
        Probe info = probe(path);
        double decoded = static_cast<double>(decodedFrames(path)) / info.sampleRate;
        // With a kill after 2.5 seconds the file must play between 1.5 and 2.7 seconds.
        EXPECT_GE(decoded, seconds(killed - started) - 1.0);
        EXPECT_LE(decoded, seconds(killed - started) + 0.2);
        // The length the header states is the length that plays.
        EXPECT_NEAR(info.duration, decoded, 0.5);
    }
}

TEST_F(Live, StopWhileIdleOrTwiceDoesNothing)
{
    CaptureEngine engine;
    useTone(engine);
    EXPECT_FALSE(engine.recording());
    // These two stops come before the engine has recorded anything. The pair further down follows
    // a recording that record() has already stopped, and must leave that finished file as it is.
    engine.stop();
    engine.stop();
    EXPECT_FALSE(engine.recording());
    std::string path = dir.file("after-stops.wav");
    settings.fileName = path;
    double recorded = record(engine, 0.5);
    engine.stop();
    engine.stop();
    EXPECT_NEAR(static_cast<double>(decodedFrames(path)) / 44100, recorded, 0.06);
}

TEST_F(Live, OneEngineRecordsAgainWithNewSettings)
{
    CaptureEngine engine;
    useTone(engine);
    // Each recording changes some fields of the same settings object and leaves the others, so the
    // last two files show values that were set for earlier ones.
    settings.format = OutputFormat::Wav;
    settings.channels = 1;
    settings.bitsPerSample = 8;
    settings.sampleRate = 11025;
    settings.fileName = dir.file("a.wav");
    record(engine, 0.3);
    settings.format = OutputFormat::Mp3;
    settings.channels = 2;
    settings.mp3Kbps = 32;
    settings.fileName = dir.file("b.mp3");
    record(engine, 0.3);
    // Only the format and the file change: the rest is what was last set.
    settings.format = OutputFormat::Wav;
    settings.fileName = dir.file("c.wav");
    record(engine, 0.3);
    settings.format = OutputFormat::Mp3;
    settings.fileName = dir.file("d.mp3");
    record(engine, 0.3);

    // The third file takes 8 bits and 11025 Hz from the first recording and two channels from the
    // second. The fourth takes its 32 kbit/s from the second.
    Probe c = probe(dir.file("c.wav"));
    EXPECT_EQ(c.codec, "pcm_u8");
    EXPECT_EQ(c.sampleRate, 11025);
    EXPECT_EQ(c.channels, 2);
    Probe d = probe(dir.file("d.mp3"));
    EXPECT_EQ(d.codec, "mp3");
    EXPECT_EQ(d.bitRate, 32000);
    EXPECT_EQ(d.channels, 2);
}

TEST_F(Live, DestroyingOrRestartingFinishesTheRunningFile)
{
    std::string first = dir.file("first.mp3"), second = dir.file("second.mp3");
    {
        // The engine lives in a block of its own and is never stopped explicitly: its destructor
        // has to finish the second file before the checks below read it.
        CaptureEngine engine;
        useTone(engine);
        settings.format = OutputFormat::Mp3;
        settings.fileName = first;
        start(engine);
        sleepFor(0.5);
        // A start while recording finishes the running file first.
        settings.fileName = second;
        start(engine);
        sleepFor(0.5);
    }
    for (const std::string& path : {first, second}) {
        SCOPED_TRACE(path);
        double decoded = static_cast<double>(decodedFrames(path)) / 44100;
        EXPECT_NEAR(decoded, 0.5, 0.12);
        // The Info header is completed at the end: its frame count covers
        // the decoded samples plus the encoder's delay and padding.
        std::string file = run("cat " + quote(path));
        // The Info tag sits in the first MP3 frame. After its four letters come four bytes of
        // flags and then, if flag bit 0 is set, the number of frames.
        size_t info = file.find("Info");
        ASSERT_NE(info, std::string::npos);
        // Reads four bytes, highest first: 00 00 00 14 in hexadecimal gives 20. The cast to
        // uint8_t keeps bytes above 127 from being sign-extended into the higher bits.
        auto be32 = [&](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i)
                v = v << 8 | static_cast<uint8_t>(file[at + i]);
            return v;
        };
        ASSERT_TRUE(be32(info + 4) & 1) << "no frame count";
        // At 44100 Hz an MP3 frame holds 1152 samples, so 20 frames make 23040 samples or about
        // 0.52 seconds.
        double counted = be32(info + 8) * 1152.0 / 44100;
        EXPECT_GE(counted, decoded);
        // Delay and padding may add up to three frames, 3456 samples or about 78 ms. A larger
        // count would state sound that is not there.
        EXPECT_LE(counted, decoded + 3 * 1152.0 / 44100);
    }
}

TEST_F(Live, StartRaisesAClearErrorAndMakesNoFile)
{
    struct Case {
        const char* expect;
        // Changes settings that are otherwise usable, so the error can be traced to the fields
        // named in the case.
        std::function<void(RecordingSettings&)> set;
    };
    const std::string noDir = "/nonexistent-dir/rec.wav";
    const std::string fifo = dir.file("pipe.wav");
    // The pipe must exist beforehand, because the case is about opening something that is there
    // but is no regular file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Case& c : std::vector<Case>{
             {"The device index 99 is out of range: there are ", [](RecordingSettings& s) { s.deviceIndex = 99; }},
             {"The device index -2 is out of range", [](RecordingSettings& s) { s.deviceIndex = -2; }},
             {"The input index -2 is out of range.", [](RecordingSettings& s) { s.pinIndex = -2; }},
             {"The WMA profile index 99 is out of range: there are 12 profiles.",
              [](RecordingSettings& s) {
                  s.format = OutputFormat::Wma;
                  s.wmaProfile = 99;
              }},
             {"An MP3 recording takes one of the bit rates 8, 16, 24",
              [](RecordingSettings& s) {
                  s.format = OutputFormat::Mp3;
                  // Index 18 is one past the last of the 18 bit rates. mp3KbpsAt itself is not
                  // expected to fail here: the refusal has to come from start().
                  s.mp3Kbps = mp3KbpsAt(18);
              }},
             {"(bit-rate index 0 to 17)",
              [](RecordingSettings& s) {
                  s.format = OutputFormat::Mp3;
                  s.mp3Kbps = mp3KbpsAt(-1);
              }},
             {"An MP3 recording takes 1 or 2 channels, not 0.",
              [](RecordingSettings& s) {
                  s.format = OutputFormat::Mp3;
                  s.channels = 0;
              }},
             {"The output format 3 is unknown", [](RecordingSettings& s) { s.format = OutputFormat(3); }},
             {"A WAV recording takes 1 or 2 channels, not 3.", [](RecordingSettings& s) { s.channels = 3; }},
             {"A WAV recording takes samples of 1 or 2 bytes, not 32 bits.",
              [](RecordingSettings& s) { s.bitsPerSample = 32; }},
             {"A WAV recording takes a sample rate from 1000 to 192000 Hz, not 0 Hz.",
              [](RecordingSettings& s) { s.sampleRate = 0; }},
             {"No output file name is set.", [](RecordingSettings& s) { s.fileName = ""; }},
             {"Cannot create the file \"/nonexistent-dir/rec.wav\": No such file or directory.",
              [&](RecordingSettings& s) { s.fileName = noDir; }},
             {"Is a directory", [&](RecordingSettings& s) { s.fileName = dir.path(); }},
             // A pipe with no reader would block an ordinary open for good.
             {"\": it is not a regular file.", [&](RecordingSettings& s) { s.fileName = fifo; }},
             {"\"/dev/null\": it is not a regular file.", [&](RecordingSettings& s) { s.fileName = "/dev/null"; }},
         }) {
        SCOPED_TRACE(c.expect);
        CaptureEngine engine;
        std::string path = dir.file("refused.out");
        // Fresh settings for each case keep one case's bad value out of the next.
        RecordingSettings refused;
        // The usual name is set first so that the cases about file names can replace it.
        refused.fileName = path;
        c.set(refused);
        std::string error = errorOf([&] { engine.start(refused); });
        // The expected text may stand anywhere in the message, since several cases give only its
        // middle or its end.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_FALSE(engine.recording());
        // For the cases that keep this name, its absence shows that the settings were refused
        // before a file was created.
        EXPECT_FALSE(exists(path));
    }
}

// Two recorders on one file: the second is refused while the first records,
// and the first's file is left whole; once it has stopped, the file is free.
TEST_F(Live, ASecondRecorderOnTheSameFileIsRefused)
{
    std::string path = dir.file("shared.wav");
    // Both engines live in this one process, yet the second has to be refused with the same
    // message as a separate program would be.
    CaptureEngine first, second;
    settings.fileName = path;
    first.start(settings);
    sleepFor(0.5);
    std::string error = errorOf([&] { second.start(settings); });
    EXPECT_EQ(error, "Cannot record to \"" + path + "\": the file is being recorded by another program.");
    EXPECT_FALSE(second.recording());
    sleepFor(0.3);
    first.stop();
    // The two sleeps of 0.5 and 0.3 seconds add up to the expected 0.8. A refused start that
    // truncated the file would leave it shorter.
    EXPECT_NEAR(static_cast<double>(decodedFrames(path)) / 44100, 0.8, 0.1) << "the first recording was disturbed";
    // This would throw, and so fail the test, if the first engine still held the file after its
    // stop.
    second.start(settings);
    second.stop();
}

TEST_F(Live, APinPastTheDevicesPortsKeepsTheActivePort)
{
    CaptureEngine engine;
    std::string path = dir.file("pin.wav");
    settings.fileName = path;
    // An input index above the device's ports is accepted, unlike a negative one such as -2, which
    // start() refuses.
    settings.pinIndex = 5;
    record(engine, 0.3);
    EXPECT_EQ(probe(path).codec, "pcm_s16le");
}

TEST(NoServer, EveryCallThatNeedsTheServerSaysNoneIsRunning)
{
    // The value is copied into a string because setenv may make the pointer from getenv invalid.
    std::string saved = getenv("PULSE_SERVER") ? getenv("PULSE_SERVER") : "";
    setenv("PULSE_SERVER", "unix:/nonexistent-dir/native", 1);
    ScratchDir dir;
    {
        CaptureEngine engine;
        EXPECT_EQ(errorOf([&] { engine.devices(); }).rfind("No sound server is running", 0), 0u);
        EXPECT_EQ(errorOf([&] { engine.pins(-1); }).rfind("No sound server is running", 0), 0u);
        // The WMA profiles do not depend on the server, so this call has to work while the others
        // fail.
        EXPECT_FALSE(engine.wmaProfiles().empty());
        RecordingSettings settings;
        settings.fileName = dir.file("none.wav");
        EXPECT_EQ(errorOf([&] { engine.start(settings); }).rfind("No sound server is running", 0), 0u);
        EXPECT_FALSE(exists(dir.file("none.wav")));
    }
    // An unset variable was saved as an empty string, so empty means removing it again rather than
    // setting it to nothing.
    if (saved.empty())
        unsetenv("PULSE_SERVER");
    else
        setenv("PULSE_SERVER", saved.c_str(), 1);
}

// Errors on the engine's threads: each ends the recording, keeps the file,
// and is raised by the next call, once.
class Failing : public Live {
protected:
    void expectReportedOnce(CaptureEngine& engine, const std::string& expect, double within = 5.0)
    {
        ASSERT_TRUE(waitForEnd(engine, within)) << "the recording did not end";
        std::string error = errorOf([&] { engine.wmaProfiles(); });
        EXPECT_NE(error.find(expect), std::string::npos) << error;
        EXPECT_EQ(errorOf([&] { engine.stop(); }), "");
    }
};

TEST_F(Failing, AWriteErrorEndsTheRecordingAndKeepsTheFile)
{
    for (OutputFormat format : {OutputFormat::Wav, OutputFormat::Wma, OutputFormat::Mp3}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::string path = dir.file("full" + std::to_string(static_cast<int>(format)));
        CaptureEngine engine;
        useTone(engine);
        settings.format = format;
        settings.fileName = path;
        // The file may grow to about half a second's worth, then every
        // write fails as on a full disk.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        // For WAV, 88200 bytes are half a second at 44100 Hz, stereo, 16 bits (176400 bytes a
        // second). Compressed sound needs far fewer bytes for the same time.
        small.rlim_cur = format == OutputFormat::Wav ? 88200 : 12000;
        // By default SIGXFSZ kills the process that exceeds the limit. Ignored, it lets the write
        // fail with EFBIG, whose text is the "File too large" expected below.
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        start(engine);
        bool ended = waitForEnd(engine, 5.0);
        // The limit and the signal apply to the whole test process, so both are restored before
        // the assertion, which would otherwise leave the function with them in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, SIG_DFL);
        ASSERT_TRUE(ended);
        expectReportedOnce(engine, "Cannot write to the file \"" + path + "\": File too large.");
        EXPECT_GT(decodedFrames(path), 44100 / 4);
    }
}

TEST_F(Failing, RemovingTheFileEndsTheRecording)
{
    std::string path = dir.file("removed.mp3");
    CaptureEngine engine;
    useTone(engine);
    settings.format = OutputFormat::Mp3;
    settings.fileName = path;
    start(engine);
    sleepFor(0.3);
    // On Linux an open file can still be written after its name is gone, so no write error reveals
    // the removal and the engine has to notice it in another way.
    unlink(path.c_str());
    expectReportedOnce(engine, "The file \"" + path + "\" was removed while recording.");
}

TEST_F(Failing, AVanishedSourceEndsTheRecordingAndKeepsTheFile)
{
    PipeSource source("vanish");
    std::string raw = dir.file("tone.raw");
    run("ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=44100 -t 10 -f s16le -ac 1 " + quote(raw));
    source.feedRaw(raw);
    CaptureEngine engine;
    int device = indexOf(engine.devices(), source.description());
    ASSERT_GE(device, 0);
    std::string path = dir.file("vanish.wav");
    settings.deviceIndex = device;
    settings.fileName = path;
    engine.start(settings);
    sleepFor(1.0);
    source.stopFeeding();
    source.unload();
    // It is waited for first.
    expectReportedOnce(engine, "The audio device \"" + source.description() + "\" is no longer available", 12.0);
    EXPECT_GT(decodedFrames(path), 44100 / 2);
}

TEST_F(Failing, AVanishedServerEndsTheRecordingAndKeepsTheFile)
{
    // A server of this test's own, killed while recording from it.
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready()) << "the test's own server did not start";
    std::string path = dir.file("server.wav");
    {
        CaptureEngine engine;
        settings.fileName = path;
        engine.start(settings);
        sleepFor(1.0);
        server.kill();
        expectReportedOnce(engine, "The connection to the sound server was lost", 12.0);
    }
    EXPECT_GT(decodedFrames(path), 44100 / 2);
}
