#include "capture_engine.h"

#include "delivery_queue.h"
#include "device_monitor.h"
#include "disk_space.h"
#include "early_connection.h"
#include "encoder.h"
#include "file_sink.h"
#include "formats.h"
#include "out_of_range.h"
#include "pulse_client.h"
#include "reconnection.h"
#include "timeline.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel::engine {
namespace {

// A stream that delivers nothing for this long (it delivers a fragment every
// few tens of milliseconds while its source runs) is either a source with
// nothing to give (suspended, a device hiccup), a stall (of the server or of
// this process) whose sound is still to come, or a server that has stopped: a
// round trip to the server tells the last, and the question is asked again
// after as long. While the server answers the recording goes on; the sound
// that comes next tells how much of the quiet was a hole (see Timeline). A
// source that the server has suspended gives nothing meanwhile: its silence
// is written as the time passes, up to this much short of the clock (what
// may still be on its way).
constexpr auto kQuiet = std::chrono::milliseconds(500);
constexpr auto kStillOnItsWay = std::chrono::milliseconds(100);
// The writer's shortest wait while the source is quiet, between questions to
// the server.
constexpr auto kQuietWait = std::chrono::milliseconds(50);
// While a lost stream is waited for, the writer writes the silence that
// stands for it this often, as often as a WAV header is refreshed, so that
// the file states its length at every moment of the wait.
constexpr auto kWaitingTick = std::chrono::milliseconds(FileSink::kRefreshMs);

int sampleBytes(SampleType type)
{
    switch (type) {
    case SampleType::U8:
        return 1;
    case SampleType::S16:
        return 2;
    case SampleType::Float32:
        break;
    }
    return 4;
}

// One recording: the encoder fed by a writer thread from what the record
// stream's handler queues on the sound server's thread. The server's thread
// only copies; encoding and file I/O never hold it up. Each delivery wakes
// the writer (see DeliveryQueue); while nothing comes it sleeps until the
// quiet is worth a question to the server. After a hiccup the sound that
// comes is held back until the timeline tells how much of the quiet was a
// hole, and written then with that much silence in its place.
//
// The stream is opened before the file: a start that the sound server refuses
// leaves an existing file of the same name untouched. What arrives before the
// encoder is there waits in the queue.
//
// A stream that dies by itself (server gone, device gone) is waited for
// (see Reconnection): while it is away the writer fills the time with
// silence, and a stream opened again takes its place.
//
// A recording that ends by itself (write error, server stalled, server or
// device gone for longer than the wait) is reported to the end handler once
// the file is finished; one that end() ends is not.
class Session {
public:
    // bytesPerSecond and frameBytes of the stream's sample layout.
    Session(CaptureEngine::EndHandler onEnded, int64_t bytesPerSecond, int frameBytes)
        : onEnded_(std::move(onEnded)), timeline_(bytesPerSecond, frameBytes, Timeline::Clock::now()),
          bytesPerSecond_(bytesPerSecond)
    {}

    // The stream is opened again on `device`, when it dies, by `open`.
    void keepThrough(const SourceInfo& device, Reconnection::Open open)
    {
        reconnection_ = std::make_unique<Reconnection>(
            device, std::move(open),
            [this](std::unique_ptr<RecordStream> stream, PulseClient& client) { reattach(std::move(stream), client); });
    }

    // Hands over the encoder (its file is made) and starts writing.
    void begin(std::unique_ptr<Encoder> encoder)
    {
        encoder_ = std::move(encoder);
        writer_ = std::thread([this] { run(); });
    }

    ~Session() { end(); }

    // Called on the server's thread.
    void onData(const void* data, size_t bytes) { queue_.push(data, bytes, Timeline::Clock::now()); }

    // Called on the server's thread when the stream dies by itself.
    void onEnd(StreamLoss why)
    {
        {
            std::lock_guard lock(mutex_);
            if (closing_ || stopping_)
                return;
        }
        reconnection_->lost(why, Timeline::Clock::now());
    }

    // The stream, on the client it runs on.
    void attach(std::unique_ptr<RecordStream> stream, PulseClient& client)
    {
        std::lock_guard lock(mutex_);
        stream_ = std::move(stream);
        client_ = &client;
    }

    bool finished() const
    {
        std::lock_guard lock(mutex_);
        return finished_;
    }

