#include "reconnection.h"

#include "error.h"

namespace quorvel::engine {

Reconnection::Reconnection(SourceInfo device, Open open, Reopened reopened)
    : device_(std::move(device)), open_(std::move(open)), reopened_(std::move(reopened))
{}

Reconnection::~Reconnection()
{
    stop();
}

void Reconnection::lost(StreamLoss why, Clock::time_point at)
{
    std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    // A stream opened again that dies before it is handed over belongs to
    // the wait under way: that wait's clock goes on.
    if (losses_ == regained_) {
        lostAt_ = at;
        lastCause_ = why;
    }
    ++losses_;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_all();
}

bool Reconnection::waiting() const
{
    std::lock_guard lock(mutex_);
    return losses_ != regained_;
}

std::string Reconnection::overdue(Clock::time_point now) const
{
    std::lock_guard lock(mutex_);
    if (losses_ == regained_ || now - lostAt_ < kWait)
        return "";
    const std::string within = " within " + std::to_string(kWait.count()) + " seconds; the recording was ended.";
    if (lastCause_ == StreamLoss::Connection)
        return "The connection to the sound server was lost and no server came back" + within;
    return "The audio device \"" + device_.description + "\" is no longer available and did not come back" + within;
}

void Reconnection::giveUp()
{
    PulseClient* cut = nullptr;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // Only an attempt is cut short: a client that carries the
        // recording's stream keeps answering the writer until the recording
        // has ended.
        if (attempting_)
            cut = client_.get();
        wake_.notify_all();
    }
    // Without the lock: the client's thread may be waiting for it in lost().
    // The client lives as long as this object.
    if (cut)
        cut->interrupt();
}

void Reconnection::stop()
{
    giveUp();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

std::unique_ptr<RecordStream> Reconnection::attempt()
{
    bool connected = false;
    try {
        if (!client_) {
            auto client = std::make_unique<PulseClient>();
            bool stopped;
            {
                std::lock_guard lock(mutex_);
                client_ = std::move(client);
                stopped = stopped_;
            }
            if (stopped)  // too late for giveUp() to cut it short
                client_->interrupt();
        }
        std::vector<SourceInfo> sources = client_->sources();
        connected = true;
        for (const SourceInfo& s : sources)
            if (s.name == device_.name)
                return open_(*client_, s);
    } catch (const Error&) {
        // Not there yet (or refused for now): the next attempt asks again.
    }
    std::lock_guard lock(mutex_);
    lastCause_ = connected ? StreamLoss::Device : StreamLoss::Connection;
    return nullptr;
}

void Reconnection::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopped_ || losses_ != regained_; });
        if (stopped_)
            return;
        const uint64_t loss = losses_;
        attempting_ = true;
        lock.unlock();
        std::unique_ptr<RecordStream> stream = attempt();
        lock.lock();
        attempting_ = false;
        const bool handOver = stream && !stopped_ && losses_ == loss;
        if (handOver)
            regained_ = loss;
        if (stream) {
            // Streams are handed over and let go without the lock: their
            // server's thread may be waiting for it in lost().
            lock.unlock();
            if (handOver)
                reopened_(std::move(stream), *client_);
            stream.reset();
            lock.lock();
            continue;
        }
        wake_.wait_for(lock, kRetry, [this] { return stopped_; });
    }
}

}  // namespace quorvel::engine
