// Dialogs of the window manager: templates and dialog units, failing
// creation, modal loops, the dialog keyboard interface, caption removal and
// the system menu.
#include "dialog_template.h"
#include "diagnostics.h"
#include "user_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QTimer>

using namespace usertest;

namespace {

// Drives dialogs built from in-memory templates with messages and key events, then checks focus,
// commands, geometry and results. Most tests create a dialog with make(), send keys to its
// controls with key() and read what recordingDlgProc stored in g_commands, which SetUp empties for
// each test. Where a call blocks until a dialog, message box or menu closes, a QTimer queued
// beforehand acts on the open window from inside that call. The item order and the WS_GROUP and
// WS_TABSTOP styles in this table fix the tab order and the radio group the tests expect, so a
// change here reaches many of them.
const DLGITEM_DATA kItems[] = {
    {WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 70, 50, 14, IDOK, "BUTTON", "OK"},
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 70, 70, 50, 14, IDCANCEL, "BUTTON", "Cancel"},
    {WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 10, 60, 10, 101, "BUTTON", "One"},
    {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 22, 60, 10, 102, "BUTTON", "Two"},
    {WS_VISIBLE | BS_GROUPBOX, 0, 5, 2, 90, 45, 103, "BUTTON", "Group"},
    {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 34, 60, 10, 104, "BUTTON", "Three"},
    {WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 100, 10, 60, 8, 105, "STATIC", "Label"},
    {WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 100, 22, 60, 80, 106, "COMBOBOX", ""},
};

const DLGTEMPLATE_DATA kTemplate = ModalTemplate("Test dialog", 180, 100, kItems, 9, 7, 9);

