// Focus, activation and mouse capture.
#include "user_internal.h"

#include <QApplication>

namespace platform::user {

namespace {

// Answers which window is active and which has the focus by asking Qt first and falling back on
// two remembered handles when Qt names no hosted window. The note functions and the two setters
// fill these handles, and forgetFocusOf clears them for a given window. Both readers check a
// remembered handle with peek before returning it, so one that names no live window yields null.
HWND g_lastFocus = nullptr;
HWND g_lastActive = nullptr;

}  // namespace

void noteFocus(HWND hwnd)
{
    g_lastFocus = hwnd;
}
void noteActive(HWND hwnd)
{
    g_lastActive = hwnd;
}

void forgetFocusOf(HWND hwnd)
{
    if (g_lastFocus == hwnd)
        g_lastFocus = nullptr;
    if (g_lastActive == hwnd)
        g_lastActive = nullptr;
}

// A disabled top-level window that is activated (a click on it, a taskbar
// entry) hands the activation to the window that disabled it: its enabled
// owned window shown last, or the application's modal message box.
void bringModalForward(Window* root)
{
    if (!root || !(root->style & WS_DISABLED))
        return;
    QWidget* target = nullptr;
    // The loop runs on past a match, so of several enabled, visible owned windows the last one
    // created is taken.
    for (Window* o : allWindows())
        if (o->owner == root->hwnd && !o->parent && o->widget && o->widget->isVisible() && !(o->style & WS_DISABLED))
            target = o->widget;
    if (!target)
        target = QApplication::activeModalWidget();
    if (!target || target == root->widget)
        return;
    target->raise();
    target->activateWindow();
}

}  // namespace platform::user

using namespace platform::user;

HWND GetActiveWindow()
{
    if (QWidget* a = QApplication::activeWindow())
        if (HWND h = platform::handleOf(a))
            return h;
    return peek(g_lastActive) ? g_lastActive : nullptr;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = GetActiveWindow();
    Window* w = lookup(hwnd);
    if (w && w->widget) {
        Window* root = rootOf(w);
        root->widget->activateWindow();
        // Noted at once, since Qt may report the activation only later.
        g_lastActive = root->hwnd;
    }
    return old;
}

HWND GetFocus()
{
    QWidget* f = QApplication::focusWidget();
    if (!f)
        if (QWidget* a = QApplication::activeWindow())
            f = a->focusWidget();
    if (!f) {
        Window* last = peek(g_lastFocus);
        // An inactive window keeps its own focus widget in Qt; the remembered handle counts only
        // while its widget is still that one.
        if (last && last->widget && last->widget->window()->focusWidget() == last->widget)
            return g_lastFocus;
        return nullptr;
    }
    // Qt's focus may sit on an inner widget without a handle, so the nearest ancestor that has one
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
    if (!w || !w->widget || (w->style & WS_DISABLED))
        return nullptr;
    QWidget* top = w->widget->window();
    if (top && !top->isActiveWindow() && top->isVisible())
        top->activateWindow();
    g_lastFocus = hwnd;
    w->widget->setFocus(Qt::OtherFocusReason);
    return old;
}
