// CWnd's message dispatch: the framework's window procedure and the stack of
// messages being handled, the framework's hooks into the window manager,
// default processing, the dispatch through message maps, and the reflection
// of notifications to the controls that sent them.
#include "afx_wnd_internal.h"
#include "user_hooks.h"

#include <vector>

namespace {

// Window messages enter through AfxWndProc, which finds the permanent object of the handle and
// passes it to AfxCallWndProc; that pushes the message on g_messages, runs WindowProc and pops it
// again. WindowProc tries OnWndMsg, which looks in the message maps or hands notifications back to
// the sending control, and falls back to DefWindowProc. Default and the reflection calls read the
// top of g_messages instead of being given a message, so they depend on running inside a dispatch.
// g_pWndInit holds the object waiting for its window between hooking and creation.
std::vector<MSG> g_messages;  // the messages being handled, innermost last
CWnd* g_pWndInit = nullptr;

BOOL preTranslate(MSG* pMsg)
{
    // The target window and its parents, innermost first, as the
    // framework's message pump does.
    for (HWND h = pMsg->hwnd; h; h = (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
        // Only permanent objects take part; a window without one is passed over and the walk goes
        // on. A popup ends the walk, because GetParent would return its owner.
        CWnd* p = CWnd::FromHandlePermanent(h);
        if (p && p->PreTranslateMessage(pMsg))
            return TRUE;
        // A PreTranslateMessage override may have destroyed the target; TRUE then keeps the dead
        // window's message from going further.
        if (!::IsWindow(pMsg->hwnd))
            return TRUE;
    }
    return FALSE;
}

void createHook(HWND hwnd)
{
    CWnd* p = g_pWndInit;
    if (!p)
        return;
    // Cleared before anything else runs, so that a further window created during this creation,
    // such as a child, is not taken for the same object.
    g_pWndInit = nullptr;
    p->Attach(hwnd);
    p->PreSubclassWindow();
    WNDPROC old =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window already running AfxWndProc leaves m_pfnSuper alone: storing AfxWndProc there would
    // make DefWindowProc call back into the dispatch without end.
    if (old != &AfxWndProc)
        p->m_pfnSuper = old;
}

}  // namespace

void afx::installHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    platform::user::setMessageFilter(&preTranslate);
    platform::user::setCreateHook(&createHook);
}

// ---------------------------------------------------------------- dispatch

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    g_messages.push_back(MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}});
    LRESULT lResult = 0;
    try {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // The handler is abandoned; the window carries on.
        e->ReportError();
        e->Delete();
        lResult = 0;
    }
    // WM_NCDESTROY is the last message a window gets, so the object lets go here. The map is asked
    // again because the handler may have detached or deleted the object, and the comparison does
    // not dereference pWnd.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        WNDPROC super = pWnd->m_pfnSuper;
        // The old procedure goes back only if AfxWndProc is still the installed one; otherwise a
        // later subclassing would be cut out.
        if (super && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == &AfxWndProc)
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        pWnd->Detach();
        pWnd->m_pfnSuper = nullptr;
        // Last use of pWnd, since an override of PostNcDestroy commonly deletes the object.
        pWnd->PostNcDestroy();
    }
    g_messages.pop_back();
    return lResult;
}

void AfxHookWindowCreate(CWnd* pWnd)
{
    afx::installHooks();
    g_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    // Still set means that no window claimed the object, for example because creation failed
    // early. Clearing it keeps the next unrelated window from being attached to it.
    bool pending = g_pWndInit != nullptr;
    g_pWndInit = nullptr;
    return !pending;
}

// The pointer is good only until the next push or pop on g_messages, so callers that go on to run
// handlers need a copy.
const MSG* AfxGetCurrentMessage()
{
    return g_messages.empty() ? nullptr : &g_messages.back();
}

// ---------------------------------------------------------------- messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::Default()
{
    // The message is taken as it arrived, so changes a handler makes to its own parameters do not
    // reach default processing.
    const MSG* m = AfxGetCurrentMessage();
    if (!m)
        return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

// Default processing: the procedure the window had before the framework
// subclassed it (for a control, its class's procedure: the button's, the
// combo box's), and the system's default only for a window the framework
// made with its own procedure.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        lResult = 1;
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC are 0x0132 to 0x0138, so the difference is the
        // CTLCOLOR_ code 0 to 6: a static control gives 0x0138 - 0x0132 = 6.
        UINT nCtlColor = message - WM_CTLCOLORMSGBOX;
        if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_CTLCOLOR))
            e->pfn(this, nCtlColor, wParam, lParam, &lResult);
        else
            lResult =
                reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                     CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), nCtlColor));
    } else if (message == platform::kControlEventMessage) {
        if (!OnControlEvent(UINT(wParam), DISPID(lParam)))
            return FALSE;
    } else if (message == WM_DRAWITEM && !FindMessageEntry(WM_DRAWITEM)) {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // FALSE leads WindowProc to default processing, as for an owner-drawn menu, whose hwndItem
        // is a menu handle with no object.
        if (!dis || !ReflectLastMsg(dis->hwndItem, &lResult))
            return FALSE;
        lResult = TRUE;
    } else {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message);
        if (!e || !e->pfn(this, message, wParam, lParam, &lResult))
            return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // With no control the command comes from a menu or an accelerator. An accelerator puts 1 in
    // the high word, so the code is set to CN_COMMAND to match ON_COMMAND rows.
    if (!hWndCtrl) {
        nCode = CN_COMMAND;
    } else if (ReflectLastMsg(hWndCtrl)) {
        // The control took its own notification.
        return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam));
        if (!e)
            return FALSE;
        BOOL handled = e->pfn(this, message, wParam, lParam, &lResult);
        // Only an AfxSig_reflect_ex row can decline; OnCommand then sends the notification on to
        // the parent's OnCmdMsg.
        if (e->nSig == AfxSig_reflect_ex && !handled)
            return FALSE;
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR);
        if (!e)
            return FALSE;
        e->pfn(this, message - WM_CTLCOLORMSGBOX, wParam, lParam, &lResult);
        // No brush means the control leaves the request to its parent.
        if (!lResult)
            return FALSE;
    } else {
        // WM_DRAWITEM, 0x002B, is looked up as 0xBC2B, which keeps it apart from the control's
        // rows for its own messages.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + message);
        if (!e)
            return FALSE;
        BOOL handled = e->pfn(this, message, wParam, lParam, &lResult);
        if (e->nSig == AfxSig_reflect_ex && !handled)
            return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    if (!pWnd)
        return FALSE;
    return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    const MSG* m = AfxGetCurrentMessage();
    if (!m)
        return FALSE;
    // Copied because a handler may send messages, and the pushes can reallocate g_messages under
    // m.
    MSG copy = *m;
    return OnChildNotify(copy.message, copy.wParam, copy.lParam, pResult);
}
