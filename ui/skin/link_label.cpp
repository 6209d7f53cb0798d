#include "link_label.h"

#include "link_rules.h"

// The hover poll: timer 1 on the label's window, every 100 ms.
#define HOVER_TIMER_ID 1
#define HOVER_TIMER_PERIOD 100

// The one tool of the label's tooltip.
#define LINK_TOOL_ID 1

// The system's help program, whose cursor 106 is the pointing hand.
#define HELP_PROGRAM _T("\\winhlp32.exe")
#define HELP_HAND_CURSOR 106

BEGIN_MESSAGE_MAP(CLinkLabel, CStatic)
ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_TIMER()
ON_WM_SETCURSOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLinkLabel::CLinkLabel()
{
    m_crLink = RGB(0, 0, 255);
    m_crVisited = RGB(85, 26, 139);
    m_crHover = RGB(255, 0, 0);
    m_bMouseOver = FALSE;
    m_bVisited = FALSE;
    m_bUnderline = TRUE;
    m_bFitToText = TRUE;
    m_hCursor = NULL;
}

CLinkLabel::~CLinkLabel()
{
    m_fontLink.DeleteObject();
    if (m_hCursor != NULL)
        ::DestroyCursor(m_hCursor);
}

void CLinkLabel::SetURL(CString strURL)
{
    m_strURL = strURL;
    if (::IsWindow(GetSafeHwnd())) {
        FitToText();
        m_tooltip.UpdateTipText(strURL, this, LINK_TOOL_ID);
    }
}

void CLinkLabel::SetVisitedState(BOOL bVisited)
{
    m_bVisited = bVisited;
    if (::IsWindow(GetSafeHwnd()))
        InvalidateRect(NULL, TRUE);
}

BOOL CLinkLabel::PreTranslateMessage(MSG* pMsg)
{
    m_tooltip.RelayEvent(pMsg);
    // Enter or Space on the focused link opens it, as a click does.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) {
        OnClicked();
        return TRUE;
    }
    return CStatic::PreTranslateMessage(pMsg);
}

void CLinkLabel::PreSubclassWindow()
{
    // A static control reports clicks, and takes the mouse, with SS_NOTIFY.
    // The link is also a tab stop, opened from the keyboard with Enter or
    // Space, and a link to assistive technologies.
    ::SetWindowLong(GetSafeHwnd(), GWL_STYLE, GetStyle() | SS_NOTIFY | WS_TABSTOP);
    ::SetWindowAccessibleRole(GetSafeHwnd(), ROLE_SYSTEM_LINK);

    // A label with text and no target opens its text; one with a target and
    // no text shows its target.
    CString strText;
    GetWindowText(strText);
    if (m_strURL.IsEmpty())
        m_strURL = strText;
    if (strText.IsEmpty())
        SetWindowText(m_strURL);

    // The label's own font: the control's font, underlined. A control
    // without a font of its own takes the stock GUI font's.
    LOGFONT lf;
    HFONT hFont = (HFONT)SendMessage(WM_GETFONT, 0, 0);
    if (hFont == NULL)
        hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    ::GetObject(hFont, sizeof(LOGFONT), &lf);
    lf.lfUnderline = (BYTE)m_bUnderline;
    m_fontLink.Attach(::CreateFontIndirect(&lf));
    SendMessage(WM_SETFONT, (WPARAM)(HFONT)m_fontLink, TRUE);

    FitToText();
    LoadLinkCursor();

    // The tooltip covers the fitted window; its rectangle is not updated
    // later.
    CRect rect;
    GetClientRect(&rect);
    m_tooltip.Create(this, 0);
    m_tooltip.AddTool(this, m_strURL, &rect, LINK_TOOL_ID);

    SetTimer(HOVER_TIMER_ID, HOVER_TIMER_PERIOD, NULL);

    CStatic::PreSubclassWindow();
}

