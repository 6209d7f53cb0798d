// The window manager's entry points for the framework layer (platform/afx)
// and for tests: hooks into message dispatch and window creation, and the
// modal loop of dialogs. No Qt type appears here, so the framework's sources
// need nothing of the window manager's internals.
#pragma once

#include "diagnostics.h"
#include "winuser.h"

#include <cstddef>
#include <functional>
#include <string>

namespace platform::user {

// Called for every input message (mouse, keyboard) that comes from a Qt
// event, before it is dispatched; returning TRUE swallows the message. The
// framework calls its PreTranslateMessage chain here.
typedef BOOL (*MessageFilter)(MSG* msg);
void setMessageFilter(MessageFilter filter);
BOOL runMessageFilter(MSG* msg);

// Called right after a window's entry exists and before it gets any message
// (WM_NCCREATE / WM_CREATE): the framework attaches and subclasses a window
// object that is being created.
typedef void (*CreateHook)(HWND hwnd);
void setCreateHook(CreateHook hook);

// Runs the modal loop of a dialog until EndDialog; returns its result.
INT_PTR runModalLoop(HWND dlg);

// Replaces the message box with a function (tests observe and answer
// message boxes through it); an empty function restores the real box.
typedef std::function<int(HWND owner, const char* text, const char* caption, UINT type)> MessageBoxHook;
void setMessageBoxHook(MessageBoxHook hook);

// The Qt platform that a program starts on when the user names none: "xcb;wayland"
// (X first, Wayland if the X server cannot be reached) in a Wayland session
// that has an X server, otherwise empty (Qt's own choice, or the one the
// user named in QT_QPA_PLATFORM).
std::string preferredQtPlatform(const char* named, const char* waylandDisplay, const char* x11Display);

// A program's life: makes the Qt application (whose loops a termination
// signal ends), runs the body and returns its result.
int runProgram(int argc, char** argv, const std::function<int()>& body);

// The program's name: the application's, else its file's base name; empty
// without an application.
std::string programName();

// Objects that outlive the message that ends them: the one lifetime rule of
// the window manager and the framework.
//
// A handler may still hold a pointer to an object that a call it made has
// destroyed or made stale: a window's record after DestroyWindow, a timer
// that KillTimer ended while its WM_TIMER is being delivered, a framework
// wrapper of a handle that is gone. The rule, in both layers: such an object
// is unhooked at once (its handle no longer finds it) and freed by a release
// queued here. A release runs from the event loop once no message is being
// handled (messageDepth is back at zero; a modal loop that runs inside a
// handler is not idle, so the release waits until the handler has returned);
// releases run in the order they were queued. When the application object
// goes, and at the program's exit, the releases still queued run then, before
// the tables they look handles up in are destroyed; one queued after the
// exit's run runs at once. A release that finds itself run at the end while
// a message is still being handled (the program exits from inside a handler)
// leaves what it would free to its owner rather than queue itself again.
//
// Under the rule: window records (user_objects.cpp), killed timers with their
// Qt timers (user_timer.cpp), a tooltip's delay timer (ctl_tooltip.cpp), the
// framework's temporary wrappers of windows, menus, GDI objects and DCs
// (platform/afx/afx_temporary.h, whose sweep also waits for the framework's
// own count of messages, for a window procedure it called directly). A
// timer's delivery counts as a message being handled, a timer procedure
// called directly included.
//
// The exception, a Qt object that may be inside one of its own Qt events or
// signals when it is to go: a window's widget (a click on it may end in
// DestroyWindow), the mouse tracker that moves a window (user_menu.cpp; it
// ends itself from its event filter), a finished process (shell_exec.cpp).
// Those go through QObject::deleteLater: Qt delivers their events, in loops
// that are no message (a menu's, a drag's) as well, so only Qt knows when none
// of them is on the stack.
void releaseWhenIdle(std::function<void()> release);

// How many messages are being handled right now, innermost included.
int messageDepth();

// TRUE while the releases still queued at the end are run (the application
// object going, or the program's exit), and for good after the exit's run.
bool releasingAtEnd();

// How many releases are queued and not yet run.
size_t pendingReleases();

}  // namespace platform::user

namespace platform {

// Creates the control registered under a class id's text
// ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") as a child window; NULL when the
// container is not enabled or the class is not registered (a line naming it
// goes to the "ole" diagnostics category). The control container's, for the
// dialog items that name a control and the framework's CWnd::CreateControl.
HWND createControlWindow(const char* clsidText, DWORD style, DWORD exStyle, int x, int y, int cx, int cy, HWND parent,
                         int id);

}  // namespace platform
