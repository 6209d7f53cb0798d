// Follows the sound server's devices: a connection of its own, on the main
// loop it is given (the engine's, whose one thread also serves the engine's
// own connection), that subscribes to the server's source, card and server
// events and reads the sources (with their ports and the default source)
// again after each. The latest reading is kept, for the engine to list
// without asking the server again. When what a window lists has changed,
// the change handler is called: once for a burst of changes, and at least
// kMinNotifyGapMs after the call before.
//
// A server that goes away is connected to again every kRetryMs, so a server
// restarted, or one that comes up after the program, is followed as well;
// each connection attempt is given kServerTimeoutMs. The first connection is
// made kStartDelayMs after the monitor starts, so that a window being opened
// does not share the processor with it. A server that goes away
// is not itself a change (its devices are back with it); what it brings back
// is compared with what was there before.
#pragma once

#include "pulse_client.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pa_threaded_mainloop;

namespace quorvel::engine {

class DeviceMonitor {
public:
    // How long after the first change of a burst the handler is called, and
    // the least time between two calls.
    static constexpr int kSettleMs = 50;
    static constexpr int kMinNotifyGapMs = 250;
    // How long after a failed connection the next one is tried.
    static constexpr int kRetryMs = 500;
    // How long after the monitor starts the server is first connected to.
    static constexpr int kStartDelayMs = 250;

    // Called on the loop's thread with the loop's lock held; it must not
    // call back into the monitor, nor into anything that waits on that loop
    // (and should do little: post, and return).
    using ChangeHandler = std::function<void()>;

    // Starts following the server (see kStartDelayMs) on the given loop,
    // which must run for the monitor's whole life. The first complete
    // reading of the devices counts as a change unless it matches what
    // listed() was last given before it.
    DeviceMonitor(ChangeHandler onChange, pa_threaded_mainloop* loop);
    // Stops following; once it returns the handler is not called again.
    ~DeviceMonitor();

    // Tells the monitor what a window was given to list (read on another
    // connection): until the monitor's own first reading it is what that
    // reading is compared with, so a window that has just read the lists is
    // not told to read them again when nothing changed. Not to be called on
    // the loop's thread.
    void listed(const std::vector<SourceInfo>& sources);

    // The sources as the monitor last read them, the default first, when
    // that reading is still the server's state as far as the monitor knows:
    // its connection is up and no event has come since. Otherwise false, and
    // *sources is left as it was. Not to be called on the loop's thread.
    bool latest(std::vector<SourceInfo>* sources) const;

    // What of the sources a window shows, as one text: equal for two
    // listings when a window would show the same lists.
    static std::string fingerprintOf(const std::vector<SourceInfo>& sources);

    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvel::engine
