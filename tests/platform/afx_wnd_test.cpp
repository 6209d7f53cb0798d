// The framework's window classes: message maps and reflection, data
// exchange, modal dialogs, exceptions in handlers, owner drawing.
#include "dialog_template.h"
#include "diagnostics.h"
#include "message_boxes.h"
#include "user_testing.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace usertest;

namespace {

// The dialog tests build a CTestDlg on the stack and hand it to runModal, which arms a timer,
// enters DoModal and lets the timer run the test's lambda inside the modal loop before ending the
// dialog. Windows are created from the templates g_registrar registers at static initialization,
// and the exchange in DoDataExchange then ties the member controls and values to them. Handlers
// and overrides only leave traces, in counters and in `events`, which the tests read from the
// lambda or after the loop has ended. Window handles are good only while that loop runs, so
// pictures and rectangles are taken inside it. The runtime-class and menu tests at the end need no
// dialog on screen.
enum {
    IDD_TEST = 9100,
    IDD_BROKEN = 9101,
    IDC_LABEL = 1001,
    IDC_TINT = 1002,
    IDC_R1 = 1003,
    IDC_R2 = 1004,
    IDC_FRAME = 1005,
    IDC_R3 = 1006,
    IDC_TEXT = 1007,
    IDC_DRAWN = 1008,
    IDC_THROW = 1009,
    IDC_NEXT = 1010,
};

// Order matters here. WS_GROUP on IDC_R1 opens the radio group and WS_GROUP on IDC_TEXT closes it,
// so the group box lies inside the run that DDX_Radio walks. IDC_LABEL has SS_NOTIFY and reports
// real clicks, while IDC_TINT does not.
const DLGITEM_DATA kItems[] = {
    {WS_VISIBLE | SS_LEFT | SS_NOTIFY, 0, 5, 5, 80, 12, IDC_LABEL, "STATIC", "Caption text"},
    {WS_VISIBLE | SS_LEFT, 0, 5, 20, 80, 12, IDC_TINT, "STATIC", "Tinted WWWW"},
    {WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 5, 40, 50, 10, IDC_R1, "BUTTON", "Wave"},
    {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 5, 52, 50, 10, IDC_R2, "BUTTON", "WMA"},
    {WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 5, 64, 50, 10, IDC_R3, "BUTTON", "MP3"},
    {WS_VISIBLE | BS_GROUPBOX, 0, 2, 32, 70, 46, IDC_FRAME, "BUTTON", "Type"},
    {WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 100, 5, 60, 12, IDC_TEXT, "STATIC", "initial"},
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 40, 50, 20, IDC_DRAWN, "BUTTON", "drawn"},
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 65, 50, 14, IDC_THROW, "BUTTON", "throw"},
    {WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 82, 50, 14, IDOK, "BUTTON", "OK"},
};

const DLGTEMPLATE_DATA kTemplate = ModalTemplate("Afx test", 170, 100, kItems);

// The first entry is a valid static, so creation gets past the dialog itself and fails on a
// control, whose class name the report must then contain.
const DLGITEM_DATA kBrokenItems[] = {
    {WS_VISIBLE, 0, 1, 1, 10, 10, 1, "STATIC", "x"},
    {WS_VISIBLE, 0, 1, 1, 10, 10, 2, "NotAClass", ""},
};
const DLGTEMPLATE_DATA kBroken = {
    WS_POPUP | DS_SETFONT, 0, 0, 0, 50, 50, "broken", 9, 0, FALSE, 1, "Times New Roman", kBrokenItems, 2, FALSE};

// The constructor runs during static initialization, before a test can ask for a template by its
// id. It passes addresses of objects defined above it in this file, so g_registrar has to stay
// below them to see them initialized.
struct Registrar {
    Registrar()
    {
        RegisterDialogTemplate(IDD_TEST, &kTemplate);
        RegisterDialogTemplate(IDD_BROKEN, &kBroken);
    }
} g_registrar;

const COLORREF kTint = RGB(0, 150, 0);
const COLORREF kParentText = RGB(0, 0, 240);

