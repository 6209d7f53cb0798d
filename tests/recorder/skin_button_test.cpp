// The skin button and its off-screen buffer: which bitmap shows in which
// state, the face composed from the bitmap (stretched, narrower than its
// corners, tiled) read back pixel by pixel, the caption, a bitmap that cannot
// be loaded, the buffer's coordinates and printing path, binding and drawing
// through the window's own paint, and that drawing leaks no GDI object.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "afxwin.h"
#include "bridge.h"
#include "buffer_dc.h"
#include "memory_dc.h"
#include "skin_button.h"

namespace {

// Test bitmaps, in a resource directory of the test's own.
enum : UINT {
    kRed = 9001,  // solid colours, 8x8
    kGreen = 9002,
    kBlue = 9003,
    kYellow = 9004,
    kWhite = 9005,
    kGrey = 9006,
    kCoords = 9007,    // 12x10: each pixel tells where it lies (below)
    kNoMiddle = 9008,  // 6x6: corners only when cut with 3x3 corners
    kMissing = 9099,   // no such bitmap
};

// kCoords: red = 20 * x, green = 20 * y, blue = 100. A pixel of a composed
// face therefore names the bitmap pixel it was copied from.
constexpr int kCoordsW = 12, kCoordsH = 10;

QPoint sourceOf(QRgb c)
{
    return qBlue(c) == 100 ? QPoint(qRed(c) / 20, qGreen(c) / 20) : QPoint(-1, -1);
}

void writeBitmap(const QString& dir, UINT id, const QImage& image)
{
    QString path = QString("%1/bitmaps/%2.bmp").arg(dir).arg(id);
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB888).save(path, "BMP"));
}

QImage solid(QColor c, int w = 8, int h = 8)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A magenta one unless told, a colour no face has.
struct Canvas : MemoryDC {
    Canvas(int w, int h, COLORREF fill = RGB(255, 0, 255)) : MemoryDC(w, h, fill) {}
};

// The bounding box of the pixels that are not of the given colour.
QRect inkOf(const QImage& img, QRgb background)
{
    QRect box;
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++)
            if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

int countPixels(const QImage& img, const std::function<bool(QColor)>& pred)
{
    int n = 0;
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++)
            n += pred(img.pixelColor(x, y)) ? 1 : 0;
    return n;
}

class SkinButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        QString dir = s_dir->path();
        QDir().mkpath(dir + "/bitmaps");
        writeBitmap(dir, kRed, solid(QColor(255, 0, 0)));
        writeBitmap(dir, kGreen, solid(QColor(0, 255, 0)));
        writeBitmap(dir, kBlue, solid(QColor(0, 0, 255)));
        writeBitmap(dir, kYellow, solid(QColor(255, 255, 0)));
        writeBitmap(dir, kWhite, solid(QColor(255, 255, 255)));
        writeBitmap(dir, kGrey, solid(QColor(192, 192, 192)));
        QImage coords(kCoordsW, kCoordsH, QImage::Format_RGB32);
        for (int y = 0; y < kCoordsH; y++)
            for (int x = 0; x < kCoordsW; x++)
                coords.setPixel(x, y, qRgb(20 * x, 20 * y, 100));
        writeBitmap(dir, kCoords, coords);
        QImage noMiddle(6, 6, QImage::Format_RGB32);
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 6; x++)
                noMiddle.setPixel(x, y, qRgb(20 * x, 20 * y, 100));
        writeBitmap(dir, kNoMiddle, noMiddle);
        platform::addResourceDirectory(dir.toStdString());
    }
    static void TearDownTestSuite()
    {
        platform::clearResourceDirectories();
        s_dir.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, NULL, "host", WS_POPUP, 0, 0, 300, 120, NULL, NULL));
        HWND hButton = ::CreateWindowEx(0, "BUTTON", "Stop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 10, 10,
                                        120, 30, m_parent.m_hWnd, (HMENU)1012, NULL, NULL);
        ASSERT_TRUE(hButton != NULL);
        ASSERT_TRUE(m_button.SubclassWindow(hButton));
        m_font = ::CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Liberation Sans");
        m_button.SendMessage(WM_SETFONT, (WPARAM)m_font, FALSE);
        Use(kRed, kGreen, kBlue, kYellow);
        m_button.m_nCornerX = 3;
        m_button.m_nCornerY = 3;
        m_button.m_bStretch = TRUE;
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        ::DeleteObject(m_font);
    }

    void Use(UINT normal, UINT focus, UINT hover, UINT pressed)
    {
        m_button.m_nBmpNormal = normal;
        m_button.m_nBmpFocus = focus;
        m_button.m_nBmpHover = hover;
        m_button.m_nBmpPressed = pressed;
    }

    // Draws the button as its parent's WM_DRAWITEM would have it, into a
    // fresh canvas of the item's size.
    QImage Draw(int w, int h, UINT state, COLORREF background = RGB(1, 2, 3))
    {
        Canvas c(w, h);
        ::SetBkColor(c.dc, background);
        DrawInto(c.dc, w, h, state);
        return c.image();
    }
    void DrawInto(HDC hdc, int w, int h, UINT state)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = 1012;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = m_button.m_hWnd;
        dis.hDC = hdc;
        dis.rcItem = RECT{0, 0, w, h};
        m_button.DrawItem(&dis);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    CWnd m_parent;
    CSkinButton m_button;
    HFONT m_font = NULL;
};

