// GDI objects: pens, brushes, fonts and bitmaps, the stock objects, and the
// conversions that the rest of the platform uses (fonts, colours, images).
#include "gdi_internal.h"
#include "winres.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace platform::gdi {

namespace {

// Holds the records behind GDI handles and turns them into what drawing and measuring need. Pens,
// brushes, fonts and bitmaps are allocated, filled in and then entered by track() in this one set,
// which object() consults before it accepts a handle. Stock objects are built on first request and
// stay in the set, while DeleteObject removes the others once no DC has them selected. Fonts keep
// their LOGFONTA and gain a Qt font on first use; bitmaps keep their pixels in a QImage. The set
// is a function-local static, so it exists before the first object is registered.
std::unordered_set<Object*>& live()
{
    static std::unordered_set<Object*> objects;
    return objects;
}

// Face names of the system's dialog fonts have no font of their own here;
// they take the metric-compatible sans serif.
QString substituteFace(const char* face)
{
    // The name is trimmed and compared without regard to case, so " tahoma " also becomes
    // Liberation Sans. A name in neither list is passed on to Qt as it is.
    QString name = QString::fromUtf8(face).trimmed();
    static const char* const sans[] = {
        "", "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Microsoft Sans Serif", "System", "Tahoma", "Segoe UI"};
    for (const char* s : sans)
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Liberation Sans");
    static const char* const mono[] = {"Fixedsys", "Terminal", "Courier"};
    for (const char* s : mono)
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Liberation Mono");
    return name;
}

// Turns a LOGFONTA into a Qt font by mapping the face, copying the style and then fitting the
// size. The size comes last because the cell height measured below depends on the face, weight and
// hinting already set.
QFont makeQFont(const LOGFONTA& lf)
{
    QFont f(substituteFace(lf.lfFaceName));
    f.setKerning(false);
    // Text is measured and laid out as the system's text functions do it:
    // each glyph advances by its hinted width in whole pixels, so a string
    // is as wide as the dialog's layout expects.
    f.setHintingPreference(QFont::PreferFullHinting);
    // Weight 0 means "don't care" and is read as normal; anything else is held within 1 to 1000,
    // the range Qt accepts.
    f.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        f.setStyleHint(QFont::Monospace);
    // The sign of the height selects its meaning: negative is an em size, positive a cell height.
    // Zero takes the default of -12, a 12 pixel em.
    LONG h = lf.lfHeight;
    if (h == 0)
        h = -12;
    if (h < 0) {
        // Character height: the em size in pixels.
        f.setPixelSize(int(-h));
    } else {
        // Cell height: scale the em size so that ascent + descent matches.
        f.setPixelSize(int(h));
        // The first guess uses the wanted cell height as the em size, which usually gives too tall
        // a cell.
        int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != h) {
            // Scales by wanted over measured height: for h = 16 and a measured cell of 18, 16 * 16
            // / 18 + 0.5 gives 14 pixels. Hinted metrics don't grow evenly, hence the stepping
            // down that follows.
            int px = std::max(1, int((double(h) * h) / cell + 0.5));
            f.setPixelSize(px);
            // Step down while the cell is still too tall.
            while (px > 1 && QFontMetrics(f).height() > h)
                f.setPixelSize(--px);
        }
    }
    return f;
}

// Makes the record without registering it; the caller does that with track(), so that makeStock
// can set the stock flag first.
Font* newFont(const LOGFONTA& lf)
{
    auto* f = new Font;
    f->lf = lf;
    // The structure may come from a caller whose face name fills the whole array; substituteFace
    // reads up to a terminator, so one is forced here.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

LOGFONTA logFont(LONG height, LONG weight, const char* face, BYTE pitch = VARIABLE_PITCH | FF_SWISS)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = pitch;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Builds one stock object, marks it and registers it. An index with no object behind it returns
// nullptr and registers nothing.
Object* makeStock(int i)
{
    Object* o = nullptr;
    auto solid = [](COLORREF c) {
        auto* b = new Brush;
        b->lb = {BS_SOLID, c, 0};
        return b;
    };
    auto pen = [](UINT style, COLORREF c) {
        auto* p = new Pen;
        p->lp = {style, {style == PS_NULL ? 0 : 1, 0}, c};
        return p;
    };
    switch (i) {
    case WHITE_BRUSH:
        o = solid(RGB(255, 255, 255));
        break;
    case LTGRAY_BRUSH:
        o = solid(RGB(192, 192, 192));
        break;
    case GRAY_BRUSH:
        o = solid(RGB(128, 128, 128));
        break;
    case DKGRAY_BRUSH:
        o = solid(RGB(64, 64, 64));
        break;
    case BLACK_BRUSH:
        o = solid(RGB(0, 0, 0));
        break;
    case NULL_BRUSH: {
        auto* b = new Brush;
        // brush() finds this record but brushColorOf refuses it, which is how FillRect tells a
        // hollow brush (returns 1) from an invalid handle (returns 0).
        b->lb = {BS_NULL, 0, 0};
        o = b;
        break;
    }
    case WHITE_PEN:
        o = pen(PS_SOLID, RGB(255, 255, 255));
        break;
    case BLACK_PEN:
        o = pen(PS_SOLID, RGB(0, 0, 0));
        break;
    case NULL_PEN:
        o = pen(PS_NULL, 0);
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        o = newFont(logFont(-13, FW_NORMAL, "Courier", FIXED_PITCH | FF_MODERN));
        break;
    case ANSI_VAR_FONT:
        o = newFont(logFont(-11, FW_NORMAL, "MS Sans Serif"));
        break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        // A positive height, so makeQFont fits this font to a 16 pixel cell, unlike the other
        // stock fonts, which give an em size.
        o = newFont(logFont(16, FW_BOLD, "System"));
        break;
    case DEFAULT_GUI_FONT:
        o = newFont(logFont(-11, FW_NORMAL, "MS Shell Dlg"));
        break;
    default:
        return nullptr;
    }
    o->stock = true;
    track(o);
    return o;
}

}  // namespace