// A static that answers its colour request itself.
class CTint : public CStatic {
public:
    // The brush exists before a window is attached and lives as long as the control object, which
    // matters because CtlColor gives out its raw handle for painting.
    CTint() { m_brush.CreateSolidBrush(kTint); }
    int presubclassed = 0;
    int clicks = 0;

protected:
    // Counts bindings: the framework calls this once for each time the object is attached to a
    // window.
    void PreSubclassWindow() override
    {
        ++presubclassed;
        CStatic::PreSubclassWindow();
    }
    // The returned brush becomes the static's background. Transparent mode keeps the text cells
    // from being painted over it in the DC's background colour. No text colour is set here, which
    // leaves that choice to the parent.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT)
    {
        pDC->SetBkMode(TRANSPARENT);
        return (HBRUSH)m_brush.GetSafeHandle();
    }
    afx_msg void OnClicked() { ++clicks; }
    CBrush m_brush;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTint, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class CPainted : public CButton {
public:
    void PreSubclassWindow() override
    {
        // The owner-draw type is added before the button first paints. Nothing needs removing
        // because the template's BS_PUSHBUTTON is 0, so 0 | 0x0B gives exactly BS_OWNERDRAW;
        // another starting type would have to be masked out first.
        ModifyStyle(0, BS_OWNERDRAW, 0);
        CButton::PreSubclassWindow();
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        // The DC belongs to whoever sent the draw request, so it is only wrapped, not owned. The
        // local brush is deleted when the method returns.
        CDC* dc = CDC::FromHandle(dis->hDC);
        CBrush br;
        br.CreateSolidBrush(RGB(250, 0, 250));
        dc->FillRect(&dis->rcItem, &br);
    }
    int draws = 0;
};

class CTestDlg : public CDialog {
public:
    CTestDlg(CWnd* pParent = NULL) : CDialog(IDD_TEST, pParent) {}

    CTint m_tint;
    CPainted m_drawn;
    // Zero-based position within the radio group, not a control id: 1 means IDC_R2, and -1 means
    // that none is checked.
    int m_nRadio = 1;
    CString m_strText = "from member";
    std::vector<std::string> events;
    // Called at the end of OnInitDialog, when the controls are already bound and loaded but the
    // modal loop has not yet run the timer's lambda.
    std::function<void(CTestDlg*)> onInit;
    int destroyCalls = 0;

    // Recording the call shows that ending a modal dialog goes through this virtual and does not
    // destroy the window behind the object's back.
    BOOL DestroyWindow() override
    {
        ++destroyCalls;
        events.push_back("DestroyWindow");
        return CDialog::DestroyWindow();
    }

protected:
    // Runs for loading and for saving, with pDX carrying the direction. The DDX_Control lines
    // attach on the first pass and leave an attached control alone afterwards. DDX_Radio must be
    // given the button that has WS_GROUP, since it counts from there.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_TINT, m_tint);
        DDX_Control(pDX, IDC_DRAWN, m_drawn);
        DDX_Radio(pDX, IDC_R1, m_nRadio);
        DDX_Text(pDX, IDC_TEXT, m_strText);
    }
    BOOL OnInitDialog() override
    {
        // The base call performs the first exchange in the load direction, so it must come before
        // the hook, which expects bound controls.
        CDialog::OnInitDialog();
        events.push_back("OnInitDialog");
        if (onInit)
            onInit(this);
        return TRUE;
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        // The base call has to come first: it reflects the request to the child and returns the
        // child's brush if there is one. Setting the text colour afterwards and returning hbr
        // unchanged combines both answers, the brush from the child and the text colour from the
        // parent.
        HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
        if (nCtlColor == CTLCOLOR_STATIC)
            pDC->SetTextColor(kParentText);
        return hbr;
    }
    // Mapped for both IDC_TINT and IDC_LABEL, so a tint click that escaped reflection would add a
    // second event.
    afx_msg void OnLabelClicked() { events.push_back("parent saw STN_CLICKED"); }
    afx_msg void OnThrow() { AfxThrowNotSupportedException(); }
    afx_msg void OnTimer(UINT_PTR id)
    {
        events.push_back("OnTimer");
        CDialog::OnTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_WM_CTLCOLOR()
ON_STN_CLICKED(IDC_TINT, OnLabelClicked)
ON_STN_CLICKED(IDC_LABEL, OnLabelClicked)
ON_BN_CLICKED(IDC_THROW, OnThrow)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Afx Test App") {}
};
// The application's name is what the error box for an uncaught handler exception is expected to
// show as its caption.
CTestApp g_app;

// Runs a dialog modally; `during` runs inside its loop and then ends it.
INT_PTR runModal(CDialog& dlg, std::function<void()> during, int endWith = IDCANCEL)
{
    // The timer must be armed before DoModal, which blocks until the dialog ends. That blocking
    // also keeps the captured reference to dlg, and the caller's locals used by `during`, alive
    // while the callback runs.
    QTimer::singleShot(50, [&dlg, during, endWith] {
        if (during)
            during();
        // `during` may have ended the dialog itself, for example by sending IDOK. Checking `ended`
        // keeps that first result from being replaced by endWith.
        auto* d = platform::user::stateOf<platform::user::DialogState>(platform::user::lookup(dlg.m_hWnd));
        if (d && !d->ended)
            dlg.EndDialog(endWith);
    });
    return dlg.DoModal();
}

class AfxWnd : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test may have pointed this at a dialog on its own stack, which is gone by now.
        g_app.m_pMainWnd = nullptr;
        pump();
    }
    // A new fixture is built for each test, so the recorded boxes start out empty and can be
    // counted exactly.
    MessageBoxes boxes;
};

