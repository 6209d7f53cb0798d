// Messages: sending through a window's procedure, posting onto the Qt event
// loop, the message filter of the framework, the depth of nested messages,
// and the message clock.
#include "user_internal.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

namespace platform::user {

namespace {

MessageFilter g_filter = nullptr;
int g_depth = 0;

// The releases waiting for a moment when no message is being handled.
std::vector<std::function<void()>> g_releases;
bool g_releaseScheduled = false;
bool g_releasing = false;

void scheduleReleases(int delayMs)
{
    if (g_releaseScheduled || !QCoreApplication::instance())
        return;
    g_releaseScheduled = true;
    QTimer::singleShot(delayMs, QCoreApplication::instance(), [] {
        g_releaseScheduled = false;
        if (g_depth > 0) {
            // Still inside a handler (a nested loop runs timers): look again
            // a little later rather than spinning.
            scheduleReleases(50);
            return;
        }
        std::vector<std::function<void()>> due;
        due.swap(g_releases);
        g_releasing = true;
        for (auto& release : due)
            release();
        g_releasing = false;
        if (!g_releases.empty())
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
    g_releases.push_back(std::move(release));
    if (!g_releasing)
        scheduleReleases(g_depth > 0 ? 50 : 0);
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

DWORD GetMessagePos()
{
    QPoint p = QCursor::pos();
    return DWORD(MAKELONG(p.x(), p.y()));
}

LONG GetMessageTime()
{
    return LONG(nowMs());
}
DWORD GetTickCount()
{
    return nowMs();
}

void PostQuitMessage(int exitCode)
{
    QCoreApplication::exit(exitCode);
}
