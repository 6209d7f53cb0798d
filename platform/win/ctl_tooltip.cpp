// The tooltip control: tools (a window, or a rectangle of one) with their
// texts; relayed mouse moves pick the tool under the mouse and, after the
// delay, show its text.
#include "ctl_internal.h"

#include <QTimer>
#include <QToolTip>

#include <cstring>

namespace platform::user {

namespace {

using TooltipWidget = Hosted<QWidget>;

// The state of a live tooltip window, with its delay timer made on first use.
TooltipState* tipOf(HWND hwnd)
{
    // The handle must belong to a live window, which tooltipProc checks before calling: the
    // fallback below writes through w.
    Window* w = lookup(hwnd);
    TooltipState* d = stateOf<TooltipState>(w);
    if (!d)
        d = &w->state.emplace<TooltipState>();
    if (d->delay)
        return d;
    // The timer has no Qt parent, so it lives until WM_NCDESTROY releases it.
    d->delay = new QTimer;
    d->delay->setSingleShot(true);
    d->delay->setInterval(400);
    // Captures the handle, not the state, because the window can be gone when the delay ends; the
    // state is looked up again then.
    QObject::connect(d->delay, &QTimer::timeout, [hwnd] {
        TooltipState* t = stateOf<TooltipState>(lookup(hwnd));
        if (!t)
            return;
        // TTM_ACTIVATE can switch the control off without stopping the timer, and a deleted tool
        // resets current to -1, so both are checked at the moment of showing.
        if (!t->active || t->current < 0 || t->current >= int(t->tools.size()))
            return;
        const Tool& tool = t->tools[size_t(t->current)];
        // With TTF_IDISHWND the id is itself the handle of the tool's window; otherwise the tool
        // is a rectangle inside hwnd.
        Window* target = peek((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd);
        QToolTip::showText(t->pos + QPoint(0, 20), QString::fromUtf8(tool.text.c_str()),
                           target ? target->widget.data() : nullptr);
    });
    return d;
}

// A tool is identified by its window and id together. The result points into the vector and is
// valid only until a tool is added or erased. A null ti finds nothing, so callers may pass it on
// unchecked.
Tool* findTool(TooltipState* d, const TOOLINFOA* ti)
{
    if (!ti)
        return nullptr;
    for (Tool& t : d->tools)
        if (t.hwnd == ti->hwnd && t.id == ti->uId)
            return &t;
    return nullptr;
}

std::string toolText(const TOOLINFOA* ti)
{
    // None of these three is a readable string: no pointer, the callback marker, or a resource id
    // in place of an address. The tool then has an empty text.
    if (!ti->lpszText || ti->lpszText == LPSTR_TEXTCALLBACK || IS_INTRESOURCE(ti->lpszText))
        return {};
    return ti->lpszText;
}

void relay(HWND tip, TooltipState* d, const MSG* m)
{
    if (m->message != WM_MOUSEMOVE && !(m->message >= WM_LBUTTONDOWN && m->message <= WM_MBUTTONDBLCLK))
        return;
    if (m->message != WM_MOUSEMOVE) {
        // Forgetting the current tool makes the next move count as entering it anew, which starts
        // the delay again.
        d->delay->stop();
        d->current = -1;
        QToolTip::hideText();
        return;
    }
    POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    int found = -1;
    // The first match wins, so where rectangles overlap the tool added earlier is shown. PtInRect
    // leaves out the right and bottom edges.
    for (size_t i = 0; i < d->tools.size(); ++i) {
        const Tool& t = d->tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == m->hwnd) {
                found = int(i);
                break;
            }
        } else if (t.hwnd == m->hwnd && PtInRect(&t.rect, pt)) {
            found = int(i);
            break;
        }
    }
    POINT screen = pt;
    ClientToScreen(m->hwnd, &screen);
    // Stored before the early return below, so the text appears where the mouse last was, not
    // where it entered the tool.
    d->pos = QPoint(screen.x, screen.y);
    // Moving within one tool does not restart the delay: entered at 0 ms and moved at 300 ms, the
    // text still comes at 400 ms.
    if (found == d->current)
        return;
    d->current = found;
    QToolTip::hideText();
    d->delay->stop();
    if (found >= 0)
        d->delay->start();
}

}  // namespace

