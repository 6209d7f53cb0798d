// The main window with the keyboard alone, through key events: Tab reaches
// the output type and enters its group on the checked button, the arrow keys
// choose within the group, Space on Start and Stop records, and the focus
// follows the recording state (Stop while recording, Start after), so the
// key that started a recording stops it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "afxwin.h"
#include "bridge.h"
#include "capture_calls.h"
#include "fake_capture.h"
#include "recorder_window.h"
#include "run_dialog.h"
#include "resource.h"
#include "recorder_dlg.h"

namespace {

// Presses and releases a key where the keyboard sends it: the focused
// control, or the window itself when no control has the focus.
void Press(HWND window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    HWND focus = ::GetFocus();
    QWidget* target = platform::widgetOf(focus ? focus : window);
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, mods);
}

int FocusId()
{
    HWND f = ::GetFocus();
    return f ? ::GetDlgCtrlID(f) : 0;
}

int CheckedType(CDialog& dlg)
{
    for (int id : {IDC_WAVE, IDC_WMA, IDC_MP3})
        if (dlg.IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

}  // namespace

class RecorderKeyboard : public RecorderWindow {};

// Each step: a key, then where the focus is and which type is checked.
TEST_F(RecorderKeyboard, TabReachesTheOutputTypeAndArrowsChooseIt)
{
    struct Step {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int focus;
        int checked;
    };
    const Step steps[] = {
        {"Tab from Input Pin enters the group", Qt::Key_Tab, Qt::NoModifier, IDC_WAVE, IDC_WAVE},
        {"Down moves and checks", Qt::Key_Down, Qt::NoModifier, IDC_WMA, IDC_WMA},
        {"Right moves on", Qt::Key_Right, Qt::NoModifier, IDC_MP3, IDC_MP3},
        {"Down past the last wraps to the first", Qt::Key_Down, Qt::NoModifier, IDC_WAVE, IDC_WAVE},
        {"Up wraps back to the last", Qt::Key_Up, Qt::NoModifier, IDC_MP3, IDC_MP3},
        {"Tab leaves the group", Qt::Key_Tab, Qt::NoModifier, IDC_CHANNEL, IDC_MP3},
        {"Shift+Tab enters it on the checked button", Qt::Key_Backtab, Qt::ShiftModifier, IDC_MP3, IDC_MP3},
        {"Shift+Tab leaves it past its tab stop", Qt::Key_Backtab, Qt::ShiftModifier, IDC_PIN, IDC_MP3},
        {"Tab enters it again on the checked button", Qt::Key_Tab, Qt::NoModifier, IDC_MP3, IDC_MP3},
    };
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        dlg.GetDlgItem(IDC_PIN)->SetFocus();
        ASSERT_EQ(FocusId(), IDC_PIN);
        ASSERT_EQ(CheckedType(dlg), IDC_WAVE);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            Press(dlg.m_hWnd, s.key, s.mods);
            EXPECT_EQ(FocusId(), s.focus);
            EXPECT_EQ(CheckedType(dlg), s.checked);
        }
        // The next Start records MP3.
        fake.calls.clear();
        dlg.GetDlgItem(IDC_START)->SetFocus();
        Press(dlg.m_hWnd, Qt::Key_Space);
        Calls calls = fake.controlCalls();
        EXPECT_TRUE(Contains(calls, {Call::Put, DISPID_OUTPUT_FORMAT, I4(2)})) << "MP3 is not the format";
        EXPECT_TRUE(Contains(calls, {Call::Method, DISPID_START_CAPTURE})) << "no recording started";
    });
}

// Space on Start starts and moves the focus to Stop; Space again stops and
// moves it back to Start. Help is never pressed on the way.
TEST_F(RecorderKeyboard, FocusFollowsTheRecordingState)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        dlg.GetDlgItem(IDC_START)->SetFocus();
        ASSERT_EQ(FocusId(), IDC_START);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            fake.calls.clear();
            Press(dlg.m_hWnd, Qt::Key_Space);
            ASSERT_FALSE(fake.controlCalls().empty());
            EXPECT_EQ(fake.controlCalls().back(), (Call{Call::Method, DISPID_START_CAPTURE}));
            // (Asserted: a Space on Help would open it.)
            ASSERT_EQ(FocusId(), IDC_STOP);
            EXPECT_FALSE(dlg.GetDlgItem(IDC_START)->IsWindowEnabled());
            Press(dlg.m_hWnd, Qt::Key_Space);
            ASSERT_FALSE(fake.controlCalls().empty());
            EXPECT_EQ(fake.controlCalls().back(), (Call{Call::Method, DISPID_STOP_CAPTURE}));
            ASSERT_EQ(FocusId(), IDC_START);
            EXPECT_FALSE(dlg.GetDlgItem(IDC_STOP)->IsWindowEnabled());
        }
    });
}
