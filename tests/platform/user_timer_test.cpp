// Window timers: one WM_TIMER per elapsed period, in order and never early,
// delivered in bursts at the pace of the window's showing (ten times a second
// while shown, once a second while hidden or minimized), made up at once when
// the window shows again; a killed timer and a destroyed window's timers stay
// silent.
#include "user_testing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace usertest;

namespace {

constexpr UINT kBurstEnded = WM_USER + 40;

// What a 10 ms timer delivered to a window: the time of each tick since
// SetTimer, and the bursts, each a run of ticks delivered without a return to
// the event loop (counted by a message posted at a burst's first tick, which
// arrives once the burst is over).
struct TickLog {
    QElapsedTimer clock;
    std::vector<qint64> at;  // at[k]: when tick k + 1 came
    int bursts = 0;
    bool burstOpen = false;
    int slowEvery = 0;  // a handler slower than the period at every n-th tick

    void install()
    {
        handler() = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
            if (msg == WM_TIMER && wParam == 1) {
                at.push_back(clock.elapsed());
                if (!burstOpen) {
                    burstOpen = true;
                    PostMessage(hwnd, kBurstEnded, 0, 0);
                }
                if (slowEvery && at.size() % size_t(slowEvery) == 0)
                    QTest::qSleep(25);
            } else if (msg == kBurstEnded) {
                burstOpen = false;
                ++bursts;
            }
            return false;
        };
    }
    void start(HWND hwnd)
    {
        clock.start();
        ASSERT_EQ(SetTimer(hwnd, 1, 10, NULL), 1u);
    }
    // Every tick came at or after the end of its period.
    void expectNoneEarly() const
    {
        for (size_t k = 0; k < at.size(); k++)
            ASSERT_GE(at[k], qint64(k + 1) * 10) << "tick " << k + 1;
    }
};

// The timers are set on top-level windows of the recording class.
using UserTimer = RecordingWindowsTest;

}  // namespace

TEST_F(UserTimer, AShownWindowGetsEveryPeriodInOrderInBurstsTenTimesASecond)
{
    HWND hwnd = top(200, 120, WS_POPUP | WS_VISIBLE);
    pump(50);
    TickLog ticks;
    ticks.slowEvery = 10;  // the periods a slow handler takes are made up
    ticks.install();
    ticks.start(hwnd);
    pump(1250);
    KillTimer(hwnd, 1);
    qint64 elapsed = ticks.clock.elapsed();
    ticks.expectNoneEarly();
    // All that fell due by the last wake, which is at most 100 ms back.
    EXPECT_LE(qint64(ticks.at.size()), elapsed / 10);
    EXPECT_GE(qint64(ticks.at.size()), (elapsed - 100) / 10 - 5) << "elapsed " << elapsed << " ms";
    // A wake every 100 ms: twelve, give or take one at the ends (and the
    // slow handler's own).
    EXPECT_LE(ticks.bursts, 14);
    EXPECT_GE(ticks.bursts, 10);
    // The hundredth tick (a display's first second) comes with the wake at
    // its period's end, not a wake later.
    ASSERT_GE(ticks.at.size(), 100u);
    EXPECT_LT(ticks.at[99], 1000 + 90);
    size_t before = ticks.at.size();
    pump(150);
    EXPECT_EQ(ticks.at.size(), before) << "a killed timer delivers nothing more";
}

TEST_F(UserTimer, AnUnseenWindowWakesOnceASecondAndGetsItsDueTicksWhenShownAgain)
{
    struct Case {
        const char* how;
        bool shownFirst;
        int hide;  // the ShowWindow that takes it off the screen
    };
    for (const Case& c : {Case{"never shown", false, SW_HIDE}, Case{"minimized", true, SW_SHOWMINIMIZED},
                          Case{"hidden", true, SW_HIDE}}) {
        SCOPED_TRACE(c.how);
        HWND hwnd = top(200, 120, c.shownFirst ? WS_POPUP | WS_VISIBLE : WS_POPUP);
        pump(50);
        if (c.shownFirst) {
            ShowWindow(hwnd, c.hide);
            pump(50);
        }
        TickLog ticks;
        ticks.install();
        ticks.start(hwnd);
        pump(1450);
        ticks.expectNoneEarly();
        EXPECT_LE(ticks.bursts, 1) << "one wake, at the first second";
        // Shown again: what fell due comes at once, and the pace is the
        // shown window's again.
        ShowWindow(hwnd, c.shownFirst && c.hide == SW_SHOWMINIMIZED ? SW_RESTORE : SW_SHOW);
        pump(40);
        qint64 shownAt = ticks.clock.elapsed();
        EXPECT_GE(qint64(ticks.at.size()), shownAt / 10 - 8) << "shown at " << shownAt << " ms";
        int burstsBefore = ticks.bursts;
        pump(500);
        EXPECT_GE(ticks.bursts - burstsBefore, 4);
        ticks.expectNoneEarly();
        KillTimer(hwnd, 1);
        handler() = nullptr;
        DestroyWindow(hwnd);
        pump();
    }
}

TEST_F(UserTimer, TimersDieWithTheirWindow)
{
    HWND hwnd = top(200, 120, WS_POPUP | WS_VISIBLE);
    SetTimer(hwnd, 3, 10, NULL);
    DestroyWindow(hwnd);
    log().clear();
    pump(150);
    EXPECT_TRUE(log().empty());
    EXPECT_FALSE(KillTimer(hwnd, 3));
}