    // Ends the recording: the stream hands over what it holds and closes,
    // the writer encodes the rest and closes the file. Returns the first
    // error of the recording, or an empty string.
    std::string end()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // No stream is opened again, nor replaced, from here on.
        if (reconnection_)
            reconnection_->stop();
        std::shared_ptr<RecordStream> stream;
        {
            std::lock_guard lock(mutex_);
            stream = stream_;
        }
        if (stream)
            stream->close();
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        queue_.close();
        const bool writing = writer_.joinable();
        if (writing)
            writer_.join();
        stream_.reset();
        std::lock_guard lock(mutex_);
        if (!writing)
            finished_ = true;  // no encoder came: nothing to write
        return error_;
    }

private:
    using Clock = Timeline::Clock;
    using Delivery = DeliveryQueue::Delivery;

    // A stream opened again after a loss takes the dead one's place, unless
    // the recording is ending.
    void reattach(std::unique_ptr<RecordStream> stream, PulseClient& client)
    {
        std::shared_ptr<RecordStream> old = std::move(stream);
        {
            std::lock_guard lock(mutex_);
            if (!closing_ && !stopping_) {
                std::swap(old, stream_);
                client_ = &client;
            }
        }
        // The one let go is closed without the lock (its server's thread
        // may be waiting for it), here or by the writer's last look at it.
        old.reset();
    }

    std::shared_ptr<RecordStream> stream() const
    {
        std::lock_guard lock(mutex_);
        return stream_;
    }

    bool serverAnswers()
    {
        PulseClient* client;
        {
            std::lock_guard lock(mutex_);
            client = client_;
        }
        return client->answers();
    }

    size_t stillOnItsWay() const { return static_cast<size_t>(bytesPerSecond_ * kStillOnItsWay.count() / 1000); }

    // Silence for time the source gave nothing, by the clock.
    void fill(size_t bytes)
    {
        if (bytes == 0)
            return;
        encoder_->writeSilence(bytes);
        timeline_.filled(bytes);
    }

    // Writes deliveries in order from `bytes`, which holds their sound one
    // after another: the sound of consecutive ones in one write.
    void write(const uint8_t* bytes, const Delivery* begin, const Delivery* end)
    {
        size_t run = 0;
        auto flush = [&] {
            if (run > 0)
                encoder_->write(bytes, run);
            bytes += run;
            run = 0;
        };
        for (const Delivery* d = begin; d != end; ++d) {
            if (d->hole > 0) {
                flush();
                encoder_->writeSilence(d->hole);
            } else {
                run += d->bytes;
            }
        }
        flush();
    }

    // Ends the hole in the timeline: what was held back since it began is
    // written with the silence it needs in its place (see Timeline).
    void endHole()
    {
        const Timeline::Hole hole = timeline_.endHole();
        const Delivery* split = held_.data() + hole.before;
        size_t splitAt = 0;
        for (const Delivery* d = held_.data(); d != split; ++d)
            splitAt += d->bytes;
        write(heldBytes_.data(), held_.data(), split);
        if (hole.silence > 0)
            encoder_->writeSilence(hole.silence);
        write(heldBytes_.data() + splitAt, split, held_.data() + held_.size());
        held_.clear();
        heldBytes_.clear();
    }

    // Writes a batch taken from the queue. What belongs to a hole in the
    // timeline is held back until the hole is settled; lastCame as in run().
    void writeBatch(Timeline::Clock::time_point& lastCame)
    {
        size_t offset = 0, run = 0;                        // the sound not yet written: [offset, offset + run)
        const Delivery* first = batch_.deliveries.data();  // of those not yet written
        auto flush = [&](const Delivery* upTo) {
            write(batch_.bytes.data() + offset, first, upTo);
            offset += run;
            run = 0;
            first = upTo;
        };
        for (const Delivery& d : batch_.deliveries) {
            lastCame = d.at;
            quiet_ = false;
            if (!timeline_.delivered(d.at, d.hole > 0 ? d.hole : d.bytes)) {
                run += d.bytes;
                continue;
            }
            flush(&d);
            heldBytes_.insert(heldBytes_.end(), batch_.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                              batch_.bytes.begin() + static_cast<std::ptrdiff_t>(offset + d.bytes));
            held_.push_back(d);
            offset += d.bytes;
            first = &d + 1;
            if (timeline_.settled(d.at))
                endHole();
        }
        flush(batch_.deliveries.data() + batch_.deliveries.size());
    }

