// CDialog (modal and modeless dialogs from registered templates) and dialog
// data exchange.
#include "afxwin.h"
#include "user_hooks.h"

#include <cstdio>
#include <cstdlib>

// ---------------------------------------------------------------- CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_nIDHelp(0), m_lpszTemplateName(nullptr), m_lpDialogTemplate(nullptr), m_pParentWnd(nullptr), m_nModalResult(-1)
{}

// Just records the template and parent; the window is made later by DoModal. The id also serves as
// the help id.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_nIDHelp = nIDTemplate;
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog()
{
    // Destroys the window only if the permanent map ties it to this object. In a destructor the
    // virtual call no longer reaches a derived class's DestroyWindow.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

const DLGTEMPLATE_DATA* CDialog::FindTemplate() const
{
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    // An explicit template was preferred above. Here only a number packed into the pointer by
    // MAKEINTRESOURCE can be looked up; a real string name gives null.
    if (m_lpszTemplateName && IS_INTRESOURCE(m_lpszTemplateName))
        return FindDialogTemplate(UINT(uintptr_t(m_lpszTemplateName)));
    return nullptr;
}

// Finds the window that will own the dialog and be disabled while it runs. It may return null, and
// DoModal then runs without an owner.
HWND CDialog::PreModal()
{
    HWND hWnd = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!hWnd) {
        // With no parent the application's main window owns the dialog
        // (unless the dialog is the main window itself).
        CWnd* pMain = AfxGetMainWnd();
        if (pMain && pMain != this)
            hWnd = pMain->GetSafeHwnd();
    }
    // A popup cannot be owned by a child window.
    while (hWnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

// Disables the owner, creates the dialog, runs its loop, then hides it, re-enables and activates
// the owner, and destroys the window last. Returns -1 if there is no template or the window could
// not be created.
INT_PTR CDialog::DoModal()
{
    const DLGTEMPLATE_DATA* tpl = FindTemplate();
    if (!tpl) {
        platform::diag::print(platform::diag::Category::Dialog, "no template %u", m_nIDHelp);
        return -1;
    }
    HWND hWndParent = PreModal();
    bool enableParent = false;
    // An owner that was already disabled, say by an outer modal dialog, is left alone here and is
    // not enabled afterwards either.
    if (hWndParent && ::IsWindowEnabled(hWndParent)) {
        ::EnableWindow(hWndParent, FALSE);
        enableParent = true;
    }
    // Clears the result of an earlier run, as the same object may be shown again; -1 means that no
    // result has been set yet.
    m_nModalResult = -1;
    // The creation call carries no pointer to this object, so the hook is what ties the new window
    // to it, early enough for WM_INITDIALOG to reach the class. It must be removed straight after
    // creation.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), tpl, hWndParent, nullptr, 0);
    AfxUnhookWindowCreate();
    if (hWnd && ::IsWindow(hWnd)) {
        INT_PTR r = platform::user::runModalLoop(hWnd);
        // A result recorded by CDialog::EndDialog takes precedence; the loop's value is used only
        // when none was set.
        if (m_nModalResult == -1)
            m_nModalResult = int(r);
        if (::IsWindow(hWnd))
            ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner is enabled before the dialog is destroyed. Otherwise Windows could find no enabled
    // window here to activate and might bring another application forward.
    if (enableParent)
        ::EnableWindow(hWndParent, TRUE);
    // The owner is activated only if the dialog was still active, is gone or was never made, so
    // that focus is not taken from another window the user has moved to.
    if (hWndParent && ::IsWindow(hWndParent) && (!hWnd || ::GetActiveWindow() == hWnd || !::IsWindow(hWnd)))
        ::SetActiveWindow(hWndParent);
    // Closing destroys the window through the virtual, so an override runs.
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    const DLGTEMPLATE_DATA* tpl = FindDialogTemplate(nIDTemplate);
    return tpl ? CreateIndirect(tpl, pParentWnd) : FALSE;
}

// Returns as soon as the window exists, without a loop of its own, so the object must outlive the
// window.
BOOL CDialog::CreateIndirect(const DLGTEMPLATE_DATA* lpDialogTemplate, CWnd* pParentWnd)
{
    // Kept as a pointer and read again by CheckAutoCenter during initialisation, so the template
    // must stay alive. It also takes precedence over the id in FindTemplate.
    m_lpDialogTemplate = lpDialogTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), lpDialogTemplate,
                                             pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, 0);
    AfxUnhookWindowCreate();
    return hWnd != nullptr;
}

void CDialog::EndDialog(int nResult)
{
    // Recorded before the native call so that DoModal returns this value. The window is not
    // destroyed here; DoModal does that after its loop.
    m_nModalResult = nResult;
    ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    RECT before{};
    ::GetWindowRect(m_hWnd, &before);
    // OnInitDialog may destroy the window, so the handle is saved to test afterwards whether it
    // still exists.
    HWND hWnd = m_hWnd;
    LRESULT lResult = OnInitDialog();
    // A dialog that its initialisation neither showed nor moved is centred
    // over its owner when its template asks for it. A change of size (a
    // caption removed, which gives its height to the client area) is no move.
    RECT after{};
    if (::IsWindow(hWnd) && ::GetWindowRect(hWnd, &after) && !::IsWindowVisible(hWnd) && before.left == after.left &&
        before.top == after.top && CheckAutoCenter())
        CenterWindow();
    return lResult;
}

// An override must call this version, or the DDX_Control members stay unbound and the controls do
// not get their first values.
BOOL CDialog::OnInitDialog()
{
    // The first exchange: members go out to the controls (binding the
    // DDX_Control members on the way).
    UpdateData(FALSE);
    // TRUE lets the dialog set the initial focus; an override that sets focus itself returns
    // FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // If the exchange fails, the dialog stays open for the user to correct the input.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    // No exchange takes place, so the members keep the values they had.
    EndDialog(IDCANCEL);
}

BOOL CDialog::CheckAutoCenter()
{
    const DLGTEMPLATE_DATA* tpl = FindTemplate();
    if (!tpl)
        return TRUE;
    // These styles each name a placement of their own, so the dialog is not centred here.
    if (tpl->style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN))
        return FALSE;
    // A template at 0,0 counts as having no chosen position and is centred; one at 10,0 stays
    // where its template puts it.
    return tpl->x == 0 && tpl->y == 0;
}

