// The link label: its three rules on their own, and the label bound to a
// static of a real dialog: binding, the target, colours in rendered pixels,
// the cursor, and opening through a desktop of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

#include "afxwin.h"
#include "bridge.h"
#include "resource.h"
#include "test_desktop.h"
#include "link_label.h"
#include "link_rules.h"

namespace {

// No test sets these on a label, so they must equal the label's own default colours. They lie far
// more than HasPixel's tolerance apart, so one pixel can't count for two of them.
const COLORREF kLink = RGB(0, 0, 255);
const COLORREF kVisited = RGB(85, 26, 139);
const COLORREF kHover = RGB(255, 0, 0);

// Opens the protected steps of the label to the tests.
class TestLabel : public CLinkLabel {
public:
    using CLinkLabel::LoadLinkCursor;
};

// Whether an area of the rendered window holds a pixel of a colour. The
// underline is drawn solid, so a label's exact colour is always there.
bool HasPixel(const QImage& image, const CRect& area, COLORREF color)
{
    // The right and bottom edges are left out, as in any CRect: an area from 10 to 70 covers
    // columns 10 to 69. The area must be in the coordinates of the image, which is why callers
    // pass a rectangle relative to the dialog together with a grab of the dialog.
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++) {
            QColor c = image.pixelColor(x, y);
            // Each channel may be off by up to 8. For pure blue, a pixel of (8, 8, 247) matches
            // and (9, 0, 255) doesn't. The byte values are widened to int before the subtraction,
            // so a negative difference doesn't wrap.
            if (abs(c.red() - GetRValue(color)) <= 8 && abs(c.green() - GetGValue(color)) <= 8 &&
                abs(c.blue() - GetBValue(color)) <= 8)
                return true;
        }
    return false;
}

std::string WindowText(CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text.str();
}

// The tip is looked up by the pair the label registers it under: the label as owning window and 1
// as tool id. ToolRect uses the same pair.
std::string TipText(CLinkLabel& label)
{
    CString text;
    label.m_tooltip.GetText(text, &label, 1);
    return text.str();
}

CRect ToolRect(CLinkLabel& label)
{
    TOOLINFO ti = {};
    // The structure's size and the two identifying fields go in before the message is sent; the
    // rectangle comes back in the same structure, in the client coordinates of the label.
    ti.cbSize = sizeof(ti);
    ti.hwnd = label.m_hWnd;
    ti.uId = 1;
    label.m_tooltip.SendMessage(TTM_GETTOOLINFO, 0, (LPARAM)&ti);
    return CRect(ti.rect);
}

// Measures the window text with the label's underlined font rather than the DC's default one,
// since the fit is made for that font. The old font is selected back before the DC is released, so
// the label's font doesn't stay selected in it.
CSize TextExtent(CLinkLabel& label)
{
    CDC* pDC = label.GetDC();
    CFont* pOld = pDC->SelectObject(&label.m_fontLink);
    CSize size = pDC->GetTextExtent(CString(WindowText(label).c_str()));
    pDC->SelectObject(pOld);
    label.ReleaseDC(pDC);
    return size;
}

CRect RectInParent(CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates. Converting both corners to the parent's client area
    // makes rectangles comparable before and after binding, and usable on a grab of the dialog.
    wnd.GetParent()->ScreenToClient(&rect);
    return rect;
}

}  // namespace

TEST(LinkRules, HoverWinsOverVisitedOverLink)
{
    const struct {
        BOOL over, visited;
        COLORREF expected;
    } cases[] = {
        {FALSE, FALSE, kLink},
        {FALSE, TRUE, kVisited},
        {TRUE, FALSE, kHover},
        {TRUE, TRUE, kHover},
    };
    // All four combinations are covered; the one with both flags set is what proves the order,
    // because hover must win there.
    for (const auto& c : cases)
        EXPECT_EQ(LinkTextColor(c.over, c.visited, kLink, kVisited, kHover), c.expected)
            << "over " << c.over << " visited " << c.visited;
}

