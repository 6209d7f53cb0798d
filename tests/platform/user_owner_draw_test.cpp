// Owner-drawn buttons and hover tracking: the item state that WM_DRAWITEM
// carries (focus, held down by the mouse or by Space, disabled), a push
// button turned owner-drawn while it lives, and TrackMouseEvent's one hover
// and one leave per request.
#include "user_testing.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace usertest;

namespace {

// Renders a parent window and reads the state that its WM_DRAWITEM carried for an owner-drawn
// button. SetUp builds a recording parent with one plain and one owner-drawn button, and its
// handler stores the item state and fills the item with one colour. Tests change focus, press,
// enabling or style, then render again through Paint or grab. The hover test uses the parent
// merely to hold a watched child and counts posted messages. Log and handler are process-wide, so
// SetUp clears the log and TearDown the handler.
class OwnerDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        log().clear();
        // The parent records every WM_DRAWITEM and fills the item with one
        // colour.
        handler() = [this](HWND, UINT msg, WPARAM, LPARAM l, LRESULT* r) {
            if (msg != WM_DRAWITEM)
                return false;
            auto* dis = (LPDRAWITEMSTRUCT)l;
            states.push_back(dis->itemState);
            HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
            FillRect(dis->hDC, &dis->rcItem, b);
            DeleteObject(b);
            *r = TRUE;
            return true;
        };
        parent = CreateWindowEx(0, recordingClass(), "top", WS_POPUP, 10, 10, 200, 100, NULL, NULL, NULL, NULL);
        other = CreateWindowEx(0, "BUTTON", "other", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 120, 10, 60,
                               30, parent, (HMENU)2, NULL, NULL);
        button = CreateWindowEx(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 10, 10, 80, 30,
                                parent, (HMENU)1, NULL, NULL);
        ShowWindow(parent, SW_SHOW);
        platform::widgetOf(parent)->activateWindow();
        // Focus rests on the plain button, so the owner-drawn one starts with item state 0.
        SetFocus(other);
        pump(10);
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is dropped before the fixture ends, but after
        // the window, whose last messages still pass through it.
        DestroyWindow(parent);
        handler() = nullptr;
        pump();
    }
    // The item state of a fresh paint of the button.
    UINT Paint()
    {
        states.clear();
        grab(parent);
        // 0xFFFFFFFF means that no WM_DRAWITEM came, which keeps "not asked" apart from the valid
        // state 0.
        return states.empty() ? 0xFFFFFFFF : states.back();
    }

    HWND parent = NULL, other = NULL, button = NULL;
    std::vector<UINT> states;
};

TEST_F(OwnerDraw, ItemStateFollowsFocusPressAndEnable)
{
    EXPECT_EQ(Paint(), 0u);
    SetFocus(button);
    pump(10);
    EXPECT_EQ(Paint(), (UINT)ODS_FOCUS);

    QWidget* w = platform::widgetOf(button);
    QTest::keyPress(w, Qt::Key_Space);
    EXPECT_EQ(Paint(), UINT(ODS_FOCUS | ODS_SELECTED)) << "held down by Space";
    QTest::keyRelease(w, Qt::Key_Space);
    EXPECT_EQ(Paint(), (UINT)ODS_FOCUS);

    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_EQ(Paint(), UINT(ODS_FOCUS | ODS_SELECTED)) << "held down by the mouse";
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    EXPECT_EQ(Paint(), (UINT)ODS_FOCUS);
    // The log has not been cleared since SetUp, so this also shows that the focus changes sent no
    // WM_COMMAND.
    EXPECT_EQ(messagesOf(parent, {WM_COMMAND}).size(), 2u) << "one click by Space, one by the mouse";

    // Focus leaves first, so that ODS_DISABLED is expected alone.
    SetFocus(other);
    EnableWindow(button, FALSE);
    EXPECT_EQ(Paint(), (UINT)ODS_DISABLED);
}

TEST_F(OwnerDraw, PushButtonBecomesOwnerDrawnWhileItLives)
{
    HWND plain = CreateWindowEx(0, "BUTTON", "plain", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 50, 80, 30, parent,
                                (HMENU)3, NULL, NULL);
    log().clear();
    grab(parent);
    ASSERT_TRUE(messagesOf(parent, {WM_DRAWITEM}).size() == 1u) << "only the owner-drawn button asks";
    LONG style = GetWindowLong(plain, GWL_STYLE);
    // Just the type bits are replaced; losing WS_VISIBLE or WS_CHILD here would change more than
    // the drawing.
    SetWindowLong(plain, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    log().clear();
    QImage img = grab(parent);
    EXPECT_EQ(messagesOf(parent, {WM_DRAWITEM}).size(), 2u);
    QRect r = childRect(plain);
    EXPECT_EQ(countColor(img, r, qRgb(10, 200, 30)), r.width() * r.height()) << "the parent's drawing is the face";
    EXPECT_EQ(SendMessage(plain, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON));
}

TEST_F(OwnerDraw, TrackMouseEventHoversOnceAndLeavesOncePerRequest)
{
    HWND watched =
        CreateWindowEx(0, recordingClass(), "w", WS_CHILD | WS_VISIBLE, 10, 50, 50, 30, parent, NULL, NULL, NULL);
    TRACKMOUSEEVENT t{sizeof(t), TME_HOVER | TME_LEAVE, watched, 1};
    ASSERT_TRUE(_TrackMouseEvent(&t));
    TRACKMOUSEEVENT query{sizeof(query), TME_QUERY, watched, 0};
    TrackMouseEvent(&query);
    // The query overwrites dwFlags with what is still pending. It runs before any pumping, while
    // the 1 ms hover cannot have been delivered.
    EXPECT_EQ(query.dwFlags, DWORD(TME_HOVER | TME_LEAVE));
    auto hovers = [&] { return messagesOf(watched, {WM_MOUSEHOVER}).size(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovers() > 0; }, 2000));  // posted: may take a while on a busy machine
    EXPECT_EQ(hovers(), 1u);
    pump(50);
    EXPECT_EQ(messagesOf(watched, {WM_MOUSEHOVER}).size(), 1u) << "one hover per request";
    // Hover tracking has ended; leave tracking goes on until the leave.
    query.dwFlags = TME_QUERY;
    // The first query left its answer in dwFlags, so TME_QUERY had to be set again.
    TrackMouseEvent(&query);
    EXPECT_EQ(query.dwFlags, DWORD(TME_LEAVE));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(platform::widgetOf(watched), &leave);
    // The second leave has no request behind it and must post nothing.
    QCoreApplication::sendEvent(platform::widgetOf(watched), &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messagesOf(watched, {WM_MOUSELEAVE}).empty(); }, 2000));
    pump(20);
    EXPECT_EQ(messagesOf(watched, {WM_MOUSELEAVE}).size(), 1u) << "one leave per request";
    // A new request hovers again.
    t = TRACKMOUSEEVENT{sizeof(t), TME_HOVER, watched, 1};
    ASSERT_TRUE(_TrackMouseEvent(&t));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovers() > 1; }, 2000));
    // The log still holds the first hover, hence two.
    EXPECT_EQ(hovers(), 2u);
}

}  // namespace
