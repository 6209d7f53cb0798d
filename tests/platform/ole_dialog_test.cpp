// Controls hosted by the framework's windows: a dialog template item named by
// CLSID creates the registered control, a CWnd bound by DDX_Control calls it,
// failures to create end DoModal with -1, the control goes with the dialog,
// a failing call in a handler is reported in a message box while the dialog
// carries on, and CWnd::CreateControl makes a control in any parent.
#include "afxwin.h"
#include "diagnostics.h"
#include "message_boxes.h"
#include "ole_fake_dispatch.h"
#include "user_internal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using oletest::FakeDispatch;

namespace {

// Runs dialogs from templates whose control item carries a CLSID as its class name, and checks
// what reaches the fake control behind it. The fixture registers the templates and a factory;
// DoModal creates the windows, OnInitDialog binds m_ctl to the hosted control, and the test's
// onInit callback then makes calls or posts clicks. The fake records each call and gives prepared
// answers, and an extra reference keeps it readable after the dialog has gone. Other tests take
// away the factory or the container, or use a bare CWnd without a dialog.
const char* const kFakeClsidText = "{6A5B4C3D-2E1F-4071-8293-A4B5C6D7E8F9}";
const char* const kUnknownClsidText = "{DEADBEEF-0000-1111-2222-333344445555}";
enum { IDC_GO = 1011, IDC_DONE = 1012, IDC_CTL = 1015 };
enum { IDD_HOST = 9301, IDD_UNKNOWN = 9302 };

CLSID fakeClsid()
{
    CLSID id;
    CLSIDFromString(kFakeClsidText, &id);
    return id;
}

const DLGITEM_DATA kHostItems[] = {
    {WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 5, 5, 50, 14, IDC_GO, "BUTTON", "Go"},
    {WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 60, 5, 50, 14, IDC_DONE, "BUTTON", "Done"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 25, 36, 15, IDC_CTL, kFakeClsidText, ""},
};
// The item count, 3 here and 1 in the other template, is written by hand and has to follow the
// length of the item array.
const DLGTEMPLATE_DATA kHostTemplate = {WS_POPUP | DS_SETFONT, 0,          0, 0,   150, 60, "Host", 9, 0, 0, 0,
                                        "Times New Roman",     kHostItems, 3, TRUE};
const DLGITEM_DATA kUnknownItems[] = {
    {WS_CHILD | WS_VISIBLE, 0, 5, 25, 36, 15, IDC_CTL, kUnknownClsidText, ""},
};
const DLGTEMPLATE_DATA kUnknownTemplate = {
    WS_POPUP | DS_SETFONT, 0, 0, 0, 150, 60, "Unknown", 9, 0, 0, 0, "Times New Roman", kUnknownItems, 1, TRUE};

class HostDialog : public CDialog {
public:
    explicit HostDialog(UINT id) : CDialog(id) {}

    CWnd m_ctl;
    std::function<void(HostDialog&)> onInit;
    bool reachedEndOfGo = false;