TEST(LinkRules, FitKeepsTheEdgesOfTheAlignment)
{
    const CRect window(10, 20, 110, 40);  // 100 x 20
    // Centring moves both edges inwards by half the difference, rounded towards zero. For a width
    // of 93, (100 - 93) / 2 = 3 gives 13 to 107, which is 94 wide. For 107, -7 / 2 = -3 gives 7 to
    // 113, which is 106 wide. SS_CENTERIMAGE does the same with the height: 13 in 20 gives 23 to
    // 37. Without a centring style one edge stays and the other moves.
    const struct {
        const char* name;
        DWORD style;
        int cx, cy;
        CRect expected;
    } cases[] = {
        {"left, larger than the text", SS_LEFT, 60, 12, CRect(10, 20, 70, 32)},
        {"left, smaller than the text", SS_LEFT, 130, 25, CRect(10, 20, 140, 45)},
        {"right", SS_RIGHT, 60, 12, CRect(50, 20, 110, 32)},
        {"centred, even difference", SS_CENTER, 60, 12, CRect(30, 20, 90, 32)},
        {"centred, odd difference, larger", SS_CENTER, 93, 12, CRect(13, 20, 107, 32)},   // 1 wider
        {"centred, odd difference, smaller", SS_CENTER, 107, 12, CRect(7, 20, 113, 32)},  // 1 narrower
        {"centre image, even", SS_LEFT | SS_CENTERIMAGE, 60, 12, CRect(10, 24, 70, 36)},
        {"centre image, odd", SS_LEFT | SS_CENTERIMAGE, 60, 13, CRect(10, 23, 70, 37)},
        {"centred both ways", SS_CENTER | SS_CENTERIMAGE, 60, 12, CRect(30, 24, 90, 36)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkFitRect(window, c.cx, c.cy, c.style), c.expected) << c.name;
}

TEST(LinkRules, OpenCommandCutsAtThePlaceholderAndKeepsTheUrlWhole)
{
    const char* const url = "https://quorvel.example.org/recorder/";
    // The command is cut at the placeholder and whatever followed it is dropped, so "-nohome -new"
    // after %1 is lost. Then a space and the URL are appended. The blank that stood before the
    // placeholder stays, hence the two spaces in most expected strings; a command without a
    // placeholder gets just one. A target with blanks or quotes is quoted and its quotes escaped,
    // and an empty one becomes a pair of quotes.
    const struct {
        const char* command;
        const char* target;
        std::string expected;
    } cases[] = {
        {"C:\\Browser\\browse.exe \"%1\"", url, std::string("C:\\Browser\\browse.exe  ") + url},
        {"browse %1 -nohome -new", url, std::string("browse  ") + url},
        {"browse -nohome", url, std::string("browse -nohome ") + url},
        {"", url, std::string(" ") + url},
        {"browse \"%1\" %1", url, std::string("browse  ") + url},  // the quoted one comes first
        {"caf\xC3\xA9 %1", url, std::string("caf\xC3\xA9  ") + url},
        // A URL that would make more arguments stays one.
        {"browse %1", "https://x.example.org/a b\"c", "browse  \"https://x.example.org/a b\\\"c\""},
        {"browse %1", "", "browse  \"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkOpenCommand(c.command, c.target).str(), c.expected) << c.command << " | " << c.target;
}

// Labels bound to the statics of a dialog made from the Help dialog's
// template, shown, with a desktop that has no handlers unless a test makes
// another.
class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on the
        // dialog's controls being there.
        ASSERT_TRUE(dlg.Create(IDD_HELPINFO, NULL));
        dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // TearDown also runs when Create failed, so there may be no window to destroy. The labels
        // are locals of the test bodies and are already gone at this point.
        if (::IsWindow(dlg.m_hWnd))
            dlg.DestroyWindow();
    }
    // Renders the dialog anew on each call, so a state changed just before shows up without
    // waiting for a paint. The image is a copy; after another change it has to be grabbed again.
    QImage Grab() { return platform::widgetOf(dlg.m_hWnd)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before the dialog, so it is set up first and outlives it. A test that needs
    // handlers makes a second desktop on top of this one.
    TestDesktop desktop{"none"};
    CDialog dlg;
};

TEST_F(LinkLabelTest, BindingTakesTheTextAsTargetAndFitsTheWindow)
{
    // Taken before binding, because binding resizes the window and replaces the font.
    CRect before = RectInParent(*dlg.GetDlgItem(IDC_HOMEPAGE));
    LOGFONT dialogFont;
    dlg.GetFont()->GetLogFont(&dialogFont);

    TestLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));

    // Clicks notify, and the link is a tab stop for the keyboard.
    EXPECT_NE(label.GetStyle() & SS_NOTIFY, 0u);
    EXPECT_NE(label.GetStyle() & WS_TABSTOP, 0u);
    // The two bits that binding adds are masked out, so the remaining style can be compared as a
    // whole.
    EXPECT_EQ(label.GetStyle() & ~DWORD(SS_NOTIFY | WS_TABSTOP), 0x50020000u) << "no other style bit changed";
    EXPECT_EQ(label.m_strURL.str(), HOMEPAGE_URL);
    EXPECT_EQ(WindowText(label), HOMEPAGE_URL);

    LOGFONT lf;
    ASSERT_NE(label.GetFont(), nullptr);
    label.GetFont()->GetLogFont(&lf);
    // The same handle, not just an equal font: the window draws with the font object that the
    // label holds.
    EXPECT_EQ((HFONT)*label.GetFont(), (HFONT)label.m_fontLink);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(lf.lfHeight, dialogFont.lfHeight);
    EXPECT_STREQ(lf.lfFaceName, dialogFont.lfFaceName);

    CRect after = RectInParent(label);
    CSize text = TextExtent(label);
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
    EXPECT_EQ(after.Size(), text);
    EXPECT_NE(before.Size(), text) << "the template's size already fitted: the fit was not shown";

    EXPECT_EQ(label.m_tooltip.GetToolCount(), 1);
    EXPECT_EQ(TipText(label), HOMEPAGE_URL);
    // The tool covers the client area as it is after the fit. A tool registered with the
    // template's larger or smaller size would fail here.
    EXPECT_EQ(ToolRect(label), CRect(0, 0, text.cx, text.cy));
}