TEST_F(AfxWnd, FirstExchangeBindsOnceAndLoadsMembers)
{
    CTestDlg dlg;
    dlg.onInit = [](CTestDlg* d) {
        EXPECT_EQ(d->m_tint.presubclassed, 1);
        EXPECT_EQ(CWnd::FromHandlePermanent(d->m_tint.m_hWnd), &d->m_tint);
        EXPECT_EQ(d->m_drawn.GetButtonStyle() & BS_TYPEMASK, (UINT)BS_OWNERDRAW);
        // Radio 1 of the group: the group box in the run takes no index.
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_R1), 0u);
        // m_nRadio starts at 1, which selects the second radio of the group.
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_R2), 1u);
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_R3), 0u);
        CString t;
        d->GetDlgItemText(IDC_TEXT, t);
        // The member's text has replaced the template's "initial", so the first exchange went from
        // members to controls.
        EXPECT_EQ(t, "from member");
        // Binding again to the same window changes nothing.
        EXPECT_TRUE(d->m_tint.SubclassDlgItem(IDC_TINT, d));
        EXPECT_EQ(d->m_tint.presubclassed, 1);
    };
    runModal(dlg, [&] {
        // A click on the last radio, then the save direction reads it back.
        ::SendMessage(::GetDlgItem(dlg.m_hWnd, IDC_R3), BM_CLICK, 0, 0);
        dlg.SetDlgItemText(IDC_TEXT, "typed");
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        // IDC_R1, IDC_R2 and IDC_R3 count as 0, 1 and 2.
        EXPECT_EQ(dlg.m_nRadio, 2);
        EXPECT_EQ(dlg.m_strText, "typed");
        // None checked reads back as -1.
        ::SendMessage(::GetDlgItem(dlg.m_hWnd, IDC_R3), BM_SETCHECK, BST_UNCHECKED, 0);
        // BM_SETCHECK changes only the button it is sent to, so clearing the last radio does not
        // check another one.
        dlg.UpdateData(TRUE);
        EXPECT_EQ(dlg.m_nRadio, -1);
        // A second exchange does not bind again.
        EXPECT_EQ(dlg.m_tint.presubclassed, 1);
    });
    EXPECT_EQ(dlg.m_tint.m_hWnd, nullptr);  // detached with the window
}

TEST_F(AfxWnd, ReflectedColourComesBackToTheParentHandler)
{
    CTestDlg dlg;
    QImage img;
    QRect tint, label;
    runModal(dlg, [&] {
        img = grab(dlg.m_hWnd);
        tint = childRect(dlg.m_tint.m_hWnd);
        label = childRect(::GetDlgItem(dlg.m_hWnd, IDC_LABEL));
    });
    ASSERT_FALSE(img.isNull());
    // The child's brush fills it, the parent's text colour writes on it.
    QRect band(tint.left() + 1, tint.bottom() - 2, tint.width() - 2, 2);
    // The band is two rows just above the bottom row, inset by one pixel at each side and clear of
    // the text. With a bottom of 19 it covers rows 17 and 18, and each of its pixels must have the
    // brush colour.
    EXPECT_EQ(countColor(img, band, rgbOf(kTint)), band.width() * band.height());
    EXPECT_GT(countNear(img, tint, rgbOf(kParentText)), 5);
    // A plain static gets no brush but the parent's text colour.
    EXPECT_EQ(countColor(img, label, rgbOf(kTint)), 0);
    EXPECT_GT(countNear(img, label, rgbOf(kParentText)), 5);
}

