// What a record stream delivers, handed from the sound server's thread to the
// recording's writer in batches. Waking a thread costs more than copying a
// fragment, so the server's thread does not wake the writer for each one: the
// writer takes everything queued when its wait ends, and a delivery wakes it
// only when its last take found nothing, and each one while the first
// moments of the recording come (so that its first sound reaches the file at
// once, whatever the encoder needs before it has a frame to write). Closing
// wakes it too, and what was queued before is still taken.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quorvel::engine {

class DeliveryQueue {
public:
    using Clock = std::chrono::steady_clock;

    // One delivery: that many bytes of sound (in the batch's bytes, after
    // those of the deliveries before it) or a hole of that many bytes that
    // the server marked.
    struct Delivery {
        size_t bytes;
        size_t hole;
        Clock::time_point at;  // when it came
    };
    struct Batch {
        std::vector<uint8_t> bytes;
        std::vector<Delivery> deliveries;
        bool empty() const { return deliveries.empty(); }
    };

    // Each delivery wakes the taker until this many bytes (sound and holes)
    // have come.
    explicit DeliveryQueue(size_t eagerBytes = 0) : eagerBytes_(eagerBytes) {}

    // On the server's thread: queues a delivery (data null for a hole of
    // that many bytes) that came at `at`. Ignored once closed.
    void push(const void* data, size_t bytes, Clock::time_point at);
    // No more deliveries are taken in; a waiting taker is woken.
    void close();
    // Closes and drops what is queued (the writer has stopped).
    void discard();

    // On the writer's thread: waits until woken or until `wait` has passed,
    // then takes everything queued into `batch` (whose old contents go; its
    // room is reused, so a long recording allocates nothing once the
    // buffers have grown). False, with nothing taken, once the queue is
    // closed and empty.
    bool take(Batch& batch, Clock::duration wait);
    // Whether the last take found nothing: the next delivery wakes the taker.
    bool idle() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    Batch pending_;
    size_t eagerBytes_;  // what is left of the start's eager deliveries
    bool idle_ = true;
    bool wake_ = false;
    bool closed_ = false;
};

}  // namespace quorvel::engine
