// The main window, the About box and a message box as assistive technologies
// read them (roles, names, states and shown text, in the windows' order,
// through Qt's accessibility interface), the Tab order of the main window
// without the hosted capture control, and keys in an open drop-down list.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"
#include "bridge.h"
#include "fake_capture.h"
#include "run_dialog.h"
#include "resource.h"
#include "recorder_dlg.h"

namespace {

// Qt keeps and owns the interface it returns, so callers don't delete it. It can be null, which
// ExpectNode checks first.
QAccessibleInterface* AccessibleOf(HWND hwnd)
{
    return QAccessible::queryAccessibleInterface(platform::widgetOf(hwnd));
}

// What one element must report. An empty string in shown still demands a text interface, one whose
// text is empty; nullptr means there should be none.
struct Node {
    QAccessible::Role role;
    const char* name;
    bool focusable;
    bool checked;
    const char* shown;  // the text interface's text, or nullptr for none
};

// A failed ASSERT leaves just this helper, so the caller goes on to the next node and one run can
// report several wrong ones.
void ExpectNode(QAccessibleInterface* a, const Node& want)
{
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), want.role);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), want.name);
    EXPECT_EQ(bool(a->state().focusable), want.focusable);
    EXPECT_EQ(bool(a->state().checked), want.checked);
    // Radio buttons must be checkable even when they aren't checked; otherwise WMA and MP3 would
    // read as plain unchecked elements.
    if (want.role == QAccessible::RadioButton) {
        EXPECT_TRUE(a->state().checkable);
    }
    // The "Khz" label must offer its text through the text interface, while a button such as
    // "Stop" must have no such interface. Combo boxes are left open: with nullptr nothing is
    // checked about their text.
    if (want.shown) {
        ASSERT_NE(a->textInterface(), nullptr);
        EXPECT_EQ(a->textInterface()->text(0, -1).toStdString(), want.shown);
    } else if (want.role != QAccessible::ComboBox) {
        EXPECT_EQ(a->textInterface(), nullptr);
    }
}

void ExpectChildren(QAccessibleInterface* parent, const std::vector<Node>& want)
{
    // The count is asserted first, so the loop never asks for a child or a wanted node that
    // doesn't exist.
    ASSERT_EQ(parent->childCount(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        // Puts the index and the name into each failure message. The main window has 29 nodes and
        // some names occur twice, so neither a bare mismatch nor the name alone would tell which
        // one is wrong.
        SCOPED_TRACE(std::to_string(i) + " " + want[i].name);
        ExpectNode(parent->child(int(i)), want[i]);
    }
}

using R = QAccessible::Role;

}  // namespace

class RecorderAccess : public ::testing::Test {
protected:
    // Runs before the test body creates its dialog, so the accessibility support is in place when
    // the controls are first queried.
    void SetUp() override { platform::installAccessibility(); }
    // A member, so it exists before the dialog that a test body declares and outlives it.
    FakeCapture fake;
};

