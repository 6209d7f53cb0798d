// Sees a program's first window appear and paint, on the benchmark's own X
// connection, without polling: it listens to the root window for new
// top-level windows, to each new window for its name, and to the named one's
// drawing through the DAMAGE extension; each time that window is drawn to, it
// grabs it and tests whether it shows more than a few colours.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct xcb_connection_t;

class WindowWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to DISPLAY; error() says why when that or DAMAGE fails.
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Starts looking for a top-level window created from now on whose name
    // contains `name` (case aside). Call it before starting the program.
    void arm(const std::string& name);

    struct Seen {
        bool painted = false;
        Clock::time_point at;  // when the drawing that proved it was reported
        uint32_t window = 0;
    };
    // Waits, on the connection's socket, until that window is mapped and
    // painted, or until the deadline.
    Seen wait(Clock::time_point deadline);

private:
    struct Impl;
    Impl* m_impl = nullptr;
    std::string m_error;
};
