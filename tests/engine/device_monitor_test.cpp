// The engine follows the sound server's devices: the lists-changed handler is
// called when a device comes or goes, once for a burst, and again after a
// server came up, was restarted or came up only after the engine. Each test
// runs against a sound server of its own, so no other test's devices count.
#include "capture_engine.h"
#include "engine_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quorvel::engine;
using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The handler's calls, with their times.
class Changes {
public:
    CaptureEngine::ListsChangedHandler handler()
    {
        return [this] {
            std::lock_guard lock(mutex_);
            times_.push_back(Clock::now());
            changed_.notify_all();
        };
    }
    int count()
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(times_.size());
    }
    std::vector<Clock::time_point> times()
    {
        std::lock_guard lock(mutex_);
        return times_;
    }
    // Waits until there have been at least n calls.
    bool waitFor(int n, double timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(timeout),
                                 [&] { return static_cast<int>(times_.size()) >= n; });
    }
    // Waits until no call has come for `quiet` seconds; the count then.
    int settle(double quiet)
    {
        std::unique_lock lock(mutex_);
        size_t seen;
        do {
            seen = times_.size();
            changed_.wait_for(lock, std::chrono::duration<double>(quiet));
        } while (times_.size() != seen);
        return static_cast<int>(seen);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Clock::time_point> times_;
};

// Waits until the engine's device list holds (or lacks) a device.
bool listed(CaptureEngine& engine, const std::string& name)
{
    return indexOf(engine.devices(), name) >= 0;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::string loadSink(OwnServer& server, const std::string& name)
{
    return trimmed(
        server.pactl("load-module module-null-sink sink_name=" + name + " sink_properties=device.description=" + name));
}

// The test's own sound server and an engine that follows its lists, once
// the first reading has been told and the calls have settled: `before` is
// their count then (-1 when the server did not start or nothing was told).
struct Following {
    ScratchDir dir;
    OwnServer server{dir.path()};
    CaptureEngine engine;
    Changes changes;
    int before = -1;

    Following()
    {
        if (!server.ready())
            return;
        engine.setListsChangedHandler(changes.handler());
        if (changes.waitFor(1, 5))
            before = changes.settle(0.5);
    }
};

}  // namespace

TEST(DeviceMonitor, ADeviceThatComesOrGoesIsTold)
{
    Following f;
    ASSERT_TRUE(f.server.ready());
    ASSERT_GE(f.before, 0) << "the first reading of the devices was not told";
    int before = f.before;
    EXPECT_FALSE(listed(f.engine, "Monitor of Hot"));

    std::string module = loadSink(f.server, "Hot");
    ASSERT_FALSE(module.empty());
    ASSERT_TRUE(f.changes.waitFor(before + 1, 5)) << "a new device was not told";
    EXPECT_TRUE(listed(f.engine, "Monitor of Hot"));

    before = f.changes.settle(0.5);
    f.server.pactl("unload-module " + module);
    ASSERT_TRUE(f.changes.waitFor(before + 1, 5)) << "a device that went was not told";
    EXPECT_FALSE(listed(f.engine, "Monitor of Hot"));

    // A new default device is a change of the list's order.
    before = f.changes.settle(0.5);
    f.server.pactl("set-default-source own_high.monitor");
    ASSERT_TRUE(f.changes.waitFor(before + 1, 5)) << "a new default device was not told";
    EXPECT_EQ(f.engine.devices().front(), "Monitor of High");

    // Without a handler nothing is told any more.
    before = f.changes.settle(0.5);
    f.engine.setListsChangedHandler(nullptr);
    loadSink(f.server, "Late");
    EXPECT_TRUE(listed(f.engine, "Monitor of Late"));
    EXPECT_EQ(f.changes.settle(0.6), before);
}

// After a device came, the window is told once the monitor has read the
// server's sources, and lists them (the count, each name, the ports, the
// ids) from that reading: the server is not asked again, so a server that
// has stopped answering meanwhile holds nothing up. A change that comes
// later is read from the server again until the monitor has read it.
TEST(DeviceMonitor, ListsAfterAChangeComeFromTheMonitorsReading)
{
    Following f;
    ASSERT_TRUE(f.server.ready());
    ASSERT_GE(f.before, 0) << "the first reading of the devices was not told";
    int before = f.before;
    ASSERT_FALSE(loadSink(f.server, "Plugged").empty());
    ASSERT_TRUE(f.changes.waitFor(before + 1, 5)) << "a new device was not told";

    f.server.freeze();
    Clock::time_point asked = Clock::now();
    std::vector<std::string> devices = f.engine.devices();
    int plugged = indexOf(devices, "Monitor of Plugged");
    std::vector<std::string> pins = f.engine.pins(plugged);
    std::string id = plugged >= 0 ? f.engine.deviceId(plugged) : "";
    double took = seconds(Clock::now() - asked);
    f.server.thaw();
    EXPECT_GE(plugged, 0) << "the new device is listed";
    EXPECT_TRUE(pins.empty()) << "a monitor source has no ports";
    EXPECT_EQ(id, "Plugged.monitor");
    EXPECT_LT(took, 1.0) << "the lists waited for a server that had stopped";

    // A change the monitor has not read yet is asked of the server.
    f.server.pactl("set-default-source Plugged.monitor");
    EXPECT_EQ(f.engine.devices().front(), "Monitor of Plugged");
}