    // Whether the stream's source is suspended by the server (it gives
    // nothing until it resumes).
    bool sourceSuspended()
    {
        std::shared_ptr<RecordStream> s = stream();
        return s && s->sourceSuspended();
    }

    // While a lost stream is waited for: nothing comes until a stream is
    // opened again, so the time is silence, written as it passes; what the
    // new stream brings ends the hole. False once the wait is over, with
    // `gone` set.
    bool waitFor(Clock::time_point now, bool& began, std::string& gone)
    {
        gone = reconnection_->overdue(now);
        if (!gone.empty()) {
            reconnection_->giveUp();
            return false;
        }
        if (!began) {
            began = true;
            if (timeline_.inHole())
                endHole();
            quiet_ = true;
            timeline_.beginHole();
        }
        if (quiet_)
            fill(timeline_.behind(now, stillOnItsWay()));
        return true;
    }

    void run()
    {
        std::string error;  // a write error, or a server that does not answer
        std::string gone;   // the server or the device stayed away
        Clock::time_point lastCame = Clock::now(), lastAsked = lastCame;
        bool waitBegan = false;  // the writer has seen the wait under way
        for (;;) {
            // Until the next delivery, or the moment to ask the server about
            // the quiet; while a lost stream is waited for, every
            // kWaitingTick.
            const bool waiting = reconnection_->waiting();
            const auto wait =
                waiting ? Clock::duration(kWaitingTick)
                        : std::max<Clock::duration>(std::max(lastCame, lastAsked) + kQuiet - Clock::now(), kQuietWait);
            if (!waiting)
                waitBegan = false;
            if (!queue_.take(batch_, wait))
                break;
            try {
                if (batch_.empty()) {
                    const Clock::time_point now = Clock::now();
                    if (reconnection_->waiting()) {
                        if (!waitFor(now, waitBegan, gone))
                            break;
                        continue;
                    }
                    if (now - lastCame < kQuiet || now - lastAsked < kQuiet)
                        continue;
                    if (!serverAnswers()) {
                        // The connection was lost meanwhile: that is waited for.
                        if (reconnection_->waiting())
                            continue;
                        const auto silent = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - lastCame);
                        error = "The sound server stopped delivering sound and does not answer: nothing came for " +
                                std::to_string(silent.count()) + " seconds, so the recording was ended.";
                        break;
                    }
                    lastAsked = Clock::now();
                    // What came since a hiccup began is all that will come of
                    // it: its hole is told now. The source is quiet: the
                    // sound that comes next begins a hole, and one that the
                    // server has suspended gives nothing meanwhile, so its
                    // silence is written as the time passes.
                    if (timeline_.inHole())
                        endHole();
                    quiet_ = true;
                    timeline_.beginHole();
                    if (sourceSuspended())
                        fill(timeline_.behind(lastAsked, stillOnItsWay()));
                    continue;
                }
                writeBatch(lastCame);
            } catch (const std::exception& e) {
                error = e.what();
                break;
            }
        }
        std::shared_ptr<RecordStream> stream;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            stream = stream_;
        }
        // Nothing more is taken in; after an error, what was still queued is
        // dropped.
        queue_.discard();
        // After a write error the stream is of no more use: let it go now
        // rather than at the next call. (It is only destroyed after this
        // thread has ended.)
        if (!error.empty() && stream)
            stream->close();
        // Keep what was written: finish the file even after a failure.
        try {
            // Stopped (or given up) in a hole: what was held back is
            // written; a quiet source, or a lost one, gave nothing up to now.
            if (error.empty() && timeline_.inHole()) {
                const bool quiet = quiet_;
                endHole();
                if (quiet)
                    fill(timeline_.behind(Clock::now(), 0));
            }
            encoder_->finish();
        } catch (const std::exception& e) {
            if (error.empty())
                error = e.what();
        }
        std::string reason;
        {
            std::lock_guard lock(mutex_);
            error_ = !error.empty() ? error : gone;
            finished_ = true;
            if (!stopping_)
                reason = error_;
        }
        if (!reason.empty() && onEnded_)
            onEnded_(reason);
    }

    const CaptureEngine::EndHandler onEnded_;
    Timeline timeline_;  // the writer thread's
    const int64_t bytesPerSecond_;
    std::unique_ptr<Encoder> encoder_;
    // Its client carries the streams it opens: it goes after them.
    std::unique_ptr<Reconnection> reconnection_;
    std::shared_ptr<RecordStream> stream_;
    PulseClient* client_ = nullptr;  // the stream's
    std::thread writer_;
    mutable std::mutex mutex_;
    DeliveryQueue queue_;
    DeliveryQueue::Batch batch_;  // the writer's, the batch it writes
    // The writer's: the deliveries of a hole not yet settled, and their sound.
    std::vector<Delivery> held_;
    std::vector<uint8_t> heldBytes_;
    // The writer's: the server answered while the source was quiet, and
    // nothing has come since.
    bool quiet_ = false;
    bool closing_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    std::string error_;
};

}  // namespace

