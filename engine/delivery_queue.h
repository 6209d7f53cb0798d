// What a record stream delivers, handed from the sound server's thread to the
// recording's writer. Each delivery wakes the writer, which takes everything
// queued by then: the stream's fragments are long (see PulseClient::record),
// so the writer wakes no more often than the server's thread, and what a
// killed recording loses is what the server had not yet delivered. Closing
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

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    Batch pending_;
    bool wake_ = false;
    bool closed_ = false;
};

}  // namespace quorvel::engine
