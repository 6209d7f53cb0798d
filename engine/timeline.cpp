/*
 * Compares the bytes received, filled silence included, with the bytes the clock makes due since
 * the start, and reports the shortfall as silence to insert.
 */
#include "timeline.h"

namespace quorvel::engine {

Timeline::Timeline(int64_t bytesPerSecond, int frameBytes, Clock::time_point start)
    : bytesPerSecond_(bytesPerSecond), frameBytes_(frameBytes), start_(start)
{}

void Timeline::delivered(Clock::time_point at, size_t bytes)
{
    if (!started_) {
        started_ = true;
        // The first delivery was being recorded for its own length before it came.
        start_ = at - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                          static_cast<double>(bytes) / static_cast<double>(bytesPerSecond_)));
    }
    received_ += static_cast<int64_t>(bytes);
}

size_t Timeline::behind(Clock::time_point now, size_t allowance) const
{
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const int64_t due = static_cast<int64_t>(seconds * static_cast<double>(bytesPerSecond_));
    int64_t missing = due - received_ - static_cast<int64_t>(allowance);
    if (missing <= 0)
        return 0;
    // Cuts to whole frames so that channels stay aligned: with 4-byte frames, 9379 missing bytes
    // become 9376, and the 3 left over count again in the next call.
    missing -= missing % frameBytes_;
    return static_cast<size_t>(missing);
}

}  // namespace quorvel::engine
