// The control container: factories of controls by CLSID, and the host child
// windows in which the controls live. A host window keeps its control's
// IDispatch (one reference) until the window is destroyed, so that destroying
// a dialog destroys the controls it hosts.
#include "bridge.h"
#include "diagnostics.h"
#include "oleauto.h"
#include "user_hooks.h"
#include "winuser.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct ControlClass {
    CLSID clsid;
    ControlFactory factory;
    DWORD miscStatus = 0;
};

struct Registry {
    std::vector<ControlClass> classes;
    std::unordered_map<HWND, IDispatch*> hosted;
    bool enabled = false;
    bool classRegistered = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

ControlClass* findClass(REFCLSID clsid)
{
    for (ControlClass& c : registry().classes)
        if (IsEqualCLSID(c.clsid, clsid))
            return &c;
    return nullptr;
}

// Gives up the control of a host window, once.
void releaseHosted(HWND hwnd)
{
    auto& hosted = registry().hosted;
    auto it = hosted.find(hwnd);
    if (it == hosted.end())
        return;
    IDispatch* control = it->second;
    hosted.erase(it);
    if (control)
        control->Release();
}

LRESULT CALLBACK hostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
        releaseHosted(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool registerHostClass()
{
    Registry& r = registry();
    if (r.classRegistered)
        return true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = hostWindowProc;
    wc.lpszClassName = platform::kControlHostClassName;
    r.classRegistered = RegisterClassA(&wc) != 0;
    return r.classRegistered;
}

void complain(const char* clsidText, const char* why)
{
    platform::diag::print(platform::diag::Category::Ole, "cannot create the control %s: %s",
                          clsidText ? clsidText : "(null)", why);
}

}  // namespace

void RegisterControlFactory(REFCLSID clsid, ControlFactory factory, DWORD miscStatus)
{
    if (ControlClass* existing = findClass(clsid)) {
        existing->factory = std::move(factory);
        existing->miscStatus = miscStatus;
        return;
    }
    registry().classes.push_back({clsid, std::move(factory), miscStatus});
}

void UnregisterControlFactory(REFCLSID clsid)
{
    auto& f = registry().classes;
    for (auto it = f.begin(); it != f.end(); ++it) {
        if (IsEqualCLSID(it->clsid, clsid)) {
            f.erase(it);
            return;
        }
    }
}

namespace platform {

const char* const kControlHostClassName = "AutomationControlHost";

void setControlContainerEnabled(bool enabled)
{
    registry().enabled = enabled;
}

IDispatch* controlDispatchOf(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    auto& hosted = registry().hosted;
    auto it = hosted.find(hwnd);
    return it == hosted.end() ? nullptr : it->second;
}

void postControlEvent(HWND host, DISPID dispid, std::function<bool()> stillWanted)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The event goes through the window thread's queue, so its handler runs
    // between messages, as a click's would.
    QMetaObject::invokeMethod(
        app,
        [host, dispid, stillWanted = std::move(stillWanted)] {
            if (!controlDispatchOf(host))
                return;  // the host (and with it the control) is gone
            if (stillWanted && !stillWanted())
                return;
            HWND parent = GetParent(host);
            if (parent)
                SendMessageA(parent, kControlEventMessage, WPARAM(GetDlgCtrlID(host)), LPARAM(dispid));
        },
        Qt::QueuedConnection);
}

bool isControlClassName(const char* className)
{
    return className && className[0] == '{';
}

HWND createControlWindow(const char* clsidText, DWORD style, DWORD exStyle, int x, int y, int cx, int cy, HWND parent,
                         int id)
{
    if (!registry().enabled) {
        complain(clsidText, "the control container is not enabled.");
        return NULL;
    }
    CLSID clsid;
    if (FAILED(CLSIDFromString(clsidText, &clsid))) {
        complain(clsidText, "the class name is not a CLSID.");
        return NULL;
    }
    ControlClass* found = findClass(clsid);
    if (!found || !found->factory) {
        complain(clsidText, "the class is not registered.");
        return NULL;
    }
    ControlFactory factory = found->factory;  // the factory may re-register while it runs
    // A control without a user interface at run time gets a host that is
    // never shown, so it is neither a Tab stop nor something the user can
    // reach; it still carries the control's id for the dialog.
    if (found->miscStatus & OLEMISC_INVISIBLEATRUNTIME)
        style &= ~DWORD(WS_VISIBLE | WS_TABSTOP);
    if (!registerHostClass()) {
        complain(clsidText, "the host window class cannot be registered.");
        return NULL;
    }
    HWND host = CreateWindowExA(exStyle, kControlHostClassName, NULL, style | WS_CHILD, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), NULL, NULL);
    if (!host) {
        complain(clsidText, "the host window cannot be created.");
        return NULL;
    }
    IDispatch* control = nullptr;
    try {
        control = factory(host);
    } catch (const std::exception& e) {
        DestroyWindow(host);
        complain(clsidText, e.what());
        return NULL;
    }
    if (!control) {
        DestroyWindow(host);
        complain(clsidText, "the control's factory failed.");
        return NULL;
    }
    if (!IsWindow(host)) {
        control->Release();
        complain(clsidText, "the control destroyed its host window.");
        return NULL;
    }
    registry().hosted[host] = control;
    return host;
}

}  // namespace platform
