// The application object: CWinThread, CWinApp, and the framework's global
// accessors and message boxes.
#include "afxwin.h"

#include "user_hooks.h"

#include <string>

namespace {
// The one application object of the process. The CWinApp constructor sets it, the destructor
// clears it, and the Afx accessors below read it, so each of them has to cope with null before
// construction and after destruction.
CWinApp* g_app = nullptr;
}  // namespace

// ---------------------------------------------------------------- CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() : m_pMainWnd(nullptr) {}

// By MFC convention FALSE means that start-up did not succeed and the message loop is not entered,
// so an application has to override this to run.
BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return 0;
}
// FALSE means the message was not consumed and should be dispatched as usual.
BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}
// FALSE means no idle work is left; an override returns TRUE to be called again.
BOOL CWinThread::OnIdle(LONG)
{
    return FALSE;
}
CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd;
}

// ---------------------------------------------------------------- CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(nullptr), m_pszExeName(nullptr), m_hInstance(nullptr), m_nCmdShow(SW_SHOWNORMAL)
{
    if (lpszAppName)
        m_strAppName = lpszAppName;
    g_app = this;
    // This points into the buffer of m_strAppName, so changing that string later would leave the
    // pointer dangling. An empty name stays null, which sends AfxGetAppName to its fallback.
    m_pszAppName = m_strAppName.empty() ? nullptr : m_strAppName.c_str();
}

CWinApp::~CWinApp()
{
    // The test matters when a second application object has replaced this one: destroying the
    // older one must not clear the newer.
    if (g_app == this)
        g_app = nullptr;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

BOOL CWinApp::Enable3dControls()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

// The platform has no help engine of its own; the standard help command does
// nothing.
void CWinApp::OnHelp() {}

// ---------------------------------------------------------------- globals

CWinApp* AFXAPI AfxGetApp()
{
    return g_app;
}
CWinThread* AFXAPI AfxGetThread()
{
    return g_app;
}
CWnd* AFXAPI AfxGetMainWnd()
{
    return g_app ? g_app->GetMainWnd() : nullptr;
}

// The application's own name is checked on each call. Otherwise the program name is looked up once
// and kept in a static, so the returned pointer stays valid after the call.
LPCTSTR AFXAPI AfxGetAppName()
{
    if (g_app && g_app->m_pszAppName)
        return g_app->m_pszAppName;
    static std::string name;
    if (name.empty()) {
        name = platform::user::programName();
        if (name.empty())
            name = "Application";
    }
    return name.c_str();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    CWnd* pMain = AfxGetMainWnd();
    HWND owner = pMain ? pMain->GetSafeHwnd() : nullptr;
    // A main window that is already destroyed cannot own the box, so it is shown without an owner.
    if (owner && !::IsWindow(owner))
        owner = nullptr;
    // An icon is added only if the caller chose none: MB_YESNO (4) becomes 0x24 with the question
    // icon, while MB_RETRYCANCEL stays as it is.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    return ::MessageBoxA(owner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString s;
    s.LoadString(nIDPrompt);
    return AfxMessageBox(s, nType, nIDHelp);
}
