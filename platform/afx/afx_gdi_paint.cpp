// CPaintDC and CClientDC: device contexts of a window, through the window
// manager's BeginPaint / EndPaint and GetDC / ReleaseDC.
#include "afxgdi.h"

#if __has_include("afxwin.h") && __has_include("afxwnd.h")
#include "afxwin.h"

CPaintDC::CPaintDC(CWnd* pWnd)
{
    m_ps = PAINTSTRUCT{};
    m_hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // The window manager releases the DC at EndPaint.
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd)
{
    m_hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

#endif
