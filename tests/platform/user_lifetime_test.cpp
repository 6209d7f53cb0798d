// The lifetime rule in the window manager (releaseWhenIdle, user_hooks.h): a
// window's record or a timer that a handler ends is queued, stays readable
// while the handler runs (a modal loop inside it included), and is freed once
// no message is being handled; what is still queued at exit runs then.
#include "user_testing.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

using namespace usertest;
using platform::user::pendingReleases;

constexpr UINT kRun = WM_USER + 41;

// Runs a loop inside the caller, as a modal dialog inside a handler does,
// until a Qt timer started now has fired.
void runNestedLoop()
{
    bool ticked = false;
    QTimer::singleShot(60, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 5000));
}

bool allReleased()
{
    return QTest::qWaitFor([] { return pendingReleases() == 0; }, 5000);
}

class UserLifetime : public ::testing::Test {
protected:
    void SetUp() override
    {
        log().clear();
        handler() = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (msg != kRun)
                return false;
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            *result = 1;
            return true;
        };
    }
    void TearDown() override
    {
        for (HWND h : created)
            if (IsWindow(h))
                DestroyWindow(h);
        handler() = nullptr;
        EXPECT_TRUE(allReleased());
    }
    HWND window()
    {
        HWND hwnd = CreateWindowEx(0, recordingClass(), "", WS_POPUP, 0, 0, 20, 20, NULL, NULL, NULL, NULL);
        created.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> created;
};

// A function run as the handler of a message sent to a window.
void inMessage(HWND runner, std::function<void()> fn)
{
    SendMessageA(runner, kRun, 0, reinterpret_cast<LPARAM>(&fn));
}

// A function run by a timer procedure: a thread timer's, called directly
// rather than through SendMessage.
std::function<void()>* g_timerRun = nullptr;
void CALLBACK runOnce(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    if (auto* fn = std::exchange(g_timerRun, nullptr))
        (*fn)();
}
void inTimerProcedure(HWND, std::function<void()> fn)
{
    g_timerRun = &fn;
    ASSERT_NE(SetTimer(NULL, 0, 10, &runOnce), 0u);
    EXPECT_TRUE(QTest::qWaitFor([] { return g_timerRun == nullptr; }, 5000));
}

struct HandlerKind {
    const char* how;
    void (*run)(HWND runner, std::function<void()> fn);
};
const HandlerKind kHandlers[] = {
    {"a message's handler", &inMessage},
    {"a timer procedure", &inTimerProcedure},
};

}  // namespace

TEST_F(UserLifetime, AWindowRecordEndedInsideAHandlerLastsUntilTheHandlerReturns)
{
    for (const HandlerKind& kind : kHandlers) {
        SCOPED_TRACE(kind.how);
        HWND runner = window();
        HWND victim = window();
        platform::user::Window* record = platform::user::peek(victim);
        ASSERT_NE(record, nullptr);
        bool ran = false;
        kind.run(runner, [&] {
            ran = true;
            size_t before = pendingReleases();
            DestroyWindow(victim);
            EXPECT_FALSE(IsWindow(victim));
            EXPECT_GT(pendingReleases(), before) << "the record is freed by a queued release";
            runNestedLoop();
            // Still the record it was: freed, its first field would hold the
            // allocator's link (and the sanitizer build reports the read).
            EXPECT_EQ(record->hwnd, victim);
            EXPECT_TRUE(record->destroying);
        });
        EXPECT_TRUE(ran);
        EXPECT_TRUE(allReleased()) << "the record is freed once the handler has returned";
    }
}

namespace {

// The timer of the next case: a window's (delivered as WM_TIMER or to a
// procedure) or the thread's.
int g_deliveries = 0;
size_t g_queuedByKill = 0;

void killOnFirstDelivery(HWND hwnd, UINT_PTR id)
{
    if (++g_deliveries != 1)
        return;
    size_t before = pendingReleases();
    KillTimer(hwnd, id);
    g_queuedByKill = pendingReleases() - before;
    runNestedLoop();
}

void CALLBACK killingProc(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    killOnFirstDelivery(hwnd, id);
}

}  // namespace

TEST_F(UserLifetime, ATimerKilledInsideItsOwnDeliveryDeliversNoMoreAndIsFreedAfterIt)
{
    struct TimerKind {
        const char* how;
        bool ofWindow;
        TIMERPROC proc;
    };
    for (const TimerKind& kind : {TimerKind{"a window's timer, as WM_TIMER", true, nullptr},
                                  TimerKind{"a window's timer, to its procedure", true, &killingProc},
                                  TimerKind{"a thread timer", false, &killingProc}}) {
        SCOPED_TRACE(kind.how);
        g_deliveries = 0;
        g_queuedByKill = 0;
        HWND hwnd = kind.ofWindow ? window() : nullptr;
        handler() = [](HWND h, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
            if (msg == WM_TIMER && wParam == 5)
                killOnFirstDelivery(h, 5);
            return false;
        };
        UINT_PTR id = SetTimer(hwnd, 5, 10, kind.proc);
        ASSERT_NE(id, 0u);
        // The loop is kept from ticking for several periods: the first tick
        // finds them all due, and its delivery loop would go on after the
        // handler that killed the timer if nothing stopped it.
        QTest::qSleep(60);
        ASSERT_TRUE(QTest::qWaitFor([] { return g_deliveries > 0; }, 5000));
        EXPECT_EQ(g_queuedByKill, 1u) << "the killed timer is freed by a queued release";
        EXPECT_TRUE(allReleased());
        // Another timer of the same period ticks a few times: the killed one
        // stays silent.
        int ticks = 0;
        QTimer other;
        QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
        other.start(10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
        EXPECT_EQ(g_deliveries, 1);
        EXPECT_FALSE(KillTimer(hwnd, id)) << "the timer is gone";
    }
}

// Releases still queued when the program exits run then, while the window
// table still exists; a release queued by one of them runs at once.
TEST(UserLifetimeDeathTest, ReleasesStillQueuedAtExitRunBeforeTheWindowTableGoes)
{
    // The child runs the program again up to this test: its application and
    // threads are its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HWND hwnd = CreateWindowEx(0, recordingClass(), "", WS_POPUP, 0, 0, 20, 20, NULL, NULL, NULL, NULL);
            platform::user::releaseWhenIdle([hwnd] {
                std::fprintf(stderr, "released; the window is %s\n", IsWindow(hwnd) ? "there" : "gone");
                // Its record's release is queued past the exit's run.
                DestroyWindow(hwnd);
                std::fprintf(stderr, "then %zu queued\n", pendingReleases());
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "released; the window is there\nthen 0 queued");
}
