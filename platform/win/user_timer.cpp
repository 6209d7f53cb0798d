// Window timers and mouse tracking.
//
// A timer keeps its own clock: at every Qt tick it delivers one WM_TIMER for
// each period that has fully elapsed since it was set and was not delivered
// yet. Qt drops ticks that come late; counting periods instead means that a
// count of WM_TIMER messages follows wall time.
#include "user_internal.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>

namespace platform::user {

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    qint64 period = 10;
    TIMERPROC proc = nullptr;
    QElapsedTimer clock;
    qint64 delivered = 0;
    QTimer* qt = nullptr;
    bool delivering = false;
    bool killed = false;
};

namespace {

// Timers of no window (SetTimer with a NULL window and a procedure).
std::map<UINT_PTR, Timer*> g_threadTimers;
UINT_PTR g_nextThreadTimer = 0x7000;

// At most this many late periods are made up at one Qt tick; a backlog
// larger than this is forgotten rather than delivered in a burst.
constexpr qint64 kMaxCatchUp = 1000;

Timer* find(HWND hwnd, UINT_PTR id)
{
    if (!hwnd) {
        auto it = g_threadTimers.find(id);
        return it == g_threadTimers.end() ? nullptr : it->second;
    }
    Window* w = lookup(hwnd);
    if (!w)
        return nullptr;
    auto it = w->timers.find(id);
    return it == w->timers.end() ? nullptr : it->second;
}

void fire(Timer* t)
{
    // No delivery inside another of the same timer (a handler that runs a
    // loop), and none after the timer was killed.
    if (t->delivering || t->killed)
        return;
    qint64 due = t->clock.elapsed() / t->period;
    if (due - t->delivered > kMaxCatchUp)
        t->delivered = due - kMaxCatchUp;
    // The delivery is a message being handled, a timer procedure called
    // directly too: a timer or a window that its handler ends stays readable
    // until the handler has returned (the lifetime rule, user_hooks.h).
    MessageScope scope;
    t->delivering = true;
    while (t->delivered < due && !t->killed) {
        ++t->delivered;
        if (t->hwnd) {
            if (!peek(t->hwnd))
                break;
            if (t->proc)
                t->proc(t->hwnd, WM_TIMER, t->id, GetTickCount());
            else
                SendMessageA(t->hwnd, WM_TIMER, t->id, 0);
        } else if (t->proc) {
            t->proc(nullptr, WM_TIMER, t->id, GetTickCount());
        }
    }
    t->delivering = false;
}

// Ends a timer that its window's or the thread's table no longer holds: it
// delivers nothing more, and it is freed under the lifetime rule, since it
// may be the one whose delivery is on the stack.
void kill(Timer* t)
{
    t->killed = true;
    t->qt->stop();
    releaseWhenIdle([t] {
        delete t->qt;
        delete t;
    });
}

}  // namespace

void killAllTimers(Window* w)
{
    auto timers = std::move(w->timers);
    w->timers.clear();
    for (auto& [id, t] : timers)
        kill(t);
}

void mouseLeft(Window* w)
{
    w->trackHover = false;
    ++w->hoverSerial;
    if (w->trackLeave) {
        w->trackLeave = false;
        PostMessageA(w->hwnd, WM_MOUSELEAVE, 0, 0);
    }
}

}  // namespace platform::user

using namespace platform::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    Window* w = nullptr;
    if (hwnd) {
        w = lookup(hwnd);
        if (!w)
            return 0;
    } else {
        if (!id || !g_threadTimers.count(id))
            id = ++g_nextThreadTimer;
    }
    // As the system does, periods under 10 ms count as 10 ms.
    qint64 period = std::max<qint64>(elapse, 10);
    if (Timer* old = find(hwnd, id)) {
        if (w)
            w->timers.erase(id);
        else
            g_threadTimers.erase(id);
        kill(old);
    }
    auto* t = new Timer;
    t->hwnd = hwnd;
    t->id = id;
    t->period = period;
    t->proc = proc;
    t->qt = new QTimer;
    t->qt->setTimerType(Qt::PreciseTimer);
    t->qt->setInterval(int(period));
    QObject::connect(t->qt, &QTimer::timeout, [t] { fire(t); });
    if (w)
        w->timers[id] = t;
    else
        g_threadTimers[id] = t;
    t->clock.start();
    t->qt->start();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    Timer* t = find(hwnd, id);
    if (!t)
        return FALSE;
    if (hwnd)
        lookup(hwnd)->timers.erase(id);
    else
        g_threadTimers.erase(id);
    kill(t);
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme)
{
    if (!tme)
        return FALSE;
    Window* w = lookup(tme->hwndTrack);
    if (tme->dwFlags & TME_QUERY) {
        tme->dwFlags = 0;
        if (w && w->trackHover)
            tme->dwFlags |= TME_HOVER;
        if (w && w->trackLeave)
            tme->dwFlags |= TME_LEAVE;
        return TRUE;
    }
    if (!w || !w->widget)
        return FALSE;
    if (tme->dwFlags & TME_CANCEL) {
        if (tme->dwFlags & TME_HOVER) {
            w->trackHover = false;
            ++w->hoverSerial;
        }
        if (tme->dwFlags & TME_LEAVE)
            w->trackLeave = false;
        return TRUE;
    }
    if (tme->dwFlags & TME_LEAVE)
        w->trackLeave = true;
    if (tme->dwFlags & TME_HOVER) {
        w->trackHover = true;
        w->hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
        int serial = ++w->hoverSerial;
        HWND hwnd = w->hwnd;
        QTimer::singleShot(int(w->hoverTime), [hwnd, serial] {
            Window* t = lookup(hwnd);
            if (!t || !t->trackHover || t->hoverSerial != serial || !t->widget)
                return;
            t->trackHover = false;
            QPoint p = t->widget->mapFromGlobal(QCursor::pos());
            PostMessageA(hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(p.x(), p.y()));
        });
    }
    return TRUE;
}

BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme)
{
    return TrackMouseEvent(tme);
}
