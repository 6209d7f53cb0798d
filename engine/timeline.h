// The recording's timeline against the clock: where sound is missing and
// silence must stand for it, and where sound only came late.
//
// The clock starts where the first delivery began (its arrival less its own
// length). Each delivery's lag is how far what has come (sound, holes the
// server marked and silence put in) falls short of the clock when it comes.
// Sound that comes on time keeps the lag at its usual floor (the transport's
// latency, a little more for a late fragment): the lowest lag of the last
// 10 to 20 seconds, so that a device's clock drifting from ours moves it
// along. A hiccup raises the lag for a while; what happened is told once the
// sound flows again at its pace:
// - sound that was only late (the server or the recorder stalled, its
//   buffer held everything) brings the lag back to the floor: no silence;
// - time the source gave nothing (suspended, paused) or sound the server's
//   buffer could not hold and dropped leaves the lag higher by that span:
//   that much silence is put in, before the first delivery that came on time
//   again, so that what follows stays at its time.
// While that is not known the deliveries since the hiccup began are held
// back (see delivered() and settled()); the decision needs no fragment size,
// only the times and lengths of what came.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel::engine {

class Timeline {
public:
    using Clock = std::chrono::steady_clock;

    // A lag this much above the floor begins a hole.
    static constexpr auto kLate = std::chrono::milliseconds(200);
    // A hole is settled once the lag has stopped falling (it fell by no more
    // than kJitter in kSettle: the backlog is in and the sound comes at its
    // pace), or kSettleLimit after it began whatever the lags do.
    static constexpr auto kSettle = std::chrono::milliseconds(500);
    static constexpr auto kJitter = std::chrono::milliseconds(10);
    static constexpr auto kSettleLimit = std::chrono::seconds(10);
    // Missing less than this is the deliveries' own unevenness: no silence.
    static constexpr auto kSmallest = std::chrono::milliseconds(30);
    // A delivery of a hole came on time again when its lag is no more than
    // this above the hole's lowest.
    static constexpr auto kOnTime = std::chrono::milliseconds(50);
    // The floor is the lowest lag of this window and the one before.
    static constexpr auto kFloorWindow = std::chrono::seconds(10);

    // bytesPerSecond and frameBytes of the stream's sample layout. Until the
    // first delivery the clock runs from `start`.
    Timeline(int64_t bytesPerSecond, int frameBytes, Clock::time_point start);

    // Sound (or a hole the server marked) of that many bytes came at `at`.
    // True when it belongs to a hole (begun by beginHole() or by its own
    // lag): it is to be held back until the hole is settled and ended.
    bool delivered(Clock::time_point at, size_t bytes);
    // Silence of that many bytes was put in.
    void filled(size_t bytes) { received_ += static_cast<int64_t>(bytes); }

    // The silence, in whole sample frames, that brings what was received up
    // to the clock at `now` less the floor, leaving `allowance` bytes short
    // of it (what may still be on its way); 0 when it is not behind. For a
    // source known to give nothing (suspended) while it gives nothing.
    size_t behind(Clock::time_point now, size_t allowance) const;

    // The next delivery begins a hole whatever its lag (the source was known
    // to be quiet).
    void beginHole();
    bool inHole() const { return inHole_; }
    // Whether the hole's deliveries tell what it was, at `now`.
    bool settled(Clock::time_point now) const;

    struct Hole {
        size_t silence;  // bytes of silence, whole frames
        size_t before;   // how many of the hole's deliveries come before it
    };
    // Ends the hole with what its deliveries tell; the silence is counted as
    // filled. The lag of what comes next is measured from the new floor.
    Hole endHole();

private:
    int64_t bytesOf(Clock::duration d) const;
    int64_t lagAt(Clock::time_point at) const;
    int64_t floor() const { return floorBefore_ < floorNow_ ? floorBefore_ : floorNow_; }
    void newFloor(int64_t lag, Clock::time_point at);

    int64_t bytesPerSecond_;
    int frameBytes_;
    Clock::time_point start_;
    bool started_ = false;
    int64_t received_ = 0;

    // The lowest lags, in bytes, of the last window and of this one.
    int64_t floorBefore_ = 0;
    int64_t floorNow_ = 0;
    Clock::time_point windowStart_;

    bool inHole_ = false;
    Clock::time_point holeBegan_;
    std::vector<int64_t> holeLags_;  // of the hole's deliveries, in order
    int64_t holeLowest_ = 0;
    // The lag when it last fell by more than kJitter, and when that was.
    int64_t holeMark_ = 0;
    Clock::time_point holeLowered_;
};

}  // namespace quorvel::engine
