// Internal structure of the window manager: the handle table, the window
// classes, and the Qt widgets that back windows. Only the window manager's
// own sources (user_*.cpp, ctl_*.cpp) include this header; the framework
// layer reaches the window manager through user_hooks.h.
#pragma once

#include "bridge.h"
#include "dlgtemplate.h"
#include "user_hooks.h"
#include "user_state.h"
#include "winuser.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QEvent;
class QEventLoop;
class QPaintEvent;
class QPainter;

namespace platform::user {

struct Window;

// A built-in window class: one row of the table in user_class.cpp, with the
// class's code in a file of its own (ctl_button.cpp, ctl_static.cpp, ...).
// Every field but applyStyle must be set; the table refuses to compile a row
// that leaves one out.
struct BuiltinClass {
    const char* name;
    // The class procedure: it answers the class's messages and paints the
    // window on WM_PAINT (into the widget below).
    WNDPROC proc;
    // Class styles besides CS_GLOBALCLASS, and the window-extra bytes.
    UINT classStyle;
    int wndExtra;
    // Makes the Qt widget that a window of the class is made of.
    QWidget* (*createWidget)(QWidget* parent, Window* w);
    // Widget settings that follow the window's style, applied after creation
    // and after each style change; nullptr when the class has none.
    void (*applyStyle)(Window* w);
    // The accessibility role of a window of the class with that style.
    QAccessible::Role (*role)(HWND hwnd, DWORD style);
};

struct WindowClass {
    std::string name;
    WNDCLASSA wc{};
    // The built-in class's row, or nullptr for a class that the application
    // registered (its windows are plain widgets that its procedure paints).
    const BuiltinClass* builtin = nullptr;
};

// Whether a class is the built-in class with that class procedure (a class
// that the application registered with a built-in procedure is not); the
// dialog class; one of the built-in controls (any built-in class but the
// dialog class).
bool isBuiltinClass(const WindowClass* cls, WNDPROC proc);
bool isDialogClass(const WindowClass* cls);
bool isControlClass(const WindowClass* cls);

// A Qt event being handled as a message: default processing of that message
// hands the event back to the widget's Qt base handler.
struct RecordedEvent {
    UINT msg = 0;
    QEvent* event = nullptr;
    bool handedBack = false;
};

struct Timer;
class HostBase;

struct Window {
    HWND hwnd = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    std::string text;
    HFONT font = nullptr;
    std::map<std::string, HANDLE> props;
    HWND parent = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;  // window-extra longs (dialog longs)
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HMENU sysMenu = nullptr;
    QPointer<QWidget> widget;
    HostBase* host = nullptr;
    std::map<UINT_PTR, Timer*> timers;
    std::vector<RecordedEvent> events;
    bool destroying = false;

    // Painting: the paint event being handled and the painter of BeginPaint.
    QPaintEvent* paintEvent = nullptr;
    QPainter* painter = nullptr;
    HDC paintDC = nullptr;

    // A window of the dialog class, and the record of its class's own state
    // (a button's, a static's, a tooltip's or a dialog's).
    bool isDialog = false;
    ClassState state;

