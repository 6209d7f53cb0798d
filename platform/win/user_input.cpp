// Input state and system metrics: the cursor, key and button states, and
// the sizes the system reports.
#include "user_internal.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace platform::user {

namespace {

// Lets callers read the pointer, button and modifier state at any moment, although Qt delivers it
// with events. The note functions store what they are given, and SetCursor and GetKeyState combine
// that with what Qt reports when asked. The mouse widget is held weakly, so it reads as null once
// destroyed. System metrics stand apart: screen sizes come from the primary screen, and the rest
// are fixed numbers.
QPointer<QWidget> g_mouseWidget;
HCURSOR g_cursor = nullptr;
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;

}  // namespace

void noteModifiers(Qt::KeyboardModifiers mods)
{
    g_modifiers = mods;
}
void noteButtons(Qt::MouseButtons buttons)
{
    g_buttons = buttons;
}
void noteMouseWidget(QWidget* widget)
{
    g_mouseWidget = widget;
}

}  // namespace platform::user

using namespace platform::user;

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

// The cursor is remembered even when no widget is there to show it, so GetCursor and the next
// call's return value still follow it. A null cursor hides the pointer over the widget; it does
// not restore the default.
HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    g_cursor = cursor;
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

HCURSOR GetCursor()
{
    return g_cursor;
}

SHORT GetKeyState(int virtKey)
{
    // Recorded and live state are joined: a key counts as down if either says so.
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
    default:
        break;
    }
    // Only the top bit is set, which makes the result negative (-32768) for a pressed key. No
    // toggle state is reported, and a key outside the cases above reads as up.
    return down ? SHORT(0x8000) : 0;
}

// ---------------------------------------------------------------- system

int GetSystemMetrics(int index)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect g = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // A 1920x1080 screen with a 40-pixel bar at the bottom gives 1080 for SM_CYSCREEN and 1040 for
    // SM_CYFULLSCREEN; without a screen both give 768.
    QRect a = screen ? screen->availableGeometry() : g;
    switch (index) {
    case SM_CXSCREEN:
        return g.width();
    case SM_CYSCREEN:
        return g.height();
    case SM_CXFULLSCREEN:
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
