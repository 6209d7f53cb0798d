// The timeline that holes are filled against: what is missing by the clock,
// from where the first delivery began, in whole sample frames.
#include "timeline.h"

#include <gtest/gtest.h>

using quorvel::engine::Timeline;
using namespace std::chrono_literals;

TEST(Timeline, SaysHowFarTheDeliveriesFallBehindTheClock)
{
    const Timeline::Clock::time_point t0{};
    // 1000 bytes per second, 4-byte frames.
    struct Step {
        const char* what;
        std::chrono::milliseconds at;
        size_t delivered;  // bytes that came then
        size_t filled;     // silence put in then
        size_t allowance;  // left short of the clock
        size_t expected;   // behind() at that moment, after the above
    } steps[] = {
        // The first 100 ms came at 100 ms: the clock starts at 0.
        {"first delivery", 100ms, 100, 0, 0, 0},
        {"on time", 120ms, 20, 0, 0, 0},
        {"a little late is not behind once allowed for", 150ms, 0, 0, 40, 0},
        {"half a second of nothing", 620ms, 0, 0, 0, 500},
        {"rounded down to whole frames", 623ms, 0, 0, 0, 500},
        {"short of the clock by the allowance", 620ms, 0, 0, 100, 400},
        {"after the silence", 620ms, 0, 400, 0, 100},
        {"sound comes again", 640ms, 20, 0, 20, 80},
        {"ahead of the clock is not behind", 640ms, 500, 0, 0, 0},
    };
    Timeline timeline(1000, 4, t0);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.delivered > 0)
            timeline.delivered(t0 + s.at, s.delivered);
        if (s.filled > 0)
            timeline.filled(s.filled);
        EXPECT_EQ(timeline.behind(t0 + s.at, s.allowance), s.expected);
    }
}

TEST(Timeline, BeforeAnyDeliveryTheClockRunsFromTheStart)
{
    const Timeline::Clock::time_point t0{};
    Timeline timeline(8000, 2, t0);
    EXPECT_EQ(timeline.behind(t0 + 1s, 0), 8000u);
    EXPECT_EQ(timeline.behind(t0 + 1s, 800), 7200u);
    EXPECT_EQ(timeline.behind(t0 - 1s, 0), 0u);
}
