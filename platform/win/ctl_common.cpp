// What the built-in control classes share: the colour request to the parent
// before a control paints, drawing a control's text with those colours, and
// applying a control's style to its widget.
#include "ctl_internal.h"
#include "wingdi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace platform::user {

Colors requestColors(Window* w, QPainter& p, UINT msg, HDC* keepDC)
{
    Colors c;
    HDC dc = platform::createPainterDC(&p, w->widget);
    HWND parent = w->parent;
    HWND hwnd = w->hwnd;
    HBRUSH br = nullptr;
    if (parent)
        br = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    else
        br = reinterpret_cast<HBRUSH>(
            DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    QColor bc;
    if (br && platform::brushColor(br, &bc)) {
        c.fill = true;
        c.brush = bc;
    }
    c.text = platform::qcolorOf(GetTextColor(dc));
    c.opaque = GetBkMode(dc) == OPAQUE;
    c.back = platform::qcolorOf(GetBkColor(dc));
    if (keepDC)
        *keepDC = dc;
    else
        platform::deleteDC(dc);
    return c;
}

QString qtext(const Window* w)
{
    return QString::fromUtf8(w->text.c_str());
}

// Draws a control's text in a rectangle with the DC's colours: the text
// colour, and with OPAQUE the background colour behind the text.
void drawLabel(QPainter& p, const Window* w, const QRect& r, int flags, const Colors& c)
{
    QString t = qtext(w);
    if (t.isEmpty())
        return;
    p.save();
    // Control text is smoothed as all other text is; the glyphs' solid
    // pixels have the DC's text colour.
    p.setFont(w->widget->font());
    // A line that fits by the text's measured extent (what GetTextExtent
    // reports, and what a window fitted to its text was sized by) is not
    // broken, however the layout rounds the glyphs' advances.
    if ((flags & Qt::TextWordWrap) && !t.contains(QLatin1Char('\n'))) {
        QString shown = (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) ? platform::withoutMnemonics(t) : t;
        if (QFontMetrics(p.font()).horizontalAdvance(shown) <= r.width())
            flags &= ~Qt::TextWordWrap;
    }
    // The text's extent is laid out only for a background to fill under it.
    if (c.opaque)
        p.fillRect(p.boundingRect(r, flags, t).intersected(r), c.back);
    QColor color = c.text;
    if (w->style & WS_DISABLED)
        color = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(color);
    p.drawText(r, flags, t);
    p.restore();
}

bool hasKeyboardFocus(const Window* w)
{
    return w->widget && (w->widget->hasFocus() || GetFocus() == w->hwnd);
}

void drawFocusRect(QPainter& p, QWidget* widget, const QRect& r)
{
    HDC dc = platform::createPainterDC(&p, widget);
    RECT rc{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    DrawFocusRect(dc, &rc);
    platform::deleteDC(dc);
}

int mnemonicFlag(const Window* w, DWORD noPrefixBit)
{
    return (w->style & noPrefixBit) ? 0 : Qt::TextShowMnemonic;
}

// ---------------------------------------------------------------- style

void applyControlStyle(Window* w)
{
    QWidget* widget = w->widget;
    if (!widget)
        return;
    if (w->cls->builtin->applyStyle)
        w->cls->builtin->applyStyle(w);
    if (w->parent)
        widget->setEnabled(!(w->style & WS_DISABLED));
    widget->update();
}

}  // namespace platform::user