    // DDX_Control attaches m_ctl to the host window on the first exchange; before that m_ctl has
    // no window to call through.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_CTL, m_ctl);
    }
    BOOL OnInitDialog() override
    {
        // The base class runs the data exchange, so it comes first: onInit may use m_ctl straight
        // away.
        CDialog::OnInitDialog();
        if (onInit)
            onInit(*this);
        return TRUE;
    }
    // Posted rather than sent: the click waits in the queue until OnInitDialog has returned and
    // the modal loop runs, and several clicks are handled in the order they were posted.
    void click(int id)
    {
        PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    }

protected:
    afx_msg void OnGo()
    {
        BOOL started = FALSE;
        // A failing call throws out of the handler, so the flag on the next line is set only when
        // the call succeeded.
        m_ctl.InvokeHelper(15, DISPATCH_METHOD, VT_BOOL, &started, NULL);
        reachedEndOfGo = true;
    }
    afx_msg void OnDone() { EndDialog(IDOK); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HostDialog, CDialog)
ON_BN_CLICKED(IDC_GO, OnGo)
ON_BN_CLICKED(IDC_DONE, OnDone)
END_MESSAGE_MAP()

class OleDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDialogTemplate(IDD_HOST, &kHostTemplate);
        RegisterDialogTemplate(IDD_UNKNOWN, &kUnknownTemplate);
        // A control that cannot be made is reported under "ole", which is off
        // by default.
        platform::diag::configure("ole");
        AfxEnableControlContainer();
        // The object leaves here with two references, one for the container and one for the test.
        // After the control is released a count of 1 is therefore expected, not 0.
        RegisterControlFactory(fakeClsid(), [this](HWND) -> IDispatch* {
            made = new FakeDispatch;
            made->AddRef();  // the test's own reference, to look at it afterwards
            return made;
        });
    }
    void TearDown() override
    {
        UnregisterControlFactory(fakeClsid());
        platform::setControlContainerEnabled(false);
        platform::diag::configure("");
        // Null when no control was made, as in the tests where creation fails.
        if (made)
            made->Release();
    }

    FakeDispatch* made = nullptr;
    MessageBoxes boxes;
};

