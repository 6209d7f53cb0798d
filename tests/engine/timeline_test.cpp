// The timeline that tells holes from late sound: streams of deliveries as a
// source, a stall or a server's dropping make them, in fragments of 20 and of
// 100 ms, and the silence each needs, where it goes and how long the writer
// holds the sound back meanwhile.
#include "timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using quorvel::engine::Timeline;
using namespace std::chrono_literals;

namespace {

// 1000 bytes per second, 1-byte frames: a byte is a millisecond.
struct Delivery {
    int at;  // ms
    int bytes;
};
using Stream = std::vector<Delivery>;

// Sound on time: a fragment at each `fragment` ms after `from` up to `to`,
// each as long as the time it took.
void onTime(Stream& s, int fragment, int from, int to)
{
    for (int at = from + fragment; at <= to; at += fragment)
        s.push_back({at, fragment});
}

// `ms` of sound that come at `at`, in fragments.
void atOnce(Stream& s, int fragment, int at, int ms)
{
    for (int done = 0; done < ms; done += fragment)
        s.push_back({at, std::min(fragment, ms - done)});
}

// `ms` of sound from `from` at `pace` times the speed of sound on time.
void faster(Stream& s, int fragment, int from, int ms, int pace)
{
    for (int done = fragment, at = from; done <= ms; done += fragment)
        s.push_back({at += fragment / pace, fragment});
}

struct Outcome {
    long long silence = 0;     // put in, ms
    long long silenceAt = -1;  // sound before the first silence, ms
    int held = 0;              // deliveries held back
    int heldFor = 0;           // longest time a hole held sound back, ms
    long long length = 0;      // sound and silence, ms
};

// Feeds the stream as the writer does: held deliveries wait until the hole
// is settled; one still open at the end is ended (a stop).
Outcome feed(const Stream& stream)
{
    const Timeline::Clock::time_point t0{};
    Timeline timeline(1000, 1, t0);
    Outcome o;
    long long sound = 0;
    std::vector<long long> heldAt;  // the sound before each held delivery
    int holdingSince = -1;
    auto end = [&](int at) {
        const Timeline::Hole hole = timeline.endHole();
        if (hole.silence > 0 && o.silenceAt < 0)
            o.silenceAt = hole.before < heldAt.size() ? heldAt[hole.before] : sound;
        o.silence += static_cast<long long>(hole.silence);
        o.heldFor = std::max(o.heldFor, at - holdingSince);
        heldAt.clear();
        holdingSince = -1;
    };
    for (const Delivery& d : stream) {
        const bool held = timeline.delivered(t0 + std::chrono::milliseconds(d.at), static_cast<size_t>(d.bytes));
        if (held) {
            if (holdingSince < 0)
                holdingSince = d.at;
            heldAt.push_back(sound);
            ++o.held;
        }
        sound += d.bytes;
        if (held && timeline.settled(t0 + std::chrono::milliseconds(d.at)))
            end(d.at);
    }
    if (timeline.inHole())
        end(stream.back().at);
    o.length = sound + o.silence;
    return o;
}

}  // namespace

