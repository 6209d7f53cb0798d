// CWnd objects: the map of handles to permanent objects, the temporary
// objects that FromHandle makes for other windows, attaching and
// subclassing, creation and destruction.
#include "afx_temporary.h"
#include "afx_wnd_internal.h"

#include <map>
#include <memory>

namespace {

// Links window handles to CWnd objects in both directions: a permanent object is entered in
// g_permanent and holds the handle in m_hWnd, while FromHandle makes a temporary wrapper for a
// window without one. Attach and Detach change both sides of the link together. A new window is
// bound by the creation hook while CreateWindowExA runs; an existing one by SubclassWindow, which
// attaches first and then swaps the window procedure. Destruction normally ends the link in the
// WM_NCDESTROY handling.
std::map<HWND, CWnd*> g_permanent;
// The wrapper of a destroyed window goes at the next sweep.
afx::TemporaryMap<HWND, CWnd> g_temporary([](CWnd* p) { p->m_hWnd = nullptr; }, [](HWND h) { return !::IsWindow(h); });

}  // namespace

HWND afx::safeHandle(const CWnd* p)
{
    // A compiler may assume that "this" is not null and drop the test when GetSafeHwnd calls here;
    // reading the address through a volatile integer keeps it.
    const volatile uintptr_t addr = reinterpret_cast<uintptr_t>(p);
    if (addr == 0)
        return nullptr;
    return reinterpret_cast<const CWnd*>(addr)->m_hWnd;
}

// ---------------------------------------------------------------- CWnd objects

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

CWnd::~CWnd()
{
    // Temporary wrappers are not in g_permanent, so deleting one leaves its window alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        CWnd::DestroyWindow();
    // The window may have survived, for instance when it belongs to another thread; its entry must
    // not outlive the object.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        Detach();
}

HWND CWnd::GetSafeHwnd() const
{
    return afx::safeHandle(this);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    auto it = g_permanent.find(hWnd);
    return it == g_permanent.end() ? nullptr : it->second;
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    return g_temporary.findOrAdd(hWnd, [](CWnd& w, HWND h) { w.m_hWnd = h; });
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // One object for one window: an object that has a handle, or a handle that has an object, is
    // refused.
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew))
        return FALSE;
    afx::installHooks();
    g_permanent[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        auto it = g_permanent.find(h);
        // Only the object's own entry goes; a temporary wrapper with the same handle leaves the
        // permanent one in place.
        if (it != g_permanent.end() && it->second == this)
            g_permanent.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (hWnd && m_hWnd == hWnd && FromHandlePermanent(hWnd) == this)
        return TRUE;
    // Attaching before the procedure is swapped lets AfxWndProc find the object from its first
    // message on.
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A procedure saved earlier is kept, and AfxWndProc is not stored as its own predecessor.
    if (old != &AfxWndProc && !m_pfnSuper)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(afx::safeHandle(pParent), int(nID));
    if (!hWndControl)
        return FALSE;
    return SubclassWindow(hWndControl);
}

// Runs with m_hWnd set but the old window procedure still in place.
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

// ---------------------------------------------------------------- creation

namespace {
const char* defaultClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        // For a window made through CreateEx, createHook replaces this procedure and saves it as
        // m_pfnSuper.
        wc.lpfnWndProc = &::DefWindowProcA;
        wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "AfxWnd";
        ::RegisterClassA(&wc);
        registered = true;
    }
    return "AfxWnd";
}
}  // namespace

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A NULL class means AfxWnd; an override can fill in its own, or refuse the creation by
    // returning FALSE.
    if (!cs.lpszClass)
        cs.lpszClass = defaultClass();
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = LONG(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
        return FALSE;
    // Set after PreCreateWindow and just before the call, so that a window created inside an
    // override is not bound to this object.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The other overload takes a size, so a rectangle 10, 20, 110, 70 becomes 100 by 50 at 10, 20.
    // For a child the menu argument carries the control id.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, afx::safeHandle(pParentWnd), reinterpret_cast<HMENU>(uintptr_t(nID)),
                    lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    reinterpret_cast<LPVOID>(pContext));
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Kept aside because m_hWnd is cleared when the object detaches during WM_NCDESTROY.
    HWND h = m_hWnd;
    BOOL r = ::DestroyWindow(h);
    if (m_hWnd == h && !::IsWindow(h))
        Detach();
    return r;
}