// A dialog procedure that records commands and ends the dialog on IDOK and
// IDCANCEL.
std::vector<WPARAM> g_commands;
INT_PTR CALLBACK recordingDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    // TRUE leaves the initial focus to the dialog manager, which puts it on the first tab stop.
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND) {
        // The whole wParam is kept, so a test can compare the control id and the notification code
        // together, as in MAKEWPARAM(104, BN_CLICKED).
        g_commands.push_back(wParam);
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Owns at most one modeless dialog per test. Its handle lives in dlg, so TearDown can destroy it
// even when a failed ASSERT leaves the test early.
class UserDialog : public ::testing::Test {
protected:
    void SetUp() override { g_commands.clear(); }
    void TearDown() override
    {
        // Some tests never call make(), and a dialog may already be gone, so the handle is checked
        // first.
        if (IsWindow(dlg))
            DestroyWindow(dlg);
        pump();
    }
    // Stores the handle before returning it. A second call in one test would overwrite dlg, and
    // TearDown would then destroy just the later dialog.
    HWND make(const DLGTEMPLATE_DATA* tpl = &kTemplate)
    {
        dlg = CreateDialogIndirectParam(NULL, tpl, NULL, recordingDlgProc, 0);
        return dlg;
    }
    void key(HWND target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The click goes straight to the given control's widget, wherever the focus is, so callers
        // name the control that they expect to hold it.
        QTest::keyClick(platform::widgetOf(target), k, mods);
    }
    HWND dlg = nullptr;
};

TEST_F(UserDialog, DialogUnitsFollowTheTemplateFont)
{
    ASSERT_TRUE(make());
    LOGFONT lf{};
    // Nine points at 96 dots per inch are 9 * 96 / 72 = 12 pixels; the minus sign asks for
    // character height instead of cell height.
    lf.lfHeight = -MulDiv(9, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "Times New Roman");
    HFONT f = CreateFontIndirect(&lf);
    SIZE bu = platform::baseUnitsOf(f);
    DeleteObject(f);
    ASSERT_GT(bu.cx, 0);
    ASSERT_GT(bu.cy, 0);
    RECT rc;
    GetClientRect(dlg, &rc);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With base units of 6 by 13, for instance, 180 by 100 would become 270 by 163
    // pixels, 162.5 being rounded up.
    EXPECT_EQ(rc.right, MulDiv(180, bu.cx, 4));
    EXPECT_EQ(rc.bottom, MulDiv(100, bu.cy, 8));
    HWND ok = GetDlgItem(dlg, IDOK);
    QRect g = childRect(ok);
    EXPECT_EQ(g.x(), MulDiv(10, bu.cx, 4));
    EXPECT_EQ(g.y(), MulDiv(70, bu.cy, 8));
    EXPECT_EQ(g.width(), MulDiv(50, bu.cx, 4));
    EXPECT_EQ(g.height(), MulDiv(14, bu.cy, 8));
    // Four by eight dialog units are exactly one base unit each way, so the mapped rectangle must
    // return the base units themselves.
    RECT du{0, 0, 4, 8};
    MapDialogRect(dlg, &du);
    EXPECT_EQ(du.right, bu.cx);
    EXPECT_EQ(du.bottom, bu.cy);
    // Every control gets the dialog's font.
    HFONT dlgFont = (HFONT)SendMessage(dlg, WM_GETFONT, 0, 0);
    ASSERT_NE(dlgFont, nullptr);
    for (int id : {IDOK, 101, 105, 106})
        EXPECT_EQ((HFONT)SendMessage(GetDlgItem(dlg, id), WM_GETFONT, 0, 0), dlgFont) << id;
}

// A message box's text is set in its owner dialog's font family, and without
// an owner in the default dialog font's (the sans face the package installs),
// whatever the desktop's default font resolves to.
TEST_F(UserDialog, MessageBoxTextTakesTheDialogFontFamily)
{
    ASSERT_TRUE(make());
    QString dialogFamily = platform::qfontOf((HFONT)SendMessage(dlg, WM_GETFONT, 0, 0)).family();
    QString defaultFamily = platform::qfontOf(platform::defaultGuiFont()).family();
    ASSERT_NE(dialogFamily, defaultFamily) << "the test's dialog font must differ from the default";
    EXPECT_EQ(defaultFamily, QString("Liberation Sans"));
    struct Case {
        const char* name;
        HWND owner;
        QString family;
    } cases[] = {{"owned by the dialog", dlg, dialogFamily}, {"without an owner", nullptr, defaultFamily}};
    for (const Case& c : cases) {
        QString boxFamily, labelFamily;
        // MessageBoxA does not return until the box is closed, so the inspection is queued first
        // and runs in the box's own event loop. The locals captured by reference outlive it
        // because the click on OK is what lets the call return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxFamily = box->font().family();
            // This is the object name Qt gives the label with the message text. The label is
            // checked separately because its font can differ from the box's.
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
                labelFamily = label->font().family();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MessageBoxA(c.owner, "No sound server is running.", "Recorder", MB_OK | MB_ICONHAND), IDOK) << c.name;
        EXPECT_EQ(boxFamily, c.family) << c.name;
        EXPECT_EQ(labelFamily, c.family) << c.name;
    }
}