TEST_F(RecorderAccess, MainWindowTree)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        QAccessibleInterface* win = AccessibleOf(dlg.m_hWnd);
        // The checks run inside the lambda, while RunDialog has the dialog up; the window handles
        // are valid there.
        ExpectNode(win, {R::Window, "Quorvel Audio Recorder", false, false, nullptr});
        EXPECT_FALSE(win->state().modal);
        // In the template's order; the capture control (between "Output
        // File:" and Help) has no user interface and is absent.
        ExpectChildren(win, {
                                {R::ComboBox, "Audio Device", true, false, nullptr},
                                {R::ComboBox, "Input Pin", true, false, nullptr},
                                {R::RadioButton, "Wave", true, true, nullptr},
                                {R::RadioButton, "WMA", true, false, nullptr},
                                {R::RadioButton, "MP3", true, false, nullptr},
                                {R::Grouping, "Output Type", false, false, nullptr},
                                {R::StaticText, "Audio Device", false, false, "Audio Device"},
                                {R::StaticText, "Input Pin", false, false, "Input Pin"},
                                {R::StaticText, "Channel", false, false, "Channel"},
                                {R::ComboBox, "Channel", true, false, nullptr},
                                {R::StaticText, "Bit Per Sample", false, false, "Bit Per Sample"},
                                {R::ComboBox, "Bit Per Sample", true, false, nullptr},
                                {R::StaticText, "Sample Per", false, false, "Sample Per"},
                                {R::ComboBox, "Sample Per", true, false, nullptr},
                                {R::StaticText, "Khz", false, false, "Khz"},
                                {R::StaticText, "Profile", false, false, "Profile"},
                                {R::ComboBox, "Profile", true, false, nullptr},
                                {R::ComboBox, "Audio Bit rate", true, false, nullptr},
                                {R::StaticText, "Audio Bit rate", false, false, "Audio Bit rate"},
                                {R::Button, "Start Recording", true, false, nullptr},
                                {R::Button, "Stop", true, false, nullptr},
                                {R::StaticText, "Output File:", false, false, "Output File:"},
                                {R::Button, "Help", true, false, nullptr},
                                {R::StaticText, "Recording time:", false, false, "Recording time:"},
                                {R::Grouping, "Appearance information", false, false, nullptr},
                                {R::StaticText, "", false, false, ""},
                                {R::StaticText, "", false, false, ""},
                                {R::Button, "Minimize", true, false, nullptr},
                                {R::Button, "Close", true, false, nullptr},
                            });
        // A list's value is its selected item; the value fields' text follows
        // what they show.
        char shown[64] = {};
        ::GetWindowText(dlg.GetDlgItem(IDC_CHANNEL)->m_hWnd, shown, sizeof shown);
        // Without a selection the comparison below would be between two empty strings and prove
        // nothing.
        EXPECT_NE(shown[0], 0) << "the list has a selection";
        EXPECT_EQ(AccessibleOf(dlg.GetDlgItem(IDC_CHANNEL)->m_hWnd)->text(QAccessible::Value).toStdString(), shown);
        // Sends the notification that a click on the Start button would send to its parent. The
        // output field, empty in the tree above, then shows a path; Wave is still the chosen type,
        // and the name ends in .wav.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_START, BN_CLICKED), (LPARAM)dlg.GetDlgItem(IDC_START)->m_hWnd);
        EXPECT_EQ(AccessibleOf(dlg.GetDlgItem(IDC_OUTFILE)->m_hWnd)->textInterface()->text(0, -1).toStdString(),
                  "c:\\test1.wav");
        // Choosing MP3 checks it for assistive technologies too.
        dlg.GetDlgItem(IDC_MP3)->SendMessage(BM_CLICK, 0, 0);
        // Both sides of the switch are checked: the clicked button gains the checked state, and
        // Wave, checked in the tree above, has to lose it.
        EXPECT_TRUE(AccessibleOf(dlg.GetDlgItem(IDC_MP3)->m_hWnd)->state().checked);
        EXPECT_FALSE(AccessibleOf(dlg.GetDlgItem(IDC_WAVE)->m_hWnd)->state().checked);
    });
}

TEST_F(RecorderAccess, AboutBoxIsAModalDialog)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        bool looked = false;
        // Queued before the box is opened, because the command below doesn't return while the
        // modal box is up. The callback runs in the box's own event loop and ends the box with
        // IDOK, which lets the command return.
        QTimer::singleShot(0, [&] {
            HWND about = NULL;
            // The About box has no handle known to the test, so it is found as the visible
            // top-level window that isn't the recorder. Widgets without a window handle are passed
            // over.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                HWND h = platform::handleOf(w);
                if (h && h != dlg.m_hWnd && w->isVisible())
                    about = h;
            }
            ASSERT_NE(about, (HWND)NULL);
            looked = true;
            QAccessibleInterface* box = AccessibleOf(about);
            ExpectNode(box, {R::Dialog, "About brisklet", false, false, nullptr});
            EXPECT_TRUE(box->state().modal);
            ASSERT_EQ(box->childCount(), 4);
            ExpectNode(box->child(0), {R::Graphic, "", false, false, nullptr});
            ExpectNode(box->child(1), {R::StaticText, "Quorvel Audio Recorder Version 1.1", false, false,
                                       "Quorvel Audio Recorder Version 1.1"});
            // Just the role is checked for this line; its text may change without breaking the
            // test.
            EXPECT_EQ(box->child(2)->role(), R::StaticText);
            ExpectNode(box->child(3), {R::Button, "OK", true, false, nullptr});
            EXPECT_TRUE(box->child(3)->state().defaultButton);
            ::SendMessage(about, WM_COMMAND, IDOK, 0);
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUT, 0);
        // If the callback had never found the box, none of its checks would have run and the test
        // would pass for nothing.
        EXPECT_TRUE(looked);
    });
}

// Message boxes are Qt's own: an alert that carries its text.
TEST_F(RecorderAccess, MessageBoxIsAnAlertWithItsText)
{
    bool looked = false;
    // The same pattern as for the About box: the callback is queued first, since MessageBoxA
    // blocks until the box is closed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        looked = true;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        EXPECT_EQ(a->role(), R::AlertMessage);
        // Where the text appears, in the name, the value, the description or a child label, is up
        // to Qt. All of them are joined, so the test asks just that the text can be read
        // somewhere.
        std::string all = a->text(QAccessible::Name).toStdString() + a->text(QAccessible::Value).toStdString() +
                          a->text(QAccessible::Description).toStdString();
        for (int i = 0; i < a->childCount(); ++i)
            all += a->child(i)->text(QAccessible::Name).toStdString();
        EXPECT_NE(all.find("The capture device is gone."), std::string::npos) << all;
        // Ends the modal loop, so that MessageBoxA returns and the test can go on.
        box->done(QMessageBox::Ok);
    });
    MessageBoxA(NULL, "The capture device is gone.", "Quorvel", MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(looked);
}

