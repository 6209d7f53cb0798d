// Follows the sound server's devices: a connection of its own, on a thread of
// its own, that subscribes to the server's source, card and server events and
// reads the sources (with their ports and the default source) again after
// each. When what a window lists has changed, the change handler is called:
// once for a burst of changes, at most kMinNotifyGapMs apart.
//
// A server that goes away is connected to again every kRetryMs, so a server
// restarted, or one that comes up after the program, is followed as well;
// each connection attempt is given kServerTimeoutMs. A server that goes away
// is not itself a change (its devices are back with it); what it brings back
// is compared with what was there before.
#pragma once

#include <functional>
#include <memory>

namespace quorvel::engine {

class DeviceMonitor {
public:
    // How long after the first change of a burst the handler is called, and
    // the least time between two calls.
    static constexpr int kSettleMs = 50;
    static constexpr int kMinNotifyGapMs = 250;
    // How long after a failed connection the next one is tried.
    static constexpr int kRetryMs = 500;

    // Called on the monitor's thread; it must not call back into the
    // monitor (and should do little: post, and return).
    using ChangeHandler = std::function<void()>;

    // Starts following the server at once; the first complete reading of
    // the devices counts as a change.
    explicit DeviceMonitor(ChangeHandler onChange);
    // Stops following; once it returns the handler is not called again.
    ~DeviceMonitor();

    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvel::engine
