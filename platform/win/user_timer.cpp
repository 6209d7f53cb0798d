// Window timers and mouse tracking.
//
// What a timer promises: one WM_TIMER (or call of its procedure) for every
// period that has fully elapsed since it was set, in order, so that a count
// of them follows wall time however late they come; never one early. What it
// does not promise is when each is delivered: the timer keeps its own clock
// and wakes only so often, delivering at each wake every period that fell due
// meanwhile, one message after another.
//
// - While its window shows on the screen (and for a timer of no window), a
//   timer wakes at its period or, for a period under 100 ms, every 100 ms
//   (at the multiple of the period that reaches it): a 10 ms timer's hundredth
//   tick comes within a few milliseconds of its second, as a display that
//   changes once a second needs, and the program wakes ten times a second
//   instead of a hundred.
// - While its top-level window is hidden, minimized or not exposed (the
//   window system draws none of it; on X11 without a compositor also a window
//   wholly covered by others), it wakes at most once a second.
// - A window that shows again gets the periods that fell due at once, and its
//   timers return to the faster pace.
//
// The wakes fall on multiples of the wake interval counted from SetTimer, so
// they do not drift. No handler of this program needs finer timing than the
// display's; one that did would set a period of 100 ms or more.
#include "user_internal.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <set>

namespace platform::user {

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    qint64 period = 10;
    TIMERPROC proc = nullptr;
    QElapsedTimer clock;
    qint64 delivered = 0;
    QTimer* qt = nullptr;  // single shot, started for each wake
    bool delivering = false;
    bool killed = false;
};

namespace {

// Timers of no window (SetTimer with a NULL window and a procedure).
std::map<UINT_PTR, Timer*> g_threadTimers;
UINT_PTR g_nextThreadTimer = 0x7000;

// Timers waking at the slow pace, whose window may show again.
std::set<Timer*> g_slowTimers;

// At most this many late periods are made up at one wake; a backlog larger
// than this is forgotten rather than delivered in a burst.
constexpr qint64 kMaxCatchUp = 1000;

// How often a timer wakes at most while its window shows, and while not.
constexpr qint64 kShownWakeMs = 100;
constexpr qint64 kUnseenWakeMs = 1000;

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

// Whether the window system shows some of the timer's window.
bool onScreen(const Timer* t)
{
    if (!t->hwnd)
        return true;
    Window* w = peek(t->hwnd);
    Window* root = rootOf(w);
    QWidget* widget = root ? root->widget.data() : nullptr;
    if (!widget)
        return true;
    if (!widget->isVisible() || widget->isMinimized())
        return false;
    QWindow* handle = widget->windowHandle();
    if (handle && !handle->isExposed())
        return false;
    return !whollyCovered(widget);
}

// Starts the wait for the next wake: the next multiple of the wake interval
// (the least multiple of the period that reaches the pace) after now.
void schedule(Timer* t)
{
    bool shown = onScreen(t);
    if (shown)
        g_slowTimers.erase(t);
    else
        g_slowTimers.insert(t);
    qint64 pace = shown ? kShownWakeMs : kUnseenWakeMs;
    qint64 step = (pace + t->period - 1) / t->period * t->period;
    qint64 now = t->clock.elapsed();
    qint64 next = (now / step + 1) * step;
    t->qt->start(int(next - now));
}

void fire(Timer* t)
{
    if (t->killed)
        return;
    schedule(t);
    // No delivery inside another of the same timer (a handler that runs a
    // loop): the outer one goes on with what is due when the handler returns.
    if (t->delivering)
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
    g_slowTimers.erase(t);
    releaseWhenIdle([t] {
        delete t->qt;
        delete t;
    });
}

}  // namespace

void windowMayShow()
{
    if (g_slowTimers.empty())
        return;
    // The wake is queued rather than made here: this runs inside the Qt event
    // that showed the window (its paint or state change).
    for (Timer* t : g_slowTimers)
        if (onScreen(t))
            t->qt->start(0);
}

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
    t->qt->setSingleShot(true);
    QObject::connect(t->qt, &QTimer::timeout, [t] { fire(t); });
    if (w)
        w->timers[id] = t;
    else
        g_threadTimers[id] = t;
    t->clock.start();
    schedule(t);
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
