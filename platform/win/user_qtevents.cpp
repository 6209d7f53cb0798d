// The bridge from Qt events to messages: a hosted widget's Qt events become
// messages sent through the window's procedure chain (paint, mouse,
// keyboard, focus, size and move, close), with the event recorded so that
// default processing can hand it back to the widget's Qt base handler.
#include "user_internal.h"
#include "wingdi.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <map>

namespace platform::user {

namespace {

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
    case Qt::Key_Menu:
        return VK_APPS;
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
    w->events.push_back({msg, e, false});
    LRESULT r = SendMessageA(hwnd, msg, wParam, lParam);
    if ((w = lookup(hwnd)) != nullptr && !w->events.empty())
        w->events.pop_back();
    return r;
}

bool routeMouse(Window* w, QMouseEvent* me)
{
    HWND hwnd = w->hwnd;
    noteModifiers(me->modifiers());
    noteButtons(me->buttons());
    if (isTopLevelDisabled(w)) {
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
    if (!msg)
        return false;
    QPoint p = me->position().toPoint();
    QPoint g = me->globalPosition().toPoint();
    LPARAM lp = MAKELPARAM(p.x(), p.y());
    WPARAM wp = mouseKeys(me->buttons(), me->modifiers());
    if (msg == WM_MOUSEMOVE) {
        noteMouseWidget(w->widget);
        SendMessageA(hwnd, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (!lookup(hwnd))
            return true;
    }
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

// Where each key went down. A key held down repeats as pairs of release and
// press with one timestamp; the repeats of a key whose first press went to
// another window (a message box that the press closed, say) are not presses
// in this one: a key reaches a window when it goes down there, as a real key
// pressed and let go does.
struct HeldKey {
    HWND root = nullptr;    // the top-level window the press went to
    ulong lastRelease = 0;  // the timestamp of the latest release
    bool released = false;  // a release was seen since that press
};
std::map<UINT, HeldKey>& heldKeys()
{
    static std::map<UINT, HeldKey> keys;
    return keys;
}

// True for a press that only repeats a key that went down elsewhere.
bool isStrayRepeat(UINT vk, QKeyEvent* ke, HWND root)
{
    HeldKey& k = heldKeys()[vk];
    if (ke->type() == QEvent::KeyRelease) {
        k.lastRelease = ke->timestamp();
        k.released = true;
        return false;
    }
    // (An event without a time, made by a program, is never taken for one.)
    bool repeat = ke->isAutoRepeat() || (k.released && ke->timestamp() != 0 && k.lastRelease == ke->timestamp());
    if (!repeat) {
        k.root = root;
        k.released = false;
        return false;
    }
    k.released = false;
    return k.root != root;
}

bool routeKey(Window* w, QKeyEvent* ke)
{
    HWND hwnd = w->hwnd;
    noteModifiers(ke->modifiers());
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
    if (isStrayRepeat(vk, ke, rootHwnd)) {
        ke->accept();
        return true;
    }
    if (press && alt && vk == VK_SPACE) {
        SendMessageA(rootHwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        ke->accept();
        return true;
    }
    // The Menu key and Shift+F10 ask the focused window for its context menu
    // at no position; default processing passes the request up to the
    // top-level window, which opens its system menu at its corner.
    if (press && (vk == VK_APPS || (vk == VK_F10 && (ke->modifiers() & Qt::ShiftModifier)))) {
        SendMessageA(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), LPARAM(-1));
        ke->accept();
        return true;
    }
    UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lp = 1 | (ke->isAutoRepeat() ? (1L << 30) : 0) | (press ? 0 : LPARAM(0xC0000000UL));
    QPoint g = QCursor::pos();
    MSG m{hwnd, msg, vk, lp, nowMs(), {g.x(), g.y()}};
    if (runMessageFilter(&m)) {
        ke->accept();
        return true;
    }
    Window* r = peek(rootHwnd);
    if (r && r->isDialog && lookup(hwnd) && IsDialogMessageA(r->hwnd, &m)) {
        ke->accept();
        return true;
    }
    if (!lookup(hwnd))
        return true;
    sendRecorded(hwnd, msg, vk, lp, ke);
    if (press && !ke->text().isEmpty() && lookup(hwnd)) {
        QByteArray t = ke->text().toUtf8();
        if (t.size() == 1 && static_cast<unsigned char>(t[0]) >= 0x20)
            SendMessageA(hwnd, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(static_cast<unsigned char>(t[0])), lp);
    }
    ke->accept();
    return true;
}

}  // namespace

bool handBack(Window* w, UINT msg)
{
    if (!w || !w->host)
        return false;
    for (auto it = w->events.rbegin(); it != w->events.rend(); ++it) {
        if (it->msg == msg && !it->handedBack) {
            it->handedBack = true;
            w->host->baseEvent(it->event);
            return true;
        }
    }
    return false;
}

QEvent* currentEvent(Window* w, UINT msg)
{
    if (!w)
        return nullptr;
    for (auto it = w->events.rbegin(); it != w->events.rend(); ++it)
        if (it->msg == msg)
            return it->event;
    return nullptr;
}

bool routeEvent(HostBase* host, QEvent* e)
{
    HWND hwnd = host->hwnd;
    Window* w = lookup(hwnd);
    if (!w)
        return false;
    switch (e->type()) {
    case QEvent::Paint: {
        windowMayShow();
        QPaintEvent* saved = w->paintEvent;
        QPainter* savedPainter = w->painter;
        HDC savedDC = w->paintDC;
        w->paintEvent = static_cast<QPaintEvent*>(e);
        w->painter = nullptr;
        w->paintDC = nullptr;
        {
            MessageScope scope;
            sendRecorded(hwnd, WM_PAINT, 0, 0, e);
        }
        if ((w = lookup(hwnd)) != nullptr) {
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
        noteFocus(hwnd);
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
            if (w->widget->isMinimized())
                w->style |= WS_MINIMIZE;
            else
                w->style &= ~DWORD(WS_MINIMIZE);
        }
        windowMayShow();
        return false;
    case QEvent::Close:
        e->ignore();
        if (!w->destroying)
            sendRecorded(hwnd, WM_CLOSE, 0, 0, e);
        return true;
    case QEvent::WindowActivate:
        noteActive(rootOf(w)->hwnd);
        if (!w->parent)
            bringModalForward(w);
        return false;
    default:
        return false;
    }
}

}  // namespace platform::user
