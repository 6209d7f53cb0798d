// A drop-down list's list (its popup window and view) is made when it is first
// needed: creating the box, filling it, the dialog's WM_SETFONT, painting and
// the arrow keys on the closed box make none. When it opens it shows the
// box's items in the box's font, and the box's height and size hint follow
// every font it is given.
#include "dialog_template.h"
#include "user_testing.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>

#include <cstring>

using namespace usertest;

namespace {

enum : int { kList = 301, kOther };

const DLGITEM_DATA kItems[] = {
    {WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 10, 10, 90, 80, kList, "COMBOBOX", ""},
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 110, 10, 40, 14, kOther, "BUTTON", "Other"},
};

// A template font well apart from the application's, so that a list that
// took the application's font would show it.
const DLGTEMPLATE_DATA kTemplate = ModalTemplate("Lists", 170, 100, kItems, 16);

const char* const kTexts[] = {"Mono", "Stereo", "Quad"};

// The popup windows among the box's own children: the list's, once made.
int popupsOf(QWidget* box)
{
    int n = 0;
    for (QObject* c : box->children())
        if (c->isWidgetType() && static_cast<QWidget*>(c)->isWindow())
            ++n;
    return n;
}

// The height Qt gives a box of its own in a font, with the same items.
int stockHeight(const QFont& font)
{
    QComboBox stock;
    stock.setFont(font);
    for (const char* t : kTexts)
        stock.addItem(QString::fromUtf8(t));
    return stock.sizeHint().height();
}

class UserComboList : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg = CreateDialogIndirectParam(NULL, &kTemplate, NULL, plainDialogProc, 0);
        ASSERT_NE(dlg, nullptr);
        for (const char* s : kTexts)
            SendDlgItemMessage(dlg, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessage(dlg, kList, CB_SETCURSEL, 1, 0);
        ShowWindow(dlg, SW_SHOW);
        pump(20);
        box = static_cast<QComboBox*>(platform::widgetOf(list()));
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(dlg))
            DestroyWindow(dlg);
        for (HFONT f : fonts)
            DeleteObject(f);
        pump();
    }
    HWND list() const { return GetDlgItem(dlg, kList); }
    void setFont(const char* face, int points)
    {
        fonts.push_back(makeFont(face, -MulDiv(points, 96, 72)));
        SendMessage(list(), WM_SETFONT, reinterpret_cast<WPARAM>(fonts.back()), TRUE);
        pump(20);
    }

    HWND dlg = nullptr;
    QComboBox* box = nullptr;
    std::vector<HFONT> fonts;
};

TEST_F(UserComboList, NothingMakesTheListBeforeItIsNeeded)
{
    // Created with the dialog's font, filled, shown and painted.
    EXPECT_EQ(popupsOf(box), 0);
    setFont("DejaVu Sans", 12);
    EXPECT_EQ(SendMessage(list(), CB_GETDROPPEDSTATE, 0, 0), FALSE);
    SetFocus(list());
    pump(20);
    QTest::keyClick(box, Qt::Key_Down);
    pump(20);
    EXPECT_EQ(SendMessage(list(), CB_GETCURSEL, 0, 0), 2) << "the arrow moved the selection";
    EXPECT_EQ(popupsOf(box), 0) << "the list was made before it was needed";
}

TEST_F(UserComboList, TheListOpensWithTheBoxsItemsInTheBoxsFont)
{
    QFont boxFont = box->font();
    ASSERT_NE(boxFont, QApplication::font()) << "the dialog's font reached the box";
    SendMessage(list(), CB_SHOWDROPDOWN, TRUE, 0);
    pump(20);
    ASSERT_TRUE(SendMessage(list(), CB_GETDROPPEDSTATE, 0, 0));
    ASSERT_EQ(popupsOf(box), 1);
    QAbstractItemView* view = box->view();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->window()->font(), boxFont);
    EXPECT_EQ(view->font(), boxFont);
    ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->model()->index(i, 0, view->rootIndex()).data().toString(), QString::fromUtf8(kTexts[i]));
    EXPECT_EQ(view->currentIndex().row(), 1) << "the list's cursor starts on the selection";
    QModelIndex first = view->model()->index(0, 0, view->rootIndex());
    EXPECT_GE(view->visualRect(first).height(), QFontMetrics(boxFont).height())
        << "rows are laid out in the box's font";
    SendMessage(list(), CB_SHOWDROPDOWN, FALSE, 0);
    pump(20);
    EXPECT_FALSE(SendMessage(list(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(list(), CB_GETCURSEL, 0, 0), 1);
}

TEST_F(UserComboList, AFontGivenAfterTheListIsMadeReachesIt)
{
    SendMessage(list(), CB_SHOWDROPDOWN, TRUE, 0);
    pump(20);
    SendMessage(list(), CB_SHOWDROPDOWN, FALSE, 0);
    pump(20);
    setFont("DejaVu Sans", 20);
    EXPECT_EQ(box->view()->window()->font(), box->font());
    EXPECT_EQ(box->view()->font().pointSize(), box->font().pointSize());
}

// The box's height follows each font it is given, as Qt's own box would have
// it; so does its size hint once something (a layout) has asked for it.
struct FontCase {
    const char* name;
    const char* face;
    int points;
    bool hintAsked;  // the size hint was asked for before the font came
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

class UserComboListFonts : public UserComboList, public ::testing::WithParamInterface<FontCase> {};

TEST_P(UserComboListFonts, TheBoxHeightFollowsItsFont)
{
    const FontCase& c = GetParam();
    EXPECT_EQ(box->height(), stockHeight(box->font())) << "in the dialog's font";
    if (c.hintAsked)
        (void)box->sizeHint();
    int before = box->height();
    setFont(c.face, c.points);
    EXPECT_EQ(box->height(), stockHeight(box->font()));
    EXPECT_EQ(box->sizeHint().height(), stockHeight(box->font()));
    if (c.points >= 24) {
        EXPECT_GT(box->height(), before) << "a larger font makes a taller box";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, UserComboListFonts,
                         ::testing::Values(FontCase{"Small", "DejaVu Sans", 6, false},
                                           FontCase{"Large", "DejaVu Sans", 24, false},
                                           FontCase{"Serif", "Times New Roman", 30, false},
                                           FontCase{"LargeAfterAHint", "DejaVu Sans", 24, true},
                                           FontCase{"SmallAfterAHint", "DejaVu Sans", 6, true}),
                         [](const ::testing::TestParamInfo<FontCase>& i) { return std::string(i.param.name); });

}  // namespace