LRESULT CALLBACK tooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!lookup(hwnd))
        return 0;
    auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
    switch (msg) {
    case TTM_ADDTOOL: {
        if (!ti)
            return FALSE;
        TooltipState* d = tipOf(hwnd);
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.text = toolText(ti);
        // Adding a tool that is already known replaces it in place, so the count and the index in
        // current stay as they are.
        if (Tool* old = findTool(d, ti))
            *old = t;
        else
            d->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        TooltipState* d = tipOf(hwnd);
        for (size_t i = 0; ti && i < d->tools.size(); ++i)
            if (d->tools[i].hwnd == ti->hwnd && d->tools[i].id == ti->uId) {
                d->tools.erase(d->tools.begin() + long(i));
                // Erasing shifts the later indices, so current could name another tool.
                d->current = -1;
                break;
            }
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        TooltipState* d = tipOf(hwnd);
        if (Tool* t = findTool(d, ti)) {
            t->text = toolText(ti);
            // Only a text now on screen for this very tool is shown again with the new wording.
            if (d->current >= 0 && &d->tools[size_t(d->current)] == t && QToolTip::isVisible())
                QToolTip::showText(d->pos + QPoint(0, 20), QString::fromUtf8(t->text.c_str()));
        }
        return 0;
    }
    case TTM_NEWTOOLRECT:
        if (Tool* t = findTool(tipOf(hwnd), ti))
            t->rect = ti->rect;
        return 0;
    case TTM_GETTEXT:
        if (Tool* t = findTool(tipOf(hwnd), ti)) {
            if (ti->lpszText) {
                // wParam is the buffer size including the terminator, and 0 is taken as 80. With
                // wParam 10 and a 25-byte text, 9 bytes and the terminator are written, and the
                // full 25 is returned.
                size_t n = std::min(t->text.size(), size_t(wParam ? wParam - 1 : 79));
                std::memcpy(ti->lpszText, t->text.data(), n);
                ti->lpszText[n] = 0;
            }
            return LRESULT(t->text.size());
        }
        return 0;
    case TTM_GETTOOLINFO:
        if (Tool* t = findTool(tipOf(hwnd), ti)) {
            ti->uFlags = t->flags;
            ti->rect = t->rect;
            return TRUE;
        }
        return FALSE;
    case TTM_GETTOOLCOUNT:
        return LRESULT(tipOf(hwnd)->tools.size());
    case TTM_ACTIVATE:
        tipOf(hwnd)->active = wParam != 0;
        if (!wParam)
            QToolTip::hideText();
        return 0;
    case TTM_POP:
        // current is kept, so the text does not return until the mouse has left the tool and come
        // back.
        tipOf(hwnd)->delay->stop();
        QToolTip::hideText();
        return 0;
    case TTM_SETDELAYTIME:
        if (LOWORD(lParam) > 0)
            tipOf(hwnd)->delay->setInterval(LOWORD(lParam));
        return 0;
    case TTM_SETMAXTIPWIDTH:
        return -1;
    case TTM_RELAYEVENT:
        if (lParam)
            relay(hwnd, tipOf(hwnd), reinterpret_cast<const MSG*>(lParam));
        return 0;
    case WM_NCDESTROY: {
        // Uses stateOf, not tipOf, which would make a new timer for a window being destroyed.
        TooltipState* d = stateOf<TooltipState>(lookup(hwnd));
        if (d && d->delay) {
            if (d->current >= 0)
                QToolTip::hideText();
            // Stopped now, freed under the lifetime rule (user_hooks.h).
            d->delay->stop();
            // The pointer is captured by value, since the field is cleared before the deletion
            // runs.
            releaseWhenIdle([delay = d->delay] { delete delay; });
            d->delay = nullptr;
            d->current = -1;
        }
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

QWidget* createTooltipWidget(QWidget* parent, Window* w)
{
    w->state.emplace<TooltipState>();
    auto* t = new TooltipWidget(parent);
    // The control's own widget never appears on screen; the texts are shown through QToolTip.
    t->setAttribute(Qt::WA_DontShowOnScreen, true);
    return t;
}

QAccessible::Role tooltipRole(HWND, DWORD)
{
    return QAccessible::ToolTip;
}

}  // namespace platform::user
