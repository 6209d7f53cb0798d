// The STATIC class: text, icons, filled rectangles, frames and etched
// lines. Text and icons paint on the colours that the parent answers
// (WM_CTLCOLORSTATIC); with SS_NOTIFY a click goes to the parent.
#include "ctl_internal.h"
#include "wingdi.h"

#include <QApplication>
#include <QPainter>

namespace platform::user {

namespace {

using StaticWidget = Hosted<QWidget>;

// The icon of an SS_ICON static, or nullptr.
HICON iconOf(Window* w)
{
    StaticState* s = stateOf<StaticState>(w);
    return s ? s->icon : nullptr;
}

// Rectangles and frames are painted from the application palette alone and return early. The
// remaining types ask the parent for colours first, then draw an icon or text over the answered
// background.
void paintStatic(Window* w)
{
    QWidget* widget = w->widget;
    QPainter p(widget);
    QRect r = widget->rect();
    HWND hwnd = w->hwnd;
    UINT type = w->style & SS_TYPEMASK;
    QPalette pal = QApplication::palette();
    switch (type) {
    case SS_BLACKRECT:
        p.fillRect(r, pal.color(QPalette::WindowText));
        return;
    case SS_GRAYRECT:
        p.fillRect(r, pal.color(QPalette::Mid));
        return;
    case SS_WHITERECT:
        p.fillRect(r, pal.color(QPalette::Light));
        return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
        p.setPen(type == SS_BLACKFRAME   ? pal.color(QPalette::WindowText)
                 : type == SS_WHITEFRAME ? pal.color(QPalette::Light)
                                         : pal.color(QPalette::Mid));
        // With a one-pixel pen drawRect covers one pixel more than the given width and height, so
        // both are reduced by one: in a 100 by 20 widget the right edge lands on column 99, the
        // last one.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    default:
        break;
    }
    Colors c = requestColors(w, p, WM_CTLCOLORSTATIC);
    // The parent's handler has run in between and may have destroyed this control, so the window
    // is looked up again by handle before its fields are read.
    if ((w = lookup(hwnd)) == nullptr)
        return;
    if (c.fill)
        p.fillRect(r, c.brush);
    QRect inner = r;
    // Keeps icon and text off the one-pixel sunken edge that is drawn last.
    if (w->style & SS_SUNKEN)
        inner = r.adjusted(1, 1, -1, -1);
    if (type == SS_ICON) {
        if (HICON icon = iconOf(w)) {
            // The icon is drawn at the system icon size, whatever the size of the static. When
            // centred at size 32 in a 100 by 40 area, the centre (49, 19) less 15 gives (34, 4),
            // which leaves 34 pixels on both sides and 4 above and below.
            int size = GetSystemMetrics(SM_CXICON);
            QPixmap pm = platform::pixmapOf(icon, size);
            QPoint at =
                (w->style & SS_CENTERIMAGE) ? inner.center() - QPoint(size / 2 - 1, size / 2 - 1) : inner.topLeft();
            p.drawPixmap(QRect(at, QSize(size, size)), pm);
        }
    } else {
        int flags = mnemonicFlag(w, SS_NOPREFIX);
        switch (type) {
        case SS_CENTER:
            flags |= Qt::AlignHCenter | Qt::TextWordWrap;
            break;
        case SS_RIGHT:
            flags |= Qt::AlignRight | Qt::TextWordWrap;
            break;
        case SS_LEFTNOWORDWRAP:
        case SS_SIMPLE:
            flags |= Qt::AlignLeft;
            break;
        default:
            flags |= Qt::AlignLeft | Qt::TextWordWrap;
            break;
        }
        // SS_CENTERIMAGE centres text vertically too, not only icons.
        flags |= (w->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        drawLabel(p, w, inner, flags, c);
    }
    // Drawn after the fill, which covers the whole rectangle and would otherwise hide the edge.
    if (w->style & SS_SUNKEN) {
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace

LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_PAINT:
        // Qt lets a painter open on a widget only during its paint event, so WM_PAINT without one
        // is answered but draws nothing.
        if (w->paintEvent && w->widget)
            paintStatic(w);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if ((w->style & SS_NOTIFY) && w->parent) {
            WORD code = msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK;
            // The low word carries the control's id and the high word the notification code.
            // Nothing reads w afterwards, as the parent may destroy the control while handling it.
            SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case STM_SETICON:
    case STM_SETIMAGE: {
        if (msg == STM_SETIMAGE && wParam != IMAGE_ICON && wParam != IMAGE_CURSOR)
            return 0;
        StaticState* s = stateOf<StaticState>(w);
        if (!s)
            return 0;
        HICON old = s->icon;
        // STM_SETIMAGE uses wParam for the image type, so its handle comes in lParam.
        s->icon = reinterpret_cast<HICON>(msg == STM_SETICON ? wParam : WPARAM(lParam));
        if (w->widget)
            w->widget->update();
        // The replaced icon is handed back and not destroyed here; it stays the caller's to free.
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(iconOf(w));
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(iconOf(w)) : 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        // drawLabel picks the text colour by WS_DISABLED, so a change of the enabled state needs a
        // repaint.
        if (w->widget)
            w->widget->update();
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

QWidget* createStaticWidget(QWidget* parent, Window* w)
{
    // Provides the slot that STM_SETICON fills and iconOf reads.
    w->state.emplace<StaticState>();
    return new StaticWidget(parent);
}

void applyStaticStyle(Window* w)
{
    QWidget* widget = w->widget;
    // A static without SS_NOTIFY lets the mouse through to its parent.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(w->style & SS_NOTIFY));
    widget->setFocusPolicy(Qt::NoFocus);
}

// A picture for icons and bitmaps, otherwise a label.
QAccessible::Role staticRole(HWND, DWORD style)
{
    UINT type = style & SS_TYPEMASK;
    return type == SS_ICON || type == SS_BITMAP ? QAccessible::Graphic : QAccessible::StaticText;
}

}  // namespace platform::user
