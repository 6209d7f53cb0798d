// The window manager's windows: message order, destruction, subclassing and
// default processing, posting, controls driven by messages, colours and
// owner drawing in rendered pixels, mouse tracking.
#include "user_testing.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <stdexcept>

using namespace usertest;

namespace {

// The fixture adds control creation to the recording windows. Controls made by child() belong to a
// window from top(), so destroying that window at the end of a test takes them along.
class UserWindow : public RecordingWindowsTest {
protected:
    HWND child(HWND parent, const char* cls, const char* text, DWORD style, int id, RECT r = {10, 10, 110, 40})
    {
        // CreateWindowEx wants a position and a size while r holds edges, so the default {10, 10,
        // 110, 40} gives a control 100 wide and 30 high. For a child window the menu argument
        // carries the control id, widened through intptr_t because it travels as a pointer.
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, (HMENU)(intptr_t)id, NULL, NULL);
    }
    std::vector<HWND> created;
};

TEST_F(UserWindow, CreationAndDestructionSendMessagesInOrder)
{
    HWND parent = top();
    // The kid is made directly, because child() would add WS_VISIBLE. It uses the recording class
    // so that its own messages are logged too; a built-in control's would not be.
    HWND kid = CreateWindowEx(0, recordingClass(), "kid", WS_CHILD, 0, 0, 10, 10, parent, (HMENU)7, NULL, NULL);
    ASSERT_TRUE(IsWindow(kid));
    EXPECT_EQ(messagesOf(kid, {WM_NCCREATE, WM_CREATE}), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));

    log().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // Handle and message are kept together, since the order between the two windows is what is
    // tested. Comparing each window's messages alone would not show the parent's WM_NCDESTROY
    // coming after the child's.
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : log())
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY)
            order.push_back({l.hwnd, l.msg});
    // The parent hears of its end first; the child's record goes first.
    std::vector<std::pair<HWND, UINT>> expected{
        {parent, WM_DESTROY}, {kid, WM_DESTROY}, {kid, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(kid));
}