std::unique_ptr<QTemporaryDir> SkinButtonTest::s_dir;

TEST_F(SkinButtonTest, BindingMakesTheButtonOwnerDrawnAndMarksIt)
{
    EXPECT_EQ(m_button.GetButtonStyle() & BS_TYPEMASK, (UINT)BS_OWNERDRAW);
    EXPECT_EQ(::GetProp(m_button.m_hWnd, "SkinButtonHandled"), (HANDLE)1);
    EXPECT_FALSE(m_button.m_bHover);
    EXPECT_FALSE(m_button.m_bTracking);
}

TEST_F(SkinButtonTest, BitmapFollowsFocusPressAndHover)
{
    struct Case {
        UINT state;
        BOOL hover;
        UINT hoverBitmap;
        QRgb expected;
        const char* what;
    } cases[] = {
        {0, FALSE, kBlue, qRgb(255, 0, 0), "normal"},
        {0, TRUE, kBlue, qRgb(0, 0, 255), "hovered, unfocused"},
        {0, TRUE, 0, qRgb(255, 0, 0), "hovered without a hover bitmap"},
        {ODS_SELECTED, FALSE, kBlue, qRgb(255, 0, 0), "selected without the focus"},
        {ODS_FOCUS, FALSE, kBlue, qRgb(0, 255, 0), "focused"},
        {ODS_FOCUS, TRUE, kBlue, qRgb(0, 255, 0), "focused and hovered"},
        {ODS_FOCUS | ODS_SELECTED, TRUE, kBlue, qRgb(255, 255, 0), "pressed"},
        {ODS_FOCUS | ODS_DISABLED, FALSE, kBlue, qRgb(0, 255, 0), "disabled keeps its focus face"},
        {ODS_DISABLED, TRUE, kBlue, qRgb(0, 0, 255), "disabled keeps its hover face"},
    };
    m_button.SetWindowText("");
    for (const Case& c : cases) {
        m_button.m_bHover = c.hover;
        m_button.m_nBmpHover = c.hoverBitmap;
        QImage img = Draw(30, 14, c.state);
        EXPECT_EQ(img.pixel(15, 7), c.expected) << c.what;
        EXPECT_EQ(m_button.m_bFocused, (c.state & ODS_FOCUS) != 0) << c.what;
    }
}

