// The control classes (CButton, CStatic, CComboBox, CToolTipCtrl) and CMenu.
#include "afx_temporary.h"
#include "afxwin.h"

#include <map>
#include <memory>
#include <vector>

// ---------------------------------------------------------------- CButton

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

UINT CButton::GetState() const
{
    return UINT(::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0));
}
void CButton::SetState(BOOL bHighlight)
{
    ::SendMessageA(m_hWnd, BM_SETSTATE, bHighlight, 0);
}
int CButton::GetCheck() const
{
    return int(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0));
}
void CButton::SetCheck(int nCheck)
{
    ::SendMessageA(m_hWnd, BM_SETCHECK, WPARAM(nCheck), 0);
}
UINT CButton::GetButtonStyle() const
{
    // The low 16 bits of a window style belong to the window class, here the BS_ values; the WS_
    // bits above them are masked off.
    return UINT(::GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFFFF;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, BM_SETSTYLE, nStyle, bRedraw);
}

// Draws nothing by default; an owner-drawn button overrides this and is called from OnChildNotify.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    // For WM_DRAWITEM, lParam points to the drawing data, which is valid only while the message is
    // being handled.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // *pResult is the answer to the message itself, while the return value says that the control
    // has dealt with it.
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------- CStatic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

HICON CStatic::SetIcon(HICON hIcon)
{
    // Returns the icon shown before, or null, so that the caller can restore or free it.
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
}

HICON CStatic::GetIcon() const
{
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_GETICON, 0, 0));
}

