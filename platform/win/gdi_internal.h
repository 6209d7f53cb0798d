// Records behind the GDI handles, shared by the gdi_*.cpp sources.
#pragma once

#include "bridge.h"
#include "wingdi.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace platform::gdi {

enum class Kind { Pen, Brush, Font, Bitmap };

// A GDI object. Handles are pointers to these records; a handle is valid
// while its record is in the live set.
struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    LOGPEN lp{};
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    LOGBRUSH lb{};
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    // Made from lf the first time the font is drawn or measured with
    // (platform::qfontOf): matching a face, and fitting a cell height, loads
    // font files, and many fonts (a DC's stock font) are never used.
    QFont qfont;
    bool made = false;
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    // Format_RGB32; a bitmap loaded from the program's own data is a
    // read-only Format_BGR888 image over that data until something draws
    // into it (see paint()). A bitmap made for a screen at a device pixel
    // ratio above one has that many pixels per unit (the image's device
    // pixel ratio); its size in units is the image's device-independent size.
    QImage image;
    int bitsPixel = 32;
};

// The size of an image in units, whatever its device pixel ratio.
QRect unitRect(const QImage& image);

// Registers a new object as live and returns it as a handle.
HGDIOBJ track(Object* object);
// The live object of a handle, or nullptr (of the given kind when asked).
Object* object(HGDIOBJ h);
Pen* pen(HGDIOBJ h);
Brush* brush(HGDIOBJ h);
Font* font(HGDIOBJ h);
Bitmap* bitmap(HGDIOBJ h);

// The attributes of a device context that SaveDC keeps.
struct DCState {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int mapMode = MM_TEXT;
    QPoint windowOrg;
    std::optional<QRect> clip;  // extra clip (IntersectClipRect), device units
};

struct DC {
    enum Type { Painter, Memory, Measure };
    Type type = Measure;
    QPainter* painter = nullptr;  // painter DCs: not owned
    QPointer<QWidget> widget;
    DCState st;
    std::vector<DCState> saved;

    // Logical to device: subtract the window origin.
    QPoint toDevice(QPoint p) const { return p - st.windowOrg; }
    QPoint toLogical(QPoint p) const { return p + st.windowOrg; }
};

DC* dc(HDC h);
// All live DCs (to find where an object is selected).
const std::vector<DC*>& liveDCs();

// True if the object is selected into a DC (its current state).
bool isSelected(HGDIOBJ h);

// Runs fn with a painter set up for the DC's output in logical units
// (translated by the origins, clipped by IntersectClipRect). Nothing runs
// for a measurement DC or a memory DC without a bitmap of its own. Returns
// whether the DC is valid.
bool paint(HDC hdc, const std::function<void(QPainter&)>& fn);

// The Qt font selected into the DC.
QFont fontOf(const DC* d);
// The source image of a DC for blits (memory DCs), or nullptr.
const QImage* sourceImage(const DC* d);
// The device pixel ratio of what a DC draws on: the window's screen for a
// window's DC, the bitmap's for a memory DC.
qreal deviceRatioOf(HDC hdc);

// Solid colour of a brush handle, including the system-colour brushes
// (HBRUSH)(COLOR_x + 1).
bool brushColorOf(HBRUSH h, QColor* color);

// A system colour by index (COLOR_BTNFACE ...).
QColor sysColor(int index);
// Qt's palette made of the system colours.
QPalette systemPalette();

// The stock default bitmap (1x1) of a fresh memory DC.
HBITMAP defaultBitmap();

}  // namespace platform::gdi
