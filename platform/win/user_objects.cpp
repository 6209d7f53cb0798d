// Window objects: the handle table, creation and destruction, the bridge
// between handles and widgets, and the data a window keeps (window longs,
// properties, text).
#include "user_internal.h"
#include "wingdi.h"
#include "winres.h"

#include <QEventLoop>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

namespace platform::user {

namespace {

// Keeps the record behind each window handle and runs its life. CreateWindowExA fills a record,
// hosts it in a widget, enters it in the table and then sends WM_NCCREATE and WM_CREATE.
// DestroyWindow sends WM_DESTROY downwards and WM_NCDESTROY upwards, and release takes the record
// out of the table. A message handler may destroy windows, so code that goes on after a send finds
// its record again by handle. The child index repeats a record's parent and id, so unindexChild
// has to run before either changes and indexChild after.
std::map<HWND, Window*> g_windows;  // ordered by handle: creation order
// The children by parent and id, and within those by handle: the first is
// the one created first, as a scan of the table in creation order finds it.
std::set<std::tuple<HWND, int, HWND>> g_childIds;
// Shifted left by 4 to make a handle: 1 gives 0x10, 2 gives 0x20. Starting at 1 keeps null free,
// and counting up makes handle order creation order.
uintptr_t g_nextHandle = 1;
CreateHook g_createHook = nullptr;

using GenericWidget = Hosted<QWidget>;

// Last step of a destruction, after WM_NCDESTROY. The handle stops working at once; the widget and
// the record are freed later.
void release(Window* w)
{
    DialogState* dialog = stateOf<DialogState>(w);
    if (dialog && dialog->modal)
        dialog->modal->loop->quit();
    killAllTimers(w);
    destroyMenuOf(w);
    // A window destroyed while it paints: its paint DC and painter go with it.
    if (w->paintDC) {
        platform::deleteDC(w->paintDC);
        w->paintDC = nullptr;
    }
    if (w->painter) {
        delete w->painter;
        w->painter = nullptr;
    }
    if (dialog && dialog->ownedFont) {
        DeleteObject(dialog->ownedFont);
        dialog->ownedFont = nullptr;
    }
    forgetFocusOf(w->hwnd);
    // Needs the parent and id as they were when indexed.
    unindexChild(w);
    g_windows.erase(w->hwnd);
    if (w->host)
        w->host->hwnd = nullptr;
    // The widget goes through Qt (releaseWhenIdle's exception): it may be in
    // the middle of the Qt event that ended in this destruction.
    if (w->widget) {
        // deleteLater waits for the event loop, so the widget is hidden now.
        w->widget->hide();
        w->widget->deleteLater();
    }
    w->widget = nullptr;
    w->host = nullptr;
    // The handle no longer finds the record, but a handler further up the
    // stack may still hold it: it is freed under the lifetime rule.
    releaseWhenIdle([w] { delete w; });
}

// A parent gets WM_DESTROY before its children, which still exist at that point. The destroying
// mark makes a handler's own DestroyWindow call on such a child return FALSE.
void sendDestroy(Window* w)
{
    HWND hwnd = w->hwnd;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // childrenOf returns a copy, so handlers may change the table during the loop.
    for (Window* c : childrenOf(hwnd)) {
        if (c->destroying)
            continue;
        c->destroying = true;
        sendDestroy(c);
    }
}

// Children go first, so a window is released only after the children found here.
void sendNcDestroy(HWND hwnd)
{
    for (Window* c : childrenOf(hwnd))
        sendNcDestroy(c->hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // The handler may already have caused the release; looking again keeps release from running
    // twice on a record.
    if (Window* w = lookup(hwnd))
        release(w);
}

}  // namespace

// ---------------------------------------------------------------- table

Window* peek(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

// Unlike peek, this sets the last error. Use peek where a missing window is an expected case.
Window* lookup(HWND hwnd)
{
    Window* w = peek(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::vector<Window*> allWindows()
{
    std::vector<Window*> r;
    r.reserve(g_windows.size());
    for (auto& [h, w] : g_windows)
        r.push_back(w);
    return r;
}

// Scans the whole table for direct children. A null handle gives the windows without a parent.
std::vector<Window*> childrenOf(HWND hwnd)
{
    std::vector<Window*> r;
    for (auto& [h, w] : g_windows)
        if (w->parent == hwnd)
            r.push_back(w);
    return r;
}

Window* childWithId(HWND hwnd, int id)
{
    // Null sorts before real handles, so this lands on the oldest match: with children 0x30 and
    // 0x50 of 0x10 sharing id 7, {0x10, 7, null} finds 0x30. Without a match it lands on another
    // id or parent, or the end, hence the checks.
    auto it = g_childIds.lower_bound({hwnd, id, nullptr});
    if (it == g_childIds.end() || std::get<0>(*it) != hwnd || std::get<1>(*it) != id)
        return nullptr;
    return peek(std::get<2>(*it));
}

void indexChild(Window* w)
{
    if (w->parent)
        g_childIds.insert({w->parent, w->id, w->hwnd});
}

void unindexChild(Window* w)
{
    if (w->parent)
        g_childIds.erase({w->parent, w->id, w->hwnd});
}

Window* rootOf(Window* w)
{
    while (w && w->parent) {
        Window* p = lookup(w->parent);
        // A parent that has left the table ends the walk at the last window found.
        if (!p)
            break;
        w = p;
    }
    return w;
}

// Checks the window itself and then its chain of parents; a disabled owner does not count.
bool isTopLevelDisabled(Window* w)
{
    for (Window* p = w; p; p = peek(p->parent))
        if (p->style & WS_DISABLED)
            return true;
    return false;
}

void setCreateHook(CreateHook hook)
{
    g_createHook = hook;
}

void textChanged(Window* w)
{
    if (!w->widget)
        return;
    QString t = QString::fromUtf8(w->text.c_str());
    if (!w->parent)
        w->widget->setWindowTitle(t);
    w->widget->update();
}

}  // namespace platform::user

using namespace platform::user;

// ---------------------------------------------------------------- bridge

namespace platform {

QWidget* widgetOf(HWND hwnd)
{
    Window* w = lookup(hwnd);
    return w ? w->widget.data() : nullptr;
}

HWND handleOf(const QWidget* widget)
{
    // The cast gives null for a null widget and for one that hosts no window.
    auto* host = dynamic_cast<const HostBase*>(widget);
    if (!host || !peek(host->hwnd))
        return nullptr;
    return host->hwnd;
}

}  // namespace platform

// ---------------------------------------------------------------- windows

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    WindowClass* cls = findClass(className);
    if (!cls)
        return nullptr;
    // Assistive technologies read the windows through their classes.
    platform::installAccessibility();
    platform::installSystemLook();
    bool child = (style & WS_CHILD) != 0;
    Window* parentW = parent ? lookup(parent) : nullptr;
    // A parent that is given must exist, and WS_CHILD cannot do without one.
    if ((parent && !parentW) || (child && !parentW))
        return nullptr;
    // Neither child nor popup means an overlapped window, which has a caption. The added bits also
    // reach the CREATESTRUCTA below.
    if (!child && !(style & WS_POPUP))
        style |= WS_CAPTION | WS_CLIPSIBLINGS;

    auto* w = new Window;
    w->hwnd = reinterpret_cast<HWND>(g_nextHandle++ << 4);
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // ShowWindow sets the bit at the end, so handlers that run during creation find the window not
    // yet visible.
    w->style = style & ~DWORD(WS_VISIBLE);
    w->exStyle = exStyle;
    w->id = child ? int(reinterpret_cast<intptr_t>(menuOrId)) : 0;
    // An integer resource is not a pointer and must not be read as a string.
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    w->instance = instance;
    w->isDialog = isDialogClass(cls);
    if (w->isDialog)
        w->state.emplace<DialogState>();
    // Bytes become whole slots plus one spare. With 8-byte slots, 0 bytes give one slot and 12
    // give two, so a partial slot at the end is covered.
    w->extra.assign(size_t(std::max(cls->wc.cbWndExtra, 0)) / sizeof(LONG_PTR) + 1, 0);
    if (child)
        w->parent = parent;
    else if (parentW)
        w->owner = rootOf(parentW)->hwnd;

    QWidget* qparent = child ? parentW->widget.data() : nullptr;
    QWidget* widget = nullptr;
    if (cls->builtin)
        widget = cls->builtin->createWidget(qparent, w);
    else
        widget = new GenericWidget(qparent);
    // Widgets made by createWidget must derive from HostBase too, as the next line relies on it.
    w->host = dynamic_cast<HostBase*>(widget);
    w->host->hwnd = w->hwnd;
    w->widget = widget;
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover, false);
    if (!child)
        widget->setWindowFlags(topLevelFlags(w));
    if (cls->wc.hCursor)
        widget->setCursor(platform::qcursorOf(cls->wc.hCursor));
    // CW_USEDEFAULT in x decides for y as well, whatever y holds; cx does the same for cy.
    if (x == CW_USEDEFAULT)
        x = y = child ? 0 : 100;
    if (cx == CW_USEDEFAULT)
        cx = cy = 0;
    // Only a size of zero both ways gets the default. A top-level window of 0 by 50 becomes 1 by
    // 50 below.
    if (cx == 0 && cy == 0 && !child) {
        cx = 320;
        cy = 240;
    }
    if (child)
        widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    else {
        widget->move(x, y);
        sizeTopLevel(w, QSize(std::max(cx, 1), std::max(cy, 1)));
    }
    // Comes before the hook and the first message, whose handlers reach the window through its
    // handle.
    g_windows[w->hwnd] = w;
    indexChild(w);
    textChanged(w);
    if (isControlClass(cls))
        applyControlStyle(w);

    // Handlers may release the record, so the handle is what is kept from here on.
    HWND hwnd = w->hwnd;
    if (g_createHook)
        g_createHook(hwnd);
    // The structure lists height before width and y before x. It carries the resolved defaults,
    // and WS_VISIBLE although the record lacks it.
    CREATESTRUCTA cs{param, instance, menuOrId, parent, cy, cx, y, x, LONG(style), windowName, className, exStyle};
    // Zero refuses the window here, while WM_CREATE refuses with -1.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A handler can report success and still have destroyed the window.
    if (!lookup(hwnd))
        return nullptr;
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!lookup(hwnd))
        return nullptr;
    platform::accessibleWindowCreated(lookup(hwnd)->widget);
    // Shown last, when WM_CREATE has had its chance to add children.
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    Window* w = lookup(hwnd);
    // A second call from a handler, while the first is still under way, ends here.
    if (!w || w->destroying)
        return FALSE;
    w->destroying = true;
    // Windows that this one owns go first. Their handles are taken first:
    // destroying one may free the records of others.
    std::vector<HWND> owned;
    for (Window* o : allWindows())
        if (o->owner == hwnd && !o->destroying)
            owned.push_back(o->hwnd);
    for (HWND o : owned)
        DestroyWindow(o);
    // Handlers of the owned windows may have destroyed this window's parent, and sendNcDestroy
    // releases children whatever their mark says.
    if ((w = lookup(hwnd)) == nullptr)
        return TRUE;
    if (!w->parent && w->widget)
        w->widget->hide();
    {
        // The scope spans both passes, since they hold record pointers while handlers run.
        MessageScope scope;
        sendDestroy(w);
        sendNcDestroy(hwnd);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return lookup(hwnd) != nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    Window* w = lookup(hwnd);
    // Follows parents at any depth, but not owners; a window is not its own child.
    while (w && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = lookup(w->parent);
    }
    return FALSE;
}

// ---------------------------------------------------------------- window data

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE: {
        // The minimized state is read from the widget, as the user can change it without
        // ShowWindow.
        DWORD s = w->style;
        if (w->widget && !w->parent && w->widget->isMinimized())
            s |= WS_MINIMIZE;
        return LONG_PTR(LONG(s));
    }
    case GWL_EXSTYLE:
        return LONG_PTR(LONG(w->exStyle));
    case GWL_ID:
        return w->id;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default:
        // Indexes from 0 up are byte offsets. With 8-byte slots, 8 and 12 both reach slot 1.
        if (index >= 0 && size_t(index) / sizeof(LONG_PTR) < w->extra.size())
            return w->extra[size_t(index) / sizeof(LONG_PTR)];
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    // Read before the change, because callers get the previous value back.
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        STYLESTRUCT ss{DWORD(old), DWORD(value)};
        if (index == GWL_STYLE) {
            // Visibility and the enabled state follow ShowWindow and
            // EnableWindow; the other bits take effect now.
            DWORD keep = w->style & (WS_VISIBLE | WS_MINIMIZE);
            // Clearing WS_VISIBLE in the value leaves a shown window shown, and setting it does
            // not show a hidden one.
            w->style = (DWORD(value) & ~DWORD(WS_VISIBLE | WS_MINIMIZE)) | keep;
            if (w->widget && w->parent)
                w->widget->setEnabled(!(w->style & WS_DISABLED));
        } else {
            w->exStyle = DWORD(value);
        }
        SendMessageA(hwnd, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        if ((w = lookup(hwnd)) != nullptr) {
            if (isControlClass(w->cls))
                applyControlStyle(w);
            if (w->widget)
                w->widget->update();
        }
        return old;
    }
    case GWL_ID:
        // The index key contains the id, so the old entry goes before the id changes.
        unindexChild(w);
        w->id = int(value);
        indexChild(w);
        return old;
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_USERDATA:
        w->userData = value;
        return old;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        // A child keeps its parent: the call changes nothing and returns that parent.
        if (!w->parent)
            w->owner = reinterpret_cast<HWND>(value);
        return old;
    default:
        if (index >= 0 && size_t(index) / sizeof(LONG_PTR) < w->extra.size()) {
            w->extra[size_t(index) / sizeof(LONG_PTR)] = value;
            return old;
        }
        return 0;
    }
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    return LONG(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    // Procedures and handles do not fit a LONG on this platform; those
    // indexes go through the pointer-sized calls.
    return LONG(SetWindowLongPtrA(hwnd, index, LONG_PTR(value)));
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* w = lookup(hwnd);
    if (!w || !name)
        return FALSE;
    // An atom is no string pointer, so atomName supplies its key. Setting a name again replaces
    // the handle.
    w->props[IS_INTRESOURCE(name) ? atomName(name) : std::string(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name)
{
    Window* w = lookup(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(IS_INTRESOURCE(name) ? atomName(name) : std::string(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name)
{
    Window* w = lookup(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(IS_INTRESOURCE(name) ? atomName(name) : std::string(name));
    if (it == w->props.end())
        return nullptr;
    // The handle is returned, not freed; it stays the caller's to dispose of.
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!lookup(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        return 0;
    // Leaves an empty string if the window is missing or its handler writes nothing.
    text[0] = 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text)
{
    // An unknown id gives a null handle, which SetWindowTextA turns into FALSE.
    return SetWindowTextA(GetDlgItem(dlg, id), text);
}