TEST_F(UserDialog, UnknownClassFailsCreationWithOneLine)
{
    // The valid first control comes before the unknown class, so creation fails with a child
    // already asked for; the window count at the end shows that nothing is left behind.
    const DLGITEM_DATA items[] = {
        {WS_VISIBLE, 0, 1, 1, 10, 10, 1, "BUTTON", "fine"},
        {WS_VISIBLE, 0, 1, 1, 10, 10, 2, "NoSuchClass", ""},
    };
    DLGTEMPLATE_DATA tpl = kTemplate;
    // The copied template only points at the items, so the array must live as long as the template
    // is used, and itemCount has to change with it.
    tpl.items = items;
    tpl.itemCount = 2;
    size_t before = platform::user::allWindows().size();
    platform::diag::configure("dialog");  // the failure is reported under "dialog"
    // The capture encloses just the failing call, so the newline count below is the number of
    // lines that call reported.
    testing::internal::CaptureStderr();
    INT_PTR r = DialogBoxIndirectParam(NULL, &tpl, NULL, recordingDlgProc, 0);
    std::string err = testing::internal::GetCapturedStderr();
    platform::diag::configure("");
    EXPECT_EQ(r, -1);
    EXPECT_NE(err.find("NoSuchClass"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(platform::user::allWindows().size(), before);
}

TEST_F(UserDialog, ModalLoopKeepsOtherTimersAndPostsRunning)
{
    HWND owner =
        CreateWindowEx(0, recordingClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    // Drops the messages from the owner's creation, so the later counts cover only what arrives
    // from here on.
    log().clear();
    // A 10 ms timer could tick about 30 times in the 300 ms before the dialog is ended; the test
    // asks for 15, which leaves room for late ticks.
    SetTimer(owner, 1, 10, NULL);
    // Nothing pumps messages after the dialog returns, so this post has to be delivered by then,
    // and exactly once.
    PostMessage(owner, WM_USER + 5, 0, 0);
    bool ownerDisabledInside = false;
    int ticksInside = 0;
    // The owner's state is sampled while the dialog is up, because the owner is enabled again once
    // the call returns.
    QTimer::singleShot(300, [&] {
        ownerDisabledInside = !IsWindowEnabled(owner);
        ticksInside = int(messagesOf(owner, {WM_TIMER}).size());
        // The blocking call has not returned a handle to the test, so the dialog is found through
        // its isDialog flag. The 42 given to EndDialog must come back as the call's result.
        for (platform::user::Window* w : platform::user::allWindows())
            if (w->isDialog)
                EndDialog(w->hwnd, 42);
    });
    INT_PTR r = DialogBoxIndirectParam(NULL, &kTemplate, owner, recordingDlgProc, 0);
    EXPECT_EQ(r, 42);
    EXPECT_TRUE(ownerDisabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_GE(ticksInside, 15);
    EXPECT_EQ(messagesOf(owner, {WM_USER + 5}).size(), 1u);
    DestroyWindow(owner);
}

// A dialog that destroys itself when asked to close, after ending itself
// with 7 or without ending.
bool g_endBeforeDestroy = false;
INT_PTR CALLBACK selfDestroyingDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // The result has to be set while the window still exists. With the flag set, 7 must
        // survive the destruction on the next step; without it the modal call reports -1.
        if (g_endBeforeDestroy)
            EndDialog(dlg, 7);
        DestroyWindow(dlg);
        return TRUE;
    }
    return FALSE;
}

TEST_F(UserDialog, ModalResultOutlivesTheDialogsWindow)
{
    struct Case {
        bool end;
        INT_PTR expected;
    };
    for (Case c : {Case{true, 7}, Case{false, -1}}) {
        g_endBeforeDestroy = c.end;
        // The command is posted, not sent, so the dialog destroys itself later from the modal loop
        // and not while this callback is still walking the window list.
        QTimer::singleShot(50, [] {
            for (platform::user::Window* w : platform::user::allWindows())
                if (w->isDialog)
                    PostMessage(w->hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(DialogBoxIndirectParam(NULL, &kTemplate, NULL, selfDestroyingDlgProc, 0), c.expected)
            << "ended first: " << c.end;
        pump();
    }
}

TEST_F(UserDialog, TabMovesAmongTabStopsBothWays)
{
    ASSERT_TRUE(make());
    // These three are the items with WS_TABSTOP, in template order. The radio buttons lack the
    // style and none is checked, so Tab passes them by.
    HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL), combo = GetDlgItem(dlg, 106);
    ShowWindow(dlg, SW_SHOW);
    pump();
    EXPECT_EQ(GetFocus(), ok);  // WM_INITDIALOG returned TRUE
    key(ok, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), cancel);
    key(cancel, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), combo);
    key(combo, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), ok);  // wraps around
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the shift modifier.
    key(ok, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), combo);
}

TEST_F(UserDialog, ArrowsMoveAndCheckWithinTheRadioGroup)
{
    ASSERT_TRUE(make());
    // The group runs from 101, which has WS_GROUP, up to the label 105, which starts the next one.
    // The group box 103 lies between 102 and 104 in the item order.
    HWND one = GetDlgItem(dlg, 101), two = GetDlgItem(dlg, 102), three = GetDlgItem(dlg, 104);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(one);
    pump();
    key(one, Qt::Key_Down);
    EXPECT_EQ(GetFocus(), two);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), BST_CHECKED);
    key(two, Qt::Key_Down);  // the group box is skipped
    EXPECT_EQ(GetFocus(), three);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    key(three, Qt::Key_Down);  // wraps inside the group, never to the label
    EXPECT_EQ(GetFocus(), one);
    key(one, Qt::Key_Up);
    EXPECT_EQ(GetFocus(), three);
    // Button 104 is reached twice, by Down from 102 and by Up wrapping round from 101, and each
    // arrival must send one click.
    EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), MAKEWPARAM(104, BN_CLICKED)), 2);
}

