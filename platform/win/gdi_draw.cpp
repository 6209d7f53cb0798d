// Drawing into device contexts: blits, fills, shapes, pixels and icons.
// Text output and measurement, and DrawState, are in gdi_text.cpp.
#include "gdi_internal.h"
#include "winres.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace platform::gdi;

namespace {

// Carries out GDI drawing calls with QPainter. A call resolves its handle with dc(), takes
// geometry and colours from its arguments and the DC's state, and hands a lambda to paint(), whose
// painter is already translated to logical units and clipped. The blit calls meet in blit(), which
// passes raster operations that need no source on to patternBlit(). Code that reads a bitmap
// directly, in blit() and GetPixel, has no painter to translate for it and must call toDevice()
// itself. MoveToEx and LineTo share the current position in the DC state.
bool needsSource(DWORD rop)
{
    switch (rop) {
    case PATCOPY:
    case PATINVERT:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS:
        return false;
    default:
        return true;
    }
}

// The bitwise modes combine colour bits, which mask-and-picture drawing relies on: with SRCAND a
// white source pixel keeps the destination and a black one clears it. A code not listed here,
// SRCCOPY included, becomes a plain overwrite.
QPainter::CompositionMode compositionOf(DWORD rop)
{
    switch (rop) {
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE:
        return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY:
        return QPainter::RasterOp_NotSource;
    case NOTSRCERASE:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT:
        return QPainter::RasterOp_NotSourceOrDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

// Fills with a brush, a fixed colour or the inversion of the destination.
BOOL patternBlit(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    DC* d = dc(hdc);
    if (!d)
        return FALSE;
    // A negative extent runs left or up from the start point: x = 10, w = -4 gives a rectangle
    // starting at 6 and 4 wide.
    QRect r = QRect(QPoint(std::min(x, x + w), std::min(y, y + h)), QSize(std::abs(w), std::abs(h)));
    if (r.isEmpty())
        return TRUE;
    QColor color;
    switch (rop) {
    case BLACKNESS:
        color = Qt::black;
        break;
    case WHITENESS:
        color = Qt::white;
        break;
    // XOR with white flips every colour bit, which is exactly an inversion, so the brush is not
    // consulted.
    case DSTINVERT:
        color = Qt::white;
        break;
    // PATCOPY and PATINVERT land here, and so does any other code handed to PatBlt, since it calls
    // this function without passing through needsSource().
    default:
        if (!brushColorOf(d->st.brush, &color))
            return TRUE;  // hollow brush: nothing to lay down
    }
    paint(hdc, [&](QPainter& p) {
        // With XOR, a second identical call restores the destination; the other operations
        // overwrite it.
        if (rop == DSTINVERT || rop == PATINVERT)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        else
            p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, color);
    });
    return TRUE;
}

BOOL blit(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    DC* dest = dc(hdcDest);
    if (!dest)
        return FALSE;
    if (!needsSource(rop))
        return patternBlit(hdcDest, x, y, w, h, rop);
    DC* src = dc(hdcSrc);
    const QImage* image = src ? sourceImage(src) : nullptr;
    if (!image)
        return FALSE;
    if (w == 0 || h == 0 || ws == 0 || hs == 0)
        return TRUE;
    // Opposite signs of the source and destination extents mirror the
    // picture in that direction.
    bool flipX = (w < 0) != (ws < 0);
    bool flipY = (h < 0) != (hs < 0);
    QRectF target(std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h));
    QPoint srcOrigin = src->toDevice(QPoint(std::min(xs, xs + ws), std::min(ys, ys + hs)));
    QRect source(srcOrigin, QSize(std::abs(ws), std::abs(hs)));
    // Only the part of the source inside the bitmap is copied; the target
    // shrinks in proportion.
    QRect inside = source & unitRect(*image);
    if (inside.isEmpty())
        return TRUE;
    qreal ratio = image->devicePixelRatio();
    double sx = target.width() / source.width();
    double sy = target.height() / source.height();
    double left = flipX ? source.right() + 1 - (inside.right() + 1) : inside.left() - source.left();
    double top = flipY ? source.bottom() + 1 - (inside.bottom() + 1) : inside.top() - source.top();
    QRectF clipped(target.left() + left * sx, target.top() + top * sy, inside.width() * sx, inside.height() * sy);
    // A whole bitmap drawn as it is into another DC (a window's background
    // picture, at every paint) is drawn from the bitmap itself; a part of
    // one, a mirrored one or one drawn onto itself, from a copy of the piece
    // in the bitmap's own pixels, so that a bitmap made at the screen's
    // ratio lands pixel for pixel on the window.
    QImage piece;
    if (inside != unitRect(*image) || flipX || flipY || src == dest) {
        piece = ratio > 1.0 ? image->copy(QRect(qRound(inside.left() * ratio), qRound(inside.top() * ratio),
                                                qRound(inside.width() * ratio), qRound(inside.height() * ratio)))
                            : image->copy(inside);
        if (flipX || flipY)
            piece = piece.mirrored(flipX, flipY);
    }
    const QImage& drawn = piece.isNull() ? *image : piece;
    paint(hdcDest, [&](QPainter& p) {
        // A picture with fewer pixels than the device has is scaled smoothly
        // rather than in blocks.
        qreal deviceRatio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        p.setRenderHint(QPainter::SmoothPixmapTransform, deviceRatio > ratio);
        p.setCompositionMode(compositionOf(rop));
        p.drawImage(clipped, drawn, QRectF(drawn.rect()));
    });
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- blits

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    // Unlike StretchBlt, a negative extent does not mirror here: nothing is drawn, and the result
    // only tells whether the DC is valid.
    if (cx < 0 || cy < 0)
        return dc(hdc) != nullptr;
    return blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

// Signs are passed through untouched, as blit() mirrors where source and destination signs differ;
// two negative widths cancel out and the picture is not mirrored.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop)
{
    return blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

// ---------------------------------------------------------------- fills and shapes

int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr)
{
    if (!dc(hdc) || !rc)
        return 0;
    QColor color;
    // brushColorOf() fails for a hollow brush and for a dead handle alike; the brush() lookup
    // tells them apart, so only the dead one reports 0.
    if (!brushColorOf(hbr, &color))
        return brush(hbr) ? 1 : 0;  // the hollow brush fills nothing
    // A reversed rectangle is not normalised; it counts as empty and succeeds.
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    // The right and bottom edges of a RECT are exclusive: left 2 and right 5 give width 3, columns
    // 2 to 4.
    QRect r(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
    paint(hdc, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, color);
    });
    return 1;
}

// Because the dots are inverted, a second call with the same rectangle erases the frame. That
// works only if each pixel is visited once per call: inverting it twice would cancel it out.
BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    if (!dc(hdc) || !rc)
        return FALSE;
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return TRUE;
    QRect r(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
    paint(hdc, [&](QPainter& p) {
        // The edge pixels whose distance from the top-left corner (across
        // plus down) is even are inverted: a checkerboard cut to the frame.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        auto dot = [&](int x, int y) {
            if (((x - r.left()) + (y - r.top())) % 2 == 0)
                p.fillRect(QRect(x, y, 1, 1), Qt::white);
        };
        for (int x = r.left(); x <= r.right(); ++x) {
            dot(x, r.top());
            // In a rectangle one row high the top and bottom edges are the same pixels, so the
            // second pass is skipped.
            if (r.bottom() != r.top())
                dot(x, r.bottom());
        }
        // The corners were already handled by the horizontal edges, so the vertical ones start one
        // row below the top and stop one row above the bottom.
        for (int y = r.top() + 1; y < r.bottom(); ++y) {
            dot(r.left(), y);
            if (r.right() != r.left())
                dot(r.right(), y);
        }
    });
    return TRUE;
}

