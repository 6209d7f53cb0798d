// Device contexts: the three kinds (painter, memory, measurement), their
// attributes, selection of objects, coordinates and the saved-state stack.
#include "gdi_internal.h"
#include "winres.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace platform::gdi {

namespace {

// Registry of the live DCs, which decides whether a handle is valid: newDC adds to it, freeDC
// removes from it and dc() searches it. A function-local static is built on its first use, so a DC
// can be made even while other files' static objects are still being initialised.
std::vector<DC*>& dcs()
{
    static std::vector<DC*> list;
    return list;
}

// The handle is the address of the DC itself. Font, brush and pen start as stock objects, so the
// first SelectObject of each kind has a previous object to return. Only a memory DC gets a bitmap;
// in the other types the field stays null.
HDC newDC(DC::Type type, QPainter* painter, QWidget* widget)
{
    auto* d = new DC;
    d->type = type;
    d->painter = painter;
    d->widget = widget;
    d->st.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    d->st.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    d->st.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    d->st.bitmap = type == DC::Memory ? defaultBitmap() : nullptr;
    dcs().push_back(d);
    return reinterpret_cast<HDC>(d);
}

// Returns false for a null handle or one already freed. Since dc() has found the entry, the
// std::find below cannot yield end(), which erase must not be given. Once the entry is gone,
// isSelected no longer counts the objects this DC held.
bool freeDC(HDC h)
{
    DC* d = dc(h);
    if (!d)
        return false;
    dcs().erase(std::find(dcs().begin(), dcs().end(), d));
    delete d;
    return true;
}

}  // namespace

DC* dc(HDC h)
{
    auto* d = reinterpret_cast<DC*>(h);
    if (!h)
        return nullptr;
    // Only addresses are compared and d is not dereferenced before it is found, so a handle that
    // is not in the list gives nullptr instead of a read of freed memory.
    const auto& list = dcs();
    return std::find(list.begin(), list.end(), d) != list.end() ? d : nullptr;
}

const std::vector<DC*>& liveDCs()
{
    return dcs();
}

// Looks at the current state of each DC and not at its saved states. An object that is held only
// by a saved state therefore counts as unselected, which is why RestoreDC checks every handle
// again.
bool isSelected(HGDIOBJ h)
{
    for (DC* d : dcs()) {
        const DCState& s = d->st;
        if (s.font == h || s.bitmap == h || s.brush == h || s.pen == h)
            return true;
    }
    return false;
}

QFont fontOf(const DC* d)
{
    return platform::qfontOf(d->st.font);
}

// The pointer refers to the image inside the selected bitmap, so use it before that bitmap is
// deleted or its image replaced.
const QImage* sourceImage(const DC* d)
{
    if (d->type != DC::Memory)
        return nullptr;
    Bitmap* b = bitmap(d->st.bitmap);
    return b ? &b->image : nullptr;
}

// The image's area in device-independent units: 300 x 150 pixels at a ratio of 1.5 give 200 x 100.
// At a ratio of 1 or less the pixel rectangle is returned unchanged.
QRect unitRect(const QImage& image)
{
    qreal r = image.devicePixelRatio();
    if (r <= 1.0)
        return image.rect();
    return QRect(0, 0, qRound(image.width() / r), qRound(image.height() / r));
}

qreal deviceRatioOf(HDC hdc)
{
    DC* d = dc(hdc);
    if (!d)
        return 1.0;
    switch (d->type) {
    case DC::Memory:
        if (const QImage* img = sourceImage(d))
            return img->devicePixelRatio();
        return 1.0;
    case DC::Painter:
        // The painter's own device comes before the widget, because a painter may be drawing into
        // an image whose ratio differs from the widget's.
        if (d->painter && d->painter->device())
            return d->painter->device()->devicePixelRatioF();
        return d->widget ? d->widget->devicePixelRatioF() : 1.0;
    case DC::Measure:
        return d->widget ? d->widget->devicePixelRatioF() : 1.0;
    }
    return 1.0;
}