// Disabling the focused control leaves the focus nowhere (it does not move on
// to the next control, which the next key would press); keys then go to the
// dialog, where Tab starts again at the first tab stop.
TEST_F(UserDialog, DisablingTheFocusedControlLeavesTheFocusNowhere)
{
    ASSERT_TRUE(make());
    HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(cancel);
    pump();
    ASSERT_EQ(GetFocus(), cancel);
    EnableWindow(cancel, FALSE);
    pump();
    EXPECT_EQ(GetFocus(), nullptr);
    // Qt by itself moves the focus to the next widget when the focused one is disabled, so its own
    // focus is checked as well as GetFocus().
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    // Space goes nowhere: no button is pressed.
    g_commands.clear();
    key(dlg, Qt::Key_Space);
    EXPECT_TRUE(g_commands.empty());
    key(dlg, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), ok);
    // A control that is disabled without the focus leaves the focus alone.
    EnableWindow(cancel, TRUE);
    EnableWindow(GetDlgItem(dlg, 106), FALSE);
    EXPECT_EQ(GetFocus(), ok);
}

// Tab enters a radio group on its checked button, whichever holds the tab
// stop, and Shift+Tab from there leaves the group.
TEST_F(UserDialog, TabEntersARadioGroupOnItsCheckedButton)
{
    // kItems is constant and shared by the other tests, so the style is changed in a local copy.
    // It has the same number of items, so itemCount stays valid.
    DLGITEM_DATA items[sizeof(kItems) / sizeof(kItems[0])];
    std::copy(std::begin(kItems), std::end(kItems), items);
    items[2].style |= WS_TABSTOP;  // "One" is the group's tab stop
    DLGTEMPLATE_DATA tpl = kTemplate;
    tpl.items = items;
    ASSERT_TRUE(make(&tpl));
    HWND cancel = GetDlgItem(dlg, IDCANCEL), three = GetDlgItem(dlg, 104), combo = GetDlgItem(dlg, 106);
    // Checks 104 and clears the others in the range, so the checked button is not the one that was
    // given the tab stop.
    CheckRadioButton(dlg, 101, 104, 104);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(cancel);
    pump();
    key(cancel, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), three);
    key(three, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), combo);
    key(combo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), three);
    key(three, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), cancel);
    // With none checked, the group is entered on its tab stop.
    CheckRadioButton(dlg, 101, 104, 0);
    // The id 0 matches no button from 101 to 104, so the call above cleared them all. The focus is
    // still on Cancel from the step before.
    key(cancel, Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
}

// A key held down repeats as a release and a press with one timestamp. The
// repeats of a key that went down in another window (a message box that its
// press closed) press nothing here; the repeats of a key pressed here act as
// presses, and so does a new press.
TEST_F(UserDialog, RepeatsOfAKeyPressedElsewhereDoNothing)
{
    ASSERT_TRUE(make());
    HWND cancel = GetDlgItem(dlg, IDCANCEL), combo = GetDlgItem(dlg, 106);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(cancel);
    pump();
    // Events are built by hand because keyClick sends a press and then a release, while a repeat
    // is a release and then a press with equal timestamps. The receiver is looked up at each send,
    // so events follow the focus after Tab moves it.
    auto send = [&](QEvent::Type type, Qt::Key k, ulong time) {
        QKeyEvent e(type, k, Qt::NoModifier);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(platform::widgetOf(GetFocus()), &e);
    };
    g_commands.clear();
    // Return went down elsewhere at 1000 and repeats here.
    send(QEvent::KeyRelease, Qt::Key_Return, 1500);
    send(QEvent::KeyPress, Qt::Key_Return, 1500);
    send(QEvent::KeyRelease, Qt::Key_Return, 1530);
    send(QEvent::KeyPress, Qt::Key_Return, 1530);
    EXPECT_TRUE(g_commands.empty()) << "a repeat of a key pressed elsewhere pressed a button";
    // This release has no press after it: the key held since the other window is finally let go,
    // which ends its run of repeats.
    send(QEvent::KeyRelease, Qt::Key_Return, 1600);
    // Tab pressed here, held: its repeats go on moving the focus.
    send(QEvent::KeyPress, Qt::Key_Tab, 2000);
    EXPECT_EQ(GetFocus(), combo);
    send(QEvent::KeyRelease, Qt::Key_Tab, 2600);
    // The release and press share the time 2600, so this is a repeat of the Tab pressed at 2000,
    // and it moves the focus on from the combo box, wrapping to OK.
    send(QEvent::KeyPress, Qt::Key_Tab, 2600);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
    send(QEvent::KeyRelease, Qt::Key_Tab, 2700);
    // A new press of Return acts.
    SetFocus(cancel);
    // No release carries the time 3000, so this press counts as new. The press and its release
    // together must give one command, not two.
    send(QEvent::KeyPress, Qt::Key_Return, 3000);
    send(QEvent::KeyRelease, Qt::Key_Return, 3100);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0], MAKEWPARAM(IDCANCEL, BN_CLICKED));
}

