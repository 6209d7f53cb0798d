// The window manager's core: the handle table, window classes, creation and
// destruction, message sending and posting, window data, relations, state,
// geometry and painting, default processing, and the routing of Qt events
// into the window procedure chain.
#include "user_internal.h"
#include "wingdi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::user {

namespace {

std::map<HWND, Window*> g_windows;  // ordered by handle: creation order
uintptr_t g_nextHandle = 1;
// Keyed by atomName: the lower-case class name, or "#n" for a numeric one. The table owns the
// records; built-in ones stay for the whole run, since UnregisterClassA refuses them.
std::map<std::string, WindowClass*> g_classes;
ATOM g_nextAtom = 0xC000;
CreateHook g_createHook = nullptr;
// Sees posted messages and routed mouse and key messages before their window does, and a nonzero
// answer swallows the message. Messages that go straight to SendMessageA do not pass through it.
MessageFilter g_filter = nullptr;
// The number of window procedure calls, paints and destructions now on the stack. While it is
// above 0, a destroyed window's record must stay readable, because a caller further up may still
// hold a pointer to it.
int g_depth = 0;
// Destroyed windows that are out of g_windows but whose records are not freed yet. They are freed
// when a destruction ends with g_depth at 0.
std::vector<Window*> g_graveyard;
// The widget of the latest mouse move, which SetCursor changes. The QPointer turns null by itself
// when Qt deletes the widget.
QPointer<QWidget> g_mouseWidget;
HCURSOR g_cursor = nullptr;
// The modifiers and buttons of the latest routed input event. GetKeyState joins them with Qt's
// current state.
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;
// Fallbacks for GetFocus and GetActiveWindow when Qt names no hosted widget. They are handles, so
// a stale one fails in lookup instead of dangling.
HWND g_lastFocus = nullptr;
HWND g_lastActive = nullptr;

std::string lower(const char* s)
{
    std::string r = s ? s : "";
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string atomName(LPCSTR name)
{
    // A number passed in place of a name, say 5, becomes "#5", the same key that the string "#5"
    // gives.
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(uintptr_t(name));
    return lower(name);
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
    // The key is lower case while cls->name keeps the given spelling, so lookups ignore case and
    // GetClassNameA still returns the name as registered.
    g_classes[lower(name)] = cls;
}

void ensureBuiltins()
{
    // An empty table means that the built-in classes are not there yet. RegisterClassA calls this
    // before it adds a class, so an application's class cannot fill the table first and keep the
    // built-in ones out.
    if (!g_classes.empty())
        return;
    registerBuiltin("BUTTON", buttonProc, ClassKind::Button, 0);
    registerBuiltin("STATIC", staticProc, ClassKind::Static, 0);
    registerBuiltin("COMBOBOX", comboProc, ClassKind::ComboBox, 0);
    registerBuiltin(TOOLTIPS_CLASS, tooltipProc, ClassKind::Tooltip, 0);
    // The extra bytes reach one LONG_PTR past DWLP_USER, so that index lies inside the dialog's
    // extra data.
    registerBuiltin(WC_DIALOG, dialogProc, ClassKind::Dialog, DWLP_USER + int(sizeof(LONG_PTR)));
}

WindowClass* findClass(LPCSTR name)
{
    ensureBuiltins();
    if (!name)
        return nullptr;
    auto it = g_classes.find(atomName(name));
    return it == g_classes.end() ? nullptr : it->second;
}

using GenericWidget = Hosted<QWidget>;

Qt::WindowFlags topLevelFlags(DWORD style, DWORD exStyle)
{
    Qt::WindowFlags f = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    // WS_CAPTION consists of two bits, one of which is WS_BORDER, so the whole mask is compared. A
    // window with WS_BORDER alone is frameless here.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        // CustomizeWindowHint switches off Qt's default title bar buttons, so the window shows
        // those that its style bits ask for below.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX)
            f |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            f |= Qt::WindowMaximizeButtonHint;
    } else {
        f |= Qt::FramelessWindowHint;
    }
    if (exStyle & WS_EX_TOPMOST)
        f |= Qt::WindowStaysOnTopHint;
    return f;
}

QMargins marginsOf(QWidget* widget)
{
    QRect g = widget->geometry();
    QRect f = widget->frameGeometry();
    // QRect::right() and bottom() are one less than the true edge in both rectangles, so the
    // differences are exact. A client area that starts at x = 108 in a frame that starts at 100
    // has a left margin of 8.
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The last step of destruction: frees what the window holds, takes it out of the table and retires
// its record. The children have to be gone by now, which sendNcDestroy sees to by visiting them
// first.
void release(Window* w)
{
    // Ends the loop that runs for this window, so that the call waiting in it can return.
    if (w->modalLoop)
        w->modalLoop->quit();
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
    if (w->ownedFont) {
        DeleteObject(w->ownedFont);
        w->ownedFont = nullptr;
    }
    if (g_lastFocus == w->hwnd)
        g_lastFocus = nullptr;
    if (g_lastActive == w->hwnd)
        g_lastActive = nullptr;
    // From here on lookup returns null for the handle. Code that sends a message and then looks
    // the handle up again learns in this way that the window was destroyed meanwhile.
    g_windows.erase(w->hwnd);
    // The widget lives on until Qt deletes it, and it can still get events. With its handle
    // cleared, routeEvent finds no window and leaves those events alone.
    if (w->host)
        w->host->hwnd = nullptr;
    if (w->widget) {
        w->widget->hide();
        // Deletion is deferred because the widget may be in the middle of one of its own event
        // handlers.
        w->widget->deleteLater();
    }
    w->widget = nullptr;
    w->host = nullptr;
    // A window may be referenced further up the stack of the message that
    // destroyed it; its record is freed once no message is being handled.
    g_graveyard.push_back(w);
    // DestroyWindow keeps g_depth raised around its call, so on that path the graveyard is emptied
    // there and not here.
    if (g_depth == 0) {
        for (Window* dead : g_graveyard)
            delete dead;
        g_graveyard.clear();
    }
}

// Sends WM_DESTROY to a window first and then down through its children, the opposite of
// sendNcDestroy. A parent P with a child C gets the sequence WM_DESTROY to P, WM_DESTROY to C,
// WM_NCDESTROY to C, WM_NCDESTROY to P.
void sendDestroy(Window* w)
{
    HWND hwnd = w->hwnd;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (Window* c : childrenOf(hwnd)) {
        // A handler may have begun to destroy this child itself. The flag keeps it from getting
        // WM_DESTROY twice, and setting it makes a DestroyWindow call on the child from its own
        // handler return FALSE.
        if (c->destroying)
            continue;
        c->destroying = true;
        sendDestroy(c);
    }
}

// Works on a handle and not on a record, since a handler may end windows along the way;
// SendMessageA and lookup then simply find nothing. The records in the child list stay readable
// because DestroyWindow holds g_depth above 0.
void sendNcDestroy(HWND hwnd)
{
    for (Window* c : childrenOf(hwnd))
        sendNcDestroy(c->hwnd);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    if (Window* w = lookup(hwnd))
        release(w);
}

// Builds the wParam of a mouse message from the buttons held at the event. Qt counts a button just
// pressed and leaves out one just released, so Ctrl with a left press gives MK_LBUTTON |
// MK_CONTROL, and the release gives MK_CONTROL alone.
WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

// Returns 0 for a key without a translation, and routeKey then leaves the event to Qt. Letters map
// to their capitals whatever Shift does: Key_C is two past Key_A and gives 'A' + 2 = 'C'.
UINT virtualKeyOf(const QKeyEvent* ke)
{
    int k = ke->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return UINT('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return UINT('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return UINT(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It becomes VK_TAB too, and the direction is left
    // to the state of VK_SHIFT.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        return 0;
    }
}

// Sends a message that stands for a Qt event; default processing of it hands
// the event back to the widget's base handler.
LRESULT sendRecorded(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, QEvent* e)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    // The entry points at an event that belongs to Qt and is valid just for the length of this
    // call, so it has to be off the stack before the return. Nested sends push and pop in pairs,
    // which leaves this entry last again.
    w->events.push_back({msg, e, false});
    LRESULT r = SendMessageA(hwnd, msg, wParam, lParam);
    // The handler may have destroyed the window. Its record is then out of the table and needs no
    // pop.
    if ((w = lookup(hwnd)) != nullptr && !w->events.empty())
        w->events.pop_back();
    return r;
}

// Raises a top-level window where the platform can stack windows.
void raiseWindow(QWidget* widget)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->raise();
}

DWORD nowMs()
{
    using namespace std::chrono;
    // The clock starts at the first call. The DWORD result wraps after 2^32 ms, about 49.7 days,
    // so time spans should be taken by unsigned subtraction.
    static const auto start = steady_clock::now();
    return DWORD(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Turns one Qt mouse event into WM_SETCURSOR (for moves) and a mouse message. True means that the
// event is used up, which includes the case where a handler destroyed the window; false leaves it
// to Qt.
bool routeMouse(Window* w, QMouseEvent* me)
{
    HWND hwnd = w->hwnd;
    // Noted before a handler can run, so that GetKeyState inside the handler agrees with this
    // event.
    g_modifiers = me->modifiers();
    g_buttons = me->buttons();
    if (isTopLevelDisabled(w)) {
        // Accepting the event stops Qt from offering it to the parent widget, so a disabled window
        // swallows its input.
        me->accept();
        return true;
    }
    bool dbl = (w->cls->wc.style & CS_DBLCLKS) != 0;
    UINT msg = 0;
    switch (me->type()) {
    case QEvent::MouseMove:
        msg = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Qt reports a double click as press, release, double click, release. With CS_DBLCLKS the
        // third becomes a double-click message; without it the window sees DOWN, UP, DOWN, UP.
        bool second = me->type() == QEvent::MouseButtonDblClick && dbl;
        if (me->button() == Qt::LeftButton)
            msg = second ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (me->button() == Qt::RightButton)
            msg = second ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (me->button() == Qt::MiddleButton)
            msg = second ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (me->button() == Qt::LeftButton)
            msg = WM_LBUTTONUP;
        else if (me->button() == Qt::RightButton)
            msg = WM_RBUTTONUP;
        else if (me->button() == Qt::MiddleButton)
            msg = WM_MBUTTONUP;
        break;
    default:
        break;
    }
    // Buttons other than left, right and middle have no message here.
    if (!msg)
        return false;
    QPoint p = me->position().toPoint();
    QPoint g = me->globalPosition().toPoint();
    // Client coordinates, packed into 16 bits each. A negative one, as during a capture left of
    // the window, keeps its sign: -1 is stored as 0xFFFF and GET_X_LPARAM reads -1 again.
    LPARAM lp = MAKELPARAM(p.x(), p.y());
    WPARAM wp = mouseKeys(me->buttons(), me->modifiers());
    if (msg == WM_MOUSEMOVE) {
        g_mouseWidget = w->widget;
        // The window chooses its cursor before it hears of the move. Its handler may destroy the
        // window, hence the check that follows.
        SendMessageA(hwnd, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (!lookup(hwnd))
            return true;
    }
    // The message's point is in screen coordinates, unlike lp. What the filter changes in m has no
    // effect on the message sent below, which uses wp and lp.
    MSG m{hwnd, msg, wp, lp, nowMs(), {g.x(), g.y()}};
    if (runMessageFilter(&m)) {
        me->accept();
        return true;
    }
    if (!lookup(hwnd))
        return true;
    sendRecorded(hwnd, msg, wp, lp, me);
    me->accept();
    return true;
}

// Offers a key in a fixed order: Alt+Space to the top-level window, then the message filter, then
// dialog navigation, then the window itself, and last a character message for a press. Each step
// that takes the key ends the sequence, and the handle is checked again after steps that may
// destroy the window.
bool routeKey(Window* w, QKeyEvent* ke)
{
    HWND hwnd = w->hwnd;
    g_modifiers = ke->modifiers();
    UINT vk = virtualKeyOf(ke);
    if (!vk)
        return false;
    if (isTopLevelDisabled(w)) {
        ke->accept();
        return true;
    }
    bool press = ke->type() == QEvent::KeyPress;
    bool alt = ke->modifiers() & Qt::AltModifier;
    // Only the handle is kept: the message filter may destroy the window.
    const HWND rootHwnd = rootOf(w)->hwnd;
    // Alt+Space becomes the command for the system menu. Default processing opens that menu if the
    // top-level window has WS_SYSMENU.
    if (press && alt && vk == VK_SPACE) {
        SendMessageA(rootHwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        ke->accept();
        return true;
    }
    UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // Bits 0-15 are the repeat count, bit 30 tells that the key was down before, and bit 31 marks
    // a release. A first press gives 1, an automatic repeat 0x40000001 and a release 0xC0000001.
    LPARAM lp = 1 | (ke->isAutoRepeat() ? (1L << 30) : 0) | (press ? 0 : LPARAM(0xC0000000UL));
    QPoint g = QCursor::pos();
    MSG m{hwnd, msg, vk, lp, nowMs(), {g.x(), g.y()}};
    if (runMessageFilter(&m)) {
        ke->accept();
        return true;
    }
    Window* r = lookup(rootHwnd);
    // A dialog gets the key before its focused control does. Both windows are looked up again
    // because the filter has run.
    if (r && r->isDialog && lookup(hwnd) && IsDialogMessageA(r->hwnd, &m)) {
        ke->accept();
        return true;
    }
    if (!lookup(hwnd))
        return true;
    sendRecorded(hwnd, msg, vk, lp, ke);
    if (press && !ke->text().isEmpty() && lookup(hwnd)) {
        QByteArray t = ke->text().toUtf8();
        // Just text of one byte from 0x20 up gives a character message: "a" sends 0x61. Enter's
        // 0x0D is below the limit, and "é" takes two bytes in UTF-8, so neither sends one.
        if (t.size() == 1 && static_cast<unsigned char>(t[0]) >= 0x20)
            SendMessageA(hwnd, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(static_cast<unsigned char>(t[0])), lp);
    }
    ke->accept();
    return true;
}

}  // namespace

// ---------------------------------------------------------------- table

Window* lookup(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    // The record is valid as long as no message is sent. Code that sends one should keep the
    // handle and call lookup again, since the handler may destroy the window.
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

// Returns a copy of the table's pointers, so a caller's loop survives windows leaving the table.
// The records themselves last just as long as g_depth or the graveyard keeps them.
std::vector<Window*> allWindows()
{
    std::vector<Window*> r;
    r.reserve(g_windows.size());
    for (auto& [h, w] : g_windows)
        r.push_back(w);
    return r;
}

// Direct children in creation order. A null handle matches the windows without a parent and so
// lists the top-level ones.
std::vector<Window*> childrenOf(HWND hwnd)
{
    std::vector<Window*> r;
    for (auto& [h, w] : g_windows)
        if (w->parent == hwnd)
            r.push_back(w);
    return r;
}

Window* rootOf(Window* w)
{
    // Follows parents and not owners, so an owned popup is its own root. If a parent's handle is
    // no longer in the table, the last window found is the answer.
    while (w && w->parent) {
        Window* p = lookup(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w;
}

bool isTopLevelDisabled(Window* w)
{
    // Starts with the window itself, so a disabled child blocks its own input as well, not just a
    // disabled ancestor.
    for (Window* p = w; p; p = lookup(p->parent))
        if (p->style & WS_DISABLED)
            return true;
    return false;
}

void setMessageFilter(MessageFilter filter) { g_filter = filter; }
BOOL runMessageFilter(MSG* msg) { return g_filter ? g_filter(msg) : FALSE; }
void setCreateHook(CreateHook hook) { g_createHook = hook; }

// Gives a recorded Qt event to the widget's own base handler; default processing calls it. Returns
// false when no event stands for the message, as when a program sent the message itself.
bool handBack(Window* w, UINT msg)
{
    if (!w || !w->host)
        return false;
    // The newest entry comes first, so that a nested event of the same kind is matched with its
    // own message.
    for (auto it = w->events.rbegin(); it != w->events.rend(); ++it) {
        if (it->msg == msg && !it->handedBack) {
            // Marked before the call, so that a second round of default processing for the same
            // message does not run the base handler twice.
            it->handedBack = true;
            w->host->baseEvent(it->event);
            return true;
        }
    }
    return false;
}

// Finds the innermost event for a message whether or not it was handed back, and leaves the mark
// as it is.
QEvent* currentEvent(Window* w, UINT msg)
{
    if (!w)
        return nullptr;
    for (auto it = w->events.rbegin(); it != w->events.rend(); ++it)
        if (it->msg == msg)
            return it->event;
    return nullptr;
}

void textChanged(Window* w)
{
    if (!w->widget)
        return;
    QString t = QString::fromUtf8(w->text.c_str());
    // Just a window without a parent has a title bar to show the text in.
    if (!w->parent)
        w->widget->setWindowTitle(t);
    QString name = t;
    // '&' marks the mnemonic letter in a caption. The accessible name goes without it: "&Save"
    // becomes "Save".
    name.remove(QLatin1Char('&'));
    w->widget->setAccessibleName(name);
    w->widget->update();
}

// Brings a top-level window's Qt frame in line with its style bits after they changed.
// SetWindowPos calls it for SWP_FRAMECHANGED.
void applyFrame(Window* w)
{
    if (w->parent || !w->widget)
        return;
    QWidget* widget = w->widget;
    Qt::WindowFlags want = topLevelFlags(w->style, w->exStyle);
    // Setting window flags hides the widget and may recreate its native window, so flags that
    // already match are left alone.
    if (widget->windowFlags() == want)
        return;
    bool visible = widget->isVisible();
    bool wasFrameless = widget->windowFlags() & Qt::FramelessWindowHint;
    QRect outer = widget->frameGeometry();
    // The margins can be measured just while a frame exists; they are kept for the time when it
    // returns. With margins of 8 at the left, right and bottom and 30 at the top, an outer 320 x
    // 240 holds a client area of 304 x 202, and of the full 320 x 240 once the frame is gone.
    if (!wasFrameless)
        w->frameMargins = marginsOf(widget);
    widget->setWindowFlags(want);
    // The outer rectangle stays; the client area takes what the frame gave up
    // (or gives back what a new frame takes).
    if (want & Qt::FramelessWindowHint)
        widget->setGeometry(outer);
    else
        widget->setGeometry(outer.marginsRemoved(w->frameMargins));
    // setWindowFlags has hidden the widget, so one that was visible must be shown again.
    if (visible)
        widget->show();
}

// Returns true when the event was fully dealt with as a message, and false when Qt's own handling
// should go on. Focus, size, move and state events take the second way: the window is told, and Qt
// still does its part.
bool routeEvent(HostBase* host, QEvent* e)
{
    HWND hwnd = host->hwnd;
    Window* w = lookup(hwnd);
    if (!w)
        return false;
    switch (e->type()) {
    case QEvent::Paint: {
        // The outer paint's event, painter and DC are put aside and restored afterwards, so a
        // paint that starts inside another does not end the outer one's drawing.
        QPaintEvent* saved = w->paintEvent;
        QPainter* savedPainter = w->painter;
        HDC savedDC = w->paintDC;
        w->paintEvent = static_cast<QPaintEvent*>(e);
        w->painter = nullptr;
        w->paintDC = nullptr;
        // Holds the count above 0 until sendRecorded has finished with the record, in case the
        // window is destroyed while it paints.
        ++g_depth;
        sendRecorded(hwnd, WM_PAINT, 0, 0, e);
        --g_depth;
        // If the window is gone, release has already deleted its DC and painter, and nothing is
        // left to restore.
        if ((w = lookup(hwnd)) != nullptr) {
            // Cleans up after a handler that called BeginPaint without EndPaint; EndPaint leaves
            // both fields null. The DC goes before the painter it was made for.
            if (w->paintDC)
                deleteDC(w->paintDC);
            delete w->painter;
            w->paintEvent = saved;
            w->painter = savedPainter;
            w->paintDC = savedDC;
        }
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return routeMouse(w, static_cast<QMouseEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return routeKey(w, static_cast<QKeyEvent*>(e));
    case QEvent::FocusIn:
        // Set before the message, so that a handler that asks for the focus already finds this
        // window.
        g_lastFocus = hwnd;
        SendMessageA(hwnd, WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        SendMessageA(hwnd, WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::Leave:
        mouseLeft(w);
        return false;
    case QEvent::Resize: {
        QSize s = static_cast<QResizeEvent*>(e)->size();
        SendMessageA(hwnd, WM_SIZE, w->widget && w->widget->isMinimized() ? 1 : 0, MAKELPARAM(s.width(), s.height()));
        return false;
    }
    case QEvent::Move: {
        QPoint p = w->widget ? w->widget->pos() : QPoint();
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
        return false;
    }
    case QEvent::WindowStateChange:
        if (w->widget) {
            // The window manager can minimize a window without ShowWindow, so the style bit
            // follows the widget here.
            if (w->widget->isMinimized())
                w->style |= WS_MINIMIZE;
            else
                w->style &= ~DWORD(WS_MINIMIZE);
        }
        return false;
    case QEvent::Close:
        // Ignoring the event keeps Qt from closing the widget by itself. The window procedure
        // decides, and default processing of WM_CLOSE destroys the window. During a destruction no
        // second WM_CLOSE is sent.
        e->ignore();
        if (!w->destroying)
            sendRecorded(hwnd, WM_CLOSE, 0, 0, e);
        return true;
    case QEvent::WindowActivate:
        g_lastActive = rootOf(w)->hwnd;
        return false;
    default:
        return false;
    }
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
    auto* host = dynamic_cast<const HostBase*>(widget);
    // A widget that is not hosted fails the cast, and a null pointer does too. One whose window
    // has been released holds a null handle, which lookup refuses.
    if (!host || !lookup(host->hwnd))
        return nullptr;
    return host->hwnd;
}

}  // namespace platform

// ---------------------------------------------------------------- classes

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    ensureBuiltins();
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::string key = atomName(wc->lpszClassName);
    // A name that is taken is refused, a built-in one too. Since keys are lower case, "Button"
    // collides with BUTTON.
    if (g_classes.count(key))
        return 0;
    auto* cls = new WindowClass;
    cls->name = IS_INTRESOURCE(wc->lpszClassName) ? key : wc->lpszClassName;
    cls->wc = *wc;
    // The caller's string may not outlive the call; cls->name holds the copy that counts.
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
    // Windows point straight at their class record, so a class with a living window cannot be
    // deleted.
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
    // This is the caller's own pointer and not a copy, so it is valid as long as the caller's
    // string is.
    wc->lpszClassName = className;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR name, int maxCount)
{
    Window* w = lookup(hwnd);
    if (!w || !name || maxCount <= 0)
        return 0;
    // One place is kept for the terminator: "BUTTON" with maxCount 4 gives "BUT" and returns 3.
    int n = std::min(int(w->cls->name.size()), maxCount - 1);
    std::memcpy(name, w->cls->name.data(), size_t(n));
    name[n] = 0;
    return n;
}

// ---------------------------------------------------------------- windows

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    // Creation runs in a fixed order: check the class and parent, fill the record, build the
    // widget, enter the window in the table, call the hook, send WM_NCCREATE and WM_CREATE, and
    // show the window last. A handler can stop it at either message.
    WindowClass* cls = findClass(className);
    if (!cls)
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    Window* parentW = parent ? lookup(parent) : nullptr;
    // A child needs a living parent. Other windows may go without one, but a handle that is given
    // must exist.
    if ((parent && !parentW) || (child && !parentW))
        return nullptr;
    if (!child && !(style & WS_POPUP))
        style |= WS_CAPTION | WS_CLIPSIBLINGS;

    auto* w = new Window;
    // The handles are 0x10, 0x20, 0x30 and so on. They grow with each window and are not reused,
    // which is why the order of g_windows is creation order and an old handle cannot name a newer
    // window.
    w->hwnd = reinterpret_cast<HWND>(g_nextHandle++ << 4);
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // The visible bit waits for ShowWindow at the end, so IsWindowVisible answers FALSE while the
    // creation messages run.
    w->style = style & ~DWORD(WS_VISIBLE);
    w->exStyle = exStyle;
    // For a child the menu argument carries its control id; other windows get id 0.
    w->id = child ? int(reinterpret_cast<intptr_t>(menuOrId)) : 0;
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    w->instance = instance;
    w->isDialog = cls->kind == ClassKind::Dialog;
    // Whole LONG_PTR slots plus one, so a size that is no multiple is still covered: with 8-byte
    // slots, 20 bytes give 3 slots, and 0 bytes give 1.
    w->extra.assign(size_t(std::max(cls->wc.cbWndExtra, 0)) / sizeof(LONG_PTR) + 1, 0);
    // A window that is not a child belongs to the top-level window above the given parent, even if
    // that parent is a control.
    if (child)
        w->parent = parent;
    else if (parentW)
        w->owner = rootOf(parentW)->hwnd;

    // An owned window gets no Qt parent. ShowWindow ties it to its owner on screen, and
    // DestroyWindow finds it through the owner handle.
    QWidget* qparent = child ? parentW->widget.data() : nullptr;
    QWidget* widget = nullptr;
    if (cls->kind == ClassKind::Generic || cls->kind == ClassKind::Dialog) {
        widget = new GenericWidget(qparent);
        if (cls->kind == ClassKind::Dialog && !child)
            widget->setAutoFillBackground(true);
    } else {
        widget = createControlWidget(cls->kind, qparent, w);
    }
    w->host = dynamic_cast<HostBase*>(widget);
    w->host->hwnd = w->hwnd;
    w->widget = widget;
    // Without tracking, Qt reports moves just while a button is held, and the window would miss
    // the other WM_MOUSEMOVE messages.
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover, false);
    if (!child)
        widget->setWindowFlags(topLevelFlags(w->style, exStyle));
    if (cls->wc.hCursor)
        widget->setCursor(platform::qcursorOf(cls->wc.hCursor));
    // CW_USEDEFAULT in x sets y as well, and in cx sets cy. The position becomes 0, 0 for a child
    // and 100, 100 for other windows.
    if (x == CW_USEDEFAULT)
        x = y = child ? 0 : 100;
    if (cx == CW_USEDEFAULT)
        cx = cy = 0;
    if (cx == 0 && cy == 0 && !child) {
        cx = 320;
        cy = 240;
    }
    if (child)
        widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    else {
        widget->move(x, y);
        widget->resize(std::max(cx, 1), std::max(cy, 1));
    }
    // Until this line routeEvent finds no window for the handle, so the moves and resizes above
    // send no messages to a window that has not had WM_NCCREATE yet.
    g_windows[w->hwnd] = w;
    textChanged(w);
    if (cls->kind != ClassKind::Generic && cls->kind != ClassKind::Dialog)
        applyControlStyle(w);

    HWND hwnd = w->hwnd;
    // The hook gets the window before WM_NCCREATE is sent, with its widget, text and position
    // already in place.
    if (g_createHook)
        g_createHook(hwnd);
    // The style passed here still has WS_VISIBLE, and position and size have their defaults filled
    // in.
    CREATESTRUCTA cs{param, instance, menuOrId, parent, cy, cx, y, x, LONG(style), windowName, className, exStyle};
    // Zero from WM_NCCREATE or -1 from WM_CREATE cancels the creation. A handler may also destroy
    // the window itself, so after each message the handle is looked up and w is not used again.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!lookup(hwnd))
        return nullptr;
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!lookup(hwnd))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    Window* w = lookup(hwnd);
    // The flag makes a second call, for example from a WM_DESTROY handler, return FALSE instead of
    // starting over.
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
    // The handlers of the owned windows have run by now, so w is fetched anew.
    if ((w = lookup(hwnd)) == nullptr)
        return TRUE;
    if (!w->parent && w->widget)
        w->widget->hide();
    // sendDestroy and sendNcDestroy walk pointers to records that handlers may retire, so the
    // count stays above 0 across both. The records are freed below if this was the outermost call;
    // inside a handler they wait for a later destruction.
    ++g_depth;
    sendDestroy(w);
    sendNcDestroy(hwnd);
    --g_depth;
    if (g_depth == 0) {
        for (Window* dead : g_graveyard)
            delete dead;
        g_graveyard.clear();
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return lookup(hwnd) != nullptr; }

BOOL IsChild(HWND parent, HWND hwnd)
{
    Window* w = lookup(hwnd);
    // Climbs from the window through its parents, so descendants at any depth count, while a
    // window is not its own child.
    while (w && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = lookup(w->parent);
    }
    return FALSE;
}

// ---------------------------------------------------------------- messages

namespace {

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries a copy of the message through Qt's event queue to the Dispatcher.
class PostedMessage : public QEvent {
public:
    explicit PostedMessage(const MSG& m) : QEvent(kPostedMessage), msg(m) {}
    MSG msg;
};

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedMessage)
            return QObject::event(e);
        // A copy, because Qt deletes the event after delivery. Here the filter's changes count:
        // the message is sent from m as the filter left it.
        MSG m = static_cast<PostedMessage*>(e)->msg;
        // The window may have been destroyed between posting and delivery; its message is then
        // dropped.
        if (!lookup(m.hwnd))
            return true;
        if (runMessageFilter(&m))
            return true;
        SendMessageA(m.hwnd, m.message, m.wParam, m.lParam);
        return true;
    }
};

Dispatcher* dispatcher()
{
    // Made on first use and not deleted, so that events can be posted to it until the program
    // ends.
    static Dispatcher* d = new Dispatcher;
    return d;
}

}  // namespace

// Calls the window's procedure at once and returns its answer, or 0 when there is no such window.
// This is the top of the chain: a procedure set with GWLP_WNDPROC is called here, and it reaches
// the former one with CallWindowProcA.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w || !w->proc)
        return 0;
    WNDPROC proc = w->proc;
    // Keeps the record of a window that its handler destroys readable until the handler has
    // returned.
    ++g_depth;
    LRESULT r = proc(hwnd, msg, wParam, lParam);
    --g_depth;
    return r;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!lookup(hwnd))
        return FALSE;
    // Position and time are those of the posting, not of the delivery.
    QPoint g = QCursor::pos();
    MSG m{hwnd, msg, wParam, lParam, nowMs(), {g.x(), g.y()}};
    QCoreApplication::postEvent(dispatcher(), new PostedMessage(m));
    return TRUE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Calls the given procedure without looking the window up, so it works as well for a handle
    // that is already gone.
    if (!proc)
        return 0;
    ++g_depth;
    LRESULT r = proc(hwnd, msg, wParam, lParam);
    --g_depth;
    return r;
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(GetDlgItem(dlg, id), msg, wParam, lParam);
}

DWORD GetMessagePos()
{
    // The cursor's position now, not when the current message was made; GetMessageTime likewise
    // gives the present time.
    QPoint p = QCursor::pos();
    return DWORD(MAKELONG(p.x(), p.y()));
}

LONG GetMessageTime() { return LONG(nowMs()); }
DWORD GetTickCount() { return nowMs(); }

// Ends Qt's event loop with the exit code. No quit message goes to a window or to the filter.
void PostQuitMessage(int exitCode) { QCoreApplication::exit(exitCode); }

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    // Messages without a case of their own, such as WM_PAINT and most mouse and key messages,
    // reach the default branch, where the recorded Qt event goes back to the widget's base
    // handler.
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        // The text is copied into the record, and a null pointer clears it.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        textChanged(w);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        auto* buf = reinterpret_cast<char*>(lParam);
        // wParam counts the terminator: with 4 and the text "Hello", "Hel" is copied and 3 is
        // returned.
        size_t n = std::min(w->text.size(), size_t(wParam) - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (w->widget) {
            w->widget->setFont(platform::qfontOf(w->font));
            if (LOWORD(lParam))
                w->widget->update();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
        // A wParam other than ICON_BIG means the small icon. The former handle is returned and
        // stays the caller's to free.
        HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        auto icon = reinterpret_cast<HICON>(lParam);
        if (wParam == ICON_BIG)
            w->iconBig = icon;
        else
            w->iconSmall = icon;
        // Both icons are offered at three sizes for Qt to choose from. With both handles null the
        // icon is empty, which clears the window's.
        if (w->widget && !w->parent) {
            QIcon qi;
            for (HICON h : {w->iconBig, w->iconSmall})
                if (h) {
                    qi.addPixmap(platform::pixmapOf(h, 16));
                    qi.addPixmap(platform::pixmapOf(h, 32));
                    qi.addPixmap(platform::pixmapOf(h, 48));
                }
            w->widget->setWindowIcon(qi);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH br = w->cls->wc.hbrBackground;
        // Without a class brush the answer is 0, which BeginPaint passes on as fErase = TRUE: the
        // program erases by itself.
        if (!br || !wParam)
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, br);
        return 1;
    }
    case WM_SETCURSOR: {
        // A child asks its parent first; a parent that sets the cursor ends
        // the search.
        if ((w->style & WS_CHILD) && w->parent)
            if (SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        // wParam names the window under the mouse. A parent asked on behalf of a child finds
        // another handle there, so it does not force its own class cursor on the child.
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The system's colours: window text on the face colour (the window
        // colour for edit fields and lists), and a brush of that colour to
        // fill the control's background.
        {
            const bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            const int back = field ? COLOR_WINDOW : COLOR_BTNFACE;
            // The brush is returned even without a DC; then just the colours are not set.
            if (wParam) {
                SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(back));
            }
            return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
        }
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so 0xF061 counts as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            // Minimizing, restoring, maximizing and moving act on the top-level window, even if
            // the command went to a control inside it.
            ShowWindow(rootOf(w)->hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(rootOf(w)->hwnd, SW_RESTORE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(rootOf(w)->hwnd, SW_MAXIMIZE);
            return 0;
        case SC_MOVE:
            startMove(rootOf(w)->hwnd);
            return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU: {
            Window* root = rootOf(w);
            if (root->widget && (root->style & WS_SYSMENU))
                openSystemMenu(root->hwnd, root->widget->mapToGlobal(QPoint(0, 0)));
            return 0;
        }
        default:
            return 0;
        }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
            startMove(rootOf(w)->hwnd);
        return 0;
    case WM_RBUTTONUP: {
        // This message has its own case and does not reach the default branch, so the event is
        // handed back here, before the context menu is asked for.
        handBack(w, msg);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SendMessageA(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        // The request climbs from parent to parent while wParam keeps the window that was clicked.
        // The test below can therefore tell a click on the window's own background from one on a
        // child.
        if ((w->style & WS_CHILD) && w->parent)
            return SendMessageA(w->parent, WM_CONTEXTMENU, wParam, lParam);
        // A window without a caption opens its system menu where the caption
        // would be: anywhere on its own background.
        if (!(w->style & WS_CHILD) && (w->style & WS_CAPTION) != WS_CAPTION && (w->style & WS_SYSMENU) &&
            reinterpret_cast<HWND>(wParam) == hwnd)
            openSystemMenu(hwnd, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_MOUSEACTIVATE:
        return 1;
    case WM_QUERYDRAGICON:
    case WM_ICONERASEBKGND:
    case WM_GETDLGCODE:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return 0;
    case WM_TIMER:
        // A timer message may carry a procedure in lParam, which is then called in place of the
        // window's.
        if (lParam) {
            reinterpret_cast<TIMERPROC>(lParam)(hwnd, WM_TIMER, UINT_PTR(wParam), GetTickCount());
            return 0;
        }
        return 0;
    case WM_QUERYOPEN:
        return TRUE;
    default:
        handBack(w, msg);
        return 0;
    }
}

// ---------------------------------------------------------------- window data

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE: {
        DWORD s = w->style;
        // The widget is asked as well, so the bit is right even before a state change event has
        // updated the style.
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
        // The index is a byte offset: with 8-byte slots, 0 to 7 mean slot 0 and 8 means slot 1.
        // Negative indexes not listed above give 0.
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
    // The old value comes from the getter, so a style contains the current minimized state.
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        STYLESTRUCT ss{DWORD(old), DWORD(value)};
        if (index == GWL_STYLE) {
            // Visibility and the enabled state follow ShowWindow and
            // EnableWindow; the other bits take effect now.
            DWORD keep = w->style & (WS_VISIBLE | WS_MINIMIZE);
            // A program that writes back a style it read earlier cannot show, hide or restore the
            // window by accident.
            w->style = (DWORD(value) & ~DWORD(WS_VISIBLE | WS_MINIMIZE)) | keep;
            if (w->widget && w->parent)
                w->widget->setEnabled(!(w->style & WS_DISABLED));
        } else {
            w->exStyle = DWORD(value);
        }
        // The frame is not rebuilt here; a new caption or border shows after SetWindowPos with
        // SWP_FRAMECHANGED. The handler may destroy the window, so it is looked up again below.
        SendMessageA(hwnd, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
        if ((w = lookup(hwnd)) != nullptr) {
            if (w->cls->kind != ClassKind::Generic && w->cls->kind != ClassKind::Dialog)
                applyControlStyle(w);
            if (w->widget)
                w->widget->update();
        }
        return old;
    }
    case GWL_ID:
        w->id = int(value);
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
        // This index changes the owner of a window without a parent. A child keeps its parent;
        // SetParent changes that.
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

LONG GetWindowLongA(HWND hwnd, int index) { return LONG(GetWindowLongPtrA(hwnd, index)); }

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
    // String names are kept as written, so case matters, unlike in class names. Numeric names
    // become "#n". The window just stores the handle and does not free it.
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
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!lookup(hwnd))
        return FALSE;
    // The text goes through the window procedure, so a subclass can see or refuse it.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        return 0;
    // Emptied first, so that the caller has a valid string even if the window does not exist or
    // does not answer.
    text[0] = 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd) { return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dlg, id), text); }

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR text, int maxCount)
{
    return UINT(GetWindowTextA(GetDlgItem(dlg, id), text, maxCount));
}

// ---------------------------------------------------------------- relations

HWND GetDlgItem(HWND dlg, int id)
{
    if (!lookup(dlg))
        return nullptr;
    // Direct children are searched in creation order, so of two with the same id the older one is
    // found.
    for (Window* c : childrenOf(dlg))
        if (c->id == id)
            return c->hwnd;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = lookup(hwnd);
    return w && w->parent ? w->id : 0;
}

HWND GetParent(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    Window* w = lookup(child);
    Window* p = lookup(newParent);
    // A null newParent makes the window parentless, while an unknown handle fails without a
    // change. The style stays as it was; WS_CHILD is not touched.
    if (!w || (newParent && !p))
        return nullptr;
    HWND old = w->parent;
    w->parent = newParent;
    if (w->widget) {
        // Qt hides a widget when its parent changes, so a visible one is shown again.
        bool vis = w->widget->isVisible();
        w->widget->setParent(p ? p->widget.data() : nullptr);
        if (vis)
            w->widget->show();
    }
    return old;
}

namespace {
std::vector<Window*> siblingsOf(Window* w)
{
    if (w->parent)
        return childrenOf(w->parent);
    std::vector<Window*> r;
    for (Window* o : allWindows())
        if (!o->parent)
            r.push_back(o);
    return r;
}
}  // namespace

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = lookup(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD) {
        auto c = childrenOf(hwnd);
        return c.empty() ? nullptr : c.front()->hwnd;
    }
    if (cmd == GW_OWNER)
        return w->owner;
    // For a window without a parent these are the other parentless windows. The list holds w
    // itself, so the first and last entries exist.
    auto sib = siblingsOf(w);
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front()->hwnd;
    case GW_HWNDLAST:
        return sib.back()->hwnd;
    case GW_HWNDNEXT:
        return (it + 1) != sib.end() ? (*(it + 1))->hwnd : nullptr;
    case GW_HWNDPREV:
        return it != sib.begin() ? (*(it - 1))->hwnd : nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return hwnd ? GetWindow(hwnd, GW_CHILD) : nullptr; }
HWND GetDesktopWindow() { return nullptr; }

HWND GetActiveWindow()
{
    // The active Qt window may be one that is not hosted; then the last hosted window noted as
    // active is the answer, if it still exists.
    if (QWidget* a = QApplication::activeWindow())
        if (HWND h = platform::handleOf(a))
            return h;
    return lookup(g_lastActive) ? g_lastActive : nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = GetActiveWindow();
    Window* w = lookup(hwnd);
    if (w && w->widget) {
        Window* root = rootOf(w);
        root->widget->activateWindow();
        // Noted at once, because the platform may report the activation later or not at all.
        g_lastActive = root->hwnd;
    }
    return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || IsWindow(hwnd); }

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    Window* w = lookup(parent);
    if (!w || !w->widget)
        return nullptr;
    if (!w->widget->rect().contains(pt.x, pt.y))
        return nullptr;
    auto kids = childrenOf(parent);
    // Children created later are tested first. The point and each child's geometry are both in the
    // parent's client coordinates.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if ((*it)->widget && (*it)->widget->isVisible() && (*it)->widget->geometry().contains(pt.x, pt.y))
            return (*it)->hwnd;
    return parent;
}