TEST_F(LinkLabelTest, ATargetGivenBeforeBindingFillsAnEmptyText)
{
    // The text has to be emptied before binding, because a text that is already there is kept.
    // With a target and no text, the text is filled from the target; with a text and no target, as
    // in the test above, it goes the other way.
    dlg.SetDlgItemText(IDC_SUPPORT, "");
    CLinkLabel label;
    label.SetURL("mailto:support@quorvel.example.org");
    EXPECT_EQ(label.m_hWnd, (HWND)NULL) << "SetURL before binding only stores";
    ASSERT_TRUE(label.SubclassDlgItem(IDC_SUPPORT, &dlg));
    EXPECT_EQ(WindowText(label), "mailto:support@quorvel.example.org");
    EXPECT_EQ(label.m_strURL.str(), "mailto:support@quorvel.example.org");
    EXPECT_EQ(TipText(label), "mailto:support@quorvel.example.org");
}

TEST_F(LinkLabelTest, SetUrlAfterBindingChangesTargetAndTipButNotTextOrToolRect)
{
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_SUPPORT, &dlg));
    // Both rectangles are taken after binding, so they already hold the fitted size. The new
    // target is longer than the text by "mailto:", and a fit to the target instead of the text
    // would show as a change.
    CRect tool = ToolRect(label);
    CRect window = RectInParent(label);

    label.SetURL("mailto:" SUPPORT_ADDRESS);
    EXPECT_EQ(WindowText(label), SUPPORT_ADDRESS);
    EXPECT_EQ(label.m_strURL.str(), "mailto:" SUPPORT_ADDRESS);
    EXPECT_EQ(TipText(label), "mailto:" SUPPORT_ADDRESS);
    EXPECT_EQ(ToolRect(label), tool);
    EXPECT_EQ(RectInParent(label), window) << "fitted to the same text";
}