    // Mouse tracking (TrackMouseEvent).
    bool trackLeave = false;
    bool trackHover = false;
    DWORD hoverTime = 0;
    int hoverSerial = 0;
    // Outer-frame margins of a top-level window when it last had a frame.
    QMargins frameMargins;
};

// The entry of a live handle, or nullptr with the last error set to
// ERROR_INVALID_WINDOW_HANDLE, as every call given a handle that names no
// window reports it.
Window* lookup(HWND hwnd);
// The same without touching the last error, for the handles the window
// manager follows on its own (parents, owners, the last focus, a posted
// message's target), where a missing window is no failure of the call.
Window* peek(HWND hwnd);
// The state record of a window of a built-in class, or nullptr when the
// window is of another class (or w is nullptr).
template <class State>
State* stateOf(Window* w)
{
    return w ? std::get_if<State>(&w->state) : nullptr;
}
// All live windows, in creation order.
std::vector<Window*> allWindows();
// The children of a window, in creation (z) order.
std::vector<Window*> childrenOf(HWND hwnd);
// The first child of a window with that id, or null: a look-up in an index
// of the children by parent and id (a dialog looks its controls up by id many
// times a second). A window's entry is made when it is created and follows
// every change of its parent or id (indexChild after it, unindexChild
// before it).
Window* childWithId(HWND hwnd, int id);
void indexChild(Window* w);
void unindexChild(Window* w);
// The run of siblings that forms a control's group: from the nearest one at
// or before it with WS_GROUP up to the next one with it ({w} alone when it
// has no parent).
std::vector<Window*> groupOf(Window* w);
// The top-level ancestor (the window itself when it has no parent).
Window* rootOf(Window* w);

// The widget side of a window: a Qt widget subclass that turns its Qt events
// into messages (see Hosted below) and can hand an event back to its base.
class HostBase {
public:
    virtual ~HostBase() = default;
    virtual void baseEvent(QEvent* e) = 0;
    virtual QWidget* self() = 0;
    HWND hwnd = nullptr;
};

// Routes a Qt event of a hosted widget through the window's procedure chain.
// Returns true when the event was consumed as a message.
bool routeEvent(HostBase* host, QEvent* e);

template <class Base>
class Hosted : public Base, public HostBase {
public:
    using Base::Base;
    void baseEvent(QEvent* e) override { Base::event(e); }
    QWidget* self() override { return this; }

protected:
    bool event(QEvent* e) override
    {
        if (routeEvent(this, e))
            return true;
        return Base::event(e);
    }
};

// Class procedures of the built-in classes.
LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK dialogProc(HWND, UINT, WPARAM, LPARAM);

// Applies a control's style-dependent widget settings (its class's, then the
// enabled state) after creation or a style change.
void applyControlStyle(Window* w);
// The widget of a window of the dialog class, and the accessibility role of
// a dialog: a pane inside another window, otherwise a dialog when it has an
// owner and the application's frame when not.
QWidget* createDialogWidget(QWidget* parent, Window* w);
QAccessible::Role dialogRole(HWND hwnd, DWORD style);

// Hands the recorded Qt event of the current message back to the widget's
// Qt base handler. Returns true when there was such an event.
bool handBack(Window* w, UINT msg);
// The recorded event of the message being handled, or nullptr.
QEvent* currentEvent(Window* w, UINT msg);

// The window title follows the window text, and the window repaints.
void textChanged(Window* w);

// Timers and mouse tracking. A window that may have come onto the screen
// (painted, restored) wakes the timers that waited for it at the slow pace.
void killAllTimers(Window* w);
void windowMayShow();
// Whether the window system reports a top-level window wholly covered by
// others (X11 without a compositor; false wherever it cannot tell).
bool whollyCovered(QWidget* topLevel);
void mouseLeft(Window* w);

// System menu and moving.
void openSystemMenu(HWND hwnd, QPoint globalPos);
void startMove(HWND hwnd);
void destroyMenuOf(Window* w);

// Dialog helpers.
LRESULT dialogDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void clickButton(HWND button);
bool isTopLevelDisabled(Window* w);

// Frame flags of a top-level window after a style change.
void applyFrame(Window* w);
// The Qt window flags of a top-level window of these styles.
Qt::WindowFlags topLevelFlags(const Window* w);
void sizeTopLevel(Window* w, QSize size);
void bringModalForward(Window* root);
// The frame around a top-level widget's client area.
QMargins marginsOf(QWidget* widget);

// The class registered under a name or an integer atom, or nullptr; the key
// that such a name is stored under (lower case, "#n" for an atom).
WindowClass* findClass(LPCSTR name);
std::string atomName(LPCSTR name);

// Counts the messages being handled, nested sends and timer deliveries
// included, for as long as it lives: the count that releaseWhenIdle waits to
// see back at zero (the lifetime rule, user_hooks.h).
class MessageScope {
public:
    MessageScope();
    ~MessageScope();
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;
    static int depth();
};

// Milliseconds on the message clock (message times, GetTickCount).
DWORD nowMs();

// The window that last took the focus or became active from a Qt event or a
// call; a destroyed window is forgotten.
void noteFocus(HWND hwnd);
void noteActive(HWND hwnd);
void forgetFocusOf(HWND hwnd);

// The input state of the Qt event being handled, for GetKeyState, and the
// widget under the mouse, which SetCursor sets the cursor of.
void noteModifiers(Qt::KeyboardModifiers mods);
void noteButtons(Qt::MouseButtons buttons);
void noteMouseWidget(QWidget* widget);

// Entry points for the framework layer (message filter, create hook, modal
// loop, message box hook) are in user_hooks.h.

}  // namespace platform::user
