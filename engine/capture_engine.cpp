#include "capture_engine.h"

#include "encoder.h"
#include "formats.h"
#include "pulse_client.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvel::engine {
namespace {

// A stream that delivers nothing for this long belongs to a server that has
// stopped (it delivers a fragment every 20 ms while it runs).
constexpr auto kStallTimeout = std::chrono::seconds(3);

std::string outOfRange(const char* what, int index, size_t count, const char* plural)
{
    return std::string("The ") + what + " index " + std::to_string(index) + " is out of range: there " +
           (count == 1 ? "is " : "are ") + std::to_string(count) + " " + plural + ".";
}

// One recording: the encoder fed by a writer thread from the chunks that the
// record stream's handler queues on the sound server's thread. The server's
// thread only copies; encoding and file I/O never hold it up.
//
// The stream is opened before the file: a start that the sound server refuses
// leaves an existing file of the same name untouched. What arrives before the
// encoder is there waits in the queue.
//
// A recording that ends by itself (write error, stream gone, server stalled)
// is reported to the end handler once the file is finished; one that end()
// ends is not.
class Session {
public:
    explicit Session(CaptureEngine::EndHandler onEnded) : onEnded_(std::move(onEnded)) {}

    // Hands over the encoder (its file is made) and starts writing.
    void begin(std::unique_ptr<Encoder> encoder)
    {
        encoder_ = std::move(encoder);
        writer_ = std::thread([this] { run(); });
    }

    ~Session() { end(); }

    // Called on the server's thread.
    void onData(const void* data, size_t bytes)
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return;
        Chunk chunk;
        if (!spare_.empty()) {
            chunk.bytes = std::move(spare_.back());
            spare_.pop_back();
        }
        if (data)
            chunk.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
        else
            chunk.bytes.clear(), chunk.hole = bytes;
        queue_.push_back(std::move(chunk));
        ready_.notify_one();
    }

    // Called on the server's thread when the stream dies by itself.
    void onEnd(const std::string& reason)
    {
        std::lock_guard lock(mutex_);
        if (!closing_ && streamError_.empty())
            streamError_ = reason;
        closing_ = true;
        ready_.notify_one();
    }

    void attach(std::unique_ptr<RecordStream> stream)
    {
        std::lock_guard lock(mutex_);
        stream_ = std::move(stream);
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
        RecordStream* stream;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            stream = stream_.get();
        }
        if (stream)
            stream->close();
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            ready_.notify_one();
        }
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
    struct Chunk {
        std::vector<uint8_t> bytes;
        size_t hole = 0;
    };

    void run()
    {
        std::string error;
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(mutex_);
                if (!ready_.wait_for(lock, kStallTimeout, [this] { return !queue_.empty() || closing_; })) {
                    error = "The sound server stopped delivering sound: nothing came for " +
                            std::to_string(kStallTimeout.count()) + " seconds, so the recording was ended.";
                    break;
                }
                if (queue_.empty())
                    break;
                chunk = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                if (chunk.hole > 0)
                    encoder_->writeSilence(chunk.hole);
                else
                    encoder_->write(chunk.bytes.data(), chunk.bytes.size());
            } catch (const std::exception& e) {
                error = e.what();
                break;
            }
            // The buffers go back for reuse, so a long recording allocates
            // nothing after its first few fragments.
            std::lock_guard lock(mutex_);
            if (spare_.size() < 16)
                spare_.push_back(std::move(chunk.bytes));
        }
        RecordStream* stream;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            queue_.clear();
            stream = stream_.get();
        }
        // After a write error the stream is of no more use: let it go now
        // rather than at the next call. (It is only destroyed after this
        // thread has ended.)
        if (!error.empty() && stream)
            stream->close();
        // Keep what was written: finish the file even after a failure.
        try {
            encoder_->finish();
        } catch (const std::exception& e) {
            if (error.empty())
                error = e.what();
        }
        std::string reason;
        {
            std::lock_guard lock(mutex_);
            error_ = !error.empty() ? error : streamError_;
            finished_ = true;
            if (!stopping_)
                reason = error_;
        }
        if (!reason.empty() && onEnded_)
            onEnded_(reason);
    }

    const CaptureEngine::EndHandler onEnded_;
    std::unique_ptr<Encoder> encoder_;
    std::unique_ptr<RecordStream> stream_;
    std::thread writer_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> queue_;
    std::vector<std::vector<uint8_t>> spare_;
    bool closing_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    std::string streamError_;
    std::string error_;
};

}  // namespace

struct CaptureEngine::Impl {
    std::unique_ptr<PulseClient> pulse;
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
            pulse = std::make_unique<PulseClient>();
        return *pulse;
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
        throw Error("The audio device \"" + listed.description +
                    "\" is no longer available. Choose another device; the list shows the devices as they "
                    "were when the window opened.");
    }

    void start(const RecordingSettings& settings)
    {
        // Everything is checked, and the stream opened, before the file is
        // touched.
        EncodeParams params = encodeParamsFor(settings);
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
        auto session = std::make_unique<Session>(onEnded);
        Session* s = session.get();
        s->attach(pa.record(
            device, inputSampleType(params), params.sampleRate, params.channels,
            [s](const void* data, size_t bytes) { s->onData(data, bytes); },
            [s](const std::string& reason) { s->onEnd(reason); }));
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

CaptureEngine::CaptureEngine() : impl_(std::make_unique<Impl>()) {}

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
    impl_->listedDevices = impl_->client().sources();
    impl_->devicesListed = true;
    std::vector<std::string> names;
    for (const auto& s : impl_->listedDevices)
        names.push_back(s.description);
    return names;
}

std::vector<std::string> CaptureEngine::pins(int deviceIndex)
{
    impl_->reap();
    SourceInfo device = impl_->deviceAt(deviceIndex, impl_->client().sources());
    impl_->pinsDevice = device.name;
    impl_->listedPins = device.ports;
    std::vector<std::string> names;
    for (const auto& p : device.ports)
        names.push_back(p.description);
    return names;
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

}  // namespace quorvel::engine