// Link, visited and hover colours in rendered pixels, over the dialog's own
// background: the label fills nothing.
TEST_F(LinkLabelTest, PaintsInTheColourOfItsState)
{
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));
    CRect area = RectInParent(label);

    QImage image = Grab();
    EXPECT_TRUE(HasPixel(image, area, kLink));
    EXPECT_FALSE(HasPixel(image, area, kVisited));
    // A pixel three columns left of the label shows the plain dialog background. The label's last
    // column in its top row, where no glyph or underline is expected, must have the same colour.
    QColor face = image.pixelColor(area.left - 3, area.top + 1);
    EXPECT_EQ(image.pixelColor(area.right - 1, area.top), face) << "a background was filled";

    label.SetVisitedState(TRUE);
    image = Grab();
    EXPECT_TRUE(HasPixel(image, area, kVisited));
    EXPECT_FALSE(HasPixel(image, area, kLink));

    // Set directly instead of through the poll. The label is still visited, so this also shows in
    // pixels that hover wins over visited.
    label.m_bMouseOver = TRUE;
    image = Grab();
    EXPECT_TRUE(HasPixel(image, area, kHover));
    EXPECT_FALSE(HasPixel(image, area, kVisited));

    // The colour request the dialog passes back: transparent, no brush.
    CClientDC dc(&label);
    // The request goes to the dialog, as a static would send it, with the DC and the control's
    // window as parameters. The label answers by setting up the DC and returning a brush. Hover is
    // still on from above, so that is the text colour expected.
    HBRUSH brush = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.GetSafeHdc(), (LPARAM)label.m_hWnd);
    EXPECT_EQ(brush, (HBRUSH)::GetStockObject(NULL_BRUSH));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.GetTextColor(), kHover);
}

// The poll runs on timer 1 of the label, which binding starts.
TEST_F(LinkLabelTest, PollFollowsTheCursor)
{
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));
    CRect rect;
    label.GetWindowRect(&rect);
    QCursor::setPos(rect.CenterPoint().x, rect.CenterPoint().y);
    // The timer message is sent by hand right after the cursor is moved, so the test needn't wait
    // for the real timer.
    label.SendMessage(WM_TIMER, 1, 0);
    EXPECT_TRUE(label.m_bMouseOver);
    QCursor::setPos(rect.right + 5, rect.bottom + 5);
    label.SendMessage(WM_TIMER, 7, 0);
    EXPECT_FALSE(label.m_bMouseOver) << "any timer of the label polls";

    // KillTimer succeeds just for a timer that exists, which proves that binding started one with
    // this id.
    EXPECT_TRUE(label.KillTimer(1)) << "timer 1 was not running";
}

TEST_F(LinkLabelTest, TheCursorIsTheHelpProgramsHand)
{
    TestLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));
    // Binding has already loaded the cursor; the explicit call below is therefore the second load
    // and must keep the handle.
    ASSERT_NE(label.m_hCursor, (HCURSOR)NULL);
    EXPECT_EQ(platform::qcursorOf(label.m_hCursor).shape(), Qt::PointingHandCursor);
    HCURSOR first = label.m_hCursor;
    label.LoadLinkCursor();
    EXPECT_EQ(label.m_hCursor, first) << "a second load loads nothing";

    ::SetCursor(NULL);
    // The cursor was cleared just before, so the hand found afterwards can come from this message
    // alone. A nonzero answer means the label has set the cursor itself.
    EXPECT_TRUE(label.SendMessage(WM_SETCURSOR, (WPARAM)label.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), first);
}

TEST_F(LinkLabelTest, WithoutTheHelpProgramThereIsNoCursorAndSetCursorSaysNo)
{
    HMODULE help = ::GetModuleHandle("winhlp32.exe");
    ASSERT_NE(help, (HMODULE)NULL);
    // Must come before binding, because binding is when the cursor is loaded.
    platform::unregisterModule(help);

    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));
    EXPECT_EQ(label.m_hCursor, (HCURSOR)NULL);
    HCURSOR before = ::GetCursor();
    EXPECT_FALSE(label.SendMessage(WM_SETCURSOR, (WPARAM)label.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), before) << "the cursor stays as it was";
}