TEST_F(UserWindow, DestroyedHandlesAreInertEverywhere)
{
    HWND hwnd = top();
    DestroyWindow(hwnd);
    // Cleared after the destruction, whose own messages are logged. The empty log at the end then
    // proves that none of the calls below reached the window procedure.
    log().clear();
    RECT r{1, 2, 3, 4};
    // The buffer starts non-empty, so the empty string checked after GetWindowText shows that the
    // failing call still wrote a terminator instead of leaving old text for the caller to read.
    char buf[8] = "x";
    EXPECT_EQ(SendMessage(hwnd, WM_SETTEXT, 0, (LPARAM) "a"), 0);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowText(hwnd, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(GetClientRect(hwnd, &r));
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(SetTimer(hwnd, 1, 10, NULL), 0u);
    EXPECT_EQ(GetDlgItem(hwnd, 1), nullptr);
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_EQ(platform::widgetOf(hwnd), nullptr);
    // A message wrongly queued by one of the calls would only reach the log once events are
    // processed, so the loop runs before the log is checked.
    pump(20);
    EXPECT_TRUE(log().empty());
}

// Every call given a handle that names no window, stale or NULL, fails with
// ERROR_INVALID_WINDOW_HANDLE; successful calls that follow a window's
// parents up to the top leave the last error as it was.
TEST_F(UserWindow, AHandleThatNamesNoWindowSetsTheLastError)
{
    // No window is created between this destruction and the end of the table's loop, so the value
    // cannot come to name a new window while it serves as the stale handle.
    HWND stale = top();
    DestroyWindow(stale);
    RECT r{};
    POINT pt{};
    char buf[8];
    // Each row wraps one call in a function that takes only the handle; the other arguments are
    // valid, so the handle is the only reason to fail. A new row needs nullToo set to false if
    // NULL has a meaning of its own for that call.
    const struct {
        const char* call;
        std::function<void(HWND)> run;
        bool nullToo;  // NULL is no window for this call either
    } calls[] = {
        {"SendMessage", [](HWND h) { SendMessage(h, WM_USER, 0, 0); }, true},
        {"PostMessage", [](HWND h) { PostMessage(h, WM_USER, 0, 0); }, false},  // NULL posts to the thread
        {"GetWindowText", [&](HWND h) { GetWindowText(h, buf, sizeof buf); }, true},
        {"SetWindowText", [](HWND h) { SetWindowText(h, "x"); }, true},
        {"GetWindowLong", [](HWND h) { GetWindowLong(h, GWL_STYLE); }, true},
        {"SetWindowLong", [](HWND h) { SetWindowLong(h, GWL_ID, 5); }, true},
        {"GetClientRect", [&](HWND h) { GetClientRect(h, &r); }, true},
        {"GetWindowRect", [&](HWND h) { GetWindowRect(h, &r); }, true},
        {"ScreenToClient", [&](HWND h) { ScreenToClient(h, &pt); }, true},
        {"MoveWindow", [](HWND h) { MoveWindow(h, 0, 0, 10, 10, FALSE); }, true},
        {"SetWindowPos", [](HWND h) { SetWindowPos(h, NULL, 0, 0, 10, 10, SWP_NOZORDER); }, true},
        {"ShowWindow", [](HWND h) { ShowWindow(h, SW_SHOW); }, true},
        {"EnableWindow", [](HWND h) { EnableWindow(h, FALSE); }, true},
        {"IsWindowEnabled", [](HWND h) { IsWindowEnabled(h); }, true},
        {"GetParent", [](HWND h) { GetParent(h); }, true},
        {"GetDlgItem", [](HWND h) { GetDlgItem(h, 1); }, true},
        {"GetDlgCtrlID", [](HWND h) { GetDlgCtrlID(h); }, true},
        {"SetProp", [](HWND h) { SetProp(h, "p", (HANDLE)1); }, true},
        {"SetTimer", [](HWND h) { SetTimer(h, 1, 10, NULL); }, false},             // NULL makes a thread timer
        {"InvalidateRect", [](HWND h) { InvalidateRect(h, NULL, TRUE); }, false},  // NULL: all windows
        {"UpdateWindow", [](HWND h) { UpdateWindow(h); }, true},
        {"DestroyWindow", [](HWND h) { DestroyWindow(h); }, true},
    };
    for (const auto& c : calls) {
        // The 22 rows run with the stale handle, and all but the three with nullToo false run
        // again with NULL, which makes 41 checks.
        for (HWND h : {stale, HWND(NULL)}) {
            if (!h && !c.nullToo)
                continue;
            // Reset before every call. Otherwise the error left by the previous row would satisfy
            // the check for a call that sets none.
            SetLastError(0);
            c.run(h);
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE) << c.call << (h ? " (stale)" : " (NULL)");
        }
    }

    HWND parent = top();
    HWND kid = child(parent, recordingClass(), "kid", 0, 3);
    ShowWindow(parent, SW_SHOW);
    // Reset only after the windows are made and shown, so that an error code left by that setup is
    // not blamed on the queries below. The parent is shown first because a child counts as visible
    // only when its parent is.
    SetLastError(0);
    EXPECT_TRUE(IsWindowVisible(kid));
    EXPECT_TRUE(IsWindowEnabled(kid));
    EXPECT_EQ(GetParent(kid), parent);
    EXPECT_EQ(GetDlgCtrlID(kid), 3);
    EXPECT_TRUE(GetWindowRect(kid, &r));
    SendMessage(kid, WM_USER, 0, 0);
    EXPECT_EQ(GetLastError(), 0u) << "a successful call changed the last error";
}

TEST_F(UserWindow, PostedMessagesArriveInOrderAndSkipDeadWindows)
{
    HWND a = top();
    HWND b = top();
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostMessage(a, WM_USER + 3, 3, 0);
    // The window is destroyed while its message is still queued between the two for the other
    // window. That message must vanish without holding back or reordering the one behind it.
    DestroyWindow(b);
    log().clear();
    pump(10);
    std::vector<UINT> got;
    for (const Logged& l : log())
        if (l.msg > WM_USER)
            got.push_back(l.msg);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
}

// A procedure installed over the recording one: it changes one message and
// leaves the others to the old procedure.
WNDPROC g_old = nullptr;
// The changed text lives in a local string, so its pointer is good only until CallWindowProc
// returns; the procedure behind must copy the text, not keep the pointer. A WM_SETTEXT with a null
// text is passed on untouched, because building a string from null is undefined.
LRESULT CALLBACK upperCaseText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTEXT && lParam) {
        std::string s = (const char*)lParam;
        for (char& c : s)
            c = char(toupper(c));
        return CallWindowProc(g_old, hwnd, msg, wParam, (LPARAM)s.c_str());
    }
    return CallWindowProc(g_old, hwnd, msg, wParam, lParam);
}

