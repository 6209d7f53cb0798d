// The control container: factories of controls by CLSID, and the host child
// windows in which the controls live. A host window keeps its control's
// IDispatch (one reference) until the window is destroyed, so that destroying
// a dialog destroys the controls it hosts.
#include "bridge.h"
#include "diagnostics.h"
#include "oleauto.h"
#include "winuser.h"

#include <cstdio>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Registry {
    std::vector<std::pair<CLSID, ControlFactory>> factories;
    std::unordered_map<HWND, IDispatch*> hosted;
    bool enabled = false;
    bool classRegistered = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

ControlFactory* findFactory(REFCLSID clsid)
{
    for (auto& [id, factory] : registry().factories)
        if (IsEqualCLSID(id, clsid))
            return &factory;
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

void RegisterControlFactory(REFCLSID clsid, ControlFactory factory)
{
    if (ControlFactory* existing = findFactory(clsid)) {
        *existing = std::move(factory);
        return;
    }
    registry().factories.emplace_back(clsid, std::move(factory));
}

void UnregisterControlFactory(REFCLSID clsid)
{
    auto& f = registry().factories;
    for (auto it = f.begin(); it != f.end(); ++it) {
        if (IsEqualCLSID(it->first, clsid)) {
            f.erase(it);
            return;
        }
    }
}

namespace platform {

const char* const kControlHostClassName = "AutomationControlHost";

void setControlContainerEnabled(bool enabled) { registry().enabled = enabled; }

bool controlContainerEnabled() { return registry().enabled; }

IDispatch* controlDispatchOf(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    auto& hosted = registry().hosted;
    auto it = hosted.find(hwnd);
    return it == hosted.end() ? nullptr : it->second;
}

bool isControlClassName(const char* className) { return className && className[0] == '{'; }

HWND createControlWindow(const char* clsidText, DWORD style, DWORD exStyle, int x, int y, int cx, int cy,
                         HWND parent, int id)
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
    ControlFactory* found = findFactory(clsid);
    if (!found || !*found) {
        complain(clsidText, "the class is not registered.");
        return NULL;
    }
    ControlFactory factory = *found;  // the factory may re-register while it runs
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