// Runs fn with a painter that has the DC's clip and window origin applied, so fn draws in logical
// coordinates. The result tells only whether the handle is valid: a measurement DC, an inactive
// painter or a stock bitmap gives true without fn being called.
bool paint(HDC hdc, const std::function<void(QPainter&)>& fn)
{
    DC* d = dc(hdc);
    if (!d)
        return false;
    auto setUp = [d](QPainter& p) {
        // The clip is kept in device units, so it has to be set before the translation below,
        // which would otherwise shift it. A clip the painter already has is intersected, so that
        // drawing cannot leave the area being painted.
        if (d->st.clip)
            p.setClipRect(*d->st.clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // With a window origin of (10, 20), the logical point (10, 20) lands on device point (0,
        // 0).
        p.translate(-d->st.windowOrg.x(), -d->st.windowOrg.y());
    };
    switch (d->type) {
    case DC::Measure:
        return true;
    case DC::Painter: {
        if (!d->painter || !d->painter->isActive())
            return true;
        QPainter& p = *d->painter;
        // The painter belongs to the caller and serves many calls; without save and restore the
        // translations would add up from one call to the next.
        p.save();
        setUp(p);
        fn(p);
        p.restore();
        return true;
    }
    case DC::Memory: {
        Bitmap* b = bitmap(d->st.bitmap);
        // SelectObject lets a stock bitmap be in several DCs at once, so pixels drawn into it
        // would show up in all of them.
        if (!b || b->stock)
            return true;
        // A bitmap still drawn from the program's own data gets pixels of its
        // own, at the depth of every other bitmap, before it is drawn into.
        if (b->image.format() != QImage::Format_RGB32)
            b->image = b->image.convertToFormat(QImage::Format_RGB32);
        // Created only after the conversion, since the image must not be replaced while a painter
        // is active on it. It ends with this block, which leaves the image free for reading when
        // paint returns.
        QPainter p(&b->image);
        setUp(p);
        fn(p);
        return true;
    }
    }
    return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

// ---------------------------------------------------------------- bridge

namespace platform {

// The DC stores the painter's address and paint() uses it on each call, so the painter has to
// outlive the drawing done through the DC. The caller releases the DC with deleteDC.
HDC createPainterDC(QPainter* painter, QWidget* widget)
{
    return newDC(DC::Painter, painter, widget);
}

// For attributes and measuring: paint() accepts this DC but draws nothing. The widget supplies the
// pixel ratio and the clip box, and may be null.
HDC createMeasureDC(QWidget* widget)
{
    return newDC(DC::Measure, nullptr, widget);
}

void deleteDC(HDC hdc)
{
    freeDC(hdc);
}

}  // namespace platform

// ---------------------------------------------------------------- API

HDC CreateCompatibleDC(HDC)
{
    // The reference DC is not looked at, so a null handle does as well as a live one.
    return newDC(DC::Memory, nullptr, nullptr);
}

BOOL DeleteDC(HDC hdc)
{
    return freeDC(hdc);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DC* d = dc(hdc);
    Object* o = object(h);
    if (!d || !o)
        return nullptr;
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
    case Kind::Font:
        previous = d->st.font;
        d->st.font = static_cast<HFONT>(h);
        break;
    case Kind::Brush:
        previous = d->st.brush;
        d->st.brush = static_cast<HBRUSH>(h);
        break;
    case Kind::Pen:
        previous = d->st.pen;
        d->st.pen = static_cast<HPEN>(h);
        break;
    case Kind::Bitmap:
        // Only memory DCs take bitmaps, and a bitmap lives in one DC at a time.
        if (d->type != DC::Memory)
            return nullptr;
        // isSelected also searches this DC, so selecting the bitmap it already holds must be let
        // through first; that returns the same handle as the previous one.
        if (h != d->st.bitmap && !o->stock && isSelected(h))
            return nullptr;
        previous = d->st.bitmap;
        d->st.bitmap = static_cast<HBITMAP>(h);
        break;
    }
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DC* d = dc(hdc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_FONT:
        return d->st.font;
    case OBJ_BRUSH:
        return d->st.brush;
    case OBJ_PEN:
        return d->st.pen;
    case OBJ_BITMAP:
        return d->st.bitmap;
    default:
        return nullptr;
    }
}

int SaveDC(HDC hdc)
{
    DC* d = dc(hdc);
    if (!d)
        return 0;
    // The whole state is copied, clip and window origin included. The returned depth (1 for the
    // first save) is the number that RestoreDC takes to come back to this state.
    d->saved.push_back(d->st);
    return int(d->saved.size());
}

BOOL RestoreDC(HDC hdc, int n)
{
    DC* d = dc(hdc);
    if (!d)
        return FALSE;
    int count = int(d->saved.size());
    // With three saved states, -1 gives index 2 and 1 gives index 0, while 0 and -4 both give -1
    // and are refused.
    int index = n < 0 ? count + n : n - 1;  // -1: the last saved state
    if (index < 0 || index >= count)
        return FALSE;
    // A copy, because the resize below destroys the saved entry.
    DCState s = d->saved[size_t(index)];
    // Objects deleted since the save are replaced by the defaults.
    if (!font(s.font))
        s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    if (!brush(s.brush))
        s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (!pen(s.pen))
        s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    if (d->type == DC::Memory && !bitmap(s.bitmap))
        s.bitmap = defaultBitmap();
    // Drops the restored state and those saved after it: restoring number 2 of 3 leaves one.
    d->saved.resize(size_t(index));
    d->st = s;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    QSize screen(1920, 1080);
    // Without a GUI application or a primary screen the 1920 x 1080 default stands.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen())
            screen = s->size();
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return screen.width();
    case VERTRES:
        return screen.height();
    case HORZSIZE:
        // Millimetres at the fixed 96 pixels per inch (25.4 / 96, scaled by ten): 1920 pixels give
        // 508. Multiplying first keeps the integer division from losing more than the final
        // fraction.
        return screen.width() * 254 / 960;
    case VERTSIZE:
        return screen.height() * 254 / 960;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

#define DC_SETTER(name, field, type)                                                                                   \
    type name(HDC hdc, type value)                                                                                     \
    {                                                                                                                  \
        DC* d = dc(hdc);                                                                                               \
        if (!d)                                                                                                        \
            return 0;                                                                                                  \
        type previous = d->st.field;                                                                                   \
        d->st.field = value;                                                                                           \
        return previous;                                                                                               \
    }
#define DC_GETTER(name, field, type)                                                                                   \
    type name(HDC hdc)                                                                                                 \
    {                                                                                                                  \
        DC* d = dc(hdc);                                                                                               \
        return d ? d->st.field : 0;                                                                                    \
    }

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DC* d = dc(hdc);
    if (!d)
        return CLR_INVALID;
    COLORREF previous = d->st.textColor;
    // Clearing the top byte keeps a stored colour from ever equalling CLR_INVALID, which callers
    // get for a bad handle.
    d->st.textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DC* d = dc(hdc);
    if (!d)
        return CLR_INVALID;
    COLORREF previous = d->st.bkColor;
    d->st.bkColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC hdc)
{
    DC* d = dc(hdc);
    return d ? d->st.textColor : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc)
{
    DC* d = dc(hdc);
    return d ? d->st.bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    DC* d = dc(hdc);
    // Neither mode is 0, so a result of 0 always means that nothing was changed.
    if (!d || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    int previous = d->st.bkMode;
    d->st.bkMode = mode;
    return previous;
}

DC_GETTER(GetBkMode, bkMode, int)
DC_GETTER(GetMapMode, mapMode, int)

// Coordinates are one logical unit per pixel in every mapping mode; only
// MM_TEXT is in use, and it is exact.
int SetMapMode(HDC hdc, int mode)
{
    DC* d = dc(hdc);
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    int previous = d->st.mapMode;
    d->st.mapMode = mode;
    return previous;
}

// Shared by the setting and offsetting calls; the member pointer names the origin to change, and
// previous may be null.
static BOOL setOrigin(QPoint DCState::*field, HDC hdc, int x, int y, LPPOINT previous, bool offset)
{
    DC* d = dc(hdc);
    if (!d)
        return FALSE;
    QPoint& origin = d->st.*field;
    // Written before the assignment below, as origin is a reference to the stored value and the
    // old one would be lost.
    if (previous)
        *previous = POINT{origin.x(), origin.y()};
    // Offsetting (5, 5) by (3, -2) gives (8, 3); otherwise x and y replace the origin.
    origin = offset ? origin + QPoint(x, y) : QPoint(x, y);
    return TRUE;
}

static BOOL getOrigin(QPoint DCState::*field, HDC hdc, LPPOINT out)
{
    DC* d = dc(hdc);
    if (!d || !out)
        return FALSE;
    QPoint p = d->st.*field;
    *out = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return setOrigin(&DCState::windowOrg, hdc, x, y, lppt, false);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt)
{
    return getOrigin(&DCState::windowOrg, hdc, lppt);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return setOrigin(&DCState::windowOrg, hdc, x, y, lppt, true);
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int c)
{
    DC* d = dc(hdc);
    // A null array is accepted when there are no points to convert, and the call then succeeds.
    if (!d || (c > 0 && !pts))
        return FALSE;
    for (int i = 0; i < c; ++i) {
        QPoint p = d->toDevice(QPoint(pts[i].x, pts[i].y));
        pts[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int c)
{
    DC* d = dc(hdc);
    if (!d || (c > 0 && !pts))
        return FALSE;
    for (int i = 0; i < c; ++i) {
        QPoint p = d->toLogical(QPoint(pts[i].x, pts[i].y));
        pts[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

int GetClipBox(HDC hdc, LPRECT r)
{
    DC* d = dc(hdc);
    if (!d || !r)
        return RGN_ERROR;
    QRect device;  // in device units
    switch (d->type) {
    case DC::Painter:
        // The painter's clip bounds may be fractional; toAlignedRect rounds them outwards so that
        // no partly covered pixel is left out.
        if (d->painter && d->painter->isActive() && d->painter->hasClipping())
            device = d->painter->clipBoundingRect().toAlignedRect();
        else if (d->widget)
            device = d->widget->rect();
        break;
    case DC::Memory:
        if (const QImage* img = sourceImage(d))
            device = unitRect(*img);
        break;
    case DC::Measure:
        if (d->widget)
            device = d->widget->rect();
        break;
    }
    if (d->st.clip)
        device &= *d->st.clip;
    // Back to logical units by adding the origin: a 200 x 100 widget with origin (10, 20) and no
    // clip reports 10, 20, 210, 120. Right and bottom are computed from the width and height below
    // because QRect::right() and bottom() lie one short of the exclusive edge a RECT has.
    QRect logical = device.translated(d->st.windowOrg);
    if (device.isEmpty()) {
        *r = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *r = RECT{logical.left(), logical.top(), logical.left() + logical.width(), logical.top() + logical.height()};
    return SIMPLEREGION;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC* d = dc(hdc);
    if (!d)
        return RGN_ERROR;
    // Stored in device units, so a later change of the window origin does not move the clip. Only
    // the corner needs converting, as a logical unit is one pixel and the size carries over.
    QPoint tl = d->toDevice(QPoint(left, top));
    // A reversed rectangle, such as left 50 and right 30, becomes an empty one instead of getting
    // a negative width.
    QRect r(tl.x(), tl.y(), std::max(0, right - left), std::max(0, bottom - top));
    // The first call takes r as it is and later ones can only narrow it; a wider clip returns
    // through RestoreDC. An empty result stays set and means that nothing is drawn, unlike an
    // unset clip, which sets no limit.
    d->st.clip = d->st.clip ? (*d->st.clip & r) : r;
    return d->st.clip->isEmpty() ? NULLREGION : SIMPLEREGION;
}
