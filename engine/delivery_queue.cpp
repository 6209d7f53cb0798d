/*
 * Gathers deliveries in one pending batch under a mutex, and the writer swaps that batch out
 * whole, so it holds the lock only briefly.
 */
#include "delivery_queue.h"

namespace quorvel::engine {

void DeliveryQueue::push(const void* data, size_t bytes, Clock::time_point at)
{
    std::lock_guard lock(mutex_);
    if (closed_)
        return;
    if (data)
        pending_.bytes.insert(pending_.bytes.end(), static_cast<const uint8_t*>(data),
                              static_cast<const uint8_t*>(data) + bytes);
    // A hole adds no bytes: 400 bytes of sound queue {400, 0, at}, a hole of 400 queues {0, 400,
    // at}.
    pending_.deliveries.push_back({data ? bytes : 0, data ? 0 : bytes, at});
    wake_ = true;
    ready_.notify_one();
}

void DeliveryQueue::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_one();
}

void DeliveryQueue::discard()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending_.bytes.clear();
    pending_.deliveries.clear();
}

bool DeliveryQueue::take(Batch& batch, Clock::duration wait)
{
    batch.bytes.clear();
    batch.deliveries.clear();
    std::unique_lock lock(mutex_);
    // The flag remembers a push made before this wait began.
    ready_.wait_for(lock, wait, [this] { return wake_ || closed_; });
    wake_ = false;
    // A timeout while still open returns true with an empty batch.
    if (pending_.empty() && closed_)
        return false;
    // The emptied buffers of the last batch take the place of those taken.
    batch.bytes.swap(pending_.bytes);
    batch.deliveries.swap(pending_.deliveries);
    return true;
}

}  // namespace quorvel::engine