TEST(Timeline, SilenceOnlyForWhatNeverCameAndWhereItWasMissing)
{
    struct Case {
        const char* what;
        std::function<void(Stream&, int fragment)> make;
        int silence;    // ms; 0 none
        int silenceAt;  // ms of sound before it
        bool holds;     // whether any sound is held back
    } cases[] = {
        {"sound on time", [](Stream& s, int f) { onTime(s, f, 0, 3000); }, 0, 0, false},
        {"a fragment 150 ms late",
         [](Stream& s, int f) {
             onTime(s, f, 0, 1000);
             atOnce(s, f, 1150, 150);
             onTime(s, f, 1150, 3000);
         },
         0, 0, false},
        {"late sound that all came (a stall the server's buffer held)",
         [](Stream& s, int f) {
             onTime(s, f, 0, 1000);
             atOnce(s, f, 2500, 1500);
             onTime(s, f, 2500, 4000);
         },
         0, 0, true},
        {"a backlog that comes at twice the pace",
         [](Stream& s, int f) {
             onTime(s, f, 0, 1000);
             faster(s, f, 2000, 2000, 2);
             onTime(s, f, 3000, 4500);
         },
         0, 0, true},
        {"a source that gave nothing for a second",
         [](Stream& s, int f) {
             onTime(s, f, 0, 1000);
             onTime(s, f, 2000, 3500);
         },
         1000, 1000, true},
        {"a stall whose last second the server dropped",
         [](Stream& s, int f) {
             onTime(s, f, 0, 1000);
             atOnce(s, f, 4000, 2000);
             onTime(s, f, 4000, 6000);
         },
         1000, 3000, true},
        {"stopped while nothing came back",
         [](Stream& s, int f) {
             onTime(s, f, 0, 1000);
             s.push_back({2000 + f, f});
         },
         1000, 1000, true},
    };
    for (int fragment : {20, 100}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << fragment << " ms fragments");
            Stream stream;
            c.make(stream, fragment);
            const Outcome o = feed(stream);
            EXPECT_NEAR(o.silence, c.silence, 5);
            if (c.silence > 0) {
                EXPECT_NEAR(o.silenceAt, c.silenceAt, Timeline::kOnTime.count() + fragment);
            }
            EXPECT_NEAR(o.length, stream.back().at, fragment) << "the length is not the time";
            EXPECT_EQ(o.held > 0, c.holds);
            // Sound is held until the lag has stood for half a second.
            EXPECT_LE(o.heldFor, 2000 + 600);
        }
    }
}

// A source that comes faster than sound on time (a pipe fed as fast as it is
// read) never settles by its lag: the hole ends after its time limit.
TEST(Timeline, AHoleEndsAfterItsLimitWhateverTheLags)
{
    Stream stream;
    onTime(stream, 20, 0, 1000);
    faster(stream, 20, 2000, 40000, 2);
    const Outcome o = feed(stream);
    EXPECT_EQ(o.silence, 0);
    EXPECT_GE(o.heldFor, 10000 - 20);
    EXPECT_LE(o.heldFor, 10000 + 20);
}

// A suspended source gives nothing: its silence is written as the time
// passes (up to an allowance short of the clock) and the rest once sound
// comes back, before it.
TEST(Timeline, ASuspendedSourceIsFilledAsTheTimePassesAndTheRestWhenSoundComes)
{
    const Timeline::Clock::time_point t0{};
    Timeline timeline(1000, 4, t0);
    for (int at = 20; at <= 1000; at += 20)
        EXPECT_FALSE(timeline.delivered(t0 + std::chrono::milliseconds(at), 20));
    EXPECT_EQ(timeline.behind(t0 + 1000ms, 0), 0u);
    timeline.beginHole();
    // 600 ms on: rounded down to whole frames, the allowance left.
    const size_t first = timeline.behind(t0 + 1603ms, 100);
    EXPECT_EQ(first, 500u);
    timeline.filled(first);
    EXPECT_EQ(timeline.behind(t0 + 1603ms, 100), 0u);
    // Sound again from 2000 ms.
    bool settled = false;
    for (int at = 2020; !settled && at <= 4000; at += 20) {
        EXPECT_TRUE(timeline.delivered(t0 + std::chrono::milliseconds(at), 20));
        settled = timeline.settled(t0 + std::chrono::milliseconds(at));
    }
    ASSERT_TRUE(settled);
    const Timeline::Hole rest = timeline.endHole();
    EXPECT_EQ(rest.silence, 500u);
    EXPECT_EQ(rest.before, 0u);
    EXPECT_FALSE(timeline.inHole());
}

// Before any delivery the clock runs from the start; silence put in then
// (a source quiet from the start) keeps it there.
TEST(Timeline, BeforeAnyDeliveryTheClockRunsFromTheStart)
{
    const Timeline::Clock::time_point t0{};
    Timeline timeline(8000, 2, t0);
    EXPECT_EQ(timeline.behind(t0 + 1s, 0), 8000u);
    EXPECT_EQ(timeline.behind(t0 + 1s, 800), 7200u);
    EXPECT_EQ(timeline.behind(t0 - 1s, 0), 0u);
    timeline.filled(8000);
    EXPECT_FALSE(timeline.delivered(t0 + 1100ms, 800));
    EXPECT_EQ(timeline.behind(t0 + 1100ms, 0), 0u);
    EXPECT_EQ(timeline.behind(t0 + 2100ms, 0), 8000u);
}
