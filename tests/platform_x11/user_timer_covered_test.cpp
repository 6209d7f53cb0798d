// A window's timer on a real X server: while another window wholly covers
// the window (the server reports it obscured), the timer wakes at most once
// a second; uncovered, the window gets the periods that fell due at once and
// the timer its faster pace again.
#include "afxwin.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace {

constexpr UINT kBurstEnded = WM_USER + 41;

// The ticks of timer 1 and the bursts they came in (a burst ends when the
// message posted at its first tick arrives).
int g_ticks = 0;
int g_bursts = 0;
bool g_burstOpen = false;

LRESULT CALLBACK tickingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == 1) {
        ++g_ticks;
        if (!g_burstOpen) {
            g_burstOpen = true;
            PostMessage(hwnd, kBurstEnded, 0, 0);
        }
        return 0;
    }
    if (msg == kBurstEnded) {
        g_burstOpen = false;
        ++g_bursts;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* tickingClass()
{
    static bool done = false;
    if (!done) {
        WNDCLASS wc{};
        wc.lpfnWndProc = tickingProc;
        wc.lpszClassName = "CoveredTestWnd";
        RegisterClass(&wc);
        done = true;
    }
    return "CoveredTestWnd";
}

}  // namespace

TEST(UserTimerCovered, AWhollyCoveredWindowWakesOnceASecondAndCatchesUpWhenUncovered)
{
    HWND below =
        CreateWindowEx(0, tickingClass(), "below", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80, NULL, NULL, NULL, NULL);
    ASSERT_NE(below, nullptr);
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(SetTimer(below, 1, 10, NULL), 1u);
    QTest::qWait(350);
    EXPECT_GE(g_bursts, 2) << "shown: a wake every 100 ms";

    HWND above =
        CreateWindowEx(0, tickingClass(), "above", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    ASSERT_NE(above, nullptr);
    QTest::qWait(300);  // the server's report comes, a shown wake or two may pass
    const int burstsCovered = g_bursts;
    QTest::qWait(1500);
    EXPECT_LE(g_bursts - burstsCovered, 2) << "covered: a wake a second";

    DestroyWindow(above);
    QTest::qWait(60);
    EXPECT_GE(g_ticks, clock.elapsed() / 10 - 12) << "uncovered: what fell due came at once";
    const int burstsUncovered = g_bursts;
    QTest::qWait(500);
    EXPECT_GE(g_bursts - burstsUncovered, 4) << "uncovered: a wake every 100 ms again";
    KillTimer(below, 1);
    DestroyWindow(below);
}
