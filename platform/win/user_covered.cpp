// Whether a top-level window is wholly covered by others, for the timers
// (user_timer.cpp), which wake less often while nothing of their window can
// be seen. Qt reports a window that is unmapped or minimized as not exposed,
// but not one that other windows cover. On X11 the server tells a client
// that asks (VisibilityNotify): this file asks for the top-level windows
// whose timers look, and notes what the server reports. Under a compositor
// every window counts as unobscured, and other window systems report nothing
// of the kind; there a covered window is treated as shown.
#include "user_internal.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <map>
#include <xcb/xcb.h>

namespace platform::user {

namespace {

class VisibilityFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
            return false;
        auto* v = reinterpret_cast<xcb_visibility_notify_event_t*>(event);
        auto it = covered.find(v->window);
        if (it == covered.end())
            return false;
        it->second = v->state == XCB_VISIBILITY_FULLY_OBSCURED;
        if (!it->second)
            windowMayShow();
        return false;
    }
    // The windows asked for, and whether the server last reported each wholly
    // covered.
    std::map<xcb_window_t, bool> covered;
};

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

VisibilityFilter* filter()
{
    static VisibilityFilter* f = [] {
        auto* made = new VisibilityFilter;
        qGuiApp->installNativeEventFilter(made);
        return made;
    }();
    return f;
}

// Adds visibility changes to the events this client takes from the window,
// keeping those that Qt selected (a window's event mask is one per client).
void askForVisibility(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return;
    uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    free(attributes);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

}  // namespace

bool whollyCovered(QWidget* topLevel)
{
    QWindow* handle = topLevel->windowHandle();
    if (!handle || !handle->handle())
        return false;
    xcb_connection_t* c = x11Connection();
    if (!c)
        return false;
    auto window = static_cast<xcb_window_t>(handle->winId());
    auto& covered = filter()->covered;
    auto it = covered.find(window);
    if (it == covered.end()) {
        // Until the server's first report the window counts as shown. The
        // entry goes with the window: X reuses the ids of destroyed windows.
        covered[window] = false;
        QObject::connect(handle, &QObject::destroyed, [window] { filter()->covered.erase(window); });
        askForVisibility(c, window);
        return false;
    }
    return it->second;
}

}  // namespace platform::user
