// Keyboard focus as the user sees it and keys in an open drop-down list: the
// dotted focus rectangle of push buttons and radio buttons (in rendered
// pixels), the highlighted selection of a focused list, ODS_FOCUS for
// owner-drawn buttons, and Esc / Enter / Space / arrows inside an open list,
// which belong to the list and never reach the dialog.
#include "dialog_template.h"
#include "user_testing.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

using namespace usertest;

namespace {

enum : int { kPush = 201, kRadio, kRadio2, kList, kOwner, kOther };

const DLGITEM_DATA kItems[] = {
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 10, 60, 16, kPush, "BUTTON", "Start"},
    {WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 34, 60, 12, kRadio, "BUTTON", "Wave"},
    {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 48, 60, 12, kRadio2, "BUTTON", "MP3"},
    {WS_VISIBLE | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 0, 80, 10, 70, 80, kList, "COMBOBOX", ""},
    {WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 80, 34, 40, 14, kOwner, "BUTTON", ""},
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 80, 60, 40, 14, kOther, "BUTTON", "Other"},
};

const DLGTEMPLATE_DATA kTemplate = ModalTemplate("Focus", 170, 90, kItems);

std::vector<WPARAM> g_commands;
std::vector<UINT> g_ownerStates;

INT_PTR CALLBACK focusDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        g_commands.push_back(wParam);
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    case WM_DRAWITEM:
        g_ownerStates.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemState);
        return TRUE;
    default:
        return FALSE;
    }
}

class UserFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_commands.clear();
        g_ownerStates.clear();
        dlg = CreateDialogIndirectParam(NULL, &kTemplate, NULL, focusDlgProc, 0);
        ASSERT_NE(dlg, nullptr);
        for (const char* s : {"Mono", "Stereo", "Quad"})
            SendDlgItemMessage(dlg, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessage(dlg, kList, CB_SETCURSEL, 0, 0);
        ShowWindow(dlg, SW_SHOW);
        pump(20);
    }
    void TearDown() override
    {
        if (IsWindow(dlg))
            DestroyWindow(dlg);
        pump();
    }
    HWND item(int id) const { return GetDlgItem(dlg, id); }
    // The control's pixels with the focus elsewhere and on it.
    std::pair<QImage, QImage> focusPair(int id)
    {
        SetFocus(item(kOther));
        pump(20);
        QImage off = grab(item(id));
        SetFocus(item(id));
        pump(20);
        EXPECT_EQ(GetFocus(), item(id));
        QImage on = grab(item(id));
        return {off, on};
    }

    HWND dlg = nullptr;
};

// The pixels that differ between two renderings.
QRect differingBounds(const QImage& a, const QImage& b, int* count)
{
    QRect bounds;
    *count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                bounds |= QRect(x, y, 1, 1);
                ++*count;
            }
    return bounds;
}

// Every differing pixel lies on the border of bounds, and along that border
// they alternate with unchanged ones: a dotted rectangle.
void expectDottedRectangle(const QImage& off, const QImage& on, const QRect& within)
{
    int changed = 0;
    QRect r = differingBounds(off, on, &changed);
    ASSERT_GT(changed, 0) << "focus changes no pixel";
    EXPECT_TRUE(within.contains(r)) << "focus drawn outside where it belongs";
    EXPECT_GE(r.width(), 8);
    EXPECT_GE(r.height(), 6);
    int onBorder = 0, inside = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            bool border = x == r.left() || x == r.right() || y == r.top() || y == r.bottom();
            bool differs = off.pixel(x, y) != on.pixel(x, y);
            if (differs && border)
                ++onBorder;
            if (differs && !border)
                ++inside;
        }
    EXPECT_EQ(inside, 0) << "the focus cue is not just a frame";
    int perimeter = 2 * (r.width() + r.height()) - 4;
    EXPECT_GE(onBorder, perimeter / 3) << "too few dots";
    EXPECT_LE(onBorder, perimeter / 2 + 2) << "a solid line, not dots";
    // Along the top edge changed and unchanged pixels alternate.
    for (int x = r.left(); x + 1 <= r.right(); ++x) {
        bool a = off.pixel(x, r.top()) != on.pixel(x, r.top());
        bool b = off.pixel(x + 1, r.top()) != on.pixel(x + 1, r.top());
        EXPECT_NE(a, b) << "at x " << x;
    }
}

TEST_F(UserFocus, AFocusedPushButtonShowsADottedRectangleInsideItsEdge)
{
    auto [off, on] = focusPair(kPush);
    QRect inner = off.rect().adjusted(2, 2, -3, -3);
    expectDottedRectangle(off, on, inner);
}

TEST_F(UserFocus, AFocusedRadioButtonShowsADottedRectangleAroundItsText)
{
    auto [off, on] = focusPair(kRadio);
    // Right of the 13-pixel indicator, where the text is.
    QRect textSide(13, 0, off.width() - 13, off.height());
    expectDottedRectangle(off, on, textSide);
}

