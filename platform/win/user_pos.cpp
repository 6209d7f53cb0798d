// Position and visibility: showing, hiding and enabling windows, frames of
// top-level windows, geometry and coordinate mapping, and rectangle maths.
#include "user_internal.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace platform::user {

namespace {

// Raises a top-level window where the platform can stack windows.
void raiseWindow(QWidget* widget)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->raise();
}

}  // namespace

// What the window manager is told a top-level window is, from its styles and
// owner: an owned window with a dialog frame is a dialog (the window of the
// application itself, WS_EX_APPWINDOW, stays a normal window), and the
// minimize, maximize and close buttons are offered as WS_MINIMIZEBOX,
// WS_MAXIMIZEBOX and WS_SYSMENU say.
Qt::WindowFlags topLevelFlags(const Window* w)
{
    DWORD style = w->style;
    DWORD exStyle = w->exStyle;
    bool dialogFrame = (exStyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME;
    Qt::WindowFlags f = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    if (f == Qt::Window && dialogFrame && w->owner && !(exStyle & WS_EX_APPWINDOW))
        f = Qt::Dialog;
    if ((style & WS_CAPTION) == WS_CAPTION) {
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
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// A top-level window without a sizing border has the size the program gives
// it: the window manager learns equal minimum and maximum sizes, so it offers
// neither resizing nor maximizing.
void sizeTopLevel(Window* w, QSize size)
{
    QWidget* widget = w->widget;
    if (!(w->style & WS_THICKFRAME)) {
        widget->setFixedSize(size);
        return;
    }
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget->resize(size);
}

void applyFrame(Window* w)
{
    if (w->parent || !w->widget)
        return;
    QWidget* widget = w->widget;
    Qt::WindowFlags want = topLevelFlags(w);
    sizeTopLevel(w, widget->size());
    if (widget->windowFlags() == want)
        return;
    bool visible = widget->isVisible();
    bool wasFrameless = widget->windowFlags() & Qt::FramelessWindowHint;
    QRect outer = widget->frameGeometry();
    // A window that is not shown yet has no frame from the window manager to
    // measure; its caption is the system's caption height.
    bool unframed = !wasFrameless && !visible;
    if (!wasFrameless)
        w->frameMargins = marginsOf(widget);
    widget->setWindowFlags(want);
    // The outer rectangle stays; the client area takes what the frame gave up
    // (or gives back what a new frame takes). Where the frame is not known
    // yet, the client area keeps its place and grows by the caption's height
    // as the caption goes; the window is placed when it is shown.
    QRect client = (want & Qt::FramelessWindowHint) ? outer : outer.marginsRemoved(w->frameMargins);
    if (unframed && (want & Qt::FramelessWindowHint))
        client.setHeight(client.height() + GetSystemMetrics(SM_CYCAPTION));
    sizeTopLevel(w, client.size());
    widget->setGeometry(client);
    if (visible)
        widget->show();
}

}  // namespace platform::user

using namespace platform::user;

// ---------------------------------------------------------------- state

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    for (Window* p = w; p; p = peek(p->parent))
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
    // A disabled window cannot keep the focus: it goes nowhere (keys go to
    // the active window itself) rather than on to the next control, as the
    // system does.
    if (!enable && w->widget && w->parent && w->widget->window()->focusWidget() == w->widget) {
        w->widget->clearFocus();
        if ((w = lookup(hwnd)) == nullptr)
            return wasDisabled;
        noteFocus(nullptr);
    }
    // A disabled top-level window still paints normally; it only takes no
    // input (see isTopLevelDisabled). A child shows the disabled look.
    if (w->widget && w->parent)
        w->widget->setEnabled(enable);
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
    if (top && w->owner && !(w->exStyle & WS_EX_APPWINDOW)) {
        Window* o = peek(w->owner);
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
            noteActive(hwnd);
        }
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        widget->show();
        if (top && !widget->isMinimized()) {
            raiseWindow(widget);
            widget->activateWindow();
            noteActive(hwnd);
        }
        break;
    }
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
    if (flags & SWP_FRAMECHANGED)
        applyFrame(w);
    bool top = !w->parent;
    QMargins m = top ? marginsOf(widget) : QMargins();
    if (!(flags & SWP_NOSIZE)) {
        QSize size(std::max(cx - m.left() - m.right(), 0), std::max(cy - m.top() - m.bottom(), 0));
        if (top)
            sizeTopLevel(w, size);
        else
            widget->resize(size);
    }
    if (!(flags & SWP_NOMOVE))
        widget->move(x, y);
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
    if (!(flags & SWP_NOREDRAW) && lookup(hwnd) && w->widget)
        w->widget->update();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL PtInRect(const RECT* rect, POINT pt)
{
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
