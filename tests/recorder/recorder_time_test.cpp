// The main window's elapsed time: ticks counted into whole seconds, the real
// timer running from Start to Stop and under the About box, and the text of
// a length of time.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>

#include "afxwin.h"
#include "recorder_dlg.h"
#include "recorder_window.h"
#include "resource.h"

// The display counts ticks, 100 to a second, and a new Start counts afresh.
TEST_F(RecorderWindow, TicksShowAsWholeSeconds)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Tick(dlg, 99);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        Tick(dlg, 1);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "1Sec");
        Tick(dlg, 5900);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "1Min0Sec");

        Click(dlg, IDC_START);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        Tick(dlg, 100);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "1Sec");
        Click(dlg, IDC_STOP);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        Click(dlg, IDC_START);
        Tick(dlg, 99);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
    });
}

// The real 10 ms timer runs while recording and stops with Stop. Every tick
// writes the elapsed time afresh, so a mark put over it is overwritten while
// the timer runs and stays once it has stopped.
TEST_F(RecorderWindow, StartRunsTheTimerAndStopEndsIt)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_START);
        dlg.SetDlgItemText(IDC_ELAPSED, "mark");
        EXPECT_TRUE(WaitUntil([&] { return ItemText(dlg, IDC_ELAPSED) != "mark"; }))
            << "no tick arrived while recording";
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        Click(dlg, IDC_STOP);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        dlg.SetDlgItemText(IDC_ELAPSED, "mark");
        WatchFor(100);  // ten periods of the timer
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "mark") << "a tick arrived after Stop";
    });
}

TEST(FormatElapsed, WritesUnitsFromTheLargestReached)
{
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "0Sec"},
        {59, "59Sec"},
        {60, "1Min0Sec"},
        {3599, "59Min59Sec"},
        {3600, "1H0Sec"},
        {3661, "1H1Min1Sec"},
        {86399, "23H59Min59Sec"},
        {86400, "1Day0Sec"},
        {90061, "1Day1H1Min1Sec"},
        {604799, "6Day23H59Min59Sec"},
        {604800, "1Week0Sec"},
        {1209661, "2Week1Min1Sec"},
        {-5, "-5Sec"},
    };
    CString text = "left over";
    for (const auto& c : cases) {
        CRecorderDlg::FormatElapsed(c.seconds, text);
        EXPECT_EQ(text.str(), c.text) << c.seconds;
    }
}

// While the About box is open during a recording, the time goes on: ticks
// keep overwriting the elapsed time under the box.
TEST_F(RecorderWindow, TimeCountsOnUnderTheAboutBox)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_START);
        std::string underTheBox;
        // Runs in the About box's own loop.
        QTimer::singleShot(0, [&] {
            HWND about = NULL;
            ASSERT_TRUE(WaitUntil([&] { return (about = OtherTopLevel(dlg.m_hWnd)) != NULL; }))
                << "the About box did not open";
            dlg.SetDlgItemText(IDC_ELAPSED, "mark");
            WaitUntil([&] { return ItemText(dlg, IDC_ELAPSED) != "mark"; });
            underTheBox = ItemText(dlg, IDC_ELAPSED);
            ::SendMessage(about, WM_COMMAND, IDOK, 0);
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUT, 0);
        EXPECT_EQ(underTheBox, "0Sec") << "no tick arrived while the About box was open";
    });
}
