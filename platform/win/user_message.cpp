// Messages: sending through a window's procedure, posting onto the Qt event
// loop, the message filter of the framework, the depth of nested messages,
// and the message clock.
#include "user_internal.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace platform::user {

namespace {

MessageFilter g_filter = nullptr;
int g_depth = 0;

// The releases waiting for a moment when no message is being handled (see
// releaseWhenIdle in user_hooks.h). The queue is made on first use and never
// destroyed: the program's end runs what it still holds (runAtEnd), and a
// release may be queued while other static objects are being destroyed.
struct ReleaseQueue {
    std::vector<std::function<void()>> due;
    bool scheduled = false;   // a run from the event loop is queued
    bool running = false;     // a run is in progress
    bool endHooked = false;   // the application's end runs the queue
    bool exitHooked = false;  // the program's exit runs the queue
    bool exiting = false;     // past the exit's run: releases run at once
    bool atEnd = false;       // the application's end or the exit runs them
};

ReleaseQueue& queue()
{
    static auto* q = new ReleaseQueue;
    return *q;
}

// Runs the queued releases in order, those they queue included, until none is
// left; for the program's end, where no event loop will run them.
void runAtEnd()
{
    ReleaseQueue& q = queue();
    q.running = true;
    q.atEnd = true;
    while (!q.due.empty()) {
        std::vector<std::function<void()>> due;
        due.swap(q.due);
        for (auto& release : due)
            release();
    }
    q.atEnd = q.exiting;
    q.running = false;
}

// The application object is going: its event loop, and the queued run with
// it, are gone. What is queued runs now, while every table still exists.
void runAtApplicationEnd()
{
    ReleaseQueue& q = queue();
    q.endHooked = false;
    q.scheduled = false;
    runAtEnd();
}

// The program exits. This runs before the window manager's and the
// framework's tables are destroyed (it was registered after they were made),
// so the releases may still look handles up; one queued after this (by a
// static object's destructor) runs at once.
void runAtExit()
{
    queue().exiting = true;
    runAtEnd();
}

void scheduleReleases(int delayMs)
{
    ReleaseQueue& q = queue();
    if (q.scheduled || !QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    if (!q.endHooked) {
        qAddPostRoutine(&runAtApplicationEnd);
        q.endHooked = true;
    }
    q.scheduled = true;
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [] {
        ReleaseQueue& q = queue();
        q.scheduled = false;
        if (g_depth > 0) {
            // Still inside a handler (a nested loop runs timers): look again
            // a little later rather than spinning.
            scheduleReleases(50);
            return;
        }
        std::vector<std::function<void()>> due;
        due.swap(q.due);
        q.running = true;
        for (auto& release : due)
            release();
        q.running = false;
        if (!q.due.empty())
            scheduleReleases(50);
    });
}

}  // namespace

MessageScope::MessageScope()
{
    ++g_depth;
}
MessageScope::~MessageScope()
{
    --g_depth;
}
int MessageScope::depth()
{
    return g_depth;
}

int messageDepth()
{
    return g_depth;
}

void releaseWhenIdle(std::function<void()> release)
{
    ReleaseQueue& q = queue();
    if (q.exiting) {
        release();
        return;
    }
    if (!q.exitHooked) {
        std::atexit(&runAtExit);
        q.exitHooked = true;
    }
    q.due.push_back(std::move(release));
    if (!q.running)
        scheduleReleases(g_depth > 0 ? 50 : 0);
}

bool releasingAtEnd()
{
    return queue().atEnd;
}

size_t pendingReleases()
{
    return queue().due.size();
}

DWORD nowMs()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return DWORD(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void setMessageFilter(MessageFilter filter)
{
    g_filter = filter;
}
BOOL runMessageFilter(MSG* msg)
{
    return g_filter ? g_filter(msg) : FALSE;
}

}  // namespace platform::user

using namespace platform::user;

// ---------------------------------------------------------------- messages

namespace {

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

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
        MSG m = static_cast<PostedMessage*>(e)->msg;
        if (!peek(m.hwnd))
            return true;
        if (runMessageFilter(&m))
            return true;
        SendMessageA(m.hwnd, m.message, m.wParam, m.lParam);
        return true;
    }
};

Dispatcher* dispatcher()
{
    static Dispatcher* d = new Dispatcher;
    return d;
}

}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w || !w->proc)
        return 0;
    WNDPROC proc = w->proc;
    MessageScope scope;
    return proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!lookup(hwnd))
        return FALSE;
    QPoint g = QCursor::pos();
    MSG m{hwnd, msg, wParam, lParam, nowMs(), {g.x(), g.y()}};
    QCoreApplication::postEvent(dispatcher(), new PostedMessage(m));
    return TRUE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    MessageScope scope;
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(GetDlgItem(dlg, id), msg, wParam, lParam);
}

DWORD GetTickCount()
{
    return nowMs();
}