TEST_F(UserFocus, AFocusedListHighlightsItsSelectedText)
{
    auto [off, on] = focusPair(kList);
    QColor highlight = QApplication::palette().color(QPalette::Highlight);
    QRect all = off.rect();
    EXPECT_EQ(countColor(off, all, highlight.rgb()), 0);
    EXPECT_GT(countColor(on, all, highlight.rgb()), all.width() * all.height() / 4)
        << "the text field is filled with the highlight colour";
    QColor highlightText = QApplication::palette().color(QPalette::HighlightedText);
    EXPECT_GT(countNear(on, all, highlightText.rgb(), 30), 5)
        << "the selected text is drawn in the highlight's text colour";
}

TEST_F(UserFocus, AnOwnerDrawnButtonIsToldWhenItHasTheFocus)
{
    SetFocus(item(kOther));
    pump(20);
    g_ownerStates.clear();
    SetFocus(item(kOwner));
    pump(20);
    ASSERT_FALSE(g_ownerStates.empty()) << "gaining the focus redraws the button";
    EXPECT_TRUE(g_ownerStates.back() & ODS_FOCUS);
    SetFocus(item(kOther));
    pump(20);
    EXPECT_FALSE(g_ownerStates.back() & ODS_FOCUS);
}

// Keys inside an open list belong to the list, whether they come to the list
// (X11: the list grabs the keyboard) or to the box itself (Wayland: the
// keyboard stays with the dialog's window).
struct ListKey {
    const char* name;
    Qt::Key key;
    bool toBox;      // delivered to the box widget instead of the list
    int expectSel;   // selection afterwards
    bool selChange;  // CBN_SELCHANGE sent
};

void PrintTo(const ListKey& k, std::ostream* os)
{
    *os << k.name;
}

class UserFocusListKeys : public UserFocus, public ::testing::WithParamInterface<ListKey> {};

TEST_P(UserFocusListKeys, KeysInAnOpenListStayInTheList)
{
    const ListKey& c = GetParam();
    HWND list = item(kList);
    SetFocus(list);
    pump(20);
    auto* box = static_cast<QComboBox*>(platform::widgetOf(list));
    SendMessage(list, CB_SHOWDROPDOWN, TRUE, 0);
    pump(20);
    ASSERT_TRUE(SendMessage(list, CB_GETDROPPEDSTATE, 0, 0));
    // Move the list's cursor one item down first, then the key under test.
    QWidget* target = c.toBox ? static_cast<QWidget*>(box) : box->view();
    QTest::keyClick(target, Qt::Key_Down);
    g_commands.clear();
    QTest::keyClick(target, c.key);
    pump(20);
    EXPECT_TRUE(IsWindow(dlg));
    for (WPARAM cmd : g_commands) {
        EXPECT_NE(LOWORD(cmd), IDCANCEL) << "the key reached the dialog";
        EXPECT_NE(LOWORD(cmd), IDOK) << "the key reached the dialog";
    }
    EXPECT_FALSE(SendMessage(list, CB_GETDROPPEDSTATE, 0, 0)) << "the list closed";
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), c.expectSel);
    bool changed = false;
    for (WPARAM cmd : g_commands)
        changed |= cmd == MAKEWPARAM(kList, CBN_SELCHANGE);
    EXPECT_EQ(changed, c.selChange);
}

INSTANTIATE_TEST_SUITE_P(Keys, UserFocusListKeys,
                         ::testing::Values(ListKey{"EscInList", Qt::Key_Escape, false, 0, false},
                                           ListKey{"EnterInList", Qt::Key_Return, false, 1, true},
                                           ListKey{"SpaceInList", Qt::Key_Space, false, 1, true},
                                           ListKey{"EscAtBox", Qt::Key_Escape, true, 0, false},
                                           ListKey{"EnterAtBox", Qt::Key_Return, true, 1, true},
                                           ListKey{"SpaceAtBox", Qt::Key_Space, true, 1, true}),
                         [](const ::testing::TestParamInfo<ListKey>& i) { return std::string(i.param.name); });

// With the list closed, Esc and Enter keep their dialog meaning.
TEST_F(UserFocus, EscAndEnterOnAClosedListEndTheDialog)
{
    for (auto [key, id] : {std::pair{Qt::Key_Escape, IDCANCEL}, std::pair{Qt::Key_Return, IDOK}}) {
        SetFocus(item(kList));
        pump(20);
        g_commands.clear();
        QTest::keyClick(platform::widgetOf(item(kList)), key);
        ASSERT_FALSE(g_commands.empty());
        EXPECT_EQ(LOWORD(g_commands.back()), id);
    }
}

}  // namespace
