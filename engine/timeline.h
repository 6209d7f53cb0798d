// The recording's timeline against the clock. A source that delivers nothing
// for a while (a suspended or corked device, a hiccup) leaves a hole in the
// stream that the server does not mark; the recording fills it with silence
// so that its length keeps matching the time that passed.
//
// The clock starts where the first delivery began (its arrival less its own
// length); from then on every second of the clock should bring a second of
// sound. How far the deliveries (and the silence put in) fall behind the
// clock is what a hole needs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quorvel::engine {

class Timeline {
public:
    using Clock = std::chrono::steady_clock;

    // bytesPerSecond and frameBytes of the stream's sample layout. Until the
    // first delivery the clock runs from `start`.
    Timeline(int64_t bytesPerSecond, int frameBytes, Clock::time_point start);

    // Sound (or a hole the server marked) of that many bytes came at `at`.
    void delivered(Clock::time_point at, size_t bytes);
    // Silence of that many bytes was put in.
    void filled(size_t bytes) { received_ += static_cast<int64_t>(bytes); }

    // The silence, in whole sample frames, that brings what was received up
    // to the clock at `now`, leaving `allowance` bytes short of it (what is
    // still on its way); 0 when it is not behind.
    size_t behind(Clock::time_point now, size_t allowance) const;

private:
    int64_t bytesPerSecond_;
    int frameBytes_;
    Clock::time_point start_;
    bool started_ = false;
    int64_t received_ = 0;
};

}  // namespace quorvel::engine