TEST_F(UserWindow, SubclassingChainsToTheOldProcedure)
{
    HWND hwnd = top();
    HWND btn = child(hwnd, "BUTTON", "Go", BS_PUSHBUTTON, 5);
    // The call returns the procedure it replaces, and upperCaseText needs that one to pass
    // messages on. It must be stored before the first SetWindowText, which arrives at the new
    // procedure as WM_SETTEXT.
    g_old = (WNDPROC)SetWindowLongPtr(btn, GWLP_WNDPROC, (LONG_PTR)upperCaseText);
    ASSERT_NE(g_old, nullptr);
    EXPECT_EQ((WNDPROC)GetWindowLongPtr(btn, GWLP_WNDPROC), &upperCaseText);
    SetWindowText(btn, "start now");
    char buf[32];
    EXPECT_EQ(GetWindowText(btn, buf, sizeof(buf)), 9);
    EXPECT_STREQ(buf, "START NOW");
    EXPECT_EQ(GetWindowTextLength(btn), 9);
    // The control's accessible name follows its text.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(platform::widgetOf(btn));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString("START NOW"));
    // A short buffer gets a cut, terminated text.
    EXPECT_EQ(GetWindowText(btn, buf, 4), 3);
    EXPECT_STREQ(buf, "STA");
}

TEST_F(UserWindow, ExceptionFromAProcedureClosesItsMessage)
{
    HWND hwnd = top();
    // Only WM_USER throws. The handler stays installed until TearDown, which destroys the window
    // first, so the messages of that destruction must still pass through it normally.
    handler() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) -> bool {
        if (msg == WM_USER)
            throw std::runtime_error("handler failed");
        return false;
    };
    // Both ways into a procedure are tried, by sending and by calling it directly. Each has to
    // leave its message scope while the exception unwinds; a depth left above zero would look like
    // a message still being handled, and ended window records would stay queued.
    EXPECT_THROW(SendMessage(hwnd, WM_USER, 0, 0), std::runtime_error);
    EXPECT_THROW(CallWindowProc(recordingProc, hwnd, WM_USER, 0, 0), std::runtime_error);
    // No message is open any more: a window destroyed now is freed at once.
    EXPECT_EQ(platform::user::MessageScope::depth(), 0);
}

TEST_F(UserWindow, PropertiesStylesAndIds)
{
    HWND hwnd = top();
    HWND s = child(hwnd, "STATIC", "x", SS_LEFT, 42);
    EXPECT_TRUE(SetProp(s, "Mark", (HANDLE)1));
    EXPECT_EQ(GetProp(s, "Mark"), (HANDLE)1);
    // RemoveProp hands back the stored value as it takes the entry out, so the lookup that follows
    // finds nothing.
    EXPECT_EQ(RemoveProp(s, "Mark"), (HANDLE)1);
    EXPECT_EQ(GetProp(s, "Mark"), nullptr);
    EXPECT_EQ(GetDlgItem(hwnd, 42), s);
    EXPECT_EQ(GetDlgCtrlID(s), 42);
    EXPECT_EQ(GetParent(s), hwnd);
    // SetWindowLong replaces the whole style word, so the new bit is added to the value read back.
    // Writing SS_NOTIFY alone would drop WS_CHILD and WS_VISIBLE; the last check of this test
    // watches for that.
    SetWindowLong(s, GWL_STYLE, GetWindowLong(s, GWL_STYLE) | SS_NOTIFY);
    EXPECT_TRUE(GetWindowLong(s, GWL_STYLE) & SS_NOTIFY);
    EXPECT_TRUE(GetWindowLong(s, GWL_STYLE) & WS_VISIBLE);
}