TEST_F(LinkLabelTest, AClickOnALinkThatCannotBeOpenedStillTurnsItVisited)
{
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));
    EXPECT_FALSE(label.m_bVisited);
    label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    label.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(label.m_bVisited);
    EXPECT_TRUE(desktop.CallsAfterAWhile().empty());
    // By the shell's convention a result above 32 is success and anything up to 32 is an error
    // code.
    EXPECT_LE((UINT_PTR)label.OpenURL(HOMEPAGE_URL, SW_SHOW), 32u) << "the shell's failure comes back";
}

TEST_F(LinkLabelTest, AClickOpensTheTargetWithTheDesktopsHandler)
{
    TestDesktop all("all");
    ASSERT_TRUE(all.ok());
    CLinkLabel home, support;
    ASSERT_TRUE(home.SubclassDlgItem(IDC_HOMEPAGE, &dlg));
    ASSERT_TRUE(support.SubclassDlgItem(IDC_SUPPORT, &dlg));
    support.SetURL("mailto:" SUPPORT_ADDRESS);

    // The press alone opens the link; no button-up is sent here.
    home.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    // Waiting for the first call before the second click fixes the order of the two records. The
    // second wait returns both calls, so this result is simply replaced.
    std::vector<TestDesktop::Call> calls = all.WaitForCalls(1);
    support.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    calls = all.WaitForCalls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].handler, "browser");
    EXPECT_EQ(calls[0].args, std::vector<std::string>{HOMEPAGE_URL});
    EXPECT_EQ(calls[1].handler, "mail");
    EXPECT_EQ(calls[1].args, std::vector<std::string>{"mailto:" SUPPORT_ADDRESS});
    EXPECT_TRUE(home.m_bVisited && support.m_bVisited);
}

// No handler for the URL's scheme: the program registered for web pages runs
// with the URL appended, as one argument whatever it holds; a command line
// that would not fit its buffer is not run.
TEST_F(LinkLabelTest, WithoutASchemeHandlerThePageProgramOpensTheUrl)
{
    TestDesktop html("html");
    ASSERT_TRUE(html.ok());
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));

    // Holds a blank, a quote and what looks like an option and a second address. Split on any of
    // them, the program would receive several arguments instead of one.
    const std::string tricky = "https://quorvel.example.org/a b\"c --new-window file:///etc/passwd";
    EXPECT_GT((UINT_PTR)label.OpenURL(HOMEPAGE_URL, SW_SHOW), 31u);
    EXPECT_GT((UINT_PTR)label.OpenURL(tricky.c_str(), SW_SHOW), 31u);
    std::vector<TestDesktop::Call> calls = html.WaitForCalls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].handler, "browser");
    EXPECT_EQ(calls[0].args, std::vector<std::string>{HOMEPAGE_URL});
    EXPECT_EQ(calls[1].args, std::vector<std::string>{tricky});

    // 28 + 600 = 628 characters, even before the program's command is added.
    std::string longUrl = "https://quorvel.example.org/" + std::string(600, 'x');
    EXPECT_LE((UINT_PTR)label.OpenURL(longUrl.c_str(), SW_SHOW), 32u);
    EXPECT_EQ(html.CallsAfterAWhile().size(), 2u) << "a command cut short was run";
}

TEST_F(LinkLabelTest, ReadRegDefaultServesOneBufferAsKeyAndValue)
{
    TestDesktop html("html");
    ASSERT_TRUE(html.ok());
    CLinkLabel label;
    // Key and result share the buffer, so the key must be used before the result is cleared or
    // written. The first read turns ".htm" into "htmlfile"; the subkey path is appended, and the
    // second read replaces that whole key with the command line.
    TCHAR buffer[2 * MAX_PATH] = ".htm";
    EXPECT_EQ(label.ReadRegDefault(HKEY_CLASSES_ROOT, buffer, buffer), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "htmlfile");
    lstrcat(buffer, "\\shell\\open\\command");
    EXPECT_EQ(label.ReadRegDefault(HKEY_CLASSES_ROOT, buffer, buffer), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer), html.folder() + "/record-call browser \"%1\"");
    EXPECT_EQ(label.ReadRegDefault(HKEY_CLASSES_ROOT, ".nothing", buffer), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(buffer, "") << "cleared even when the key is missing";
}
