// The Help dialog opened from the main window's Help button: its links, the
// ways to close it, and what its button and links open, on a desktop of the
// test's own.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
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
#include "recorder_window.h"
#include "run_dialog.h"
#include "resource.h"
#include "test_desktop.h"
#include "help_info_dlg.h"
#include "recorder_dlg.h"

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("test_help") {}
};
CTestApp theTestApp;

// Clicks the main window's Help button and runs inHelp inside the Help
// dialog's loop with the dialog's object; returns once the dialog is gone.
// inHelp must end the dialog.
void WithHelpDialog(CRecorderDlg& main, const std::function<void(CHelpInfoDlg&)>& inHelp)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        HWND active = ::GetActiveWindow();
        CHelpInfoDlg* help = dynamic_cast<CHelpInfoDlg*>(CWnd::FromHandlePermanent(active));
        ASSERT_NE(help, nullptr) << "no Help dialog is active";
        ran = true;
        inHelp(*help);
        // A dialog that inHelp failed to end is ended, so the test goes on.
        HWND left = help->m_hWnd;
        QTimer::singleShot(2000, [left] {
            if (::IsWindow(left)) {
                ADD_FAILURE() << "the Help dialog stayed open";
                ::EndDialog(left, IDCANCEL);
            }
        });
    });
    main.GetDlgItem(IDC_HELPBTN)->SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(ran);
}

void ClickLabel(CWnd& label)
{
    label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    label.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// Presses and releases a key on the focused control.
void Key(Qt::Key key)
{
    QWidget* target = platform::widgetOf(::GetFocus());
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, key);
}

}  // namespace

class HelpDialog : public RecorderWindow {};

// Esc, the caption's close box and the closing button each end the dialog
// and give the main window back its input.
TEST_F(HelpDialog, EveryWayOfClosingReturnsToTheMainWindow)
{
    const struct {
        const char* way;
        std::function<void(CHelpInfoDlg&)> close;
    } ways[] = {
        {"Esc", [](CHelpInfoDlg& d) { QTest::keyClick(platform::widgetOf(::GetFocus()), Qt::Key_Escape); }},
        {"close box", [](CHelpInfoDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"closing button", [](CHelpInfoDlg& d) { d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0); }},
    };
    CRecorderDlg main;
    RunDialog(main, [&] {
        for (const auto& w : ways) {
            SCOPED_TRACE(w.way);
            bool mainEnabled = true;
            HWND helpWnd = NULL;
            WithHelpDialog(main, [&](CHelpInfoDlg& help) {
                helpWnd = help.m_hWnd;
                mainEnabled = main.IsWindowEnabled();
                EXPECT_EQ(help.GetOwner(), &main);
                w.close(help);
            });
            EXPECT_FALSE(mainEnabled) << "the main window took input under the Help dialog";
            EXPECT_FALSE(::IsWindow(helpWnd)) << "the Help dialog is still there";
            EXPECT_TRUE(main.IsWindowEnabled());
        }
    });
}

// The links show their addresses, fitted to them at 18 dialog units from the
// left; the support link opens the mail address; a visited link is fresh at
// the next opening.
TEST_F(HelpDialog, LinksShowTheirAddressesAndStartUnvisited)
{
    CRecorderDlg main;
    RunDialog(main, [&] {
        WithHelpDialog(main, [&](CHelpInfoDlg& help) {
            CRect unit(18, 0, 18, 0);
            ::MapDialogRect(help.m_hWnd, &unit);
            for (CLinkLabel* link : {&help.m_lnkHomePage, &help.m_lnkSupport}) {
                CString text;
                link->GetWindowText(text);
                CRect rect;
                link->GetWindowRect(&rect);
                help.ScreenToClient(&rect);
                CDC* pDC = link->GetDC();
                CFont* pOld = pDC->SelectObject(&link->m_fontLink);
                CSize size = pDC->GetTextExtent(text);
                pDC->SelectObject(pOld);
                link->ReleaseDC(pDC);
                EXPECT_EQ(rect.Width(), size.cx) << text.str();
                EXPECT_EQ(rect.left, unit.left) << text.str();
            }
            CString text, tip;
            help.m_lnkSupport.GetWindowText(text);
            help.m_lnkSupport.m_tooltip.GetText(tip, &help.m_lnkSupport, 1);
            EXPECT_EQ(text.str(), SUPPORT_ADDRESS);
            EXPECT_EQ(help.m_lnkSupport.m_strURL.str(), "mailto:" SUPPORT_ADDRESS);
            EXPECT_EQ(tip.str(), "mailto:" SUPPORT_ADDRESS);
            help.m_lnkHomePage.GetWindowText(text);
            EXPECT_EQ(text.str(), HOMEPAGE_URL);
            EXPECT_EQ(help.m_lnkHomePage.m_strURL.str(), HOMEPAGE_URL);

            help.m_lnkHomePage.SetVisitedState(TRUE);
            help.EndDialog(IDOK);
        });
        WithHelpDialog(main, [&](CHelpInfoDlg& help) {
            EXPECT_FALSE(help.m_lnkHomePage.m_bVisited) << "visited from the last opening";
            help.EndDialog(IDOK);
        });
    });
}

