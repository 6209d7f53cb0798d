// Keeps a recording going through a lost connection to the sound server (a
// server restarted, or crashed and started again) and through its device
// going away for a moment (a USB device reset, a headset changing profile).
//
// When the recording's stream dies by itself, the recording is not ended at
// once: a thread of this object's own connects to the server again, on a
// connection of its own (the window's lists keep theirs), looks for the
// recording's device by its identity (the source's name, the one the window
// listed and the recording began on) and opens a stream on it with the same
// sample layout, every kRetry, until kWait has passed since the loss. The
// writer meanwhile fills the time with silence by the clock, so the file
// goes on growing and states its true length, and asks overdue() whether the
// wait is over.
#pragma once

#include "pulse_client.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quorvel::engine {

class Reconnection {
public:
    using Clock = std::chrono::steady_clock;

    // How long a lost stream is waited for. A sound server restarted by its
    // service manager answers again within a second or two and has its
    // devices back a moment later; a USB device that resets, or a headset
    // that changes profile, is back within a few seconds. Ten seconds covers
    // these with room to spare, and is still short enough that a recording
    // whose device or server is gone for good ends while the person is
    // likely still near, with only those seconds of silence at its end.
    static constexpr std::chrono::seconds kWait{10};
    // How long after a failed attempt the next one is made.
    static constexpr std::chrono::milliseconds kRetry{100};

    // Opens the recording's stream on the device (as the server now lists
    // it) on that client; throws Error when it cannot.
    using Open = std::function<std::unique_ptr<RecordStream>(PulseClient& client, const SourceInfo& device)>;
    // Hands over a stream opened again and the client it runs on, which
    // lives as long as this object. Called on this object's thread.
    using Reopened = std::function<void(std::unique_ptr<RecordStream> stream, PulseClient& client)>;

    // device: the recording's device, as it was when the recording began.
    Reconnection(SourceInfo device, Open open, Reopened reopened);
    // Stops (see stop()). The streams opened on this object's client must be
    // gone before it is.
    ~Reconnection();
    Reconnection(const Reconnection&) = delete;
    Reconnection& operator=(const Reconnection&) = delete;

    // The recording's stream died at `at`: waits for the server or device
    // from now on. Returns at once: to be called on the server's thread.
    void lost(StreamLoss why, Clock::time_point at);
    // Whether a lost stream is being waited for.
    bool waiting() const;
    // Once kWait has passed at `now` since the loss with no stream back, the
    // message that ends the recording, which says what stayed away and how
    // long it was waited for; otherwise empty.
    std::string overdue(Clock::time_point now) const;
    // Stops waiting and trying: an attempt under way is cut short. stop()
    // waits for the thread to end; giveUp() does not (for the writer's
    // thread, whose recording then ends). Nothing is handed over afterwards
    // that was not already being handed over.
    void stop();
    void giveUp();

private:
    void run();
    // One attempt: the stream, or null (with lastCause_ set) when the server
    // or the device is not there yet.
    std::unique_ptr<RecordStream> attempt();

    const SourceInfo device_;
    const Open open_;
    const Reopened reopened_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::unique_ptr<PulseClient> client_;  // made by the thread at its first attempt
    uint64_t losses_ = 0;                  // streams lost, and of these
    uint64_t regained_ = 0;                // those for which a stream was handed over
    Clock::time_point lostAt_{};
    StreamLoss lastCause_ = StreamLoss::Connection;
    bool attempting_ = false;
    bool stopped_ = false;
};

}  // namespace quorvel::engine