void CLinkLabel::FitToText()
{
    if (!::IsWindow(GetSafeHwnd()) || !m_bFitToText)
        return;

    CRect rect;
    GetWindowRect(&rect);
    CWnd* pParent = GetParent();
    if (pParent != NULL)
        pParent->ScreenToClient(&rect);

    CString strText;
    GetWindowText(strText);
    CDC* pDC = GetDC();
    CFont* pOldFont = pDC->SelectObject(&m_fontLink);
    CSize size = pDC->GetTextExtent(strText);
    pDC->SelectObject(pOldFont);
    ReleaseDC(pDC);

    CRect fitted = LinkFitRect(rect, size.cx, size.cy, GetStyle());
    SetWindowPos(NULL, fitted.left, fitted.top, fitted.Width(), fitted.Height(), SWP_NOZORDER);
}

void CLinkLabel::LoadLinkCursor()
{
    if (m_hCursor != NULL)
        return;

    TCHAR szPath[MAX_PATH];
    ::GetWindowsDirectory(szPath, MAX_PATH);
    CString strPath = szPath;
    strPath += HELP_PROGRAM;

    HMODULE hModule = ::LoadLibrary(strPath);
    if (hModule != NULL) {
        HCURSOR hCursor = ::LoadCursor(hModule, MAKEINTRESOURCE(HELP_HAND_CURSOR));
        // A private copy, which outlives the module.
        if (hCursor != NULL)
            m_hCursor = CopyCursor(hCursor);
        ::FreeLibrary(hModule);
    }
}

HBRUSH CLinkLabel::CtlColor(CDC* pDC, UINT nCtlColor)
{
    pDC->SetTextColor(LinkTextColor(m_bMouseOver, m_bVisited, m_crLink, m_crVisited, m_crHover));
    // No background of its own: what the parent painted shows through.
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
}

void CLinkLabel::OnTimer(UINT_PTR nIDEvent)
{
    CPoint point;
    ::GetCursorPos(&point);
    CRect rect;
    GetWindowRect(&rect);
    m_bMouseOver = rect.PtInRect(point);
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CLinkLabel::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hCursor != NULL) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return FALSE;
}

void CLinkLabel::OnClicked()
{
    SetVisitedState(TRUE);
    OpenURL(m_strURL, SW_SHOW);
}

void CLinkLabel::OnDestroy()
{
    KillTimer(HOVER_TIMER_ID);
    CStatic::OnDestroy();
}

HINSTANCE CLinkLabel::OpenURL(LPCTSTR lpszURL, int nShowCmd)
{
    HINSTANCE hResult = ::ShellExecute(NULL, _T("open"), lpszURL, NULL, NULL, nShowCmd);
    if ((UINT_PTR)hResult > 32)
        return hResult;

    // The shell could not open it: run the open command of the class
    // registered for ".htm" files with the URL. One buffer holds the class
    // name, then the key of its open command, then the command.
    TCHAR szKey[2 * MAX_PATH];
    if (ReadRegDefault(HKEY_CLASSES_ROOT, _T(".htm"), szKey) != ERROR_SUCCESS)
        return hResult;
    lstrcat(szKey, _T("\\shell\\open\\command"));
    if (ReadRegDefault(HKEY_CLASSES_ROOT, szKey, szKey) != ERROR_SUCCESS)
        return hResult;

    // A command line that does not fit the buffer is not run cut short.
    CString strCommand = LinkOpenCommand(szKey, lpszURL);
    if (strCommand.GetLength() >= 2 * MAX_PATH)
        return hResult;
    lstrcpy(szKey, strCommand);
    return (HINSTANCE)(UINT_PTR)::WinExec(szKey, nShowCmd);
}

LONG CLinkLabel::ReadRegDefault(HKEY hKeyRoot, LPCTSTR lpszSubKey, LPTSTR lpszValue)
{
    HKEY hKey;
    LONG lResult = ::RegOpenKeyEx(hKeyRoot, lpszSubKey, 0, KEY_QUERY_VALUE, &hKey);
    // Cleared only now: the sub-key name may be in the same buffer.
    *lpszValue = _T('\0');
    if (lResult != ERROR_SUCCESS)
        return lResult;

    TCHAR szData[MAX_PATH];
    LONG lSize = MAX_PATH;
    lResult = ::RegQueryValue(hKey, NULL, szData, &lSize);
    if (lResult == ERROR_SUCCESS)
        lstrcpy(lpszValue, szData);
    ::RegCloseKey(hKey);
    return lResult;
}