struct MenuKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

class UserDialogMenuKeys : public UserDialog, public ::testing::WithParamInterface<MenuKeyCase> {};

// The keys that open the system menu from the keyboard, on a window without a
// caption, whichever control has the focus: the menu opens at the window's
// corner.
TEST_P(UserDialogMenuKeys, OpenTheSystemMenuAtTheWindowsCorner)
{
    const MenuKeyCase& c = GetParam();
    ASSERT_TRUE(make());
    SetWindowLong(dlg, GWL_STYLE, GetWindowLong(dlg, GWL_STYLE) & ~WS_CAPTION);
    // The style change reaches the frame only through SWP_FRAMECHANGED. The other flags keep size,
    // position and stacking, so the zeros are ignored.
    SetWindowPos(dlg, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ShowWindow(dlg, SW_SHOW);
    HWND combo = GetDlgItem(dlg, 106);
    SetFocus(combo);
    pump();
    QPoint corner = platform::widgetOf(dlg)->mapToGlobal(QPoint(0, 0));
    bool sawPopup = false;
    QPoint at;
    // The checks follow the key with no pump between, so the menu has to open and close within the
    // key call. The timer is queued first to record the menu's position and close it.
    QTimer::singleShot(100, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        sawPopup = true;
        at = popup->pos();
        popup->close();
    });
    key(combo, c.key, c.mods);
    EXPECT_TRUE(sawPopup) << c.name;
    EXPECT_EQ(at, corner) << c.name;
    EXPECT_TRUE(IsWindow(dlg));
}