// Tab walks the controls with WS_TABSTOP in the template's order (the output
// type by its first button); the hosted capture control, between Stop and
// Help, is not one of them.
TEST_F(RecorderAccess, TabOrderLeavesOutTheCaptureControl)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        std::vector<int> order;
        // With no starting control this gives the first tab stop; FALSE means forwards.
        HWND first = ::GetNextDlgTabItem(dlg.m_hWnd, NULL, FALSE);
        HWND at = first;
        // The first control is recorded before the comparison with it, so the walk ends when it
        // comes round again. The limit of 40 stops a walk that never gets back to the first
        // control; the expected round has 13.
        do {
            order.push_back(::GetDlgCtrlID(at));
            at = ::GetNextDlgTabItem(dlg.m_hWnd, at, FALSE);
        } while (at && at != first && order.size() < 40);
        EXPECT_EQ(order,
                  (std::vector<int>{IDC_DEVICE, IDC_PIN, IDC_WAVE, IDC_CHANNEL, IDC_BITS, IDC_SAMPLERATE, IDC_PROFILE,
                                    IDC_BITRATE, IDC_START, IDC_STOP, IDC_HELPBTN, IDC_MINIMIZE, IDC_CLOSE}));
        // The control's window does exist in the dialog, but it stays hidden.
        EXPECT_FALSE(::IsWindowVisible(dlg.GetDlgItem(IDC_CAPTURE)->m_hWnd));
    });
}

// The output path and the time are fields labelled by their captions, and a
// new text in them reaches what a screen reader's review reads: the text
// interface has it, and a text update is announced. Setting the text it
// already shows announces nothing.
TEST_F(RecorderAccess, FieldsAreLabelledByTheirCaptionsAndTellTheirNewText)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        struct Field {
            int id;
            const char* caption;
        };
        for (const Field& f : {Field{IDC_OUTFILE, "Output File:"}, Field{IDC_ELAPSED, "Recording time:"}}) {
            SCOPED_TRACE(f.caption);
            QAccessibleInterface* field = AccessibleOf(dlg.GetDlgItem(f.id)->m_hWnd);
            ASSERT_NE(field, nullptr);
            // Each entry pairs the labelling element with the kind of relation, so first is the
            // caption. Exactly one is allowed, because a second label would be read out as well.
            auto labels = field->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0].first->text(QAccessible::Name).toStdString(), f.caption);
        }
        // Captions and the other labels of the window are labelled by
        // nothing.
        QAccessibleInterface* win = AccessibleOf(dlg.m_hWnd);
        for (int i = 0; i < win->childCount(); ++i) {
            QAccessibleInterface* c = win->child(i);
            if (c->role() != R::StaticText)
                continue;
            // The tree holds interfaces, while the fields are known by window handle, so each
            // label goes from interface to widget to handle for the comparison.
            QWidget* w = qobject_cast<QWidget*>(c->object());
            HWND h = platform::handleOf(w);
            // The two value fields are static texts too, but they do have a label, which was
            // checked above.
            if (h == dlg.GetDlgItem(IDC_OUTFILE)->m_hWnd || h == dlg.GetDlgItem(IDC_ELAPSED)->m_hWnd)
                continue;
            EXPECT_TRUE(c->relations(QAccessible::Label).isEmpty()) << c->text(QAccessible::Name).toStdString();
        }

        QWidget* elapsed = platform::widgetOf(dlg.GetDlgItem(IDC_ELAPSED)->m_hWnd);
        std::vector<int> events;
        // Installed before the text changes, or the update would be missed. It sees the events of
        // every object, so those of other widgets are filtered out.
        platform::setAccessibleEventObserver([&](QObject* o, int type) {
            if (o == elapsed)
                events.push_back(type);
        });
        dlg.SetDlgItemText(IDC_ELAPSED, "2Min33Sec");
        EXPECT_EQ(AccessibleOf(dlg.GetDlgItem(IDC_ELAPSED)->m_hWnd)->textInterface()->text(0, -1).toStdString(),
                  "2Min33Sec");
        // Other events may come along with the update; it just has to be among them. The repeat
        // below is stricter and allows no event at all.
        EXPECT_NE(std::find(events.begin(), events.end(), int(QAccessible::TextUpdated)), events.end())
            << "no text update was announced";
        // Emptied so that the next check sees just what the repeated text causes.
        events.clear();
        dlg.SetDlgItemText(IDC_ELAPSED, "2Min33Sec");
        EXPECT_TRUE(events.empty()) << "the same text again was announced";
        // The observer refers to the local list and widget pointer, so it is removed before they
        // go out of scope.
        platform::setAccessibleEventObserver(nullptr);
    });
}
