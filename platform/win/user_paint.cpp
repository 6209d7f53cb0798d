// Painting: invalidation and repainting, BeginPaint/EndPaint inside the
// paint event that Qt started, and device contexts of windows.
#include "user_internal.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstring>

using namespace platform::user;

// ---------------------------------------------------------------- painting

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    Window* w = lookup(hwnd);
    // A null handle reports success though nothing is repainted; an unknown one fails.
    if (!w || !w->widget)
        return hwnd == nullptr;
    // The right and bottom edges are exclusive: 10 to 30 is a width of 20.
    if (rect)
        w->widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        w->widget->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget)
        return FALSE;
    // repaint runs the paint at once, and Qt does not allow that from inside a paint event.
    if (w->widget->isVisible() && !w->paintEvent)
        w->widget->repaint();
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget)
        return FALSE;
    QRect r =
        rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) : w->widget->rect();
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT))
        w->widget->update(r);
    // Works without RDW_INVALIDATE too, and paints before returning, where update only schedules.
    if ((flags & RDW_UPDATENOW) && w->widget->isVisible() && !w->paintEvent)
        w->widget->repaint(r);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget || !ps)
        return nullptr;
    std::memset(ps, 0, sizeof(*ps));
    if (w->paintEvent) {
        // A second BeginPaint in the same paint shares the painter and DC.
        if (!w->painter) {
            w->painter = new QPainter(w->widget);
            w->paintDC = platform::createPainterDC(w->painter, w->widget);
        }
        QRect r = w->paintEvent->rect();
        ps->hdc = w->paintDC;
        // QRect's right() is left + width - 1, so the exclusive edge is computed: left 5 and width
        // 10 give 15, not 14.
        ps->rcPaint = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        // A nonzero answer means the handler erased the background, so fErase tells the program
        // nothing is left to erase.
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
        return ps->hdc;
    }
    // Outside a paint there is nothing to update: the DC only measures.
    ps->hdc = platform::createMeasureDC(w->widget);
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps || !ps->hdc)
        return FALSE;
    Window* w = lookup(hwnd);
    if (w && ps->hdc == w->paintDC) {
        platform::deleteDC(w->paintDC);
        w->paintDC = nullptr;
        // The DC draws through the painter, so it went first; the painter has to end before Qt's
        // paint event returns.
        if (w->painter) {
            w->painter->end();
            delete w->painter;
            w->painter = nullptr;
        }
        return TRUE;
    }
    platform::deleteDC(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (hwnd && !w)
        return nullptr;
    // During a paint the new DC shares the active painter. ReleaseDC deletes only that DC, and the
    // painter stays until EndPaint or release.
    if (w && w->painter && w->painter->isActive())
        return platform::createPainterDC(w->painter, w->widget);
    // A null handle is allowed and gives a measuring DC tied to no widget.
    return platform::createMeasureDC(w ? w->widget.data() : nullptr);
}

int ReleaseDC(HWND, HDC hdc)
{
    if (!hdc)
        return 0;
    platform::deleteDC(hdc);
    return 1;
}
