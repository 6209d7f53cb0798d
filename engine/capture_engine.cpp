#include "capture_engine.h"

#include "encoder.h"
#include "formats.h"
#include "pulse_client.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvel::engine {
namespace {

std::string outOfRange(const char* what, int index, size_t count, const char* plural) {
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
class Session {
public:
    Session() = default;

    // Hands over the encoder (its file is made) and starts writing.
    void begin(std::unique_ptr<Encoder> encoder) {
        encoder_ = std::move(encoder);
        writer_ = std::thread([this] { run(); });
    }

    ~Session() { end(); }

    // Called on the server's thread.
    void onData(const void* data, size_t bytes) {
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
    void onEnd(const std::string& reason) {
        std::lock_guard lock(mutex_);
        if (!closing_ && streamError_.empty())
            streamError_ = reason;
        closing_ = true;
        ready_.notify_one();
    }

    void attach(std::unique_ptr<RecordStream> stream) {
        std::lock_guard lock(mutex_);
        stream_ = std::move(stream);
    }

    bool finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }

    // Ends the recording: the stream hands over what it holds and closes,
    // the writer encodes the rest and closes the file. Returns the first
    // error of the recording, or an empty string.
    std::string end() {
        RecordStream* stream;
        {
            std::lock_guard lock(mutex_);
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

    void run() {
        std::string error;
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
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
        std::lock_guard lock(mutex_);
        error_ = !error.empty() ? error : streamError_;
        finished_ = true;
    }

    std::unique_ptr<Encoder> encoder_;
    std::unique_ptr<RecordStream> stream_;
    std::thread writer_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> queue_;
    std::vector<std::vector<uint8_t>> spare_;
    bool closing_ = false;
    bool finished_ = false;
    std::string streamError_;
    std::string error_;
};

}  // namespace

struct CaptureEngine::Impl {
    std::unique_ptr<PulseClient> pulse;
    std::unique_ptr<Session> session;

    // Settings, as last written.
    int deviceIndex = -1;
    int pinIndex = -1;
    std::string fileName;
    int outputFormat = kFormatWav;
    int channels = 2;
    int sampleRate = 44100;
    int bytesPerSample = 2;
    int wmaProfile = -1;
    int mp3BitrateIndex = 15;

    PulseClient& client() {
        if (!pulse)
            pulse = std::make_unique<PulseClient>();
        return *pulse;
    }

    // A recording that ended by itself (write error, device or server gone)
    // is cleared away here and its error thrown, once.
    void reap() {
        if (session && session->finished()) {
            std::string error = session->end();
            session.reset();
            if (!error.empty())
                throw Error(error);
        }
    }

    void stop() {
        if (!session)
            return;
        std::string error = session->end();
        session.reset();
        if (!error.empty())
            throw Error(error);
    }

    SourceInfo currentDevice(const std::vector<SourceInfo>& sources) const {
        if (sources.empty())
            throw Error("There is no audio device to record from.");
        if (deviceIndex == -1)
            return sources.front();
        if (deviceIndex < -1 || static_cast<size_t>(deviceIndex) >= sources.size())
            throw Error(outOfRange("device", deviceIndex, sources.size(), "devices"));
        return sources[static_cast<size_t>(deviceIndex)];
    }

    EncodeParams encodeParams() const {
        EncodeParams p;
        p.format = outputFormat;
        switch (outputFormat) {
        case kFormatWav:
            if (channels != 1 && channels != 2)
                throw Error("A WAV recording takes 1 or 2 channels, not " + std::to_string(channels) + ".");
            if (bytesPerSample != 1 && bytesPerSample != 2)
                throw Error("A WAV recording takes samples of 1 or 2 bytes, not " + std::to_string(bytesPerSample) +
                            ".");
            if (sampleRate < 1000 || sampleRate > 192000)
                throw Error("A WAV recording takes a sample rate from 1000 to 192000 Hz, not " +
                            std::to_string(sampleRate) + " Hz.");
            p.channels = channels;
            p.bytesPerSample = bytesPerSample;
            p.sampleRate = sampleRate;
            break;
        case kFormatWma: {
            const auto& table = wmaProfileTable();
            int index = wmaProfile == -1 ? 0 : wmaProfile;
            if (index < 0 || static_cast<size_t>(index) >= table.size())
                throw Error(outOfRange("WMA profile", wmaProfile, table.size(), "profiles"));
            const WmaProfile& profile = table[static_cast<size_t>(index)];
            p.channels = profile.channels;
            p.sampleRate = profile.sampleRate;
            p.bitRate = profile.bitRate;
            break;
        }
        case kFormatMp3: {
            constexpr int count = static_cast<int>(std::size(kMp3Bitrates));
            if (mp3BitrateIndex < 0 || mp3BitrateIndex >= count)
                throw Error(outOfRange("MP3 bit-rate", mp3BitrateIndex, count, "bit rates"));
            if (channels != 1 && channels != 2)
                throw Error("An MP3 recording takes 1 or 2 channels, not " + std::to_string(channels) + ".");
            int kbps = kMp3Bitrates[mp3BitrateIndex];
            p.channels = channels;
            p.bitRate = kbps * 1000;
            p.sampleRate = mp3SampleRateFor(kbps);
            break;
        }
        default:
            throw Error("The output format " + std::to_string(outputFormat) +
                        " is unknown: it is 0 for WAV, 1 for WMA or 2 for MP3.");
        }
        return p;
    }

    void start() {
        // Everything is checked, and the stream opened, before the file is
        // touched.
        EncodeParams params = encodeParams();
        if (fileName.empty())
            throw Error("No output file name is set.");
        if (pinIndex < -1)
            throw Error(std::string("The input index ") + std::to_string(pinIndex) + " is out of range.");
        PulseClient& pa = client();
        SourceInfo device = currentDevice(pa.sources());
        // An index past the device's ports keeps the port that is active:
        // the pin list may belong to another device than the one chosen.
        if (pinIndex >= 0 && static_cast<size_t>(pinIndex) < device.ports.size()) {
            const SourcePort& port = device.ports[static_cast<size_t>(pinIndex)];
            if (port.name != device.activePort)
                pa.setActivePort(device, port.name);
        }

        // The codec module is loaded before the stream opens, so that the
        // recording begins when start returns, not a module load earlier.
        Encoder::prepare(params);
        auto session = std::make_unique<Session>();
        char type = params.format == kFormatWav ? (params.bytesPerSample == 1 ? 'u' : 's') : 'f';
        Session* s = session.get();
        s->attach(pa.record(
            device, type, params.sampleRate, params.channels,
            [s](const void* data, size_t bytes) { s->onData(data, bytes); },
            [s](const std::string& reason) { s->onEnd(reason); }));
        try {
            s->begin(Encoder::create(params, fileName));
        } catch (...) {
            session->end();  // closes the stream; no file was kept
            throw;
        }
        this->session = std::move(session);
    }
};

CaptureEngine::CaptureEngine() : impl_(std::make_unique<Impl>()) {}

CaptureEngine::~CaptureEngine() {
    try {
        impl_->stop();
    } catch (...) {
        // Nobody is left to hear of it; the file is closed all the same.
    }
}

std::vector<std::string> CaptureEngine::devices() {
    impl_->reap();
    std::vector<std::string> names;
    for (const auto& s : impl_->client().sources())
        names.push_back(s.description);
    return names;
}

std::vector<std::string> CaptureEngine::pins() {
    impl_->reap();
    std::vector<std::string> names;
    for (const auto& p : impl_->currentDevice(impl_->client().sources()).ports)
        names.push_back(p.description);
    return names;
}

std::vector<std::string> CaptureEngine::wmaProfiles() {
    impl_->reap();
    std::vector<std::string> names;
    for (const auto& p : wmaProfileTable())
        names.push_back(wmaProfileName(p));
    return names;
}

void CaptureEngine::setDeviceIndex(int index) {
    impl_->reap();
    impl_->deviceIndex = index;
}
void CaptureEngine::setPinIndex(int index) {
    impl_->reap();
    impl_->pinIndex = index;
}
void CaptureEngine::setFileName(const std::string& nativePath) {
    impl_->reap();
    impl_->fileName = nativePath;
}
void CaptureEngine::setOutputFormat(int format) {
    impl_->reap();
    impl_->outputFormat = format;
}
void CaptureEngine::setChannels(int channels) {
    impl_->reap();
    impl_->channels = channels;
}
void CaptureEngine::setSampleRate(int hertz) {
    impl_->reap();
    impl_->sampleRate = hertz;
}
void CaptureEngine::setBitsPerSample(int bytes) {
    impl_->reap();
    impl_->bytesPerSample = bytes;
}
void CaptureEngine::setWmaProfile(int index) {
    impl_->reap();
    impl_->wmaProfile = index;
}
void CaptureEngine::setMp3BitrateIndex(int index) {
    impl_->reap();
    impl_->mp3BitrateIndex = index;
}

bool CaptureEngine::start() {
    impl_->reap();
    impl_->stop();
    impl_->start();
    return true;
}

void CaptureEngine::stop() {
    impl_->reap();
    impl_->stop();
}

bool CaptureEngine::recording() const { return impl_->session && !impl_->session->finished(); }

}  // namespace quorvel::engine