HWND WindowFromPoint(POINT pt)
{
    QWidget* at = QApplication::widgetAt(pt.x, pt.y);
    // The widget at the point may be an inner part of a hosted one, so the climb goes on to the
    // first with a handle.
    while (at) {
        if (HWND h = platform::handleOf(at))
            return h;
        at = at->parentWidget();
    }
    return nullptr;
}

// ---------------------------------------------------------------- state

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    // The window and its whole parent chain need WS_VISIBLE. The style is read and not the widget,
    // so a minimized window still counts as visible.
    for (Window* p = w; p; p = lookup(p->parent))
        if (!(p->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = lookup(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~DWORD(WS_DISABLED);
    else
        w->style |= WS_DISABLED;
    // A disabled top-level window still paints normally; it only takes no
    // input (see isTopLevelDisabled). A child shows the disabled look.
    if (w->widget && w->parent)
        w->widget->setEnabled(enable);
    // True exactly when the state changes: enabling a disabled window compares TRUE with TRUE,
    // disabling an enabled one FALSE with FALSE. WM_ENABLE is sent just then.
    if (wasDisabled == (enable ? TRUE : FALSE)) {
        SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
        if ((w = lookup(hwnd)) != nullptr && w->widget)
            w->widget->update();
    }
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    QWidget* widget = w->widget;
    bool top = !w->parent;
    if (cmd == SW_HIDE) {
        w->style &= ~DWORD(WS_VISIBLE);
        widget->hide();
        return wasVisible;
    }
    w->style |= WS_VISIBLE;
    // An owned window is made transient for its owner, so the window manager can keep the two
    // together. winId() forces the native window into being, since windowHandle() may be null
    // before that.
    if (top && w->owner && !(w->exStyle & WS_EX_APPWINDOW)) {
        Window* o = lookup(w->owner);
        if (o && o->widget && o->widget->windowHandle()) {
            widget->winId();
            if (widget->windowHandle())
                widget->windowHandle()->setTransientParent(o->widget->windowHandle());
        }
    }
    switch (cmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // A child cannot be minimized or maximized here; it is simply shown.
        if (top) {
            widget->showMinimized();
            w->style |= WS_MINIMIZE;
        } else {
            widget->show();
        }
        break;
    case SW_SHOWMAXIMIZED:
        if (top)
            widget->showMaximized();
        else
            widget->show();
        w->style &= ~DWORD(WS_MINIMIZE);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (top)
            widget->showNormal();
        else
            widget->show();
        w->style &= ~DWORD(WS_MINIMIZE);
        if (top) {
            raiseWindow(widget);
            widget->activateWindow();
            g_lastActive = hwnd;
        }
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        // The attribute is set just around this show, so a later SW_SHOW activates the window
        // again.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        widget->show();
        // SW_SHOW does not restore a minimized window, so there is nothing to raise or activate
        // then.
        if (top && !widget->isMinimized()) {
            raiseWindow(widget);
            widget->activateWindow();
            g_lastActive = hwnd;
        }
        break;
    }
    // The former visibility, not success: FALSE is the normal answer for a window's first showing.
    return wasVisible;
}

BOOL IsIconic(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    if (w->widget && !w->parent)
        return w->widget->isMinimized() || (w->style & WS_MINIMIZE) ? TRUE : FALSE;
    return (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    Window* w = lookup(hwnd);
    return w && w->widget && !w->parent && w->widget->isMaximized();
}

HWND GetFocus()
{
    QWidget* f = QApplication::focusWidget();
    // When the application is not in front Qt names no focus widget, so the active window's own
    // focus widget is tried, and after that the last window noted.
    if (!f)
        if (QWidget* a = QApplication::activeWindow())
            f = a->focusWidget();
    if (!f) {
        Window* last = lookup(g_lastFocus);
        // The noted window counts just as long as its top-level widget would still give it the
        // focus.
        if (last && last->widget && last->widget->window()->focusWidget() == last->widget)
            return g_lastFocus;
        return nullptr;
    }
    // The focus may be in an inner widget of a hosted control; the nearest ancestor with a handle
    // answers.
    for (QWidget* p = f; p; p = p->parentWidget())
        if (HWND h = platform::handleOf(p))
            return h;
    return nullptr;
}

HWND SetFocus(HWND hwnd)
{
    HWND old = GetFocus();
    if (!hwnd) {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        g_lastFocus = nullptr;
        return old;
    }
    Window* w = lookup(hwnd);
    // A disabled window does not take the focus. The null returned here means failure, and the
    // focus stays where it was.
    if (!w || !w->widget || (w->style & WS_DISABLED))
        return nullptr;
    QWidget* top = w->widget->window();
    if (top && !top->isActiveWindow() && top->isVisible())
        top->activateWindow();
    // Noted before setFocus, whose focus events may run handlers that call GetFocus.
    g_lastFocus = hwnd;
    w->widget->setFocus(Qt::OtherFocusReason);
    return old;
}

HWND SetCapture(HWND hwnd)
{
    HWND old = GetCapture();
    Window* w = lookup(hwnd);
    if (w && w->widget)
        w->widget->grabMouse();
    return old;
}

HWND GetCapture()
{
    // The mouse may be grabbed by a widget that is not hosted; then there is no handle to report.
    QWidget* g = QWidget::mouseGrabber();
    return g ? platform::handleOf(g) : nullptr;
}

BOOL ReleaseCapture()
{
    if (QWidget* g = QWidget::mouseGrabber())
        g->releaseMouse();
    return TRUE;
}

// ---------------------------------------------------------------- geometry

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->widget->width(), w->widget->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget || !rect)
        return FALSE;
    // A child has no frame here, so its rectangle is its client area on the screen, while a
    // top-level window's includes the frame. The right edge comes from the width because
    // QRect::right() is one less: x = 100 and width 50 give 150, not 149.
    QRect r;
    if (w->parent) {
        QPoint tl = w->widget->mapToGlobal(QPoint(0, 0));
        r = QRect(tl, w->widget->size());
    } else {
        r = w->widget->frameGeometry();
    }
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget || !pt)
        return FALSE;
    QPoint p = w->widget->mapFromGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x();
    pt->y = p.y();
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget || !pt)
        return FALSE;
    QPoint p = w->widget->mapToGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x();
    pt->y = p.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    if (!points)
        return 0;
    // A null window stands for the screen, with its origin at 0, 0. If from lies at 100, 50 and to
    // at 30, 20, each point moves by 70, 30, so 5, 5 becomes 75, 35. An unknown window returns 0
    // and leaves the points alone.
    QPoint origin(0, 0);
    QPoint fromOrigin = origin, toOrigin = origin;
    if (from) {
        Window* w = lookup(from);
        if (!w || !w->widget)
            return 0;
        fromOrigin = w->widget->mapToGlobal(origin);
    }
    if (to) {
        Window* w = lookup(to);
        if (!w || !w->widget)
            return 0;
        toOrigin = w->widget->mapToGlobal(origin);
    }
    QPoint d = fromOrigin - toOrigin;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += d.x();
        points[i].y += d.y();
    }
    return MAKELONG(d.x(), d.y());
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget)
        return FALSE;
    QWidget* widget = w->widget;
    // The new frame comes first, because the margins measured next depend on it.
    if (flags & SWP_FRAMECHANGED)
        applyFrame(w);
    bool top = !w->parent;
    // cx and cy are outer sizes for a top-level window and resize() takes the client size, so the
    // frame is subtracted: 320 with margins of 8 on both sides leaves 304.
    QMargins m = top ? marginsOf(widget) : QMargins();
    if (!(flags & SWP_NOSIZE))
        widget->resize(std::max(cx - m.left() - m.right(), 0), std::max(cy - m.top() - m.bottom(), 0));
    if (!(flags & SWP_NOMOVE))
        widget->move(x, y);
    // A null insertAfter is HWND_TOP and raises the window, so callers that want the order kept
    // must pass SWP_NOZORDER. Another window counts just if it has the same parent.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
            raiseWindow(widget);
        else if (insertAfter == HWND_BOTTOM)
            widget->lower();
        else if (Window* a = lookup(insertAfter); a && a->widget && a->parent == w->parent)
            widget->stackUnder(a->widget);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    // ShowWindow may have run handlers, so the handle is checked before w is used again.
    if (!(flags & SWP_NOREDRAW) && lookup(hwnd) && w->widget)
        w->widget->update();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The rectangle is left as it is, whatever the style says; a null one gives FALSE.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect != nullptr; }

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Moves each edge outward, so 2 makes the rectangle 4 wider. Negative amounts shrink it.
BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