TEST_F(SkinButtonTest, LargerButtonStretchesEdgesAndCentreAroundUnscaledCorners)
{
    Use(kCoords, kCoords, 0, kCoords);
    m_button.SetWindowText("");
    const int W = 40, H = 20, cx = 3, cy = 3;
    QImage img = Draw(W, H, 0);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            QPoint s = sourceOf(img.pixel(x, y));
            bool left = x < cx, right = x >= W - cx, top = y < cy, bottom = y >= H - cy;
            // Corners: one to one from the bitmap's corners.
            if ((left || right) && (top || bottom)) {
                QPoint want(left ? x : kCoordsW - (W - x), top ? y : kCoordsH - (H - y));
                ASSERT_EQ(s, want) << "corner pixel " << x << "," << y;
                continue;
            }
            // Edges keep their band across and stretch along; the centre
            // stretches both ways. Every pixel comes from its own piece.
            if (left)
                ASSERT_EQ(s.x(), x) << x << "," << y;
            else if (right)
                ASSERT_EQ(s.x(), kCoordsW - (W - x)) << x << "," << y;
            else
                ASSERT_TRUE(s.x() >= cx && s.x() < kCoordsW - cx) << x << "," << y;
            if (top)
                ASSERT_EQ(s.y(), y) << x << "," << y;
            else if (bottom)
                ASSERT_EQ(s.y(), kCoordsH - (H - y)) << x << "," << y;
            else
                ASSERT_TRUE(s.y() >= cy && s.y() < kCoordsH - cy) << x << "," << y;
        }
    }
    // Stretched, not tiled: along the top edge the source column only grows,
    // from the first middle column to the last.
    EXPECT_EQ(sourceOf(img.pixel(cx, 0)).x(), cx);
    EXPECT_EQ(sourceOf(img.pixel(W - cx - 1, 0)).x(), kCoordsW - cx - 1);
    for (int x = cx + 1; x < W - cx; x++)
        ASSERT_GE(sourceOf(img.pixel(x, 0)).x(), sourceOf(img.pixel(x - 1, 0)).x()) << x;
}

TEST_F(SkinButtonTest, NarrowerThanTwoCornersTheCornersOverlap)
{
    Use(kCoords, kCoords, 0, kCoords);
    m_button.SetWindowText("");
    // 5 pixels wide with 3-pixel corners: the right corners, drawn after the
    // left ones, cover the left corners' last column.
    const int W = 5, H = 20;
    QImage img = Draw(W, H, 0);
    for (int y : {0, 1, 2}) {
        EXPECT_EQ(sourceOf(img.pixel(0, y)), QPoint(0, y));
        EXPECT_EQ(sourceOf(img.pixel(1, y)), QPoint(1, y));
        for (int x = 2; x < W; x++)
            EXPECT_EQ(sourceOf(img.pixel(x, y)), QPoint(kCoordsW - (W - x), y)) << x << "," << y;
    }
    for (int y : {17, 18, 19})
        for (int x = 2; x < W; x++)
            EXPECT_EQ(sourceOf(img.pixel(x, y)), QPoint(kCoordsW - (W - x), kCoordsH - (H - y))) << x << "," << y;
    // Between the corners the outer columns still come from the side edges.
    for (int y = 3; y < H - 3; y++) {
        EXPECT_EQ(sourceOf(img.pixel(0, y)).x(), 0) << y;
        EXPECT_EQ(sourceOf(img.pixel(W - 1, y)).x(), kCoordsW - 1) << y;
    }
}

TEST_F(SkinButtonTest, TiledEdgesRepeatUnscaledAndTheCornersCoverTheLastTile)
{
    Use(kCoords, kCoords, 0, kCoords);
    m_button.SetWindowText("");
    m_button.m_bStretch = FALSE;
    const int W = 40, H = 20, cx = 3, cy = 3;
    const int tileW = kCoordsW - 2 * cx, tileH = kCoordsH - 2 * cy;
    QImage img = Draw(W, H, 0);
    for (int x = cx; x < W - cx; x++) {
        EXPECT_EQ(sourceOf(img.pixel(x, 0)), QPoint(cx + (x - cx) % tileW, 0)) << "top " << x;
        EXPECT_EQ(sourceOf(img.pixel(x, H - 1)), QPoint(cx + (x - cx) % tileW, kCoordsH - 1)) << "bottom " << x;
    }
    for (int y = cy; y < H - cy; y++) {
        EXPECT_EQ(sourceOf(img.pixel(0, y)), QPoint(0, cy + (y - cy) % tileH)) << "left " << y;
        EXPECT_EQ(sourceOf(img.pixel(W - 1, y)), QPoint(kCoordsW - 1, cy + (y - cy) % tileH)) << "right " << y;
    }
    // The last top tile starts at 33 and runs to 38; the corner covers 37..39.
    for (int x = W - cx; x < W; x++)
        EXPECT_EQ(sourceOf(img.pixel(x, 0)), QPoint(kCoordsW - (W - x), 0)) << x;
    // The centre is still stretched.
    QPoint c = sourceOf(img.pixel(W / 2, H / 2));
    EXPECT_TRUE(c.x() >= cx && c.x() < kCoordsW - cx && c.y() >= cy && c.y() < kCoordsH - cy);
}

