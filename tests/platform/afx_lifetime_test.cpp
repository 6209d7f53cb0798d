// Objects that outlive the message that ends them: releases queued with
// releaseWhenIdle wait until no message is being handled, and the framework's
// temporary wrappers follow that rule through one map.
#include "afx_temporary.h"
#include "afxwin.h"
#include "user_hooks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the event loop until the condition holds or five seconds pass.
bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// A window whose procedure runs a function for one private message.
constexpr UINT kRun = WM_USER + 40;
LRESULT CALLBACK runProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kRun) {
        (*reinterpret_cast<std::function<void()>*>(lParam))();
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND makeRunWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &runProc;
        wc.lpszClassName = "AfxLifetimeTest";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "AfxLifetimeTest", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
}

void runInsideMessage(HWND hwnd, std::function<void()> fn)
{
    SendMessageA(hwnd, kRun, 0, reinterpret_cast<LPARAM>(&fn));
}

}  // namespace

TEST(AfxLifetime, ReleasesWaitUntilNoMessageIsHandledAndRunInOrder)
{
    HWND hwnd = makeRunWindow();
    ASSERT_NE(hwnd, nullptr);
    std::vector<std::string> order;
    runInsideMessage(hwnd, [&] {
        EXPECT_GT(platform::user::messageDepth(), 0);
        platform::user::releaseWhenIdle([&] { order.push_back("first"); });
        platform::user::releaseWhenIdle([&] { order.push_back("second"); });
        // A loop nested in the handler (a modal loop) runs timers, but the
        // handler has not returned: nothing is released yet.
        bool ticked = false;
        QTimer::singleShot(120, [&] { ticked = true; });
        ASSERT_TRUE(waitUntil([&] { return ticked; }));
        EXPECT_TRUE(order.empty()) << "released while a message was being handled";
    });
    EXPECT_EQ(platform::user::messageDepth(), 0);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    DestroyWindow(hwnd);
}

TEST(AfxLifetime, ReleaseQueuedOutsideMessagesRunsFromTheLoopNotAtOnce)
{
    bool released = false;
    platform::user::releaseWhenIdle([&] { released = true; });
    EXPECT_FALSE(released) << "the caller may still use what the release frees";
    EXPECT_TRUE(waitUntil([&] { return released; }));
}

namespace {

// A wrapper that logs the handle it holds when it is deleted.
struct Wrapper {
    int handle = 0;
    std::vector<int>* deleted = nullptr;
    ~Wrapper() { deleted->push_back(handle); }
};

std::vector<int> g_liveHandles;
bool staleUnlessLive(int h)
{
    return std::find(g_liveHandles.begin(), g_liveHandles.end(), h) == g_liveHandles.end();
}

}  // namespace

TEST(AfxLifetime, TemporaryMapSweepsStaleHandlesAndNeverLetsAWrapperKeepItsHandle)
{
    std::vector<int> deleted;
    auto make = [&](int h) {
        auto w = std::make_unique<Wrapper>();
        w->handle = h;
        w->deleted = &deleted;
        return w;
    };
    {
        afx::TemporaryMap<int, Wrapper> map([](Wrapper* w) { w->handle = 0; }, &staleUnlessLive);
        g_liveHandles = {1, 2};
        Wrapper* one = map.add(1, make(1));
        Wrapper* two = map.add(2, make(2));
        map.add(3, make(3));
        EXPECT_EQ(map.find(1), one);
        EXPECT_EQ(map.find(4), nullptr);
        EXPECT_TRUE(map.holds(2, two));
        EXPECT_FALSE(map.holds(1, two));

        map.sweep();
        EXPECT_EQ(deleted, std::vector<int>{0}) << "only the stale wrapper goes, its handle cleared first";
        EXPECT_EQ(map.find(3), nullptr);
        EXPECT_EQ(map.find(1), one);

        map.remove(1);
        EXPECT_EQ(deleted, (std::vector<int>{0, 0}));
        EXPECT_EQ(map.find(1), nullptr);
        deleted.clear();
    }
    EXPECT_EQ(deleted, std::vector<int>{0}) << "the map deletes what it still holds, handles cleared";
}

namespace {

// A window object whose procedure runs a function for the private message.
class RunWnd : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRun) {
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Runs a function as the handler of a message to a window: through the
// system (SendMessage), or by the framework's window procedure called
// directly, where only the framework knows that a message is being handled.
void sendToRunner(HWND runner, std::function<void()> fn)
{
    runInsideMessage(runner, std::move(fn));
}
void callRunnerDirectly(HWND runner, std::function<void()> fn)
{
    RunWnd wnd;
    AfxCallWndProc(&wnd, runner, kRun, 0, reinterpret_cast<LPARAM>(&fn));
}

}  // namespace

TEST(AfxLifetime, WindowWrapperOutlivesItsWindowUntilTheHandlerReturns)
{
    struct Entry {
        const char* how;
        void (*run)(HWND, std::function<void()>);
    };
    for (const Entry& entry :
         {Entry{"through the system", &sendToRunner}, Entry{"by the framework directly", &callRunnerDirectly}}) {
        SCOPED_TRACE(entry.how);
        HWND runner = makeRunWindow();
        HWND victim = makeRunWindow();
        ASSERT_NE(runner, nullptr);
        ASSERT_NE(victim, nullptr);
        entry.run(runner, [&] {
            CWnd* temp = CWnd::FromHandle(victim);
            ASSERT_NE(temp, nullptr);
            EXPECT_EQ(CWnd::FromHandlePermanent(victim), nullptr);
            DestroyWindow(victim);
            bool ticked = false;
            QTimer::singleShot(120, [&] { ticked = true; });
            ASSERT_TRUE(waitUntil([&] { return ticked; }));
            // Still the same, readable object: a sweep inside the handler
            // would have cleared its handle and freed it (the sanitizer
            // build reports the use after free).
            EXPECT_EQ(temp->m_hWnd, victim);
            EXPECT_FALSE(temp->IsWindowVisible());
        });
        // A window that lives keeps its wrapper across sweeps.
        CWnd* kept = CWnd::FromHandle(runner);
        bool swept = false;
        platform::user::releaseWhenIdle([&] { swept = true; });
        ASSERT_TRUE(waitUntil([&] { return swept; }));
        EXPECT_EQ(CWnd::FromHandle(runner), kept);
        DestroyWindow(runner);
    }
}

// A program that exits from inside a handler the framework dispatched: the
// queued sweep of the temporary wrappers finds a message still being handled
// and, at the end, leaves the wrappers to the map instead of queueing itself
// again and again.
TEST(AfxLifetimeDeathTest, ExitInsideAFrameworkHandlerEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HWND runner = makeRunWindow();
            HWND other = makeRunWindow();
            callRunnerDirectly(runner, [runner, other] {
                ASSERT_NE(CWnd::FromHandle(other), nullptr);
                DestroyWindow(other);
                // No window is left for the exit to leak.
                DestroyWindow(runner);
                std::fprintf(stderr, "exiting inside the handler\n");
                std::exit(0);
            });
        },
        ::testing::ExitedWithCode(0), "exiting inside the handler");
}