// IDC_TINT lacks SS_NOTIFY, so its notification is sent by hand with id and code in wParam and the
// control's handle in lParam. IDC_LABEL gets a real mouse click. Exactly one parent event in total
// means the first was consumed by the child.
TEST_F(AfxWnd, ControlNotificationsAreReflectedFirst)
{
    CTestDlg dlg;
    runModal(dlg, [&] {
        // The bound static takes its own click; the parent never sees it.
        ::SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TINT, STN_CLICKED), (LPARAM)dlg.m_tint.m_hWnd);
        EXPECT_EQ(dlg.m_tint.clicks, 1);
        // An unbound one goes to the parent's map.
        HWND label = ::GetDlgItem(dlg.m_hWnd, IDC_LABEL);
        QTest::mouseClick(platform::widgetOf(label), Qt::LeftButton, {}, QPoint(2, 2));
    });
    EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "parent saw STN_CLICKED"), 1);
}

TEST_F(AfxWnd, OwnerDrawReachesTheControlsDrawItem)
{
    CTestDlg dlg;
    QImage img;
    QRect r;
    runModal(dlg, [&] {
        img = grab(dlg.m_hWnd);
        r = childRect(dlg.m_drawn.m_hWnd);
    });
    // Showing the window and grabbing it may each paint, so only a lower bound is fixed.
    EXPECT_GE(dlg.m_drawn.draws, 1);
    EXPECT_EQ(countColor(img, r, qRgb(250, 0, 250)), r.width() * r.height());
}

TEST_F(AfxWnd, ExceptionInHandlerIsReportedAndTheWindowCarriesOn)
{
    CTestDlg dlg;
    bool aliveAfter = false;
    runModal(dlg, [&] {
        ::SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_THROW, BN_CLICKED),
                      (LPARAM)::GetDlgItem(dlg.m_hWnd, IDC_THROW));
        aliveAfter = ::IsWindow(dlg.m_hWnd) && dlg.UpdateData(TRUE);
    });
    // A fatal check, because the next lines index the first element.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.captions[0], "Afx Test App");
    EXPECT_EQ(boxes.texts[0], "An unsupported operation was attempted.");
    EXPECT_TRUE(aliveAfter);
}