// Each built-in class is registered from its row: under its name in any
// case, with its class styles, a widget of its own and the accessibility
// role that its style gives; none can be unregistered, and a window of the
// application's class has no built-in role.
TEST_F(UserWindow, BuiltinClassesComeFromTheirRows)
{
    HWND parent = top();
    // The askedAs names differ in case from the registered ones in most rows, and GetClassName
    // must return the registered spelling. The style column picks the role: a BUTTON with
    // BS_AUTOCHECKBOX is a check box, a STATIC with SS_ICON a graphic.
    const struct {
        const char* askedAs;
        const char* name;
        UINT classStyle;
        DWORD style;
        QAccessible::Role role;
    } cases[] = {
        {"button", "BUTTON", CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC, WS_CHILD | BS_AUTOCHECKBOX,
         QAccessible::CheckBox},
        {"Static", "STATIC", CS_GLOBALCLASS, WS_CHILD | SS_ICON, QAccessible::Graphic},
        {"ComboBox", "COMBOBOX", CS_GLOBALCLASS, WS_CHILD | CBS_DROPDOWNLIST, QAccessible::ComboBox},
        {"TOOLTIPS_CLASS32", TOOLTIPS_CLASS, CS_GLOBALCLASS, WS_POPUP, QAccessible::ToolTip},
        {WC_DIALOG, WC_DIALOG, CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS, WS_CHILD, QAccessible::Pane},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WNDCLASSA wc{};
        ASSERT_TRUE(GetClassInfoA(nullptr, c.askedAs, &wc));
        EXPECT_EQ(wc.style, c.classStyle);
        EXPECT_NE(wc.lpfnWndProc, nullptr);
        HWND h = CreateWindowExA(0, c.askedAs, "", c.style, 0, 0, 40, 20, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        created.push_back(h);
        char name[32] = {};
        GetClassNameA(h, name, int(sizeof name));
        EXPECT_STREQ(name, c.name);
        EXPECT_NE(platform::widgetOf(h), nullptr);
        EXPECT_EQ(platform::builtinClassRole(h), int(c.role));
        EXPECT_FALSE(UnregisterClassA(c.askedAs, nullptr)) << "a built-in class stays";
    }
    // The role follows a change of style.
    HWND label = child(parent, "STATIC", "Name", SS_LEFT, 7);
    EXPECT_EQ(platform::builtinClassRole(label), int(QAccessible::StaticText));
    // The kind of a static is a number held in the low style bits, not a set of flags. The old
    // number is masked out first, since or-ing two kinds together could give a third.
    SetWindowLongA(label, GWL_STYLE, (GetWindowLongA(label, GWL_STYLE) & ~SS_TYPEMASK) | SS_BITMAP);
    EXPECT_EQ(platform::builtinClassRole(label), int(QAccessible::Graphic));
    // The value -1 means that there is no built-in role, and NULL gets the same answer as a window
    // of another class.
    EXPECT_EQ(platform::builtinClassRole(parent), -1);
    EXPECT_EQ(platform::builtinClassRole(nullptr), -1);
}

TEST_F(UserWindow, EnableAndShowReportThePreviousState)
{
    HWND hwnd = top();
    HWND b = child(hwnd, "BUTTON", "b", BS_PUSHBUTTON, 1);
    log().clear();
    // The result tells whether the window was disabled before the call, not whether the call
    // worked, so disabling an enabled button returns FALSE.
    EXPECT_FALSE(EnableWindow(b, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(b));
    EXPECT_TRUE(EnableWindow(b, TRUE));  // was disabled
    EXPECT_TRUE(IsWindowEnabled(b));
    EXPECT_FALSE(IsWindowVisible(b));  // the parent is hidden
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(b));
    // ShowWindow reports whether the window was visible before. It is TRUE here only because the
    // parent has been shown by now.
    EXPECT_TRUE(ShowWindow(b, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(b));
}

TEST_F(UserWindow, ComboBoxListMessages)
{
    HWND hwnd = top();
    HWND cb = child(hwnd, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 9, {5, 5, 105, 200});
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    // The two equal strings check that duplicates are kept as separate entries, and the empty one
    // that an empty text is a real item.
    const char* items[] = {"zeta", "alpha", "alpha", ""};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)items[i]), i);
    // No CBS_SORT: order kept, and still nothing selected.
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    char buf[16];
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 0, (LPARAM)buf), 4);
    EXPECT_STREQ(buf, "zeta");
    // Item 3 is the empty string: its length 0 is a valid answer and differs from CB_ERR, which is
    // -1.
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 3, 0), 0);
    // With four items the last index is 3, so 4 is the first one past the end. The -1 on the next
    // line becomes a huge unsigned WPARAM and must be refused as well.
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 4, (LPARAM)buf), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, -1, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    // An index out of range does two things: it returns CB_ERR and it clears the selection. Item 2
    // is selected beforehand so that the clearing can be seen.
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);

    HWND sorted = child(hwnd, "COMBOBOX", "", CBS_DROPDOWNLIST | CBS_SORT, 10);
    SendMessage(sorted, CB_ADDSTRING, 0, (LPARAM) "b");
    // The result is the index where the item landed. Appending would give 1; sorting puts "A"
    // before "b" and gives 0.
    EXPECT_EQ(SendMessage(sorted, CB_ADDSTRING, 0, (LPARAM) "A"), 0);
}