struct CaptureEngine::Impl {
    std::unique_ptr<PulseClient> pulse;
    std::unique_ptr<DeviceMonitor> monitor;
    std::unique_ptr<Session> session;
    EndHandler onEnded;

    // The device list last handed out, and the device whose ports the pin
    // list last handed out holds: indexes of a start refer to these.
    std::vector<SourceInfo> listedDevices;
    bool devicesListed = false;
    std::string pinsDevice;
    std::vector<SourcePort> listedPins;

    PulseClient& client()
    {
        if (!pulse)
            pulse = adoptEarlyConnection();
        if (!pulse)
            pulse = std::make_unique<PulseClient>();
        return *pulse;
    }

    // The sources to list: the monitor's latest reading while it is
    // current (after a change the window is told once that reading is
    // done, and lists from it with no further question to the server),
    // otherwise the server's answer now, which the monitor then compares
    // its first reading with.
    std::vector<SourceInfo> listableSources()
    {
        std::vector<SourceInfo> sources;
        if (monitor && monitor->latest(&sources))
            return sources;
        sources = client().sources();
        if (monitor)
            monitor->listed(sources);
        return sources;
    }

    // A recording that ended by itself (write error, device or server gone)
    // is cleared away here and its error thrown, once.
    void reap()
    {
        if (session && session->finished()) {
            std::string error = session->end();
            session.reset();
            if (!error.empty())
                throw Error(error);
        }
    }

    void stop()
    {
        if (!session)
            return;
        std::string error = session->end();
        session.reset();
        if (!error.empty())
            throw Error(error);
    }

    // The source that a device index means: the one at that place in the
    // list handed out, looked up in the server's current sources by its
    // name; -1 is the current default source.
    SourceInfo deviceAt(int index, const std::vector<SourceInfo>& sources)
    {
        if (index == -1) {
            if (sources.empty())
                throw Error("There is no audio device to record from.");
            return sources.front();
        }
        if (!devicesListed) {
            listedDevices = sources;
            devicesListed = true;
        }
        if (index < -1 || static_cast<size_t>(index) >= listedDevices.size())
            throw Error(outOfRange("device", index, listedDevices.size(), "devices"));
        const SourceInfo& listed = listedDevices[static_cast<size_t>(index)];
        for (const SourceInfo& s : sources)
            if (s.name == listed.name)
                return s;
        throw Error("The audio device \"" + listed.description + "\" is no longer available. Choose another device.");
    }