TEST_F(SkinButtonTest, TiledBitmapWithoutMiddleDrawsOnlyCorners)
{
    // 6x6 cut with 3x3 corners leaves edges of width 0: there is nothing to
    // tile, and the draw must still end.
    Use(kNoMiddle, kNoMiddle, 0, kNoMiddle);
    m_button.SetWindowText("");
    m_button.m_bStretch = FALSE;
    QImage img = Draw(20, 12, 0);
    EXPECT_EQ(sourceOf(img.pixel(0, 0)), QPoint(0, 0));
    EXPECT_EQ(sourceOf(img.pixel(19, 11)), QPoint(5, 5));
    EXPECT_EQ(sourceOf(img.pixel(17, 0)), QPoint(3, 0));
}

TEST_F(SkinButtonTest, CaptionIsCentredAndMovesOnePixelWhenPressed)
{
    Use(kWhite, kWhite, 0, kWhite);
    m_button.SetWindowText("Stop");
    const int W = 120, H = 30;
    Canvas measure(10, 10);
    HGDIOBJ old = ::SelectObject(measure.dc, m_font);
    SIZE size;
    ::GetTextExtentPoint32(measure.dc, "Stop", 4, &size);
    ::SelectObject(measure.dc, old);
    QRect cell(W / 2 - size.cx / 2, H / 2 - size.cy / 2, size.cx, size.cy);

    QImage up = Draw(W, H, ODS_FOCUS);
    QImage down = Draw(W, H, ODS_FOCUS | ODS_SELECTED);
    QRect inkUp = inkOf(up, qRgb(255, 255, 255));
    QRect inkDown = inkOf(down, qRgb(255, 255, 255));
    ASSERT_FALSE(inkUp.isEmpty());
    EXPECT_TRUE(cell.contains(inkUp)) << "ink outside the centred text cell";
    // Centred: the margins left and right of the ink differ by the glyphs'
    // own side bearings only.
    EXPECT_LE(std::abs(inkUp.left() - (W - 1 - inkUp.right())), 3);
    EXPECT_EQ(inkDown, inkUp.translated(1, 1));
    EXPECT_GT(countPixels(up, [](QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }), 20)
        << "the caption is drawn in the DC's text colour (black)";
}

TEST_F(SkinButtonTest, DisabledCaptionIsEmbossed)
{
    Use(kGrey, kGrey, 0, kGrey);
    m_button.SetWindowText("Stop");
    QImage enabled = Draw(120, 30, 0);
    QImage disabled = Draw(120, 30, ODS_DISABLED);
    auto black = [](QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; };
    auto light = [](QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; };
    EXPECT_GT(countPixels(enabled, black), 20);
    EXPECT_EQ(countPixels(enabled, light), 0);
    EXPECT_EQ(countPixels(disabled, black), 0) << "no caption in the text colour";
    EXPECT_GT(countPixels(disabled, light), 5) << "the light copy one pixel down and right";
    QRect e = inkOf(enabled, qRgb(192, 192, 192)), d = inkOf(disabled, qRgb(192, 192, 192));
    EXPECT_EQ(d.topLeft(), e.topLeft());
    EXPECT_EQ(d.bottomRight(), e.bottomRight() + QPoint(1, 1));
}

TEST_F(SkinButtonTest, EmptyCaptionDrawsOnlyTheFace)
{
    Use(kWhite, kWhite, 0, kWhite);
    m_button.SetWindowText("");
    QImage img = Draw(40, 20, ODS_FOCUS | ODS_SELECTED);
    EXPECT_TRUE(inkOf(img, qRgb(255, 255, 255)).isEmpty());
}