INSTANTIATE_TEST_SUITE_P(Keys, UserDialogMenuKeys,
                         ::testing::Values(MenuKeyCase{"Menu", Qt::Key_Menu, Qt::NoModifier},
                                           MenuKeyCase{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
                                           MenuKeyCase{"Alt+Space", Qt::Key_Space, Qt::AltModifier}));

// Pairs a key and the control that has the focus with the full wParam the dialog must receive,
// notification code included.
struct KeyCase {
    const char* name;
    Qt::Key key;
    int focusId;
    WPARAM expected;
};

class UserDialogKeys : public UserDialog, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UserDialogKeys, EscapeAndEnterSendTheirCommands)
{
    const KeyCase& c = GetParam();
    ASSERT_TRUE(make());
    ShowWindow(dlg, SW_SHOW);
    HWND focus = GetDlgItem(dlg, c.focusId);
    SetFocus(focus);
    pump();
    key(focus, c.key);
    ASSERT_FALSE(g_commands.empty()) << c.name;
    // Only the last command is compared, so any that were recorded before the key, while the
    // dialog was shown and focused, do not matter.
    EXPECT_EQ(g_commands.back(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, UserDialogKeys,
                         ::testing::Values(KeyCase{"Esc", Qt::Key_Escape, 101, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
                                           KeyCase{"Enter on a radio: default button", Qt::Key_Return, 101,
                                                   MAKEWPARAM(IDOK, BN_CLICKED)},
                                           KeyCase{"Enter on a push button: that button", Qt::Key_Return, IDCANCEL,
                                                   MAKEWPARAM(IDCANCEL, BN_CLICKED)}));

TEST_F(UserDialog, EnterWithoutDefaultButtonSendsIdOk)
{
    // The sole control is a radio button, so there is neither a default button nor any control
    // with the id IDOK; Enter must still send that id.
    const DLGITEM_DATA items[] = {{WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 1, 1, 40, 10, 7, "BUTTON", "r"}};
    DLGTEMPLATE_DATA tpl = kTemplate;
    tpl.items = items;
    tpl.itemCount = 1;
    ASSERT_TRUE(make(&tpl));
    HWND r = GetDlgItem(dlg, 7);
    key(r, Qt::Key_Return);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(LOWORD(g_commands[0]), IDOK);
}

TEST_F(UserDialog, CaptionRemovalKeepsTheOuterRectangle)
{
    ASSERT_TRUE(make());
    ShowWindow(dlg, SW_SHOW);
    pump(20);
    RECT before, clientBefore, after, clientAfter;
    GetWindowRect(dlg, &before);
    GetClientRect(dlg, &clientBefore);
    SetWindowLong(dlg, GWL_STYLE, GetWindowLong(dlg, GWL_STYLE) & ~WS_CAPTION);
    SetWindowPos(dlg, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    pump(20);
    GetWindowRect(dlg, &after);
    GetClientRect(dlg, &clientAfter);
    EXPECT_TRUE(EqualRect(&before, &after));
    // With the outer rectangle unchanged, the space the caption took can only go to the client
    // area, so its height must not shrink.
    EXPECT_GE(clientAfter.bottom, clientBefore.bottom);
    EXPECT_TRUE(platform::widgetOf(dlg)->windowFlags() & Qt::FramelessWindowHint);
    // Changing a Qt window's flags hides it, so it must have been shown again after the frame
    // changed.
    EXPECT_TRUE(IsWindowVisible(dlg));
}

TEST_F(UserDialog, SystemMenuItemsSendSystemCommands)
{
    ASSERT_TRUE(make());
    HMENU menu = GetSystemMenu(dlg, FALSE);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        ids.push_back(GetMenuItemID(menu, i));
    // The 0 is the separator's id. The separator and the item added below bring the count from
    // five to seven.
    EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE}));
    AppendMenu(menu, MF_SEPARATOR, 0, NULL);
    AppendMenu(menu, MF_STRING, 0x10, "&About");
    // Asking again with FALSE must return the same menu with its additions, not a fresh one.
    EXPECT_EQ(GetSystemMenu(dlg, FALSE), menu);
    EXPECT_EQ(GetMenuItemCount(menu), 7);

    // Open it with Alt+Space and pick the added item.
    ShowWindow(dlg, SW_SHOW);
    pump();
    // The window procedure below must be a lambda without captures to become a plain function
    // pointer, so it reaches these two through statics. They keep their values between runs, hence
    // the reset.
    static UINT seen;
    seen = 0;
    static WNDPROC old;
    old = (WNDPROC)SetWindowLongPtr(
        dlg, GWLP_WNDPROC, (LONG_PTR) + [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Alt+Space itself can arrive as SC_KEYMENU, which would be mistaken for the chosen
            // item. The rest is recorded and still passed to the old procedure, which does the
            // dialog's work.
            if (m == WM_SYSCOMMAND && w != SC_KEYMENU)
                seen = UINT(w);
            return CallWindowProc(old, h, m, w, l);
        });
    bool sawPopup = false;
    QTimer::singleShot(100, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        sawPopup = true;
        // The added item is made the active one, so Return picks it and closes the menu, which
        // lets the key call below return.
        for (QAction* a : popup->actions())
            if (a->text() == "&About")
                popup->setActiveAction(a);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    key(GetDlgItem(dlg, IDOK), Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(sawPopup);
    EXPECT_EQ(seen, 0x10u);

    // The Close item ends up as IDCANCEL for a dialog.
    g_commands.clear();
    // The message is sent, not posted, so the resulting command is already in g_commands when the
    // call returns.
    SendMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(LOWORD(g_commands[0]), IDCANCEL);
}

TEST_F(UserDialog, MinimizeAndRestore)
{
    ASSERT_TRUE(make());
    ShowWindow(dlg, SW_SHOW);
    ShowWindow(dlg, SW_SHOWMINIMIZED);
    // No pump comes between the calls, so the minimized state must be visible as soon as
    // ShowWindow returns.
    EXPECT_TRUE(IsIconic(dlg));
    ShowWindow(dlg, SW_RESTORE);
    EXPECT_FALSE(IsIconic(dlg));
}

}  // namespace
