#include "window_watch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <deque>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

// A reply's text, or "" for an error or an empty property.
std::string propertyText(xcb_get_property_reply_t* r)
{
    if (!r)
        return {};
    std::string text(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    free(r);
    return text;
}

// Waits until the server has handled every request sent so far.
void sync(xcb_connection_t* c)
{
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

struct WindowWatch::Impl {
    // A top-level window created since arm().
    struct Window {
        bool named = false;
        bool mapped = false;
        uint16_t width = 0, height = 0;
        xcb_damage_damage_t damage = 0;
    };

    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    uint16_t screenWidth = 0, screenHeight = 0;
    uint8_t damageEvent = 0;
    xcb_atom_t wmName = 0, netWmName = 0, utf8 = 0;
    std::string wanted;
    std::map<xcb_window_t, Window> windows;
    // A test of whether a window is painted, asked of the server and not yet
    // answered. The whole window's pixels are asked for at once, so that the
    // grab follows the report of drawing within microseconds; a window not
    // wholly on the screen refuses that, and then its place is asked for and
    // the part on the screen grabbed. The replies are taken as they come, so
    // that reports arriving meanwhile are not held up.
    struct Check {
        enum Step { Whole, Where, Part };
        xcb_window_t window = 0;
        Clock::time_point at;  // when the report of drawing was taken
        unsigned int sequence = 0;
        Step step = Whole;
        int width = 0, height = 0;
    };
    std::deque<Check> checks;

    void adopt(xcb_window_t id);
    void readName(xcb_window_t id, Window& w);
    void watchDrawing(xcb_window_t id, Window& w);
    void check(xcb_window_t id, Clock::time_point at);
    // Takes the replies to the checks that have come; true when one shows the
    // wanted window painted.
    bool takeReplies(Seen* seen, bool* progressed);
    void handle(xcb_generic_event_t* e, Clock::time_point at);
};

// Listens to a new top-level window's name, mapping, size and end, then reads
// what of those it already has (it may have changed before it was listened
// to).
void WindowWatch::Impl::adopt(xcb_window_t id)
{
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    xcb_get_window_attributes_cookie_t attributes = xcb_get_window_attributes(c, id);
    xcb_get_geometry_cookie_t geometry = xcb_get_geometry(c, id);
    Window w;
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, attributes, nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, geometry, nullptr);
    if (a && g) {
        w.mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
        w.width = g->width;
        w.height = g->height;
    }
    bool exists = a && g;
    free(a);
    free(g);
    if (!exists)
        return;  // gone already
    Window& kept = windows[id] = w;
    readName(id, kept);
}

void WindowWatch::Impl::readName(xcb_window_t id, Window& w)
{
    if (w.named)
        return;
    xcb_get_property_cookie_t net = xcb_get_property(c, 0, id, netWmName, utf8, 0, 1024);
    xcb_get_property_cookie_t plain = xcb_get_property(c, 0, id, wmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    std::string name = propertyText(xcb_get_property_reply(c, net, nullptr));
    std::string old = propertyText(xcb_get_property_reply(c, plain, nullptr));
    if (lower(name).find(wanted) == std::string::npos && lower(old).find(wanted) == std::string::npos)
        return;
    w.named = true;
    watchDrawing(id, w);
}

// Reports the window's drawing: one event when its damage turns non-empty,
// again after each subtraction. A window is drawn to only once mapped, so a
// window named before it maps misses nothing; one found named and mapped
// later is grabbed at once for what it drew before.
void WindowWatch::Impl::watchDrawing(xcb_window_t id, Window& w)
{
    w.damage = xcb_generate_id(c);
    xcb_damage_create(c, w.damage, id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
}

// The test of a painted window: at least 50 x 50 pixels on the screen, and
// more than four colours among every fourth pixel of every fourth row.
void WindowWatch::Impl::check(xcb_window_t id, Clock::time_point at)
{
    const Window& w = windows.at(id);
    if (w.width < 50 || w.height < 50)
        return;
    Check k;
    k.window = id;
    k.at = at;
    k.width = w.width;
    k.height = w.height;
    k.sequence = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, w.width, w.height, ~0u).sequence;
    checks.push_back(k);
}

namespace {

bool colourful(xcb_connection_t* c, xcb_get_image_reply_t* image, int width, int height)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    int bpp = 0, pad = 32;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == image->depth) {
            bpp = f.data->bits_per_pixel;
            pad = f.data->scanline_pad;
        }
    }
    const int bytes = bpp / 8;
    const size_t stride = size_t((width * bpp + pad - 1) / pad * pad / 8);
    const uint8_t* data = xcb_get_image_data(image);
    const size_t length = size_t(xcb_get_image_data_length(image));
    const bool msb = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    if (bytes < 1 || bytes > 4 || stride * height > length)
        return false;
    std::set<uint32_t> colours;
    for (int y = 0; y < height && colours.size() <= 4; y += 4)
        for (int x = 0; x < width; x += 4) {
            const uint8_t* p = data + y * stride + x * bytes;
            uint32_t v = 0;
            for (int b = 0; b < bytes; b++)
                v |= uint32_t(p[msb ? bytes - 1 - b : b]) << (8 * b);
            colours.insert(image->depth < 32 ? v & ((1u << image->depth) - 1) : v);
        }
    return colours.size() > 4;
}

}  // namespace