TEST_F(SkinButtonTest, CaptionIsCutAt1023Characters)
{
    // A caption of 1023 characters and one of 2000 that begins with them draw
    // the same: the rest is never read.
    Use(kWhite, kWhite, 0, kWhite);
    std::string cut(1023, 'i');
    cut.replace(0, 4, "Stop");
    m_button.SetWindowText(cut.c_str());
    QImage a = Draw(120, 30, 0);
    m_button.SetWindowText((cut + std::string(977, 'W')).c_str());
    QImage b = Draw(120, 30, 0);
    EXPECT_EQ(a, b);
    ASSERT_FALSE(inkOf(a, qRgb(255, 255, 255)).isEmpty());
}

TEST_F(SkinButtonTest, MissingBitmapRedrawsTheWholeFaceAsBackground)
{
    m_button.SetWindowText("");
    Canvas c(40, 20);
    ::SetBkColor(c.dc, RGB(1, 2, 3));
    Use(kRed, kRed, 0, kRed);
    DrawInto(c.dc, 40, 20, 0);
    ASSERT_EQ(c.image().pixel(20, 10), qRgb(255, 0, 0));
    // Nothing of the old face stays: all of it is the DC's background.
    Use(kMissing, kMissing, 0, kMissing);
    DrawInto(c.dc, 40, 20, 0);
    EXPECT_TRUE(inkOf(c.image(), qRgb(1, 2, 3)).isEmpty());
    // The caption is still drawn.
    m_button.SetWindowText("Stop");
    DrawInto(c.dc, 40, 20, 0);
    EXPECT_FALSE(inkOf(c.image(), qRgb(1, 2, 3)).isEmpty());
}

TEST_F(SkinButtonTest, DrawingLeavesNoGdiObjectBehind)
{
    m_button.SetWindowText("Stop");
    Use(kCoords, kCoords, kCoords, kCoords);
    Canvas c(60, 24);
    DWORD before = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 1000; i++)
        DrawInto(c.dc, 60, 24, (i % 2) ? ODS_FOCUS : 0);
    EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), before);
    // The button's window was created with a font and kept it: the draws
    // selected it into their DCs and never deleted it.
    EXPECT_EQ(::GetObjectType(m_font), (DWORD)OBJ_FONT);
}

TEST_F(SkinButtonTest, ShowsThroughItsOwnPaintAndFollowsFocusAndSpace)
{
    // The whole path: the window paints, its parent gets WM_DRAWITEM and
    // reflects it, and the buffer lands on the screen.
    m_button.SetWindowText("");
    Use(kRed, kGreen, 0, kYellow);
    HWND other = ::CreateWindowEx(0, "BUTTON", "other", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 150, 10, 60,
                                  30, m_parent.m_hWnd, (HMENU)3, NULL, NULL);
    m_parent.ShowWindow(SW_SHOW);
    ::SetFocus(other);
    QWidget* top = platform::widgetOf(m_parent.m_hWnd);
    auto faceColour = [&] {
        QTest::qWait(20);
        return top->grab().toImage().pixel(10 + 60, 10 + 15);
    };
    EXPECT_EQ(faceColour(), qRgb(255, 0, 0));
    m_button.SetFocus();
    EXPECT_EQ(faceColour(), qRgb(0, 255, 0));
    QWidget* button = platform::widgetOf(m_button.m_hWnd);
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(faceColour(), qRgb(255, 255, 0)) << "held down by Space";
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(faceColour(), qRgb(0, 255, 0));
}

// ---- the buffer ----