// The Help button opens "help.htm" of the current directory; the links open
// their targets; the dialog stays open throughout. Without a help page in
// the current directory nothing opens, though one lies beside the program.
TEST_F(HelpDialog, ButtonAndLinksOpenThroughTheDesktop)
{
    TestDesktop desktop("all");
    ASSERT_TRUE(desktop.ok());
    QString saved = QDir::currentPath();
    QDir work(QString::fromStdString(desktop.folder()));
    ASSERT_TRUE(work.mkdir(QStringLiteral("run")));
    QFile page(work.filePath(QStringLiteral("run/help.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>help</body></html>\n");
    page.close();

    CRecorderDlg main;
    RunDialog(main, [&] {
        WithHelpDialog(main, [&](CHelpInfoDlg& help) {
            QDir::setCurrent(work.filePath(QStringLiteral("run")));
            std::string cwd = QDir::currentPath().toStdString();
            help.GetDlgItem(IDC_HELPFILE)->SendMessage(BM_CLICK, 0, 0);
            ClickLabel(help.m_lnkSupport);
            ClickLabel(help.m_lnkHomePage);
            std::vector<TestDesktop::Call> calls = desktop.WaitForCalls(3);
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[0].handler, "browser");
            EXPECT_EQ(calls[0].args, std::vector<std::string>{cwd + "/help.htm"});
            EXPECT_EQ(calls[1].handler, "mail");
            EXPECT_EQ(calls[1].args, std::vector<std::string>{"mailto:" SUPPORT_ADDRESS});
            EXPECT_EQ(calls[2].handler, "browser");
            EXPECT_EQ(calls[2].args, std::vector<std::string>{HOMEPAGE_URL});
            EXPECT_TRUE(::IsWindow(help.m_hWnd));

            QDir::setCurrent(QStringLiteral(QUORVEL_BINARY_DIR));
            ASSERT_TRUE(QFile::exists(QStringLiteral("help.htm"))) << "the build puts the page beside the program";
            ASSERT_TRUE(work.mkdir(QStringLiteral("elsewhere")));
            QDir::setCurrent(work.filePath(QStringLiteral("elsewhere")));
            help.GetDlgItem(IDC_HELPFILE)->SendMessage(BM_CLICK, 0, 0);
            EXPECT_EQ(desktop.CallsAfterAWhile().size(), 3u) << "a page was opened from elsewhere";
            EXPECT_TRUE(::IsWindow(help.m_hWnd)) << "a page that cannot be opened left the dialog";
            help.EndDialog(IDOK);
        });
    });
    QDir::setCurrent(saved);
}

// The links follow the buttons in the Tab order and open from the keyboard,
// Enter on one and Space on the other; to assistive technologies they are
// focusable links whose jump action opens them.
TEST_F(HelpDialog, LinksTakeTheFocusAndOpenFromTheKeyboard)
{
    TestDesktop desktop("all");
    ASSERT_TRUE(desktop.ok());
    platform::installAccessibility();
    CRecorderDlg main;
    RunDialog(main, [&] {
        WithHelpDialog(main, [&](CHelpInfoDlg& help) {
            ::SetFocus(help.GetDlgItem(IDC_HELPFILE)->m_hWnd);
            Key(Qt::Key_Tab);
            EXPECT_EQ(::GetFocus(), help.m_lnkHomePage.m_hWnd);
            Key(Qt::Key_Return);
            Key(Qt::Key_Tab);
            EXPECT_EQ(::GetFocus(), help.m_lnkSupport.m_hWnd);
            Key(Qt::Key_Space);
            std::vector<TestDesktop::Call> calls = desktop.WaitForCalls(2);
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].handler, "browser");
            EXPECT_EQ(calls[0].args, std::vector<std::string>{HOMEPAGE_URL});
            EXPECT_EQ(calls[1].handler, "mail");
            EXPECT_EQ(calls[1].args, std::vector<std::string>{"mailto:" SUPPORT_ADDRESS});
            EXPECT_TRUE(::IsWindow(help.m_hWnd)) << "Enter on a link ended the dialog";

            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(platform::widgetOf(help.m_lnkHomePage.m_hWnd));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->role(), QAccessible::Link);
            EXPECT_EQ(a->text(QAccessible::Name).toStdString(), HOMEPAGE_URL);
            EXPECT_TRUE(a->state().focusable);
            ASSERT_NE(a->actionInterface(), nullptr);
            ASSERT_TRUE(a->actionInterface()->actionNames().contains(QStringLiteral("jump")));
            a->actionInterface()->doAction(QStringLiteral("jump"));
            calls = desktop.WaitForCalls(3);
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[2].args, std::vector<std::string>{HOMEPAGE_URL});
            help.EndDialog(IDOK);
        });
    });
}

// The home-page link is fitted to its text and shows the whole address on
// one line: its ink reaches the right end of the fitted window.
TEST_F(HelpDialog, TheHomePageLinkShowsTheWholeAddressOnOneLine)
{
    CRecorderDlg main;
    RunDialog(main, [&] {
        WithHelpDialog(main, [&](CHelpInfoDlg& help) {
            QWidget* link = platform::widgetOf(help.m_lnkHomePage.m_hWnd);
            ASSERT_NE(link, nullptr);
            QImage shot = link->grab().toImage();
            int right = -1;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    QColor c = shot.pixelColor(x, y);
                    if (c.blue() > 150 && c.red() < 120 && c.green() < 120)
                        right = std::max(right, x);
                }
            ASSERT_GE(right, 0) << "no link ink";
            EXPECT_GE(right, shot.width() - 1 - 4) << "the address stops short: wrapped onto a hidden line";
            help.EndDialog(IDOK);
        });
    });
}
