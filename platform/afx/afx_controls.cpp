// The control classes (CButton, CStatic, CComboBox, CToolTipCtrl) and CMenu.
#include "afx_temporary.h"
#include "afxwin.h"

#include <map>
#include <memory>
#include <vector>

// ---------------------------------------------------------------- CButton

IMPLEMENT_DYNAMIC(CButton, CWnd)

UINT CButton::GetButtonStyle() const
{
    // The low 16 bits hold the button's own BS_ styles; the general WS_ styles in the high half
    // are masked off.
    return UINT(::GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFFFF;
}

// Does nothing by default; an owner-drawn button class overrides it to paint itself.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Receives the WM_DRAWITEM that was sent to the parent and turns it into a DrawItem call on the
// button. TRUE tells the parent that the drawing is done; other messages go to CWnd.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------- CStatic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

// ---------------------------------------------------------------- CComboBox

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

int CComboBox::AddString(LPCTSTR s)
{
    return int(::SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
int CComboBox::GetCount() const
{
    return int(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0));
}
int CComboBox::GetCurSel() const
{
    // Gives CB_ERR (-1) when nothing is selected; passing -1 to SetCurSel clears the selection.
    return int(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0));
}
int CComboBox::SetCurSel(int nSelect)
{
    return int(::SendMessageA(m_hWnd, CB_SETCURSEL, WPARAM(nSelect), 0));
}
// The caller's buffer must hold GetLBTextLen(nIndex) + 1 bytes, since the message carries no size.
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const
{
    return int(::SendMessageA(m_hWnd, CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    int n = GetLBTextLen(nIndex);
    // A bad index gives CB_ERR, which is negative; without this check it would be used as a buffer
    // size.
    if (n < 0) {
        rString.Empty();
        return;
    }
    // The length leaves out the terminator, so a 5-character item needs 6 bytes.
    std::vector<char> buf(size_t(n) + 1, 0);
    GetLBText(nIndex, buf.data());
    rString = buf.data();
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    return int(::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, WPARAM(nIndex), 0));
}
void CComboBox::ResetContent()
{
    ::SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0);
}

// ---------------------------------------------------------------- CToolTipCtrl

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, nullptr);
}

// Builds the key that identifies a tool. Adding, updating and reading all go through it, so they
// must be given the same pWnd and nIDTool to reach the same tool.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    ti = TOOLINFO{};
    ti.cbSize = sizeof(TOOLINFO);
    HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    if (nIDTool == 0) {
        // Id 0 stands for the whole window: the tool is keyed by the window's handle and belongs
        // to its parent.
        ti.hwnd = ::GetParent(hwnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    } else {
        // Any other id names an area inside pWnd itself: AddTool(w, text, &r, 5) is keyed by w and
        // 5, and r bounds the area.
        ti.hwnd = hwnd;
        ti.uFlags = 0;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    // The cast is needed because the structure's text field, which also serves for reading text
    // back, is not const.
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    return BOOL(::SendMessageA(m_hWnd, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Zeroed first, so str comes out empty if the control writes nothing, for example for an
    // unknown tool.
    char buf[1024] = {0};
    ti.lpszText = buf;
    ::SendMessageA(m_hWnd, TTM_GETTEXT, sizeof(buf), reinterpret_cast<LPARAM>(&ti));
    str = buf;
}

int CToolTipCtrl::GetToolCount() const
{
    return int(::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}
// The tooltip sees no mouse messages meant for its tools' windows unless they are passed on here.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
}

// ---------------------------------------------------------------- CMenu

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {
// The wrapper of a destroyed menu goes at the next sweep.
afx::TemporaryMap<HMENU, CMenu> g_tempMenus([](CMenu* m) { m->m_hMenu = nullptr; },
                                            [](HMENU h) { return !::IsMenu(h); });
}  // namespace

CMenu::CMenu() : m_hMenu(nullptr) {}

// A wrapper destroys the menu it still holds; call Detach first if the menu must outlive the
// object.
CMenu::~CMenu()
{
    DestroyMenu();
}

// The result is a temporary wrapper that does not own the menu. Use it at once and do not keep or
// delete it, since a sweep can remove it once the menu is gone.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    return g_tempMenus.findOrAdd(hMenu, [](CMenu& m, HMENU h) { m.m_hMenu = h; });
}

// Ownership passes to the caller: the member is cleared, so the destructor finds nothing to
// destroy.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // A temporary object never owns its menu.
    if (g_tempMenus.holds(m_hMenu, this))
        return FALSE;
    // Detach clears the member before the menu is destroyed, so a later call, or the destructor,
    // sees no menu and returns FALSE.
    BOOL r = ::DestroyMenu(Detach());
    return r;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

UINT CMenu::GetMenuItemCount() const
{
    return UINT(::GetMenuItemCount(m_hMenu));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // With no buffer the call just reports the length. The second call then fills a buffer of n +
    // 1 bytes, the extra one for the terminator.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::vector<char> buf(size_t(n) + 1, 0);
    ::GetMenuStringA(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    rString = buf.data();
    return n;
}