// A window reads the lists right after the control starts following them:
// when the monitor's first reading finds what the window read, nothing is
// told (the window would only read the same lists again); a device that came
// after the window's reading is told. Either way the monitor follows later
// changes.
TEST(DeviceMonitor, AFirstReadingIsToldOnlyWhenItDiffersFromWhatTheWindowRead)
{
    struct Case {
        const char* name;
        bool readBeforeHandler;  // the lists read before following starts
        bool readAfterHandler;   // ... or right after, as a window does
        bool deviceAfterRead;    // a device comes after that reading
        bool firstReadingTold;
    };
    const Case cases[] = {
        {"read right after following starts", false, true, false, false},
        {"read before following starts", true, false, false, false},
        {"a device comes after the read", false, true, true, true},
        {"nothing read", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        OwnServer server(dir.path());
        ASSERT_TRUE(server.ready());
        CaptureEngine engine;
        Changes changes;
        if (c.readBeforeHandler) {
            ASSERT_FALSE(engine.devices().empty());
        }
        engine.setListsChangedHandler(changes.handler());
        if (c.readAfterHandler) {
            ASSERT_FALSE(engine.devices().empty());
        }
        if (c.deviceAfterRead) {
            ASSERT_FALSE(loadSink(server, "Early").empty());
        }
        // The first reading is made and told well within a second.
        int told = changes.settle(2.0);
        EXPECT_EQ(told, c.firstReadingTold ? 1 : 0);

        std::string module = loadSink(server, "Later");
        ASSERT_FALSE(module.empty());
        EXPECT_TRUE(changes.waitFor(told + 1, 5)) << "a device that came later was not told";
        EXPECT_TRUE(listed(engine, "Monitor of Later"));
    }
}

// Fifty devices loaded and unloaded as fast as the server takes them: a few
// calls a second at most, and after the last the list is right.
TEST(DeviceMonitor, ABurstOfChangesIsToldAFewTimesASecondAtMost)
{
    Following f;
    ASSERT_TRUE(f.server.ready());
    ASSERT_GE(f.before, 0) << "the first reading of the devices was not told";
    int before = f.before;

    // One shell runs all the commands, so the burst is as dense as pactl
    // allows; the last five sinks stay.
    std::string script = "m=''; for i in $(seq 1 50); do m=\"$m $(pactl load-module module-null-sink "
                         "sink_name=burst$i sink_properties=device.description=Burst$i)\"; done; "
                         "n=0; for id in $m; do n=$((n+1)); [ $n -le 45 ] && pactl unload-module $id; done; true";
    auto began = Clock::now();
    run("PULSE_SERVER=" + quote(f.server.address()) + " sh -c " + quote(script));
    double burst = seconds(Clock::now() - began);
    int total = f.changes.settle(1.0);
    int told = total - before;
    std::vector<Clock::time_point> times = f.changes.times();
    double spread = seconds(times.back() - times[static_cast<size_t>(before)]);
    std::printf("burst of 100 changes in %.2f s told %d times over %.2f s\n", burst, told, spread);
    EXPECT_GE(told, 1);
    // The calls are at least the least gap apart (less a little for the
    // timer), whatever the length of the burst.
    for (size_t i = static_cast<size_t>(before) + 1; i < times.size(); ++i)
        EXPECT_GE(seconds(times[i] - times[i - 1]), 0.2) << "call " << i;

    std::vector<std::string> devices = f.engine.devices();
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(indexOf(devices, "Monitor of Burst" + std::to_string(i)) >= 0, i > 45) << i;
}

// A server that comes up after the engine is found, and told, within two
// seconds; one restarted is followed again.
TEST(DeviceMonitor, AServerThatComesUpLaterOrRestartsIsFollowed)
{
    ScratchDir dir;
    const char* saved = std::getenv("PULSE_SERVER");
    std::string savedServer = saved ? saved : "";
    // Where the server will be.
    setenv("PULSE_SERVER", ("unix:" + dir.path() + "/own-server/native").c_str(), 1);
    CaptureEngine engine;
    Changes changes;
    engine.setListsChangedHandler(changes.handler());
    EXPECT_THROW(engine.devices(), Error);
    EXPECT_EQ(changes.count(), 0);
    {
        OwnServer server(dir.path());
        ASSERT_TRUE(server.ready());
        auto up = server.answeredAt();
        ASSERT_TRUE(changes.waitFor(1, 5)) << "the server that came up was not told";
        double late = seconds(changes.times().front() - up);
        std::printf("told %.3f s after the server first answered\n", late);
        EXPECT_LT(late, 2.0);
        std::vector<std::string> devices = engine.devices();
        EXPECT_EQ(devices.front(), "Monitor of Low");
        EXPECT_GE(indexOf(devices, "Monitor of High"), 0);
    }
    // The server is gone, and a new one takes its place.
    int before = changes.settle(0.5);
    OwnServer again(dir.path());
    ASSERT_TRUE(again.ready());
    EXPECT_EQ(engine.devices().front(), "Monitor of Low");
    before = changes.settle(1.0);
    loadSink(again, "AfterRestart");
    ASSERT_TRUE(changes.waitFor(before + 1, 5)) << "the restarted server is not followed";
    EXPECT_TRUE(listed(engine, "Monitor of AfterRestart"));
    if (saved)
        setenv("PULSE_SERVER", savedServer.c_str(), 1);
}
