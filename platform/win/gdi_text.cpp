// Drawing into device contexts: text output and measurement, and DrawState
// (a text or a picture, in the normal or the disabled look, which draws its
// text as text output does).
#include "gdi_internal.h"
#include "winres.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

using namespace platform::gdi;

namespace {

QColor textColor(const DC* d)
{
    return platform::qcolorOf(d->st.textColor);
}
QColor bkColor(const DC* d)
{
    return platform::qcolorOf(d->st.bkColor);
}

// ---- text ----

struct Line {
    // Holds the text as it is drawn and measured, with the markers already removed, so the indexes
    // below count characters of this string and not of the raw one.
    QString text;
    std::vector<int> underline;  // indexes of characters marked by '&'
};

// Removes the '&' markers: "&x" underlines x, "&&" is a literal '&'.
Line stripPrefix(const QString& raw, bool process)
{
    Line line;
    if (!process) {
        line.text = raw;
        return line;
    }
    // The index is taken before the marked character is appended, so it is that character's place
    // in the stripped text: "Save &As" gives "Save As" with index 5, and "a && b" gives "a & b"
    // with none. A single '&' at the very end is dropped.
    for (int i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        if (c == QLatin1Char('&') && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != QLatin1Char('&'))
                line.underline.push_back(int(line.text.size()));
            line.text += raw[i];
        } else if (c != QLatin1Char('&')) {
            line.text += c;
        }
    }
    return line;
}

QString fromText(LPCSTR text, int count)
{
    if (!text)
        return QString();
    // A negative count means the text runs to its terminating null. The count is in bytes of
    // UTF-8, so the QString can have fewer characters than that.
    if (count < 0)
        count = int(std::strlen(text));
    return QString::fromUtf8(text, count);
}

// Draws one line with its top-left corner at x, y.
void drawLine(QPainter& p, const QFontMetrics& fm, const Line& line, int x, int y, const QColor& color,
              const QColor* background, bool underlines, bool textToo = true)
{
    int width = fm.horizontalAdvance(line.text);
    // The fill covers the advance width of the text and the height of the font, not a whole
    // rectangle. It comes first so that the glyphs lie on top of it.
    if (background)
        p.fillRect(QRect(x, y, width, fm.height()), *background);
    p.setPen(color);
    // y is the top of the line, but QPainter places text by its baseline, hence the ascent.
    if (textToo)
        p.drawText(QPoint(x, y + fm.ascent()), line.text);
    if (underlines) {
        // Both the thickness and the gap below the baseline are kept to at least one pixel, so a
        // small font still shows its underline.
        int thickness = std::max(1, fm.lineWidth());
        int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
        for (int i : line.underline) {
            int ux = x + fm.horizontalAdvance(line.text.left(i));
            int uw = fm.horizontalAdvance(line.text.mid(i, 1));
            p.fillRect(QRect(ux, uy, uw, thickness), color);
        }
    }
}

// Breaks a line at blanks so that each piece fits the width; a word wider
// than the width stays whole.
QStringList wrap(const QString& text, const QFontMetrics& fm, int width, bool prefix)
{
    QStringList out;
    QString current;
    int i = 0;
    // The pieces still carry their '&' markers here, because the caller strips them after
    // wrapping. Widths are therefore measured on a stripped copy, or a marker would count as a
    // drawn character.
    auto widthOf = [&](const QString& s) { return fm.horizontalAdvance(stripPrefix(s, prefix).text); };
    while (i < text.size()) {
        int j = i;
        while (j < text.size() && text[j] != QLatin1Char(' '))
            ++j;
        QString word = text.mid(i, j - i);
        int k = j;
        while (k < text.size() && text[k] == QLatin1Char(' '))
            ++k;
        // The blanks after a word are not yet part of the candidate, so they cannot push it over
        // the width. With room for two letters, "ab cd" first makes "ab "; then "ab cd" is too
        // wide, "ab" is put out and "cd" starts the next piece.
        QString candidate = current.isEmpty() ? word : current + word;
        if (!current.isEmpty() && widthOf(candidate) > width) {
            out << current.trimmed();
            current = word;
        } else {
            current = candidate;
        }
        current += text.mid(j, k - j);
        i = k;
    }
    // An empty text still gives one empty piece, so a blank line keeps its height. A text that was
    // never broken keeps its outer blanks, while the last piece of a broken one is trimmed.
    out << (out.isEmpty() ? current : current.trimmed());
    return out;
}