// A null rectangle counts as empty, and so does one whose edges meet or cross.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL PtInRect(const RECT* rect, POINT pt)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not. In 0, 0,
    // 10, 10 the point 0, 0 is inside and 10, 5 is outside, so neighbours share no point.
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Worked out in a local first, so dst may be the same rectangle as a or b. 0, 0, 10, 10 and 5,
    // 5, 20, 20 give 5, 5, 10, 10; rectangles that merely touch give an empty result and FALSE.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing; otherwise 0, 0, 0, 0 would stretch the result to the
    // origin.
    if (IsRectEmpty(a)) {
        *dst = *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(dst);
}

// ---------------------------------------------------------------- painting

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    Window* w = lookup(hwnd);
    // A null window is accepted and nothing is redrawn, while an unknown handle fails.
    if (!w || !w->widget)
        return hwnd == nullptr;
    // update() just schedules the paint, and Qt merges several requests into one. UpdateWindow
    // paints at once.
    if (rect)
        w->widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        w->widget->update();
    return TRUE;
}

// Reports whether the window exists; areas already scheduled for painting stay scheduled.
BOOL ValidateRect(HWND hwnd, const RECT*) { return IsWindow(hwnd); }

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = RECT{0, 0, 0, 0};
    // There is an update area just while WM_PAINT is being handled. Outside a paint the rectangle
    // is empty and the answer FALSE.
    if (w->paintEvent) {
        QRect r = w->paintEvent->rect();
        if (rect)
            *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return TRUE;
    }
    return FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget)
        return FALSE;
    // Qt does not allow a repaint from inside the same widget's paint event.
    if (w->widget->isVisible() && !w->paintEvent)
        w->widget->repaint();
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget)
        return FALSE;
    QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) : w->widget->rect();
    // Schedules the area; with RDW_UPDATENOW it is painted before the call returns, unless the
    // window is hidden or already painting.
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT))
        w->widget->update(r);
    if ((flags & RDW_UPDATENOW) && w->widget->isVisible() && !w->paintEvent)
        w->widget->repaint(r);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget || !ps)
        return nullptr;
    std::memset(ps, 0, sizeof(*ps));
    if (w->paintEvent) {
        // The painter and DC are made once per paint, so a second BeginPaint in the same WM_PAINT
        // draws through the same DC.
        if (!w->painter) {
            w->painter = new QPainter(w->widget);
            w->paintDC = platform::createPainterDC(w->painter, w->widget);
        }
        QRect r = w->paintEvent->rect();
        ps->hdc = w->paintDC;
        ps->rcPaint = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        // fErase tells the program that the background still needs erasing, so it is the opposite
        // of the answer to WM_ERASEBKGND.
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
        return ps->hdc;
    }
    // Outside a paint there is nothing to update: the DC only measures.
    ps->hdc = platform::createMeasureDC(w->widget);
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps || !ps->hdc)
        return FALSE;
    Window* w = lookup(hwnd);
    // This is the DC of the running paint. Both fields are cleared so that routeEvent, which
    // cleans up after the message, does not delete them again.
    if (w && ps->hdc == w->paintDC) {
        platform::deleteDC(w->paintDC);
        w->paintDC = nullptr;
        if (w->painter) {
            w->painter->end();
            delete w->painter;
            w->painter = nullptr;
        }
        return TRUE;
    }
    // A measuring DC from a BeginPaint outside a paint belongs to this call's caller and ends
    // here.
    platform::deleteDC(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (hwnd && !w)
        return nullptr;
    // During a paint, after BeginPaint, the DC draws through the running painter. At other times
    // it can just measure, since Qt lets a widget be painted in its paint event. Each call makes a
    // new DC, which ReleaseDC deletes.
    if (w && w->painter && w->painter->isActive())
        return platform::createPainterDC(w->painter, w->widget);
    return platform::createMeasureDC(w ? w->widget.data() : nullptr);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC hdc)
{
    if (!hdc)
        return 0;
    platform::deleteDC(hdc);
    return 1;
}