HGDIOBJ track(Object* o)
{
    live().insert(o);
    return o;
}

Object* object(HGDIOBJ h)
{
    auto* o = static_cast<Object*>(h);
    // The pointer is only looked up, not followed, until it is found in the set. A null handle, a
    // deleted object's handle or a small system-colour brush value therefore gives nullptr without
    // touching memory.
    return h && live().count(o) ? o : nullptr;
}

// The kind is set by each record's constructor, so checking it is what makes the downcast valid; a
// pen handle given to brush() yields nullptr.
template <class T>
static T* ofKind(HGDIOBJ h, Kind k)
{
    Object* o = object(h);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}

Pen* pen(HGDIOBJ h)
{
    return ofKind<Pen>(h, Kind::Pen);
}
Brush* brush(HGDIOBJ h)
{
    return ofKind<Brush>(h, Kind::Brush);
}
Font* font(HGDIOBJ h)
{
    return ofKind<Font>(h, Kind::Font);
}
Bitmap* bitmap(HGDIOBJ h)
{
    return ofKind<Bitmap>(h, Kind::Bitmap);
}

// Returns false for a hollow brush or an unknown handle and then leaves the colour untouched. The
// colour pointer may be null when only the answer matters.
bool brushColorOf(HBRUSH h, QColor* color)
{
    auto v = reinterpret_cast<ULONG_PTR>(h);
    // These values are numbers and not records, so they must be recognised before the lookup: 16
    // stands for system colour 15.
    if (v >= 1 && v <= 31) {  // (HBRUSH)(COLOR_x + 1)
        if (color)
            *color = sysColor(int(v) - 1);
        return true;
    }
    Brush* b = brush(h);
    if (!b || b->lb.lbStyle != BS_SOLID)
        return false;
    if (color)
        *color = qcolorOf(b->lb.lbColor);
    return true;
}

HBITMAP defaultBitmap()
{
    static Bitmap* b = [] {
        auto* bm = new Bitmap;
        bm->image = QImage(1, 1, QImage::Format_RGB32);
        bm->image.fill(Qt::white);
        // Reported as monochrome by GetObjectA, although the pixels are held in the same 32-bit
        // format as in newBitmap.
        bm->bitsPixel = 1;
        // As a stock object it survives DeleteObject, so the static pointer stays valid for every
        // later call.
        bm->stock = true;
        track(bm);
        return bm;
    }();
    return static_cast<HBITMAP>(static_cast<HGDIOBJ>(b));
}

}  // namespace platform::gdi

using namespace platform::gdi;

// ---------------------------------------------------------------- bridge

