// The hand-over from the sound server's thread to the writer: nothing queued
// is lost when the stream closes (Stop, a source gone), deliveries keep their
// order and holes their place, a taker that found nothing is woken by the
// next delivery and one that is busy is not woken for each fragment.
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
    // A batch taken first: the taker is then busy, nothing wakes it.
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
        EXPECT_TRUE(queue.idle());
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

TEST(DeliveryQueue, ATakerThatFoundSomethingWaitsOutItsTimeAndOneThatFoundNothingIsWokenAgain)
{
    DeliveryQueue queue;
    DeliveryQueue::Batch batch;
    queue.push("a", 1, Clock::now());
    ASSERT_TRUE(queue.take(batch, 0ms));
    EXPECT_FALSE(queue.idle());

    // Busy: the deliveries gather until the wait is over.
    const auto before = Clock::now();
    auto taken = takeAsync(queue, batch, 300ms);
    queue.push("b", 1, Clock::now());
    queue.push("c", 1, Clock::now());
    ASSERT_TRUE(taken.get());
    EXPECT_GE(Clock::now() - before, 300ms) << "a delivery woke a taker that was not idle";
    EXPECT_EQ(textOf(batch), "bc");

    // Nothing at this take: idle, and the next delivery wakes it.
    ASSERT_TRUE(queue.take(batch, 0ms));
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(queue.idle());
    taken = takeAsync(queue, batch, 60s);
    queue.push("d", 1, Clock::now());
    ASSERT_EQ(taken.wait_for(10s), std::future_status::ready) << "an idle taker was not woken";
    EXPECT_TRUE(taken.get());
    EXPECT_EQ(textOf(batch), "d");
}

TEST(DeliveryQueue, EachDeliveryOfTheFirstBytesWakesTheTaker)
{
    DeliveryQueue queue(3);
    DeliveryQueue::Batch batch;
    queue.push("ab", 2, Clock::now());
    ASSERT_TRUE(queue.take(batch, 0ms));
    ASSERT_FALSE(queue.idle());

    // Busy, but the third byte is still among the first three.
    auto taken = takeAsync(queue, batch, 60s);
    queue.push("cd", 2, Clock::now());
    ASSERT_EQ(taken.wait_for(10s), std::future_status::ready) << "a delivery of the first bytes did not wake it";
    EXPECT_TRUE(taken.get());
    EXPECT_EQ(textOf(batch), "cd");

    // Past them: the wait is waited out.
    const auto before = Clock::now();
    taken = takeAsync(queue, batch, 300ms);
    queue.push("e", 1, Clock::now());
    ASSERT_TRUE(taken.get());
    EXPECT_GE(Clock::now() - before, 300ms);
    EXPECT_EQ(textOf(batch), "e");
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