// Fills with the selected brush, then lays the pen's border over the fill. Either may be absent: a
// hollow brush leaves the interior alone and a PS_NULL pen gives no border.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DC* d = dc(hdc);
    if (!d)
        return FALSE;
    // right and bottom are exclusive: Rectangle(0, 0, 10, 10) covers columns and rows 0 to 9.
    QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    if (r.isEmpty())
        return TRUE;
    QColor fill;
    bool hasFill = brushColorOf(d->st.brush, &fill);
    Pen* pn = pen(d->st.pen);
    bool hasPen = pn && pn->lp.lopnStyle != PS_NULL;
    QColor line = hasPen ? platform::qcolorOf(pn->lp.lopnColor) : QColor();
    // A pen of width 0 still draws one unit wide.
    int w = hasPen ? std::max(1, int(pn->lp.lopnWidth.x)) : 0;
    paint(hdc, [&](QPainter& p) {
        if (hasFill)
            p.fillRect(r, fill);
        if (hasPen) {
            // The border grows inwards and never leaves r. With width 3 on rows 0 to 9, the bottom
            // strip starts at 9 - 3 + 1 = 7 and covers rows 7 to 9.
            p.fillRect(QRect(r.left(), r.top(), r.width(), w), line);
            p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), line);
            p.fillRect(QRect(r.left(), r.top(), w, r.height()), line);
            p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), line);
        }
    });
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    if (!dc(hdc))
        return CLR_INVALID;
    paint(hdc, [&](QPainter& p) { p.fillRect(QRect(x, y, 1, 1), platform::qcolorOf(color)); });
    // Returns the requested colour without its high byte, not a value read back; a pixel clipped
    // away gives the same result.
    return color & 0x00FFFFFF;
}

