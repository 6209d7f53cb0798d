/*
 * Keeps a count of bytes received against the bytes the clock says should have come; their
 * difference, the lag, drives each decision here. delivered() feeds each arrival in: outside a
 * hole its lag updates the floor, inside one it is collected instead. Once settled() says so,
 * endHole() turns the collected lags into an amount of silence and a place for it, then returns to
 * normal running. Silence that behind() asks for must be reported through filled(), or the next
 * call asks for it again.
 */
#include "timeline.h"

#include <algorithm>

namespace quorvel::engine {

Timeline::Timeline(int64_t bytesPerSecond, int frameBytes, Clock::time_point start)
    : bytesPerSecond_(bytesPerSecond), frameBytes_(frameBytes), start_(start), windowStart_(start)
{}

int64_t Timeline::bytesOf(Clock::duration d) const
{
    return static_cast<int64_t>(std::chrono::duration<double>(d).count() * static_cast<double>(bytesPerSecond_));
}

int64_t Timeline::lagAt(Clock::time_point at) const
{
    return bytesOf(at - start_) - received_;
}

void Timeline::newFloor(int64_t lag, Clock::time_point at)
{
    // A lower lag counts at once, while a higher one shows in floor() only after both windows have
    // turned over.
    if (at - windowStart_ >= kFloorWindow) {
        floorBefore_ = floorNow_;
        floorNow_ = lag;
        windowStart_ = at;
    } else {
        floorNow_ = std::min(floorNow_, lag);
    }
}

bool Timeline::delivered(Clock::time_point at, size_t bytes)
{
    if (!started_) {
        started_ = true;
        // The first delivery was being recorded for its own length before it
        // came; silence put in before it (a source quiet from the start) keeps
        // the clock where it began.
        if (received_ == 0) {
            // At 192000 bytes per second, a first delivery of 19200 bytes sets the start 100 ms
            // before its arrival, so its lag is about 0.
            start_ = at - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                              static_cast<double>(bytes) / static_cast<double>(bytesPerSecond_)));
            windowStart_ = at;
        }
    }
    received_ += static_cast<int64_t>(bytes);
    const int64_t lag = lagAt(at);
    if (!inHole_ && lag - floor() > bytesOf(kLate))
        inHole_ = true;
    if (!inHole_) {
        newFloor(lag, at);
        return false;
    }
    // The hole's times run from its first delivery, not from beginHole(), so settled() stays false
    // while nothing comes.
    if (holeLags_.empty()) {
        holeBegan_ = holeLowered_ = at;
        holeLowest_ = holeMark_ = lag;
    } else if (lag < holeMark_ - bytesOf(kJitter)) {
        // Still catching up, however small the steps.
        holeMark_ = lag;
        // Three falls of 4 ms add up to 12 ms below the mark, so the third restarts the kSettle
        // wait.
        holeLowered_ = at;
    }
    holeLowest_ = std::min(holeLowest_, lag);
    holeLags_.push_back(lag);
    return true;
}

size_t Timeline::behind(Clock::time_point now, size_t allowance) const
{
    int64_t missing = lagAt(now) - floor() - static_cast<int64_t>(allowance);
    if (missing <= 0)
        return 0;
    // The part of a frame cut off here stays in the lag and is counted by a later call.
    missing -= missing % frameBytes_;
    return static_cast<size_t>(missing);
}

void Timeline::beginHole()
{
    inHole_ = true;
}

bool Timeline::settled(Clock::time_point now) const
{
    return inHole_ && !holeLags_.empty() && (now - holeLowered_ >= kSettle || now - holeBegan_ >= kSettleLimit);
}

Timeline::Hole Timeline::endHole()
{
    Hole hole{0, 0};
    inHole_ = false;
    if (holeLags_.empty())
        return hole;
    int64_t missing = holeLowest_ - floor();
    // With 4-byte frames, a floor of 1920 and a lowest lag of 386002, 384082 bytes are missing and
    // 384080 become silence.
    if (missing >= bytesOf(kSmallest)) {
        missing -= missing % frameBytes_;
        hole.silence = static_cast<size_t>(missing);
        received_ += missing;
    } else {
        missing = 0;
    }
    const int64_t onTime = holeLowest_ + bytesOf(kOnTime);
    // Lags worth 900, 600, 410 and 400 ms give a limit of 450 ms, so two deliveries go before the
    // silence. The lowest lag is itself in the list, so the loop stops before its end.
    while (hole.before < holeLags_.size() && holeLags_[hole.before] > onTime)
        ++hole.before;
    // What comes on time from here lags as the hole's lowest did, less the
    // silence.
    newFloor(holeLowest_ - missing, holeLowered_);
    holeLags_.clear();
    return hole;
}

}  // namespace quorvel::engine