TEST_F(UserWindow, RadioButtonClickChecksItAndUnchecksItsGroup)
{
    HWND hwnd = top();
    // A group runs from a control with WS_GROUP up to the next control that has it, in creation
    // order. So one, two, frame and three form one group, which the group box in the middle does
    // not end, and other starts the next.
    HWND r1 = child(hwnd, "BUTTON", "one", BS_AUTORADIOBUTTON | WS_GROUP, 1);
    HWND r2 = child(hwnd, "BUTTON", "two", BS_AUTORADIOBUTTON, 2);
    HWND frame = child(hwnd, "BUTTON", "frame", BS_GROUPBOX, 3);
    HWND r3 = child(hwnd, "BUTTON", "three", BS_AUTORADIOBUTTON, 4);
    HWND other = child(hwnd, "BUTTON", "other", BS_AUTORADIOBUTTON | WS_GROUP, 5);
    SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    log().clear();
    SendMessage(r3, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
    // Checking three also unchecks one, but only the clicked button may notify the parent. The
    // command carries the control id 4 in its low word, the notification code in its high word,
    // and the button's handle in lParam.
    ASSERT_EQ(messagesOf(hwnd, {WM_COMMAND}).size(), 1u);
    bool found = false;
    for (const Logged& l : log())
        if (l.msg == WM_COMMAND) {
            EXPECT_EQ(l.wParam, MAKEWPARAM(4, BN_CLICKED));
            EXPECT_EQ((HWND)l.lParam, r3);
            found = true;
        }
    EXPECT_TRUE(found);
    (void)frame;
}

TEST_F(UserWindow, MouseClickOnButtonNotifiesParent)
{
    HWND hwnd = top();
    HWND b = child(hwnd, "BUTTON", "b", BS_PUSHBUTTON, 77);
    ShowWindow(hwnd, SW_SHOW);
    pump();
    log().clear();
    // The click enters as Qt mouse events on the button's widget, so the whole way from Qt through
    // the button's messages to the parent's WM_COMMAND is covered. Counting, rather than only
    // looking for one, also catches a click reported twice.
    QTest::mouseClick(platform::widgetOf(b), Qt::LeftButton, {}, QPoint(5, 5));
    int clicks = 0;
    for (const Logged& l : log())
        if (l.hwnd == hwnd && l.msg == WM_COMMAND && l.wParam == MAKEWPARAM(77, BN_CLICKED))
            ++clicks;
    EXPECT_EQ(clicks, 1);
}

// A press belongs to the button from down to up: it shows pushed while the
// pointer is on it, a release on it clicks, a release elsewhere or a focus
// lost meanwhile does not; Space presses it as the left button does.
TEST_F(UserWindow, APressClicksWhenItEndsOnTheButton)
{
    HWND hwnd = top();
    HWND b = child(hwnd, "BUTTON", "b", BS_PUSHBUTTON, 79);
    HWND other = child(hwnd, "BUTTON", "o", BS_PUSHBUTTON, 80);
    ShowWindow(hwnd, SW_SHOW);
    pump();
    QWidget* widget = platform::widgetOf(b);
    // Both points are in the button's own coordinates, so a negative x lies to the left of it.
    // Events are sent straight to its widget, so it still gets those that fall outside.
    const QPoint in(5, 5), out(-20, 5);
    // Qt wants two things: the button that caused the event, which is none for a move, and the
    // buttons held after it, which is none for a release. sendEvent delivers before it returns, so
    // the state can be checked at once.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, {});
        QCoreApplication::sendEvent(widget, &e);
    };
    // BM_GETSTATE returns the check and focus state as well, so the pushed bit is masked out of
    // the answer.
    auto pushed = [&] { return (SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };
    auto clicks = [&] {
        int n = 0;
        for (const Logged& l : log())
            if (l.hwnd == hwnd && l.msg == WM_COMMAND && l.wParam == MAKEWPARAM(79, BN_CLICKED))
                ++n;
        return n;
    };
    struct Case {
        const char* name;
        std::vector<QPoint> moves;  // while the button is held
        bool loseFocus;
        int clicks;
    } cases[] = {
        {"down and up", {}, false, 1},
        {"released off the button", {out}, false, 0},
        {"off and back on", {out, in}, false, 1},
        {"focus lost while held", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus case leaves the focus on the other button, so each case takes it back first.
        // The log is then cleared so that clicks are counted per case.
        SetFocus(b);
        pump();
        log().clear();
        mouse(QEvent::MouseButtonPress, in, Qt::LeftButton);
        EXPECT_TRUE(pushed());
        QPoint last = in;
        for (QPoint p : c.moves) {
            mouse(QEvent::MouseMove, p, Qt::LeftButton);
            // In the case "off and back on" the button shows released after the move to out and
            // pushed again after the move to in; the release at in then clicks once.
            EXPECT_EQ(pushed(), p == in);
            last = p;
        }
        if (c.loseFocus) {
            SetFocus(other);
            EXPECT_FALSE(pushed());
        }
        // When the focus was lost, the release still happens on the button, because last is still
        // in. The missing click is then due to the lost focus and not to the position.
        mouse(QEvent::MouseButtonRelease, last, Qt::NoButton);
        EXPECT_FALSE(pushed());
        EXPECT_EQ(clicks(), c.clicks);
    }

    SetFocus(b);
    pump();
    log().clear();
    QTest::keyPress(widget, Qt::Key_Space);
    EXPECT_TRUE(pushed());
    // The key going down only pushes the button; the click comes with the key going up, as with
    // the mouse.
    EXPECT_EQ(clicks(), 0);
    QTest::keyRelease(widget, Qt::Key_Space);
    EXPECT_FALSE(pushed());
    EXPECT_EQ(clicks(), 1);
}

TEST_F(UserWindow, SubclassThatSwallowsMouseDownStopsTheClick)
{
    HWND hwnd = top();
    HWND b = child(hwnd, "BUTTON", "b", BS_PUSHBUTTON, 78);
    // The procedure below must be a plain function pointer, so its lambda cannot capture anything;
    // it reaches these two because they are static. Since statics outlive a run, the count is set
    // to zero at the start.
    static WNDPROC old;
    static int presses;
    presses = 0;
    // The unary plus turns the lambda into a function pointer, which can then be cast to LONG_PTR;
    // the lambda object itself cannot.
    old = (WNDPROC)SetWindowLongPtr(
        b, GWLP_WNDPROC, (LONG_PTR) + [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_LBUTTONDOWN) {
                ++presses;
                return 0;  // no default processing: Qt never sees the press
            }
            return CallWindowProc(old, h, m, w, l);
        });
    ShowWindow(hwnd, SW_SHOW);
    pump();
    log().clear();
    QTest::mouseClick(platform::widgetOf(b), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(presses, 1) << "the press reached the subclass";
    // The release still goes to the old procedure, but without a press before it no click may
    // result.
    EXPECT_TRUE(messagesOf(hwnd, {WM_COMMAND}).empty());
}

// ---- colours and owner drawing, checked in rendered pixels ----

const COLORREF kParentColor = RGB(200, 0, 0);
// Parent, brush and text have clearly different colours, so the colour of a pixel tells which of
// the three painted it.
const COLORREF kBrushColor = RGB(0, 160, 0);
const COLORREF kTextColor = RGB(0, 0, 250);

// solidBrush chooses what the parent answers to the label's colour request, and expectInside is
// the colour that must then lie behind the text.
struct ColourCase {
    const char* name;
    bool solidBrush;
    COLORREF expectInside;
};

// Paints a window's whole client area with a brush (its WM_PAINT answer).
bool paintWhole(HWND h, HBRUSH brush)
{
    // EndPaint has to follow BeginPaint on the same structure. The function returns true so that a
    // handler can return its result directly, as the sign that WM_PAINT was handled.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, brush);
    EndPaint(h, &ps);
    return true;
}

class UserColours : public UserWindow, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(UserColours, StaticTakesTheParentsBrushAndTextColour)
{
    const ColourCase& c = GetParam();
    // The brushes are static, so they are made once and shared by both parameter runs, and the
    // handler can use them without capturing them.
    static HBRUSH parentBrush = CreateSolidBrush(kParentColor);
    static HBRUSH solid = CreateSolidBrush(kBrushColor);
    HWND hwnd = top(200, 100);
    HWND st = child(hwnd, "STATIC", "WWWWWW", SS_LEFT, 11, {20, 20, 180, 70});
    bool solidBrush = c.solidBrush;
    handler() = [st, solidBrush](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
        if (msg == WM_PAINT)
            return paintWhole(h, parentBrush);
        // The request comes to the parent with the label's device context in wParam and its handle
        // in lParam. The colours set on that context are the ones the label draws with, and the
        // returned brush fills behind its text.
        if (msg == WM_CTLCOLORSTATIC && (HWND)l == st) {
            SetTextColor((HDC)w, kTextColor);
            // With an opaque mode the text would bring its own background colour and cover the
            // brush, or the parent's paint, around the letters.
            SetBkMode((HDC)w, TRANSPARENT);
            *r = (LRESULT)(solidBrush ? solid : (HBRUSH)GetStockObject(NULL_BRUSH));
            return true;
        }
        return false;
    };
    QImage img = grab(hwnd);
    QRect r = childRect(st);
    ASSERT_FALSE(img.isNull());
    // The bottom band of the label has no text: pure background.
    QRect band(r.left() + 2, r.bottom() - 6, r.width() - 4, 4);
    // The label is 160 by 50 at (20, 20), so r.bottom() is 69 and the band covers x 22 to 177 and
    // y 63 to 66. All 156 × 4 = 624 pixels must match; with the null brush they must show the
    // parent's red.
    EXPECT_EQ(countColor(img, band, rgbOf(c.expectInside)), band.width() * band.height()) << c.name;
    // The text is drawn in the DC's text colour.
    EXPECT_GT(countColor(img, r, rgbOf(kTextColor)), 10) << c.name;
    // Outside the label the parent's own paint shows.
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, rgbOf(kParentColor) & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(Brushes, UserColours,
                         ::testing::Values(ColourCase{"solid brush fills", true, kBrushColor},
                                           ColourCase{"null brush leaves the parent", false, kParentColor}));

TEST_F(UserWindow, StaticLeftToDefaultColoursFillsWithTheFaceColour)
{
    static HBRUSH parentBrush = CreateSolidBrush(kParentColor);
    HWND hwnd = top(200, 100);
    HWND st = child(hwnd, "STATIC", "WWWWWW", SS_LEFT, 11, {20, 20, 180, 70});
    handler() = [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_PAINT)
            return paintWhole(h, parentBrush);
        return false;  // colour requests go to default processing
    };
    QImage img = grab(hwnd);
    QRect r = childRect(st);
    ASSERT_FALSE(img.isNull());
    QRect band(r.left() + 2, r.bottom() - 6, r.width() - 4, 4);
    // The band must not be the parent's red: without an answer from the handler, default
    // processing supplies the brush.
    EXPECT_EQ(countColor(img, band, rgbOf(GetSysColor(COLOR_BTNFACE))), band.width() * band.height());
    // A few exact pixels are proof enough, since the smoothed edges of the letters are blends of
    // text and background colour.
    EXPECT_GT(countColor(img, r, rgbOf(GetSysColor(COLOR_WINDOWTEXT))), 10);
}

// A label set again and again to the text it shows (a clock refreshed every
// tick) is not painted again; a new text is painted. A second label far from
// the first, invalidated after each set, is the barrier: the window's pending
// repaints are done together, so once it has painted, any repaint of the
// first would have happened too.
TEST_F(UserWindow, AStaticIsRepaintedWhenItsTextChangesOnly)
{
    HWND hwnd = top(300, 100);
    HWND st = child(hwnd, "STATIC", "0Sec", SS_LEFT, 11, {10, 10, 110, 40});
    HWND probe = child(hwnd, "STATIC", "probe", SS_LEFT, 12, {180, 60, 280, 90});
    // A static asks its parent for its colours each time it paints.
    auto paintsOf = [hwnd](HWND control) {
        size_t n = 0;
        for (const Logged& l : log())
            n += l.hwnd == hwnd && l.msg == WM_CTLCOLORSTATIC && (HWND)l.lParam == control;
        return n;
    };
    ShowWindow(hwnd, SW_SHOW);
    // Both labels must have painted once before the counting starts; a first paint arriving later
    // would be counted as a repaint caused by the first set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsOf(st) > 0 && paintsOf(probe) > 0; }, 5000));
    // The order matters: clear the log, set the text, and only then invalidate the probe, so that
    // a repaint of the first label is already pending when the probe's is requested.
    auto setAndSettle = [&](const char* text) {
        log().clear();
        SetWindowText(st, text);
        InvalidateRect(probe, NULL, TRUE);
        EXPECT_TRUE(QTest::qWaitFor([&] { return paintsOf(probe) > 0; }, 5000)) << text;
        return paintsOf(st);
    };
    EXPECT_EQ(setAndSettle("0Sec"), 0u) << "the same text";
    EXPECT_EQ(setAndSettle("1Sec"), 1u) << "a new text";
    EXPECT_EQ(setAndSettle("1Sec"), 0u) << "the same text again";
    // Leaving out a repaint must not leave out the text, so the stored text is read back too.
    char text[16] = {};
    GetWindowText(st, text, sizeof text);
    EXPECT_STREQ(text, "1Sec");
}

// A group box painted in part (a control inside it being redrawn) draws in
// that part exactly what a whole paint draws there: the caption where the
// part crosses it, the frame elsewhere.
TEST_F(UserWindow, AGroupBoxPaintedInPartDrawsWhatAWholePaintDraws)
{
    HWND hwnd = top(300, 140);
    HWND frame = child(hwnd, "BUTTON", "Caption text", BS_GROUPBOX, 31, {10, 10, 210, 110});
    ShowWindow(hwnd, SW_SHOW);
    pump();
    QWidget* widget = platform::widgetOf(frame);
    ASSERT_NE(widget, nullptr);
    const QSize size = widget->size();
    // Passing the part's own corner as the target offset keeps each pixel at its widget position,
    // since render() would otherwise move the part to the image's origin. Both images can then be
    // compared at the same coordinates. The magenta fill marks what was not painted.
    auto render = [&](const QRegion& part) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        widget->render(&image, part.boundingRect().topLeft(), part);
        return image;
    };
    const QImage whole = render(QRegion(QRect(QPoint(), size)));
    // Makes sure that the whole paint really has a caption; without one, the comparisons below
    // would say nothing about it. The magenta fill has a grey value of 127, above the limit of
    // 100, so unpainted pixels do not count as dark.
    int captionPixels = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 8; x < 60; ++x)
            captionPixels += qGray(whole.pixel(x, y)) < 100;
    ASSERT_GT(captionPixels, 10) << "the caption is drawn dark";
    const QRect parts[] = {
        {20, 5, 30, 3},                             // a strip through the caption
        {40, 0, 100, 1},                            // its top row
        {0, 30, size.width(), size.height() - 30},  // the inside and the bottom frame
        {size.width() - 3, 0, 3, size.height()},    // the right-hand frame
    };
    for (const QRect& part : parts) {
        SCOPED_TRACE(testing::Message() << part.x() << "," << part.y() << " " << part.width() << "x" << part.height());
        const QImage partial = render(QRegion(part));
        int differing = 0;
        // Only pixels inside the part are compared; outside it the partial image still holds the
        // fill.
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                differing += partial.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(UserWindow, OwnerDrawButtonIsPaintedByItsParent)
{
    HWND hwnd = top(160, 80);
    HWND b = child(hwnd, "BUTTON", "x", BS_OWNERDRAW, 21, {10, 10, 90, 50});
    static HBRUSH fill = CreateSolidBrush(RGB(10, 20, 230));
    DRAWITEMSTRUCT seen{};
    handler() = [&seen](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
        if (msg != WM_DRAWITEM)
            return false;
        // The structure is copied because the pointer in lParam is good only during the message.
        // After the paint only its plain fields are checked; its hDC is used here, while it is
        // valid.
        seen = *(LPDRAWITEMSTRUCT)l;
        FillRect(seen.hDC, &seen.rcItem, fill);
        *r = TRUE;
        return true;
    };
    // Disabled before the paint, so that the item state sent to the parent has something to
    // report.
    EnableWindow(b, FALSE);
    QImage img = grab(hwnd);
    EXPECT_EQ(seen.CtlType, (UINT)ODT_BUTTON);
    EXPECT_EQ(seen.CtlID, 21u);
    EXPECT_EQ(seen.hwndItem, b);
    EXPECT_TRUE(seen.itemState & ODS_DISABLED);
    EXPECT_FALSE(seen.itemState & ODS_SELECTED);
    // The item rectangle is in the button's coordinates, starting at 0: a button from (10, 10) to
    // (90, 50) gives right 80 and bottom 40.
    EXPECT_EQ(seen.rcItem.right, 80);
    EXPECT_EQ(seen.rcItem.bottom, 40);
    QRect r = childRect(b);
    // Every pixel of the button must have the parent's fill, so the control may not draw a border,
    // text or disabled look over it.
    EXPECT_EQ(countColor(img, r, qRgb(10, 20, 230)), r.width() * r.height());
}

TEST_F(UserWindow, TrackMouseEventPostsHoverAndLeave)
{
    HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    // The last value is the hover time of 1 ms, which makes the hover message due almost at once.
    TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, hwnd, 1};
    EXPECT_TRUE(_TrackMouseEvent(&tme));
    // Posted messages: on a busy machine they may take a while to arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messagesOf(hwnd, {WM_MOUSEHOVER}).empty(); }, 2000));
    EXPECT_EQ(messagesOf(hwnd, {WM_MOUSEHOVER}).size(), 1u);
    // The event lives on the stack and is sent, not posted, so Qt does not take ownership and the
    // same object can be sent again below.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(platform::widgetOf(hwnd), &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messagesOf(hwnd, {WM_MOUSELEAVE}).empty(); }, 2000));
    EXPECT_EQ(messagesOf(hwnd, {WM_MOUSELEAVE}).size(), 1u);
    // Tracking ends with the leave.
    QCoreApplication::sendEvent(platform::widgetOf(hwnd), &leave);
    // A second leave message would be posted and not yet logged, so events are processed before
    // the count is checked again.
    pump(5);
    EXPECT_EQ(messagesOf(hwnd, {WM_MOUSELEAVE}).size(), 1u);
}

TEST(UserRect, RightAndBottomEdgesAreOutside)
{
    // The rectangle holds x from 10 to 19 and y from 10 to 29, which makes its width exactly right
    // minus left.
    RECT r{10, 10, 20, 30};
    EXPECT_TRUE(PtInRect(&r, POINT{10, 10}));
    EXPECT_FALSE(PtInRect(&r, POINT{20, 10}));
    EXPECT_FALSE(PtInRect(&r, POINT{10, 30}));
}

TEST(UserMetrics, IconSizes)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    // The screen's width depends on the machine, so only its sign can be tested.
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
}

}  // namespace