// Works only where sourceImage() yields an image, that is on memory DCs; others give CLR_INVALID,
// as does a point outside the bitmap.
COLORREF GetPixel(HDC hdc, int x, int y)
{
    DC* d = dc(hdc);
    const QImage* image = d ? sourceImage(d) : nullptr;
    if (!image)
        return CLR_INVALID;
    QPoint p = d->toDevice(QPoint(x, y));
    if (!unitRect(*image).contains(p))
        return CLR_INVALID;
    qreal ratio = image->devicePixelRatio();
    // The bounds were checked in units, but pixelColor() wants pixels. At a ratio of 2, unit (3,
    // 4) reads pixel (6, 8), the top-left one of its block.
    return platform::colorrefOf(
        image->pixelColor(ratio > 1.0 ? QPoint(qFloor(p.x() * ratio), qFloor(p.y() * ratio)) : p));
}

// ---------------------------------------------------------------- icons

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags)
{
    if (!dc(hdc))
        return FALSE;
    if (cx == 0 && cy == 0 && (flags & DI_DEFAULTSIZE))
        cx = cy = 32;
    // A square size is requested from the larger side; drawPixmap() below then scales the result
    // to cx by cy.
    QPixmap pm = platform::pixmapOf(icon, std::max(cx, cy));
    if (pm.isNull())
        return FALSE;
    // One missing extent is enough to replace both with the pixmap's own size, so cx = 0, cy = 20
    // does not keep the 20.
    if (cx == 0 || cy == 0) {
        cx = pm.width();
        cy = pm.height();
    }
    QColor back;
    // The background is filled only for a solid or system-colour brush; otherwise the icon goes
    // straight over what is there.
    bool hasBack = flickerFree && brushColorOf(flickerFree, &back);
    paint(hdc, [&](QPainter& p) {
        if (hasBack)
            p.fillRect(QRect(x, y, cx, cy), back);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawPixmap(QRect(x, y, cx, cy), pm);
    });
    return TRUE;
}

// Fixed at 32 by 32 units, with no background brush.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 32, 32, 0, nullptr, DI_NORMAL);
}
