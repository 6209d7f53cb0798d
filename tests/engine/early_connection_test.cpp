// The connection begun ahead of the first engine (CaptureEngine::connectAhead):
// the engine made afterwards lists the server's devices as they are when it
// asks, fails as it did without it when no server runs and lists once one
// does, engines made later work on connections of their own, and a connection
// that no engine took ends with the program without leaks or a thread left.
// Each test has a server of its own.
#include "capture_engine.h"
#include "engine_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace quorvel::engine;
using namespace enginetest;

namespace {

using Names = std::vector<std::string>;

const Names kOwnDevices{"Monitor of Low", "Monitor of High"};

// Puts PULSE_SERVER back as it was when the test began.
class SavedServer {
public:
    SavedServer() : had_(std::getenv("PULSE_SERVER") != nullptr), saved_(had_ ? std::getenv("PULSE_SERVER") : "") {}
    ~SavedServer()
    {
        if (had_)
            setenv("PULSE_SERVER", saved_.c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
    }

private:
    bool had_;
    std::string saved_;
};

TEST(EarlyConnection, TheFirstEngineListsTheDevicesAsTheyAreWhenItAsks)
{
    ScratchDir dir;
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    CaptureEngine::connectAhead();
    // Devices come after the connection was begun (and, by the time pactl
    // is done, most likely read): the engine's list has them all the same.
    server.pactl("info >/dev/null");
    std::string module = server.pactl("load-module module-null-sink sink_name=later "
                                      "sink_properties=device.description=Later");
    ASSERT_FALSE(module.empty());
    CaptureEngine first;
    EXPECT_EQ(first.devices(), (Names{"Monitor of Low", "Monitor of High", "Monitor of Later"}));
    EXPECT_TRUE(first.pins(2).empty());

    server.pactl("unload-module " + module);
    EXPECT_EQ(first.devices(), kOwnDevices);
    CaptureEngine second;
    EXPECT_EQ(second.devices(), kOwnDevices);
    EXPECT_EQ(first.devices(), kOwnDevices);
}

// No server when the connection is begun: the engine's calls fail with the
// same error as without it, and list once a server has come up.
TEST(EarlyConnection, NoServerAtFirstFailsAsBeforeAndAServerLaterIsListed)
{
    SavedServer saved;
    ScratchDir dir;
    std::string socket = dir.file("own-server/native");
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    CaptureEngine::connectAhead();
    CaptureEngine engine;
    EXPECT_EQ(errorOf([&] { engine.devices(); }).rfind("No sound server is running", 0), 0u);
    EXPECT_EQ(errorOf([&] { engine.pins(-1); }).rfind("No sound server is running", 0), 0u);

    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    ASSERT_EQ(server.address(), "unix:" + socket);
    EXPECT_EQ(engine.devices(), kOwnDevices);
    CaptureEngine later;
    EXPECT_EQ(later.devices(), kOwnDevices);
}

// A connection begun for one server is not used for another: the engine
// made after PULSE_SERVER changed lists the server it names.
TEST(EarlyConnection, AnEngineMadeAfterTheServerChangedUsesTheServerNamedNow)
{
    SavedServer saved;
    ScratchDir dir;
    setenv("PULSE_SERVER", "unix:/nonexistent-dir/native", 1);
    CaptureEngine::connectAhead();
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    CaptureEngine engine;
    EXPECT_EQ(engine.devices(), kOwnDevices);
}

// A connection that no engine takes is closed when the program ends:
// exit() returns 0 through the static destructors (a leak or a crash there
// under the sanitizers changes it, a thread that does not end hangs).
TEST(EarlyConnectionDeathTest, OneThatNoEngineTookEndsWithTheProgram)
{
    ScratchDir dir;
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    auto nothing = [] {};
    struct Case {
        const char* name;
        std::function<void()> before, after;
    };
    const Case cases[] = {
        {"while it is being made", nothing, nothing},
        {"once it is made", nothing, [&] { server.pactl("info >/dev/null"); }},
        {"without a server", [] { setenv("PULSE_SERVER", "unix:/nonexistent-dir/native", 1); }, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                c.before();
                CaptureEngine::connectAhead();
                c.after();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