namespace platform {

QColor qcolorOf(COLORREF cr)
{
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

COLORREF colorrefOf(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

HFONT defaultGuiFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A null or foreign handle falls back to the default GUI font, which as a stock object can't have
// been deleted. The Qt font is made once per record, so a later change to lf would not show.
QFont qfontOf(HFONT h)
{
    Font* f = font(h);
    if (!f)
        f = font(defaultGuiFont());
    if (!f->made) {
        f->qfont = makeQFont(f->lf);
        f->made = true;
    }
    return f->qfont;
}

SIZE baseUnitsOf(HFONT h)
{
    QFontMetrics fm(qfontOf(h));
    int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average width of the 52 letters, rounded to nearest by adding half of 52: 300 pixels
    // give 326 / 52 = 6.
    return SIZE{LONG((width + 26) / 52), LONG(fm.height())};
}

bool brushColor(HBRUSH h, QColor* color)
{
    return brushColorOf(h, color);
}

// The pointer leads into the record itself and is valid only until the bitmap is deleted.
QImage* imageOf(HBITMAP h)
{
    Bitmap* b = bitmap(h);
    return b ? &b->image : nullptr;
}

}  // namespace platform

// ---------------------------------------------------------------- API

COLORREF GetSysColor(int index)
{
    return platform::colorrefOf(platform::gdi::sysColor(index));
}

HBRUSH GetSysColorBrush(int index)
{
    // The index is encoded in the handle, with one added so that colour 0 isn't a null handle.
    // Nothing is allocated, and brushColorOf subtracts the one again.
    return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(index + 1));
}

HGDIOBJ GetStockObject(int i)
{
    // Each object is made on first request and kept, so repeated calls return the same handle.
    static Object* stock[DEFAULT_GUI_FONT + 1] = {};
    if (i < 0 || i > DEFAULT_GUI_FONT)
        return nullptr;
    if (!stock[i])
        stock[i] = makeStock(i);
    return stock[i];
}

BOOL DeleteObject(HGDIOBJ h)
{
    Object* o = object(h);
    if (!o)
        return FALSE;
    // Stock objects are shared by all their users, so deleting one reports success and leaves it
    // in place.
    if (o->stock)
        return TRUE;
    // An object selected into a DC stays, as the system refuses it.
    if (isSelected(h))
        return FALSE;
    // Leaving the set is what invalidates the handle; a freed record still listed would be
    // accepted by object() and followed.
    live().erase(o);
    delete o;
    return TRUE;
}

DWORD GetGuiResources(HANDLE hProcess, DWORD uiFlags)
{
    if (hProcess != GetCurrentProcess() || uiFlags != GR_GDIOBJECTS)
        return 0;
    // Live DCs count as GDI objects too, while stock objects do not: two DCs and three created
    // fonts give 5.
    size_t count = liveDCs().size();
    for (Object* o : live())
        if (!o->stock)
            ++count;
    return DWORD(count);
}

DWORD GetObjectType(HGDIOBJ h)
{
    if (Object* o = object(h)) {
        switch (o->kind) {
        case Kind::Pen:
            return OBJ_PEN;
        case Kind::Brush:
            return OBJ_BRUSH;
        case Kind::Font:
            return OBJ_FONT;
        case Kind::Bitmap:
            return OBJ_BITMAP;
        }
    }
    if (DC* d = dc(static_cast<HDC>(h)))
        return d->type == DC::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObjectA(HANDLE h, int c, LPVOID pv)
{
    Object* o = object(h);
    if (!o)
        return 0;
    auto copyOut = [&](const void* src, int size) {
        // Without a buffer the answer is the size needed; otherwise it is the number of bytes
        // copied, cut to the caller's count.
        if (!pv)
            return size;
        int n = std::min(c, size);
        if (n <= 0)
            return 0;
        std::memcpy(pv, src, size_t(n));
        return n;
    };
    switch (o->kind) {
    case Kind::Pen:
        return copyOut(&static_cast<Pen*>(o)->lp, sizeof(LOGPEN));
    case Kind::Brush:
        return copyOut(&static_cast<Brush*>(o)->lb, sizeof(LOGBRUSH));
    case Kind::Font:
        return copyOut(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmType = 0;
        // The size is reported in units, so a bitmap asked for as 100 wide on a screen of ratio
        // 1.5 says 100, though it holds 150 pixels.
        QRect units = unitRect(b->image);
        bm.bmWidth = units.width();
        bm.bmHeight = units.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(b->bitsPixel);
        // Rows are rounded up to 16-bit words: 5 pixels of 24 bits are 120 bits, which take 8
        // words or 16 bytes.
        bm.bmWidthBytes = ((bm.bmWidth * b->bitsPixel + 15) / 16) * 2;
        bm.bmBits = nullptr;
        return copyOut(&bm, sizeof(BITMAP));
    }
    }
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto* b = new Brush;
    b->lb = {BS_SOLID, color & 0x00FFFFFF, 0};
    return static_cast<HBRUSH>(track(b));
}

HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HFONT>(track(newFont(*lplf)));
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = BYTE(bItalic);
    lf.lfUnderline = BYTE(bUnderline);
    lf.lfStrikeOut = BYTE(bStrikeOut);
    lf.lfCharSet = BYTE(iCharSet);
    lf.lfOutPrecision = BYTE(iOutPrecision);
    lf.lfClipPrecision = BYTE(iClipPrecision);
    lf.lfQuality = BYTE(iQuality);
    lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
    if (pszFaceName)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

static HBITMAP newBitmap(int cx, int cy, int bitsPixel)
{
    // The product is taken in 64 bits so that it can't wrap: 65536 by 65536 is 2^32 and is
    // refused, where a 32-bit product could come out as 0.
    if (cx < 0 || cy < 0 || qint64(cx) * cy > qint64(1) << 28) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = new Bitmap;
    if (cx == 0 || cy == 0) {
        // The system gives a 1x1 monochrome bitmap for an empty size.
        cx = cy = 1;
        bitsPixel = 1;
    }
    b->image = QImage(cx, cy, QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image. The record isn't in the live set yet, so
    // it can simply be deleted.
    if (b->image.isNull()) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A new QImage has undefined pixels, so they are filled: white for monochrome, black for other
    // depths.
    b->image.fill(bitsPixel == 1 ? Qt::white : Qt::black);
    b->bitsPixel = bitsPixel;
    return static_cast<HBITMAP>(track(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    // A bitmap compatible with a DC that ends on screen has the screen's
    // pixels: drawing into it and copying it to the window stays as sharp as
    // drawing on the window.
    qreal ratio = platform::gdi::deviceRatioOf(hdc);
    if (ratio <= 1.0 || cx <= 0 || cy <= 0)
        return newBitmap(cx, cy, 32);
    // Rounded up so that the pixels cover the whole size asked for: 101 units at ratio 1.5 need
    // 151.5 pixels and get 152.
    int pw = qCeil(cx * ratio), ph = qCeil(cy * ratio);
    HBITMAP h = newBitmap(pw, ph, 32);
    // When newBitmap fails, the handle is null and the lookup skips this step. Otherwise the ratio
    // makes painting and measuring work in units rather than pixels.
    if (Bitmap* b = bitmap(h))
        b->image.setDevicePixelRatio(ratio);
    return h;
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitCount, const void* bits)
{
    // Planes and bits per pixel are multiplied into one depth, a plane count of 0 being taken as
    // 1.
    int bpp = int(std::max(1u, planes) * bitCount);
    if (bpp != 1 && bpp != 24 && bpp != 32 && bpp != 16 && bpp != 8 && bpp != 4)
        return nullptr;
    HBITMAP hb = newBitmap(w, h, bpp);
    Bitmap* b = bitmap(hb);
    // Without source bits the bitmap keeps newBitmap's fill. An empty size has become a 1x1
    // bitmap, with no source rows to read.
    if (!b || !bits || w == 0 || h == 0)
        return hb;
    auto* src = static_cast<const uchar*>(bits);
    // For 3 pixels of 24 bits this gives 10 bytes: 9 of colour and one of padding.
    int stride = ((w * bpp + 15) / 16) * 2;  // rows padded to a WORD
    for (int y = 0; y < h; ++y) {
        const uchar* row = src + size_t(y) * stride;
        auto* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask 0x20.
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                break;
            case 24:
                // The source stores blue, green, red, so the offsets run backwards. The 32-bit
                // case does the same and ignores the fourth byte.
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            case 32:
                out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                break;
            // With 4 bits the even pixel is the high half of the byte, and multiplying by 17
            // spreads 0 to 15 over 0 to 255, so 10 becomes 170. With 16 bits the high byte serves
            // as the level.
            default: {
                // Palette-less depths have no defined colours: grey levels.
                int v = bpp == 8 ? row[x] : bpp == 4 ? ((row[x / 2] >> ((1 - x % 2) * 4)) & 0xF) * 17 : row[x * 2 + 1];
                out[x] = qRgb(v, v, v);
            }
            }
        }
    }
    return hb;
}

// Multiplies in 64 bits, so the product of two ints can't overflow, then divides with rounding to
// nearest. A zero denominator or a result outside the int range gives -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long p = static_cast<long long>(number) * numerator;
    long long d = denominator;
    bool negative = (p < 0) != (d < 0);
    unsigned long long ap = static_cast<unsigned long long>(p < 0 ? -p : p);
    unsigned long long ad = static_cast<unsigned long long>(d < 0 ? -d : d);
    // Working on magnitudes makes halves round away from zero: 7 * 3 / 2 is (21 + 1) / 2 = 11, and
    // -7 * 3 / 2 is -11.
    unsigned long long q = (ap + ad / 2) / ad;
    // A negative result may be one larger in magnitude, since int reaches down to -2147483648.
    if (q > 0x7FFFFFFFull + (negative ? 1 : 0))
        return -1;
    return negative ? static_cast<int>(-static_cast<long long>(q)) : static_cast<int>(q);
}