// Uses the message rather than SetFocus so that the default button is updated too. The final 1
// says that wParam is a window handle, not a direction.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl ? pWndCtrl->m_hWnd : nullptr), 1);
}

// Converts dialog units to pixels in place. The scale comes from the dialog's font, so the window
// must already exist.
void CDialog::MapDialogRect(LPRECT lpRect) const
{
    ::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // The dialog keyboard interface runs after this chain (IsDialogMessage
    // in the platform's input path).
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only plain commands with ids below 0xF000 go on to the application: 0xEFFF passes, 0xF000
    // stops here, as does any control notification with another code.
    if (nCode != CN_COMMAND || nID >= 0xF000)
        return FALSE;
    // The last chance goes to the application object.
    CWinThread* pThread = AfxGetThread();
    return pThread && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HBRUSH CDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---------------------------------------------------------------- data exchange

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr)
{}

// A missing control ends in an exception from Fail, so the DDX functions can use the returned
// handle without a null check.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (!h) {
        platform::diag::print(platform::diag::Category::Dialog, "data exchange: no control %d", nIDC);
        Fail();
    }
    m_hWndLastControl = h;
    return h;
}

void CDataExchange::Fail()
{
    AfxThrowUserException();
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Binds once: later exchanges in either direction find the handle set and return. That is why
    // the first UpdateData, in OnInitDialog, makes the binding.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) {
        platform::diag::print(platform::diag::Category::Dialog, "data exchange: control %d is bound to another object",
                              nIDC);
        pDX->Fail();
    }
}

// Maps a radio group to the zero-based index of its checked button; nIDC must be the first button
// of the group. With three buttons, value 1 checks the second, and -1 clears them all.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    // This stays -1 if the loop finds no checked button.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int iButton = 0;
    for (HWND h = hWndCtrl; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The next control with WS_GROUP starts another group. The first control is exempt because
        // it normally carries that style itself.
        if (h != hWndCtrl && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls between the buttons, such as labels, are passed over and do not count
        // towards the index.
        if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = iButton;
        } else {
            ::SendMessageA(h, BM_SETCHECK, iButton == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++iButton;
    }
}

// Copies the control's whole text into value when saving, and value into the control otherwise; no
// length or content check is made.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(h)->GetWindowText(value);
    else
        ::SetWindowTextA(h, value);
}