bool WindowWatch::Impl::takeReplies(Seen* seen, bool* progressed)
{
    while (!checks.empty()) {
        Check& k = checks.front();
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, k.sequence, &reply, &error))
            return false;
        *progressed = true;
        const bool refused = error != nullptr;
        free(error);
        auto it = windows.find(k.window);
        if (refused && k.step == Check::Whole && it != windows.end()) {
            k.step = Check::Where;
            k.sequence = xcb_translate_coordinates(c, k.window, root, 0, 0).sequence;
            continue;
        }
        if (!reply || it == windows.end()) {
            free(reply);
            checks.pop_front();
            continue;
        }
        if (k.step == Check::Where) {
            // The part of the window on the screen, in its own coordinates.
            auto* t = static_cast<xcb_translate_coordinates_reply_t*>(reply);
            const int x0 = std::max(0, -int(t->dst_x)), y0 = std::max(0, -int(t->dst_y));
            const int x1 = std::min(int(it->second.width), screenWidth - t->dst_x);
            const int y1 = std::min(int(it->second.height), screenHeight - t->dst_y);
            free(reply);
            if (x1 - x0 < 50 || y1 - y0 < 50) {
                checks.pop_front();
                continue;
            }
            k.step = Check::Part;
            k.width = x1 - x0;
            k.height = y1 - y0;
            k.sequence = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, k.window, x0, y0, k.width, k.height, ~0u).sequence;
            continue;
        }
        const bool yes = colourful(c, static_cast<xcb_get_image_reply_t*>(reply), k.width, k.height);
        free(reply);
        if (yes) {
            seen->painted = true;
            seen->at = k.at;
            seen->window = k.window;
            return true;
        }
        checks.pop_front();
    }
    return false;
}

void WindowWatch::Impl::handle(xcb_generic_event_t* e, Clock::time_point at)
{
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
        auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
        if (ev->parent != root || windows.count(ev->window))
            return;
        adopt(ev->window);
        // Named and mapped before it was listened to: it may have drawn too.
        auto it = windows.find(ev->window);
        if (it != windows.end() && it->second.named && it->second.mapped)
            check(it->first, at);
        return;
    }
    if (type == damageEvent && damageEvent) {
        auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(e);
        auto it = windows.find(ev->drawable);
        if (it == windows.end() || it->second.damage != ev->damage)
            return;
        // Cleared first, so that drawing after the grab is reported again.
        xcb_damage_subtract(c, ev->damage, XCB_NONE, XCB_NONE);
        if (it->second.mapped)
            check(it->first, at);
        return;
    }
    // The events of the windows themselves (their StructureNotify and
    // PropertyChange); the root's copies of the same (SubstructureNotify)
    // are left aside.
    switch (type) {
    case XCB_MAP_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
        auto it = windows.find(ev->window);
        if (ev->event == ev->window && it != windows.end())
            it->second.mapped = true;
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
        auto it = windows.find(ev->window);
        if (ev->event == ev->window && it != windows.end())
            it->second.mapped = false;
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_configure_notify_event_t*>(e);
        auto it = windows.find(ev->window);
        if (ev->event == ev->window && it != windows.end()) {
            it->second.width = ev->width;
            it->second.height = ev->height;
        }
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
        windows.erase(ev->window);  // its damage went with it
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
        auto it = windows.find(ev->window);
        if (it == windows.end() || (ev->atom != wmName && ev->atom != netWmName) || it->second.named)
            return;
        readName(it->first, it->second);
        if (it->second.named && it->second.mapped)
            check(it->first, at);
        return;
    }
    default:
        return;  // errors of windows gone meanwhile, and the rest
    }
}

WindowWatch::WindowWatch() : m_impl(new Impl)
{
    int screenNumber = 0;
    xcb_connection_t* c = m_impl->c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        m_error = "cannot connect to the X server";
        return;
    }
    xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && s.rem; i++)
        xcb_screen_next(&s);
    m_impl->root = s.data->root;
    m_impl->screenWidth = s.data->width_in_pixels;
    m_impl->screenHeight = s.data->height_in_pixels;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        m_error = "the X server has no DAMAGE extension";
        return;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    m_impl->damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    m_impl->wmName = XCB_ATOM_WM_NAME;
    m_impl->netWmName = intern(c, "_NET_WM_NAME");
    m_impl->utf8 = intern(c, "UTF8_STRING");
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_impl->root, XCB_CW_EVENT_MASK, &mask);
    sync(c);
}

WindowWatch::~WindowWatch()
{
    xcb_disconnect(m_impl->c);
    delete m_impl;
}

void WindowWatch::arm(const std::string& name)
{
    xcb_connection_t* c = m_impl->c;
    // What earlier launches left: their windows and their last events.
    for (auto& [id, w] : m_impl->windows) {
        uint32_t none = 0;
        xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &none);
        if (w.damage)
            xcb_damage_destroy(c, w.damage);
    }
    m_impl->windows.clear();
    for (const Impl::Check& k : m_impl->checks)
        xcb_discard_reply(c, k.sequence);
    m_impl->checks.clear();
    sync(c);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c))
        free(e);
    m_impl->wanted = lower(name);
}

WindowWatch::Seen WindowWatch::wait(Clock::time_point deadline)
{
    Seen seen;
    xcb_connection_t* c = m_impl->c;
    pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        for (bool progressed = true; progressed;) {
            progressed = false;
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                // The moment the event is taken from the connection; the
                // grab that tests it comes after and is not counted.
                m_impl->handle(e, Clock::now());
                free(e);
                progressed = true;
            }
            if (m_impl->takeReplies(&seen, &progressed))
                return seen;
        }
        // Requests made meanwhile (listening to a new window, damage to
        // clear, checks) go out before sleeping.
        if (xcb_flush(c) <= 0 || xcb_connection_has_error(c))
            return seen;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count() + 1;
        if (left <= 0 || poll(&fd, 1, int(left)) < 0)
            return seen;
    }
}