TEST_F(OleDialogTest, ABoundWindowCallsTheControlAndTheDialogReleasesIt)
{
    HostDialog dlg(IDD_HOST);
    LPDISPATCH list = nullptr;
    BOOL started = FALSE;
    dlg.onInit = [&](HostDialog& d) {
        made->answerDispatch(1, new FakeDispatch);
        VARIANT yes;
        VariantInit(&yes);
        yes.vt = VT_BOOL;
        yes.boolVal = VARIANT_TRUE;
        // Prepares the answer for member 15, the one InvokeHelper calls below. VARIANT_TRUE is -1,
        // while the caller's BOOL must come out as TRUE, which is 1, so the conversion is tested
        // too.
        VariantCopy(&made->answers[15].result, &yes);

        d.m_ctl.SetProperty(2, VT_I2, 1);
        d.m_ctl.SetProperty(5, VT_BSTR, "c:\\test1.wav");
        // The returned interface carries a reference that belongs to the caller, hence the Release
        // after the dialog.
        d.m_ctl.GetProperty(1, VT_DISPATCH, &list);
        d.m_ctl.InvokeHelper(15, DISPATCH_METHOD, VT_BOOL, &started, NULL);
        // Ending the dialog during initialisation makes DoModal return IDOK without any user
        // input.
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_NE(made, nullptr);
    // Two property puts, one get and one method call, recorded in the order they were made.
    ASSERT_EQ(made->calls.size(), 4u);
    EXPECT_EQ(made->calls[0].id, 2);
    EXPECT_EQ(made->calls[0].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(made->calls[0].args[0].vt, VT_I2);
    EXPECT_EQ(made->calls[1].args[0].text, "c:\\test1.wav");
    EXPECT_EQ(made->calls[2].flags, DISPATCH_PROPERTYGET);
    EXPECT_EQ(made->calls[3].flags, DISPATCH_METHOD);
    EXPECT_EQ(started, TRUE);
    ASSERT_NE(list, nullptr);
    list->Release();

    EXPECT_EQ(dlg.m_ctl.m_hWnd, nullptr) << "the window went with the dialog";
    EXPECT_EQ(made->refs(), 1u) << "only the test's reference is left";
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(OleDialogTest, AFailingCallInAHandlerIsReportedAndTheDialogCarriesOn)
{
    HostDialog dlg(IDD_HOST);
    dlg.onInit = [&](HostDialog& d) {
        made->answerFailure(15, DISP_E_EXCEPTION, "The capture device was unplugged.", "Capture");
        // Both clicks are queued before either is handled. Go fails and brings up the message box;
        // Done can end the dialog only if the modal loop survived the exception.
        d.click(IDC_GO);
        d.click(IDC_DONE);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK) << "the Done click after the failure still ended the dialog";
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"The capture device was unplugged."});
    EXPECT_FALSE(dlg.reachedEndOfGo) << "the failing call left the handler";
}

TEST_F(OleDialogTest, AnUnregisteredClassFailsTheDialogWithOneLine)
{
    HostDialog dlg(IDD_UNKNOWN);
    testing::internal::CaptureStderr();
    // DoModal gives -1 when the dialog could not be created, which keeps it apart from an id
    // passed to EndDialog.
    EXPECT_EQ(dlg.DoModal(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(kUnknownClsidText), std::string::npos) << err;
}

TEST_F(OleDialogTest, WithoutTheContainerNoControlIsCreated)
{
    // Undoes the enabling in SetUp; the factory stays registered, so only the switched-off
    // container can be the cause.
    platform::setControlContainerEnabled(false);
    HostDialog dlg(IDD_HOST);
    bool initialised = false;
    dlg.onInit = [&](HostDialog&) { initialised = true; };
    testing::internal::CaptureStderr();
    EXPECT_EQ(dlg.DoModal(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(kFakeClsidText), std::string::npos) << err;
    // The failure comes while the items are being created, before OnInitDialog, so neither the
    // callback nor the factory has run.
    EXPECT_FALSE(initialised);
    EXPECT_EQ(made, nullptr);
}

TEST_F(OleDialogTest, CreateControlMakesAControlInAnyParent)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OleDialogTestParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "OleDialogTestParent", "parent", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    ASSERT_NE(parent, nullptr);

    CWnd ctl;
    // Left, top, right and bottom, not a width and height: 74 - 20 gives the 54 and 54 - 30 the 24
    // checked below.
    RECT r = {20, 30, 74, 54};
    ASSERT_TRUE(ctl.CreateControl(fakeClsid(), "capture", WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(parent), 77));
    EXPECT_EQ(::GetParent(ctl.m_hWnd), parent);
    EXPECT_EQ(::GetDlgCtrlID(ctl.m_hWnd), 77);
    char text[32] = "";
    ::GetWindowTextA(ctl.m_hWnd, text, sizeof text);
    EXPECT_STREQ(text, "capture");
    RECT wr;
    ::GetWindowRect(ctl.m_hWnd, &wr);
    EXPECT_EQ(wr.right - wr.left, 54);
    EXPECT_EQ(wr.bottom - wr.top, 24);

    // The value travels through variable arguments, where nothing converts it to the stated type;
    // MFC reads a long for VT_I4, hence the suffix.
    ctl.SetProperty(8, VT_I4, 2L);
    ASSERT_EQ(made->calls.size(), 1u);
    EXPECT_EQ(made->calls[0].args[0].vt, VT_I4);
    EXPECT_EQ(made->calls[0].args[0].number, 2);

    ctl.DestroyWindow();
    EXPECT_EQ(made->refs(), 1u) << "destroying the window released the control";

    CWnd other;
    // From here on the class is unknown. TearDown unregisters it a second time, so removing an
    // absent entry has to be harmless.
    UnregisterControlFactory(fakeClsid());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(other.CreateControl(fakeClsid(), NULL, WS_CHILD, r, CWnd::FromHandle(parent), 78));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(other.m_hWnd, nullptr);
    DestroyWindow(parent);
}

TEST_F(OleDialogTest, AWindowWithoutAControlRaisesInsteadOfCrashing)
{
    CWnd none;
    short n = 0;
    try {
        none.GetProperty(1, VT_I2, &n);
        // Reached only if GetProperty returned normally, which would let a missing control pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (CException* e) {
        auto* ole = dynamic_cast<COleException*>(e);
        ASSERT_NE(ole, nullptr);
        EXPECT_EQ(ole->m_sc, E_NOINTERFACE);
        char msg[128] = "";
        ole->GetErrorMessage(msg, sizeof msg);
        EXPECT_STREQ(msg, "The window hosts no automation control.");
        // MFC exceptions are thrown by pointer, and the handler that ends one must delete it.
        e->Delete();
    }
}

}  // namespace
