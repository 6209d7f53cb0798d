// The hand-over from the sound server's thread to the writer: nothing queued
// is lost when the stream closes (Stop, a source gone), deliveries keep their
// order and holes their place, and every delivery wakes a waiting taker.
#include "delivery_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

using quorvel::engine::DeliveryQueue;
using Clock = DeliveryQueue::Clock;
using namespace std::chrono_literals;

namespace {

std::string textOf(const DeliveryQueue::Batch& batch)
{
    return std::string(batch.bytes.begin(), batch.bytes.end());
}

// Takes in another thread; the future is ready once take() returns.
std::future<bool> takeAsync(DeliveryQueue& queue, DeliveryQueue::Batch& batch, Clock::duration wait)
{
    return std::async(std::launch::async, [&queue, &batch, wait] { return queue.take(batch, wait); });
}

}  // namespace

TEST(DeliveryQueue, WhatIsQueuedWhenItClosesIsStillTakenInOrderWithItsHoles)
{
    DeliveryQueue queue;
    DeliveryQueue::Batch batch;
    const Clock::time_point t0{};
    queue.push("ab", 2, t0);
    ASSERT_TRUE(queue.take(batch, 0ms));
    EXPECT_EQ(textOf(batch), "ab");

    queue.push("cd", 2, t0 + 1ms);
    queue.push(nullptr, 6, t0 + 2ms);  // a hole the server marked
    queue.push("ef", 2, t0 + 3ms);
    queue.close();
    queue.push("late", 4, t0 + 4ms);  // after the close: not taken in

    ASSERT_TRUE(queue.take(batch, 10s)) << "what came before the close was lost";
    EXPECT_EQ(textOf(batch), "cdef");
    ASSERT_EQ(batch.deliveries.size(), 3u);
    const size_t bytes[] = {2, 0, 2}, holes[] = {0, 6, 0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batch.deliveries[i].bytes, bytes[i]);
        EXPECT_EQ(batch.deliveries[i].hole, holes[i]);
        EXPECT_EQ(batch.deliveries[i].at, t0 + std::chrono::milliseconds(i + 1));
    }
    EXPECT_FALSE(queue.take(batch, 10s));
    EXPECT_TRUE(batch.empty());
}

TEST(DeliveryQueue, CloseAndTheFirstDeliveryWakeAWaitingTaker)
{
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closed" : "a delivery");
        DeliveryQueue queue;
        DeliveryQueue::Batch batch;
        auto taken = takeAsync(queue, batch, 60s);
        std::this_thread::sleep_for(20ms);  // let it wait (it need not)
        if (closing)
            queue.close();
        else
            queue.push("x", 1, Clock::now());
        ASSERT_EQ(taken.wait_for(10s), std::future_status::ready) << "the taker was not woken";
        EXPECT_EQ(taken.get(), !closing);
        EXPECT_EQ(textOf(batch), closing ? "" : "x");
    }
}

TEST(DeliveryQueue, EveryDeliveryWakesTheTakerWhatItsLastTakeFound)
{
    DeliveryQueue queue;
    DeliveryQueue::Batch batch;
    // What each take before the waiting one found: something, nothing.
    for (bool foundSomething : {true, false}) {
        SCOPED_TRACE(foundSomething ? "after a take that found a delivery" : "after a take that found nothing");
        if (foundSomething)
            queue.push("a", 1, Clock::now());
        ASSERT_TRUE(queue.take(batch, 0ms));
        EXPECT_EQ(batch.empty(), !foundSomething);
        for (const char* text : {"b", "c"}) {
            auto taken = takeAsync(queue, batch, 60s);
            std::this_thread::sleep_for(20ms);  // let it wait (it need not)
            queue.push(text, 1, Clock::now());
            ASSERT_EQ(taken.wait_for(10s), std::future_status::ready) << "a delivery did not wake the taker";
            EXPECT_TRUE(taken.get());
            EXPECT_EQ(textOf(batch), text);
        }
    }
    // Nothing comes: the wait is waited out, and the take finds nothing.
    const auto before = Clock::now();
    ASSERT_TRUE(queue.take(batch, 100ms));
    EXPECT_GE(Clock::now() - before, 100ms);
    EXPECT_TRUE(batch.empty());
}

TEST(DeliveryQueue, DiscardDropsWhatIsQueuedAndTakesInNoMore)
{
    DeliveryQueue queue;
    DeliveryQueue::Batch batch;
    queue.push("abc", 3, Clock::now());
    queue.discard();
    queue.push("d", 1, Clock::now());
    EXPECT_FALSE(queue.take(batch, 10s));
    EXPECT_TRUE(batch.empty());
}