QString elide(const QString& text, const QFontMetrics& fm, int width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    QString s = text;
    // Characters are dropped from the end until the rest fits together with the dots. If not even
    // the dots fit, the result is the dots alone, wider than the width asked for.
    while (!s.isEmpty() && fm.horizontalAdvance(s + QStringLiteral("...")) > width)
        s.chop(1);
    return s + QStringLiteral("...");
}

}  // namespace

QString platform::withoutMnemonics(const QString& text)
{
    return stripPrefix(text, true).text;
}

// ---------------------------------------------------------------- text

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int c, LPSIZE size)
{
    DC* d = dc(hdc);
    // A null text is accepted with a count of zero and measures as zero wide and one font height
    // tall. A negative count is refused here, before fromText could read it as "up to the null".
    if (!d || !size || c < 0 || (!text && c > 0))
        return FALSE;
    QFontMetrics fm(fontOf(d));
    *size = SIZE{LONG(fm.horizontalAdvance(fromText(text, c))), LONG(fm.height())};
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm)
{
    DC* d = dc(hdc);
    if (!d || !tm)
        return FALSE;
    QFont f = fontOf(d);
    QFontMetrics fm(f);
    Font* rec = font(d->st.font);
    // With no font record behind the DC's font handle, a zeroed LOGFONTA stands in, and its zero
    // weight is reported below as FW_NORMAL.
    LOGFONTA lf = rec ? rec->lf : LOGFONTA{};
    *tm = TEXTMETRICA{};
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The part of the line height beyond the font's pixel size: a height of 16 with a pixel size
    // of 13 gives 3.
    tm->tmInternalLeading = std::max(0, fm.height() - f.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // Bit 0 set means a variable-pitch font, as the system has it; 0x06:
    // an outline (TrueType) font.
    bool fixed = QFontInfo(f).fixedPitch();
    // The high four bits, the font family, come from the LOGFONTA; the low bits are worked out
    // from the font really in use. A proportional font with family 0x20 gives 0x27.
    tm->tmPitchAndFamily = BYTE((fixed ? 0 : 1) | 0x06 | (lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int c)
{
    DC* d = dc(hdc);
    if (!d || c < 0 || (!text && c > 0))
        return FALSE;
    QFont f = fontOf(d);
    QFontMetrics fm(f);
    // The text is not passed through stripPrefix, so an '&' is drawn as it stands and nothing is
    // underlined.
    Line line{fromText(text, c), {}};
    QColor fg = textColor(d), bg = bkColor(d);
    bool opaque = d->st.bkMode == OPAQUE;
    paint(hdc, [&](QPainter& p) {
        p.setFont(f);
        drawLine(p, fm, line, x, y, fg, opaque ? &bg : nullptr, false);
    });
    return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT format)
{
    DC* d = dc(hdc);
    if (!d || !rc || (!text && count != 0))
        return 0;
    QFont f = fontOf(d);
    QFontMetrics fm(f);
    bool prefix = !(format & DT_NOPREFIX);
    QString all = fromText(text, count);
    // Each tab becomes eight blanks whatever its column. This precedes wrapping and measuring, so
    // both see the widened text.
    if (format & DT_EXPANDTABS)
        all.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
    int width = rc->right - rc->left;

    QStringList raw;
    if (format & DT_SINGLELINE) {
        raw << all;
    } else {
        QString normal = all;
        // The pair is replaced before the single '\r'; the other way round "a\r\nb" would become
        // "a\n\nb" and gain an empty line.
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& piece : normal.split(QLatin1Char('\n'))) {
            if (format & DT_WORDBREAK)
                raw << wrap(piece, fm, width, prefix);
            else
                raw << piece;
        }
    }
    std::vector<Line> lines;
    int maxWidth = 0;
    for (const QString& r : raw) {
        Line line = stripPrefix(r, prefix);
        // When measuring, the text stays whole, since shortening it to the present rectangle would
        // hide the width it needs.
        if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE) && !(format & DT_CALCRECT)) {
            line.text = elide(line.text, fm, width);
            line.underline.erase(std::remove_if(line.underline.begin(), line.underline.end(),
                                                [&](int i) { return i >= line.text.size() - 3; }),
                                 line.underline.end());
        }
        maxWidth = std::max(maxWidth, int(fm.horizontalAdvance(line.text)));
        lines.push_back(std::move(line));
    }
    int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    int total = lineHeight * int(lines.size());

    // Measuring keeps the left and top edges, moves the right and bottom ones to fit the text, and
    // returns before anything is drawn.
    if (format & DT_CALCRECT) {
        rc->right = rc->left + maxWidth;
        rc->bottom = rc->top + total;
        return total;
    }

    int top = rc->top;
    bool single = format & DT_SINGLELINE;
    // Vertical placement applies to single lines; several lines start at the top. With top 10,
    // bottom 40 and a line height of 16, centring gives 10 + (30 - 16) / 2 = 17.
    if (single && (format & DT_VCENTER))
        top = rc->top + (rc->bottom - rc->top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rc->bottom - lineHeight;

    QColor fg = textColor(d), bg = bkColor(d);
    bool opaque = d->st.bkMode == OPAQUE;
    bool underlines = prefix && !(format & DT_HIDEPREFIX);
    bool textToo = !(format & DT_PREFIXONLY);
    QRect clip(rc->left, rc->top, std::max(0, width), std::max(0, int(rc->bottom - rc->top)));
    // The lambda holds the locals by reference, so paint must run it before this function returns.
    paint(hdc, [&](QPainter& p) {
        // A clip already set on the painter is narrowed, not replaced, so the text cannot leave
        // the area it allowed.
        if (!(format & DT_NOCLIP))
            p.setClipRect(clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        p.setFont(f);
        int y = top;
        for (const Line& line : lines) {
            int w = fm.horizontalAdvance(line.text);
            int x = rc->left;
            // Centring wins if both alignment flags are set. A line wider than the rectangle gets
            // an offset below zero and sticks out on both sides, where the clip cuts it unless
            // DT_NOCLIP is given.
            if (format & DT_CENTER)
                x = rc->left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = rc->right - w;
            drawLine(p, fm, line, x, y, fg, opaque ? &bg : nullptr, underlines, textToo);
            y += lineHeight;
        }
    });
    // For a placed line the result is the distance from the rectangle's top to the line's bottom:
    // in the example above, 17 - 10 + 16 = 23.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rc->top + lineHeight;
    return total;
}

// ---------------------------------------------------------------- states

BOOL DrawStateA(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC callback, LPARAM lData, WPARAM wData, int x, int y, int cx,
                int cy, UINT flags)
{
    DC* d = dc(hdc);
    if (!d)
        return FALSE;
    // The low four bits choose what is drawn; the bits above them are state flags and are tested
    // one by one.
    UINT type = flags & 0x000F;
    bool disabled = flags & DSS_DISABLED;
    // The embossed look of a disabled picture: a light copy one pixel down
    // and right, then the picture in grey.
    const QColor light = sysColor(20);   // button highlight
    const QColor shadow(128, 128, 128);  // button shadow

    if (type == DST_TEXT || type == DST_PREFIXTEXT) {
        auto* text = reinterpret_cast<LPCSTR>(lData);
        if (!text)
            return FALSE;
        // A zero wData means that the length is found from the terminating null.
        int length = wData ? int(wData) : int(std::strlen(text));
        QFont f = fontOf(d);
        QFontMetrics fm(f);
        bool prefix = type == DST_PREFIXTEXT;
        Line line = stripPrefix(fromText(text, length), prefix);
        if (cx == 0)
            cx = fm.horizontalAdvance(line.text);
        if (cy == 0)
            cy = fm.height();
        if (flags & DSS_RIGHT)
            x += cx - fm.horizontalAdvance(line.text);
        bool underlines = prefix && !(flags & DSS_HIDEPREFIX);
        bool textToo = !(flags & DSS_PREFIXONLY);
        QColor fg = textColor(d);
        paint(hdc, [&](QPainter& p) {
            // The disabled look needs one more pixel each way, or the light copy drawn at x + 1, y
            // + 1 would lose its last column and row.
            p.setClipRect(QRect(x, y, cx + (disabled ? 1 : 0), cy + (disabled ? 1 : 0)),
                          p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            p.setFont(f);
            if (disabled) {
                // The light copy goes first so that the grey text covers it and leaves just its
                // lower right edge showing.
                drawLine(p, fm, line, x + 1, y + 1, light, nullptr, underlines, textToo);
                drawLine(p, fm, line, x, y, shadow, nullptr, underlines, textToo);
            } else {
                drawLine(p, fm, line, x, y, fg, nullptr, underlines, textToo);
            }
        });
        return TRUE;
    }
    if (type == DST_ICON || type == DST_BITMAP) {
        QPixmap pm;
        if (type == DST_ICON) {
            // The icon is asked for at the larger of the two sizes, or at 32 when neither is
            // given. A size left at zero is then taken from the pixmap below.
            pm = platform::pixmapOf(reinterpret_cast<HICON>(lData), std::max(cx, cy) > 0 ? std::max(cx, cy) : 32);
        } else if (const QImage* img = platform::imageOf(reinterpret_cast<HBITMAP>(lData))) {
            pm = QPixmap::fromImage(*img);
        }
        if (pm.isNull())
            return FALSE;
        if (cx == 0)
            cx = pm.width();
        if (cy == 0)
            cy = pm.height();
        // The tinting below reads and writes each pixel as a plain 32-bit QRgb, which needs this
        // format, with its alpha not multiplied into the colours.
        QImage picture = pm.toImage().convertToFormat(QImage::Format_ARGB32);
        paint(hdc, [&](QPainter& p) {
            if (!disabled) {
                p.drawImage(QRect(x, y, cx, cy), picture);
                return;
            }
            // Shapes in one colour: the picture's own alpha as the mask.
            auto tinted = [&](const QColor& c) {
                QImage out = picture;
                for (int row = 0; row < out.height(); ++row) {
                    auto* px = reinterpret_cast<QRgb*>(out.scanLine(row));
                    for (int col = 0; col < out.width(); ++col) {
                        int gray = qGray(px[col]);
                        // Light pixels become transparent, so a pale background does not turn into
                        // a solid block. White has a grey value of 255 and vanishes; pure red has
                        // 87 and keeps its alpha.
                        int a = gray < 192 ? qAlpha(px[col]) : 0;
                        px[col] = qRgba(c.red(), c.green(), c.blue(), a);
                    }
                }
                return out;
            };
            p.drawImage(QRect(x + 1, y + 1, cx, cy), tinted(light));
            p.drawImage(QRect(x, y, cx, cy), tinted(shadow));
        });
        return TRUE;
    }
    if (type == DST_COMPLEX) {
        if (!callback)
            return FALSE;
        // The callback draws with the DC's origin moved to x, y.
        POINT old;
        // Moving the window origin by -x, -y makes the callback's point 0, 0 land on x, y. The
        // previous origin is kept in old and must be put back whether or not the callback
        // succeeds.
        OffsetWindowOrgEx(hdc, -x, -y, &old);
        BOOL ok = callback(hdc, lData, wData, cx, cy);
        SetWindowOrgEx(hdc, old.x, old.y, nullptr);
        return ok;
    }
    // Types not handled above draw nothing and report failure.
    return FALSE;
}