TEST(BufferDC, CopiesToTheTargetOnlyWhenDestroyedAndOnlyItsClipBox)
{
    Canvas target(60, 40, RGB(255, 0, 255));
    ::SetBkColor(target.dc, RGB(0, 0, 255));
    ::IntersectClipRect(target.dc, 10, 5, 30, 25);
    {
        CBufferDC buf(CDC::FromHandle(target.dc));
        EXPECT_NE(buf.m_hDC, target.dc);
        buf.FillSolidRect(12, 7, 4, 4, RGB(0, 255, 0));
        // A rectangle reaching out of the clip box is cut at it.
        buf.FillSolidRect(0, 0, 60, 2, RGB(255, 255, 0));
        EXPECT_EQ(target.image().pixel(13, 8), qRgb(255, 0, 255)) << "nothing reaches the target before the end";
    }
    QImage img = target.image();
    EXPECT_EQ(img.pixel(13, 8), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(20, 20), qRgb(0, 0, 255)) << "the rest of the clip box: the target's background";
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 255)) << "outside the clip box: untouched";
    EXPECT_EQ(img.pixel(40, 1), qRgb(255, 0, 255));
    EXPECT_EQ(inkOf(img, qRgb(255, 0, 255)), QRect(10, 5, 20, 20));
}

TEST(BufferDC, KeepsTheTargetsLogicalCoordinates)
{
    // A target whose window origin is moved: what is drawn at a logical point
    // of the buffer lands at the same logical point of the target.
    Canvas target(60, 40, RGB(255, 0, 255));
    ::SetWindowOrgEx(target.dc, -20, -10, NULL);
    ::IntersectClipRect(target.dc, -10, -5, 20, 15);  // device 10,5 - 40,25
    {
        CBufferDC buf(CDC::FromHandle(target.dc));
        CRect clip;
        buf.GetClipBox(&clip);
        EXPECT_EQ(QRect(clip.left, clip.top, clip.Width(), clip.Height()), QRect(-10, -5, 30, 20));
        EXPECT_EQ(buf.GetMapMode(), MM_TEXT);
        buf.FillSolidRect(0, 0, 3, 3, RGB(0, 255, 0));
    }
    QImage img = target.image();
    EXPECT_EQ(img.pixel(20, 10), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(22, 12), qRgb(0, 255, 0));
    EXPECT_NE(img.pixel(23, 13), qRgb(0, 255, 0));
    EXPECT_EQ(inkOf(img, qRgb(255, 0, 255)), QRect(10, 5, 30, 20));
}

TEST(BufferDC, WithoutRoomForABufferDrawsStraightToTheTarget)
{
    // A clip box too large for any bitmap: the drawing goes to the target
    // itself, so a face is redrawn whole rather than copied back half-made.
    CWnd huge;
    ASSERT_TRUE(huge.CreateEx(0, NULL, "huge", WS_POPUP, 0, 0, 20000, 20000, NULL, NULL));
    HDC hdc = ::GetDC(huge.m_hWnd);
    RECT clip;
    ASSERT_EQ(::GetClipBox(hdc, &clip), SIMPLEREGION);
    ASSERT_EQ(clip.right, 20000);
    DWORD objects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    {
        CBufferDC buf(CDC::FromHandle(hdc));
        EXPECT_EQ(buf.m_hDC, hdc);
        EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), objects);
    }
    EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), objects);
    EXPECT_EQ(::GetObjectType(hdc), (DWORD)OBJ_DC) << "the target's DC is not freed";
    ::ReleaseDC(huge.m_hWnd, hdc);
    huge.DestroyWindow();
}

TEST(BufferDC, PrintingDrawsStraightToTheTarget)
{
    Canvas target(40, 20, RGB(255, 0, 255));
    ::SetBkColor(target.dc, RGB(0, 0, 255));
    CDC printer;
    printer.Attach(target.dc);
    printer.m_bPrinting = TRUE;
    DWORD objects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    {
        CBufferDC buf(&printer);
        EXPECT_EQ(buf.m_hDC, target.dc);
        EXPECT_EQ(buf.m_hAttribDC, target.dc);
        EXPECT_TRUE(buf.m_bPrinting);
        EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), objects) << "no buffer was made";
        EXPECT_EQ(target.image().pixel(5, 5), qRgb(0, 0, 255)) << "filled with the background at once";
        buf.FillSolidRect(1, 1, 2, 2, RGB(0, 255, 0));
        EXPECT_EQ(target.image().pixel(1, 1), qRgb(0, 255, 0));
    }
    EXPECT_EQ(::GetObjectType(target.dc), (DWORD)OBJ_MEMDC) << "the target's DC is not freed";
    printer.Detach();
}

}  // namespace