    void start(const RecordingSettings& settings)
    {
        // Everything is checked, and the stream opened, before the file is
        // touched.
        EncodeParams params = encodeParamsFor(settings);
        checkRoomToRecord(settings.fileName, fileBytesPerSecond(params));
        PulseClient& pa = client();
        SourceInfo device = deviceAt(settings.deviceIndex, pa.sources());
        // The pin index means a port of the pin list handed out, when that
        // list was the chosen device's; otherwise (or past its end) the
        // active port stays.
        if (settings.pinIndex >= 0 && device.name == pinsDevice &&
            static_cast<size_t>(settings.pinIndex) < listedPins.size()) {
            const std::string& port = listedPins[static_cast<size_t>(settings.pinIndex)].name;
            for (const SourcePort& p : device.ports)
                if (p.name == port && port != device.activePort)
                    pa.setActivePort(device, port);
        }

        // The stream opens first, so that the recording begins at the
        // start: what it captures while the codec module loads and the
        // encoder makes its file waits in the queue.
        const SampleType type = inputSampleType(params);
        const int frameBytes = params.channels * sampleBytes(type);
        auto session =
            std::make_unique<Session>(onEnded, static_cast<int64_t>(params.sampleRate) * frameBytes, frameBytes);
        Session* s = session.get();
        // The same stream, on the device as the server lists it, on the
        // client given: now, and again after a loss.
        auto open = [s, type, rate = params.sampleRate, channels = params.channels](PulseClient& client,
                                                                                    const SourceInfo& on) {
            return client.record(
                on, type, rate, channels, [s](const void* data, size_t bytes) { s->onData(data, bytes); },
                [s](StreamLoss why) { s->onEnd(why); });
        };
        s->keepThrough(device, open);
        s->attach(open(pa, device), pa);
        try {
            Encoder::prepare(params);
            s->begin(Encoder::create(params, settings.fileName));
        } catch (...) {
            session->end();  // closes the stream; no file was kept
            throw;
        }
        this->session = std::move(session);
    }
};

void CaptureEngine::connectAhead()
{
    beginEarlyConnection();
}

CaptureEngine::CaptureEngine() : impl_(std::make_unique<Impl>()) {}

CaptureEngine::CaptureEngine(std::unique_ptr<PulseClient> server) : impl_(std::make_unique<Impl>())
{
    impl_->pulse = std::move(server);
}

CaptureEngine::~CaptureEngine()
{
    try {
        impl_->stop();
    } catch (...) {
        // Nobody is left to hear of it; the file is closed all the same.
    }
}

std::vector<std::string> CaptureEngine::devices()
{
    impl_->reap();
    impl_->listedDevices = impl_->listableSources();
    impl_->devicesListed = true;
    std::vector<std::string> names;
    for (const auto& s : impl_->listedDevices)
        names.push_back(s.description);
    return names;
}

std::vector<std::string> CaptureEngine::pins(int deviceIndex)
{
    impl_->reap();
    std::vector<SourceInfo> sources = impl_->listableSources();
    SourceInfo device = impl_->deviceAt(deviceIndex, sources);
    impl_->pinsDevice = device.name;
    impl_->listedPins = device.ports;
    std::vector<std::string> names;
    for (const auto& p : device.ports)
        names.push_back(p.description);
    return names;
}

std::string CaptureEngine::deviceId(int index) const
{
    const auto& listed = impl_->listedDevices;
    if (index < 0 || static_cast<size_t>(index) >= listed.size())
        throw Error(outOfRange("device", index, listed.size(), "devices"));
    return listed[static_cast<size_t>(index)].name;
}

std::string CaptureEngine::pinId(int index) const
{
    const auto& listed = impl_->listedPins;
    if (index < 0 || static_cast<size_t>(index) >= listed.size())
        throw Error(outOfRange("input pin", index, listed.size(), "input pins"));
    return listed[static_cast<size_t>(index)].name;
}

std::vector<std::string> CaptureEngine::wmaProfiles()
{
    impl_->reap();
    std::vector<std::string> names;
    for (const auto& p : wmaProfileTable())
        names.push_back(wmaProfileName(p));
    return names;
}

void CaptureEngine::start(const RecordingSettings& settings)
{
    impl_->reap();
    impl_->stop();
    impl_->start(settings);
}

void CaptureEngine::stop()
{
    impl_->reap();
    impl_->stop();
}

bool CaptureEngine::recording() const
{
    return impl_->session && !impl_->session->finished();
}

void CaptureEngine::setEndHandler(EndHandler handler)
{
    impl_->onEnded = std::move(handler);
}

void CaptureEngine::setListsChangedHandler(ListsChangedHandler handler)
{
    // The old monitor is gone (and its handler no longer called) before a
    // new one starts.
    impl_->monitor.reset();
    if (!handler)
        return;
    // The monitor's connection runs on the engine's own main loop: no second
    // thread.
    impl_->monitor = std::make_unique<DeviceMonitor>(std::move(handler), impl_->client().loop());
    if (impl_->devicesListed)
        impl_->monitor->listed(impl_->listedDevices);
    else
        // The lists are read next (a window reads them as it opens): the
        // connection is made meanwhile.
        impl_->client().connectAhead();
}

}  // namespace quorvel::engine