// ---------------------------------------------------------------- input

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    QPoint p = QCursor::pos();
    pt->x = p.x();
    pt->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // The cursor is set on the widget of the latest mouse move, or if that is gone, on the one
    // under the pointer. A null cursor hides the pointer there.
    QWidget* target = g_mouseWidget;
    if (!target)
        target = QApplication::widgetAt(QCursor::pos());
    if (target) {
        if (cursor)
            target->setCursor(platform::qcursorOf(cursor));
        else
            target->setCursor(Qt::BlankCursor);
    }
    return old;
}

HCURSOR GetCursor() { return g_cursor; }

SHORT GetKeyState(int virtKey)
{
    // A key counts as down if either the latest routed event or Qt's current state says so.
    Qt::KeyboardModifiers mods = g_modifiers | QGuiApplication::keyboardModifiers();
    Qt::MouseButtons buttons = g_buttons | QGuiApplication::mouseButtons();
    bool down = false;
    switch (virtKey) {
    case VK_SHIFT:
        down = mods & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = mods & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = mods & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = buttons & Qt::MiddleButton;
        break;
    // The state of other keys is not kept, so they are reported as up.
    default:
        break;
    }
    // The high bit means down and makes the SHORT negative. The low bit, the toggle state, is not
    // set.
    return down ? SHORT(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtKey) { return GetKeyState(virtKey); }
UINT GetDoubleClickTime() { return UINT(QApplication::doubleClickInterval()); }
void MessageBeep(UINT) { QApplication::beep(); }

// ---------------------------------------------------------------- system

int GetSystemMetrics(int index)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a size of 1024 x 768 is assumed, so callers that centre a window do not
    // divide up an empty area.
    QRect g = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QRect a = screen ? screen->availableGeometry() : g;
    switch (index) {
    case SM_CXSCREEN:
        return g.width();
    case SM_CYSCREEN:
        return g.height();
    case SM_CXFULLSCREEN:
        // The full-screen sizes leave out what the desktop reserves, such as a taskbar.
        return a.width();
    case SM_CYFULLSCREEN:
        return a.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON:
        return 0;
    default:
        return 0;
    }
}
