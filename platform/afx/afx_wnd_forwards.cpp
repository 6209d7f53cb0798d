// CWnd's calls that act on its window: styles, relations, text, state,
// geometry, painting, timers, fonts, icons and menus, most of them forwarding
// to the system call of the same name; and dialog data exchange.
#include "afx_wnd_internal.h"

#include <algorithm>
#include <vector>

using afx::safeHandle;

// ---------------------------------------------------------------- styles and relations

DWORD CWnd::GetStyle() const
{
    return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE));
}

// Changes the style (or ex-style) bits of a window; with frame flags, lets the
// window take the change into account at once.
static BOOL modifyStyleBits(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = DWORD(::GetWindowLongA(hWnd, index));
    // Removal comes before addition, so a bit named in both ends up set: style 5, remove 4, add 6
    // gives 1, then 7.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    // FALSE also means that there was nothing to change, and then nFlags has no effect either.
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongA(hWnd, index, LONG(newStyle));
    // SetWindowPos is called only for its flags, such as SWP_FRAMECHANGED; the fixed ones keep
    // size, place, order and activation as they are.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return modifyStyleBits(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}
CWnd* CWnd::GetParent() const
{
    // For a popup the system call returns the owner, not a parent.
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::SetFocus()
{
    // The result is the window that had the focus before, NULL if there was none.
    return FromHandle(::SetFocus(m_hWnd));
}

// ---------------------------------------------------------------- text

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowTextA(m_hWnd, lpszString);
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    // One byte more than the length for the terminator, zeroed so that the buffer is a valid empty
    // string if nothing is copied. A title of 2 characters takes 3 bytes.
    std::vector<char> buf(size_t(n) + 1, 0);
    ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    rString = buf.data();
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    ::SetDlgItemTextA(m_hWnd, nID, lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first, so a missing control leaves an empty string and not the caller's old text.
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h)
        return 0;
    FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

// ---------------------------------------------------------------- state and geometry

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    // Nonzero means that the window was disabled before, not that the call succeeded.
    return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::ShowWindow(int nCmdShow)
{
    // The result tells whether the window was visible before.
    return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}
void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}
void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}
void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

// A RECT is laid out as two points, top left and bottom right, and each is converted on its own.
void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, safeHandle(pWndInsertAfter), x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    HWND owner = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    DWORD style = GetStyle();
    // A child is centred on its parent, other windows on their owner; pAlternateOwner replaces
    // either.
    if (!owner)
        owner = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT me{}, area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ::GetWindowRect(m_hWnd, &me);
    // The screen is used when a top-level window has no owner, or one that is hidden or minimised.
    RECT centreOn = area;
    if (style & WS_CHILD) {
        ::GetClientRect(owner, &centreOn);
        ::MapWindowPoints(owner, nullptr, reinterpret_cast<LPPOINT>(&centreOn), 2);
    } else if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &centreOn);
    }
    int w = me.right - me.left, h = me.bottom - me.top;
    // All of this is in screen coordinates. An owner from 100 to 500 and a window 200 wide give
    // 300 - 100 = 200.
    int x = (centreOn.left + centreOn.right) / 2 - w / 2;
    int y = (centreOn.top + centreOn.bottom) / 2 - h / 2;
    // The lower bound is applied last, so a window larger than the screen keeps its top left
    // corner visible: width 2000 on a 1920 screen limits x to at most -80, which is then raised to
    // 0.
    if (!(style & WS_CHILD)) {
        // Keep the window on the screen.
        x = std::max(int(area.left), std::min(x, int(area.right) - w));
        y = std::max(int(area.top), std::min(y, int(area.bottom) - h));
    } else {
        // SetWindowPos takes a child's position in its parent's client coordinates, so the point
        // is converted back.
        POINT p{x, y};
        ::ScreenToClient(owner, &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- painting

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}

CDC* CWnd::GetDC()
{
    // A DC obtained here has to go back through ReleaseDC.
    return CDC::FromHandle(::GetDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC)
{
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

// ---------------------------------------------------------------- timers, fonts, icons, menus

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
    // Without a callback the timer arrives as WM_TIMER and goes through the message map.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

CFont* CWnd::GetFont() const
{
    // WM_GETFONT answers NULL for a control that uses the system font.
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    // With bRevert TRUE the system call resets the menu and returns NULL.
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

// ---------------------------------------------------------------- data exchange

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // An override reports failed validation by throwing a CUserException, which ends the
        // exchange at that point; nothing already transferred is rolled back. Other exceptions
        // pass through to the caller.
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}