// ---------------------------------------------------------------- CComboBox

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CComboBox::AddString(LPCTSTR s)
{
    // Returns the new item's index, which in a sorted list need not be the last one, or a negative
    // value on failure.
    return int(::SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
int CComboBox::InsertString(int nIndex, LPCTSTR s)
{
    // An index of -1 appends. Unlike AddString, this does not sort the item into place even in a
    // sorted list.
    return int(::SendMessageA(m_hWnd, CB_INSERTSTRING, WPARAM(nIndex), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::DeleteString(UINT nIndex)
{
    return int(::SendMessageA(m_hWnd, CB_DELETESTRING, nIndex, 0));
}
int CComboBox::GetCount() const
{
    return int(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0));
}
int CComboBox::GetCurSel() const
{
    return int(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0));
}
int CComboBox::SetCurSel(int nSelect)
{
    // Passing -1 clears the selection and also returns CB_ERR, so that result is not a failure in
    // this case.
    return int(::SendMessageA(m_hWnd, CB_SETCURSEL, WPARAM(nSelect), 0));
}
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const
{
    // The message carries no buffer size: lpszText must have room for GetLBTextLen(nIndex)
    // characters plus the terminator. The CString overload takes care of this.
    return int(::SendMessageA(m_hWnd, CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    int n = GetLBTextLen(nIndex);
    // A bad index gives CB_ERR, which is -1; without this test the size below would come out as 0
    // and the buffer would have no room.
    if (n < 0) {
        rString.Empty();
        return;
    }
    // One byte more than the length for the terminator: a text of 5 characters needs 6.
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
int CComboBox::FindString(int nStartAfter, LPCTSTR s) const
{
    // Matches the beginning of an item without regard to case. The search starts after nStartAfter
    // and wraps round to the top, so -1 covers the whole list from its first item.
    return int(::SendMessageA(m_hWnd, CB_FINDSTRING, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR s) const
{
    // Wraps like FindString, but the whole item has to match, not just its beginning.
    return int(::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, WPARAM(nIndexStart), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::SelectString(int nStartAfter, LPCTSTR s)
{
    // Searches by prefix as FindString does and selects the item found; without a match the
    // selection stays as it was.
    return int(::SendMessageA(m_hWnd, CB_SELECTSTRING, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(s)));
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    // CB_ERR comes back as the largest DWORD_PTR value, so an item whose data is -1 looks the same
    // as a failed call.
    return DWORD_PTR(::SendMessageA(m_hWnd, CB_GETITEMDATA, WPARAM(nIndex), 0));
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    return int(::SendMessageA(m_hWnd, CB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData)));
}
void CComboBox::ShowDropDown(BOOL bShowIt)
{
    ::SendMessageA(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0);
}
BOOL CComboBox::GetDroppedState() const
{
    return BOOL(::SendMessageA(m_hWnd, CB_GETDROPPEDSTATE, 0, 0));
}

// ---------------------------------------------------------------- CToolTipCtrl

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // A tooltip is a popup window, so pParentWnd becomes its owner and does not clip it. The zero
    // size does not matter, as the control sizes itself to its text.
    return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, nullptr);
}

// Builds the key under which the control knows a tool. Adding, deleting, updating and reading all
// go through here, so the same pWnd and nIDTool find the same tool again.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // Clears the rectangle and text too, so callers fill in only what their message needs.
    ti = TOOLINFO{};
    ti.cbSize = sizeof(TOOLINFO);
    HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    // Id 0 means that the whole window is the tool: for a button in a dialog, uId is the button's
    // handle and hwnd is the dialog. Any other id names an area inside pWnd itself.
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(hwnd);
        // TTF_SUBCLASS is not set in either branch, so the control does not see the mouse by
        // itself; messages have to be passed in through RelayEvent.
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    } else {
        ti.hwnd = hwnd;
        ti.uFlags = 0;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The rectangle, in client coordinates of pWnd, matters only for a tool with a nonzero id; a
    // whole-window tool uses the window's own area.
    if (lpRectTool)
        ti.rect = *lpRectTool;
    // The cast is needed only because TOOLINFO has one non-const text field for both directions;
    // adding a tool does not write through it.
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    return BOOL(::SendMessageA(m_hWnd, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ::SendMessageA(m_hWnd, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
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
    // Zeroed, so a tool the control does not know gives an empty string.
    char buf[1024] = {0};
    ti.lpszText = buf;
    ::SendMessageA(m_hWnd, TTM_GETTEXT, sizeof(buf), reinterpret_cast<LPARAM>(&ti));
    str = buf;
}

int CToolTipCtrl::GetToolCount() const
{
    return int(::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0));
}
void CToolTipCtrl::Activate(BOOL bActivate)
{
    ::SendMessageA(m_hWnd, TTM_ACTIVATE, bActivate, 0);
}
// The zero wParam is TTDT_AUTOMATIC: the control derives all its delay times from this one value.
void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
    ::SendMessageA(m_hWnd, TTM_SETDELAYTIME, 0, LPARAM(nDelay));
}
// Call this with the mouse messages meant for the tools' windows, typically from
// PreTranslateMessage; otherwise no tip appears.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
}
void CToolTipCtrl::Pop()
{
    ::SendMessageA(m_hWnd, TTM_POP, 0, 0);
}

// ---------------------------------------------------------------- CMenu

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {
// The wrapper of a destroyed menu goes at the next sweep.
afx::TemporaryMap<HMENU, CMenu> g_tempMenus([](CMenu* m) { m->m_hMenu = nullptr; },
                                            [](HMENU h) { return !::IsMenu(h); });
}  // namespace

CMenu::CMenu() : m_hMenu(nullptr) {}

// Destroys the menu this object still holds, so call Detach first once something else owns it. A
// temporary wrapper has its handle cleared before it goes, and its menu survives.
CMenu::~CMenu()
{
    DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    // Allows a call through a null pointer. The compiler may assume that this is never null and
    // drop a plain test; reading the address through a volatile keeps the test.
    const volatile uintptr_t addr = reinterpret_cast<uintptr_t>(this);
    return addr ? reinterpret_cast<const CMenu*>(addr)->m_hMenu : nullptr;
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    // While a wrapper is held, repeated calls for one handle return the same object. CMenu objects
    // that got their handle through Attach are not in this map, so such a handle gets a separate
    // temporary wrapper.
    if (CMenu* m = g_tempMenus.find(hMenu))
        return m;
    auto m = std::make_unique<CMenu>();
    m->m_hMenu = hMenu;
    // The map takes ownership: callers must neither delete the returned object nor keep it for
    // later.
    return g_tempMenus.add(hMenu, std::move(m));
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // A handle already held is not overwritten, as nothing would then destroy it. The null test
    // also turns a failed menu creation into FALSE.
    if (m_hMenu || !hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    // Hands ownership to the caller; the destructor then finds no menu and does nothing.
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // A temporary object never owns its menu.
    if (g_tempMenus.holds(m_hMenu, this))
        return FALSE;
    // Detach clears m_hMenu before the menu goes, so the destructor or a second call cannot
    // destroy the same handle twice.
    BOOL r = ::DestroyMenu(Detach());
    return r;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    // With MF_POPUP, nIDNewItem is a submenu's handle and that submenu then belongs to this menu.
    // A CMenu object holding it must Detach, or its destructor destroys the submenu while it is
    // still in use.
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    // nPosition is a command id unless nFlags has MF_BYPOSITION, because MF_BYCOMMAND is 0 and so
    // the default. The same holds for the other calls here that take an item and flags.
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    // Also destroys the submenu the item opens, if it has one, so handles to that submenu become
    // invalid.
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    // Unlike DeleteMenu, leaves the item's submenu alive; whoever holds its handle must destroy it
    // or insert it again.
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    // Returns the item's previous state, or -1 as an unsigned value (0xFFFFFFFF) if there is no
    // such item.
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}
UINT CMenu::GetMenuItemCount() const
{
    // A failure is -1 and turns into 0xFFFFFFFF here, so check for that before using the count as
    // a loop limit.
    return UINT(::GetMenuItemCount(m_hMenu));
}
UINT CMenu::GetMenuItemID(int nPos) const
{
    // An item that opens a submenu has no command id and gives 0xFFFFFFFF.
    return ::GetMenuItemID(m_hMenu, nPos);
}
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // With a null buffer the call only measures the text. "Open" gives 4, so the buffer gets 5
    // bytes and the second call is told 5, terminator included. A missing item gives 0 and an
    // empty string.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::vector<char> buf(size_t(n) + 1, 0);
    ::GetMenuStringA(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    rString = buf.data();
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    // pWnd receives the menu's messages, including the WM_COMMAND for the choice. With
    // TPM_RETURNCMD in nFlags, the return value is the chosen id instead, or 0 if nothing was
    // chosen.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}
