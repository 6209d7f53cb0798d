// CWnd's members for hosted controls: creating a control window by CLSID in
// any parent, and automation calls on the control that a window hosts.
#include "afxdisp.h"
#include "afxwnd.h"
#include "user_hooks.h"

namespace {

// The control of a window, with a reference held for the length of one call
// (a call may end up destroying the window that hosts the control).
class ControlCall {
public:
    explicit ControlCall(HWND hwnd) : control_(platform::controlDispatchOf(hwnd))
    {
        if (!control_)
            throw new COleException(E_NOINTERFACE, "The window hosts no automation control.");
        control_->AddRef();
    }
    ~ControlCall() { control_->Release(); }
    ControlCall(const ControlCall&) = delete;
    ControlCall& operator=(const ControlCall&) = delete;

    IDispatch* get() const { return control_; }

private:
    IDispatch* control_;
};

}  // namespace

// CWnd's own event sink map is empty and has no base.
const AFX_EVENTSINKMAP* PASCAL CWnd::GetThisEventSinkMap()
{
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr}};
    static const AFX_EVENTSINKMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_EVENTSINKMAP* CWnd::GetEventSinkMap() const
{
    return GetThisEventSinkMap();
}

BOOL CWnd::OnControlEvent(UINT nCtrlID, DISPID dispid)
{
    for (const AFX_EVENTSINKMAP* map = GetEventSinkMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nCtrlID == nCtrlID && e->dispid == dispid) {
                e->pfn(this);
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, CFile* /*pPersist*/, BOOL /*bStorage*/, BSTR /*bstrLicKey*/)
{
    if (m_hWnd)
        return FALSE;  // the object already has a window
    std::string clsidText = platform::guidText(clsid);
    HWND hwnd =
        platform::createControlWindow(clsidText.c_str(), dwStyle, 0, rect.left, rect.top, rect.right - rect.left,
                                      rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : NULL, int(nID));
    if (!hwnd)
        return FALSE;
    if (pszWindowName)
        ::SetWindowTextA(hwnd, pszWindowName);
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

void CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    ControlCall call(m_hWnd);
    va_list args;
    va_start(args, pbParamInfo);
    try {
        platform::invokeDispatch(call.get(), dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    ControlCall call(m_hWnd);
    platform::getDispatchProperty(call.get(), dwDispID, vtProp, pvProp);
}

void CWnd::SetProperty(DISPID dwDispID, UINT vtProp, ...)
{
    ControlCall call(m_hWnd);
    va_list args;
    va_start(args, vtProp);
    try {
        platform::setDispatchProperty(call.get(), dwDispID, static_cast<VARTYPE>(vtProp), args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
