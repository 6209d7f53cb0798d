// Window classes: the built-in control and dialog classes, registration of
// application classes, and class queries. Class names are matched without
// regard to case; an integer atom stands for its "#number" name.
#include "ctl_internal.h"
#include "user_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace platform::user {

namespace {

// The registered classes by lower-case name; the registry owns them, so the
// classes still registered when the program ends go with it.
std::map<std::string, std::unique_ptr<WindowClass>> g_classes;
ATOM g_nextAtom = 0xC000;

std::string lower(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The built-in classes, one row each. A new control class is a file of its
// own with its procedure, widget, style update and role, and a row here.
constexpr BuiltinClass kBuiltinClasses[] = {
    {.name = "BUTTON",
     .proc = buttonProc,
     .classStyle = CS_DBLCLKS | CS_PARENTDC,
     .wndExtra = 0,
     .createWidget = createButtonWidget,
     .applyStyle = applyButtonStyle,
     .role = buttonRole},
    {.name = "STATIC",
     .proc = staticProc,
     .classStyle = 0,
     .wndExtra = 0,
     .createWidget = createStaticWidget,
     .applyStyle = applyStaticStyle,
     .role = staticRole},
    {.name = "COMBOBOX",
     .proc = comboProc,
     .classStyle = 0,
     .wndExtra = 0,
     .createWidget = createComboWidget,
     .applyStyle = applyComboStyle,
     .role = comboRole},
    {.name = TOOLTIPS_CLASS,
     .proc = tooltipProc,
     .classStyle = 0,
     .wndExtra = 0,
     .createWidget = createTooltipWidget,
     .applyStyle = nullptr,
     .role = tooltipRole},
    {.name = WC_DIALOG,
     .proc = dialogProc,
     .classStyle = CS_DBLCLKS | CS_SAVEBITS,
     .wndExtra = DWLP_USER + int(sizeof(LONG_PTR)),
     .createWidget = createDialogWidget,
     .applyStyle = nullptr,
     .role = dialogRole},
};

constexpr bool sameNameIgnoringCase(const char* a, const char* b)
{
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b))
            return false;
    return *a == *b;
}

// Every row names its class, procedure, widget and role (nothing falls back
// to another class's), and no two rows share a name or a procedure: a
// window's class is told by its row's procedure.
constexpr bool tableIsComplete()
{
    for (const BuiltinClass& c : kBuiltinClasses)
        if (!c.name || !*c.name || !c.proc || !c.createWidget || !c.role)
            return false;
    for (const BuiltinClass& a : kBuiltinClasses)
        for (const BuiltinClass& b : kBuiltinClasses)
            if (&a != &b && (a.proc == b.proc || sameNameIgnoringCase(a.name, b.name)))
                return false;
    return true;
}
static_assert(tableIsComplete(), "a built-in class row leaves a field out or repeats another row's name or procedure");

void ensureBuiltins()
{
    if (!g_classes.empty())
        return;
    for (const BuiltinClass& row : kBuiltinClasses) {
        auto cls = std::make_unique<WindowClass>();
        cls->name = row.name;
        cls->wc.lpfnWndProc = row.proc;
        cls->wc.cbWndExtra = row.wndExtra;
        cls->wc.style = CS_GLOBALCLASS | row.classStyle;
        cls->builtin = &row;
        g_classes[lower(row.name)] = std::move(cls);
    }
}

}  // namespace

std::string atomName(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(uintptr_t(name));
    return lower(name);
}

bool isBuiltinClass(const WindowClass* cls, WNDPROC proc)
{
    return cls && cls->builtin && cls->builtin->proc == proc;
}

bool isDialogClass(const WindowClass* cls)
{
    return isBuiltinClass(cls, dialogProc);
}

bool isControlClass(const WindowClass* cls)
{
    return cls && cls->builtin && !isDialogClass(cls);
}

WindowClass* findClass(LPCSTR name)
{
    ensureBuiltins();
    if (!name)
        return nullptr;
    auto it = g_classes.find(atomName(name));
    return it == g_classes.end() ? nullptr : it->second.get();
}

}  // namespace platform::user

using namespace platform::user;

int platform::builtinClassRole(HWND hwnd)
{
    Window* w = peek(hwnd);
    if (!w || !w->cls->builtin)
        return -1;
    return int(w->cls->builtin->role(hwnd, DWORD(GetWindowLongA(hwnd, GWL_STYLE))));
}

// ---------------------------------------------------------------- classes

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    ensureBuiltins();
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::string key = atomName(wc->lpszClassName);
    if (g_classes.count(key))
        return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = IS_INTRESOURCE(wc->lpszClassName) ? key : wc->lpszClassName;
    cls->wc = *wc;
    cls->wc.lpszClassName = nullptr;
    g_classes[key] = std::move(cls);
    return g_nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    ensureBuiltins();
    auto it = g_classes.find(atomName(className));
    if (it == g_classes.end() || it->second->builtin)
        return FALSE;
    for (Window* w : allWindows())
        if (w->cls == it->second.get())
            return FALSE;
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