TEST_F(AfxWnd, ModalDialogDisablesTheMainWindowAndEndsThroughItsVirtuals)
{
    CTestDlg mainDlg;
    // A dialog created without a parent takes this window as its owner, and that owner is what
    // gets disabled during the inner loop.
    g_app.m_pMainWnd = &mainDlg;
    INT_PTR inner = 0;
    bool mainDisabled = false;
    int ticksDuringInner = 0;
    // The timer belongs to the outer window. Its ticks arriving during the inner loop show that a
    // disabled window still receives its messages.
    mainDlg.onInit = [&](CTestDlg* d) { d->SetTimer(1, 10, NULL); };
    runModal(
        mainDlg,
        [&] {
            CTestDlg about;  // no parent: owned by the main window
            // An index is kept instead of an iterator because ticks append to the vector while the
            // inner dialog runs, and a reallocation would invalidate an iterator.
            size_t before = mainDlg.events.size();
            inner = runModal(about, [&] {
                QTest::qWait(150);
                mainDisabled = !mainDlg.IsWindowEnabled();
                // Only the member changes; the buttons still show IDC_R2. The save exchange in
                // OnOK therefore overwrites this 0 with 1.
                about.m_nRadio = 0;
                // OnOK reads the data back, then ends with IDOK.
                ::SendMessage(about.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
            ticksDuringInner = int(std::count(mainDlg.events.begin() + long(before), mainDlg.events.end(), "OnTimer"));
            EXPECT_EQ(about.destroyCalls, 1);
            EXPECT_EQ(about.m_nRadio, 1);  // read back from the buttons by OnOK
        },
        IDOK);
    // The inner runModal was given its default of IDCANCEL, yet IDOK comes back because the dialog
    // had already ended.
    EXPECT_EQ(inner, IDOK);
    EXPECT_TRUE(mainDisabled);
    // A 10 ms timer could fire about 15 times in the 150 ms wait; 8 leaves room for a slow
    // machine.
    EXPECT_GE(ticksDuringInner, 8);
    EXPECT_EQ(mainDlg.destroyCalls, 1);
}

TEST_F(AfxWnd, TemplateAtOriginIsCentredOverItsOwner)
{
    CTestDlg dlg;
    RECT r{}, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // No parent is passed and the main window is null here, so the screen serves as the reference.
    // Comparing centres makes the check independent of the dialog's size.
    runModal(dlg, [&] { dlg.GetWindowRect(&r); });
    // Within the width of a window frame.
    EXPECT_NEAR((r.left + r.right) / 2, (screen.left + screen.right) / 2, 3);
    EXPECT_NEAR((r.top + r.bottom) / 2, (screen.top + screen.bottom) / 2, 3);
}

TEST_F(AfxWnd, BrokenTemplateMakesDoModalFail)
{
    CDialog dlg(IDD_BROKEN);
    platform::diag::configure("dialog");  // the failure is reported under "dialog"
    testing::internal::CaptureStderr();
    INT_PTR r = dlg.DoModal();
    std::string err = testing::internal::GetCapturedStderr();
    platform::diag::configure("");
    EXPECT_EQ(r, -1);
    EXPECT_NE(err.find("NotAClass"), std::string::npos);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    CDialog missing(12345);
    testing::internal::CaptureStderr();
    EXPECT_EQ(missing.DoModal(), -1);
    // Ends the capture begun above; the text itself is not needed.
    testing::internal::GetCapturedStderr();
}

class CDefaultProbe : public CButton {
public:
    bool swallow = false;
    int moves = 0;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        // Skipping the base call withholds the press from the button's own processing, so no click
        // follows and the parent gets no BN_CLICKED.
        if (!swallow)
            CButton::OnLButtonDown(nFlags, point);
    }
    afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDefaultProbe, CButton)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

TEST_F(AfxWnd, DefaultProcessingHandsTheEventBackToTheControl)
{
    for (bool swallow : {false, true}) {
        // A fresh dialog for each round, since the previous one has ended and keeps its modal
        // result.
        CTestDlg dlg;
        CDefaultProbe probe;
        probe.swallow = swallow;
        int clicksSeen = 0;
        runModal(dlg, [&] {
            // The probe is attached by hand because the dialog's exchange knows nothing about it.
            // It has to happen inside the loop, once the OK button exists.
            probe.SubclassDlgItem(IDOK, &dlg);
            QTest::mouseClick(platform::widgetOf(probe.m_hWnd), Qt::LeftButton, {}, QPoint(3, 3));
            // IDOK would end the dialog through OnOK; count whether it did.
            clicksSeen = dlg.m_nModalResult == IDOK ? 1 : 0;
        });
        EXPECT_EQ(clicksSeen, swallow ? 0 : 1) << "swallow " << swallow;
    }
}

TEST(AfxRuntime, DynamicCreationAndKinds)
{
    CObject* o = RUNTIME_CLASS(CWnd)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(o->IsKindOf(RUNTIME_CLASS(CDialog)));
    // CreateObject allocates on the heap and the caller owns the result; CObject's virtual
    // destructor makes deleting through the base pointer correct.
    delete o;
    CDialog d;
    EXPECT_STREQ(d.GetRuntimeClass()->m_lpszClassName, "CDialog");
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(RUNTIME_CLASS(CDialog)->CreateObject(), nullptr);  // not dynamically creatable
    EXPECT_EQ(CRuntimeClass::FromName("CWnd"), RUNTIME_CLASS(CWnd));
}

TEST(AfxMenu, SystemMenuThroughTheFramework)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, NULL, "w", WS_POPUP | WS_SYSMENU, 0, 0, 50, 50, NULL, NULL));
    // FALSE asks for the window's own copy of the system menu, which can be changed; TRUE would
    // reset it to the default.
    CMenu* m = w.GetSystemMenu(FALSE);
    ASSERT_NE(m, nullptr);
    // Counts are compared with this start value, so the test does not depend on how many default
    // entries there are.
    UINT n = m->GetMenuItemCount();
    EXPECT_TRUE(m->AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(m->AppendMenu(MF_STRING, 0x10, "&About"));
    EXPECT_EQ(m->GetMenuItemCount(), n + 2);
    CString s;
    m->GetMenuString(0x10, s, MF_BYCOMMAND);
    EXPECT_EQ(s, "&About");
    w.DestroyWindow();
    EXPECT_EQ(w.m_hWnd, nullptr);
}

}  // namespace
