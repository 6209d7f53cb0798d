// Window classes: the built-in control and dialog classes, registration of
// application classes, and class queries. Class names are matched without
// regard to case; an integer atom stands for its "#number" name.
#include "user_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform::user {

namespace {

std::map<std::string, WindowClass*> g_classes;
ATOM g_nextAtom = 0xC000;

std::string lower(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

void registerBuiltin(const char* name, WNDPROC proc, ClassKind kind, int wndExtra)
{
    auto* cls = new WindowClass;
    cls->name = name;
    cls->wc.lpfnWndProc = proc;
    cls->wc.cbWndExtra = wndExtra;
    cls->wc.style = CS_GLOBALCLASS | (kind == ClassKind::Dialog ? CS_DBLCLKS | CS_SAVEBITS : 0) |
                    (kind == ClassKind::Button ? CS_DBLCLKS | CS_PARENTDC : 0);
    cls->kind = kind;
    g_classes[lower(name)] = cls;
}

void ensureBuiltins()
{
    if (!g_classes.empty())
        return;
    registerBuiltin("BUTTON", buttonProc, ClassKind::Button, 0);
    registerBuiltin("STATIC", staticProc, ClassKind::Static, 0);
    registerBuiltin("COMBOBOX", comboProc, ClassKind::ComboBox, 0);
    registerBuiltin(TOOLTIPS_CLASS, tooltipProc, ClassKind::Tooltip, 0);
    registerBuiltin(WC_DIALOG, dialogProc, ClassKind::Dialog, DWLP_USER + int(sizeof(LONG_PTR)));
}

}  // namespace

std::string atomName(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(uintptr_t(name));
    return lower(name);
}

WindowClass* findClass(LPCSTR name)
{
    ensureBuiltins();
    if (!name)
        return nullptr;
    auto it = g_classes.find(atomName(name));
    return it == g_classes.end() ? nullptr : it->second;
}

}  // namespace platform::user

using namespace platform::user;

// ---------------------------------------------------------------- classes

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    ensureBuiltins();
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::string key = atomName(wc->lpszClassName);
    if (g_classes.count(key))
        return 0;
    auto* cls = new WindowClass;
    cls->name = IS_INTRESOURCE(wc->lpszClassName) ? key : wc->lpszClassName;
    cls->wc = *wc;
    cls->wc.lpszClassName = nullptr;
    cls->kind = ClassKind::Generic;
    g_classes[key] = cls;
    return g_nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    ensureBuiltins();
    auto it = g_classes.find(atomName(className));
    if (it == g_classes.end() || it->second->kind != ClassKind::Generic)
        return FALSE;
    for (Window* w : allWindows())
        if (w->cls == it->second)
            return FALSE;
    delete it->second;
    g_classes.erase(it);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, LPWNDCLASSA wc)
{
    WindowClass* cls = findClass(className);
    if (!cls || !wc)
        return FALSE;
    *wc = cls->wc;
    wc->lpszClassName = className;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR name, int maxCount)
{
    Window* w = lookup(hwnd);
    if (!w || !name || maxCount <= 0)
        return 0;
    int n = std::min(int(w->cls->name.size()), maxCount - 1);
    std::memcpy(name, w->cls->name.data(), size_t(n));
    name[n] = 0;
    return n;
}
