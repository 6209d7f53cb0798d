// Device contexts and bitmaps: drawing into memory DCs and checking pixels,
// blits, coordinates, selection rules and the framework's CDC wrappers.
#include "afxgdi.h"
#include "bridge.h"
#include "memory_dc.h"
#include "wingdi.h"

#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A 2x2 source: red green / blue white.
struct Quad : MemoryDC {
    // Four different colours make each source pixel recognisable, so a shifted or mirrored copy
    // shows up at once.
    Quad() : MemoryDC(2, 2)
    {
        SetPixel(dc, 0, 0, RGB(255, 0, 0));
        SetPixel(dc, 1, 0, RGB(0, 255, 0));
        SetPixel(dc, 0, 1, RGB(0, 0, 255));
        SetPixel(dc, 1, 1, RGB(255, 255, 255));
    }
};

}  // namespace

TEST(GdiDC, FreshMemoryDCHasDefaultsAndOneByOneBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);

    BITMAP bm{};
    // A new memory DC already holds a 1x1 monochrome bitmap. Its size also limits the clip box, so
    // drawing is useless until a real bitmap is selected.
    HGDIOBJ current = GetCurrentObject(dc, OBJ_BITMAP);
    ASSERT_EQ(GetObject(current, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    RECT clip;
    EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc)) << "a deleted DC is invalid";
}

TEST(GdiDC, SelectObjectReturnsPreviousAndBitmapsLiveInOneDC)
{
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(a, 4, 4);
    // The previous object has to be kept: selecting it back is what releases bmp so that it can be
    // deleted further down.
    HGDIOBJ original = SelectObject(a, bmp);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(b, bmp), nullptr) << "a bitmap cannot be in two DCs";
    EXPECT_FALSE(DeleteObject(bmp)) << "a selected bitmap is not deleted";
    EXPECT_EQ(SelectObject(a, original), bmp);
    EXPECT_TRUE(DeleteObject(bmp));
    // Type 0 means that the handle no longer names an object.
    EXPECT_EQ(GetObjectType(bmp), 0u);

    LOGFONT lf{};
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = SelectObject(a, font);
    EXPECT_EQ(oldFont, GetStockObject(SYSTEM_FONT));
    // The same rule of restoring first and deleting afterwards is followed for the font.
    EXPECT_EQ(SelectObject(a, oldFont), font);
    EXPECT_TRUE(DeleteObject(font));
    DeleteDC(a);
    DeleteDC(b);
}

TEST(GdiDC, BitmapOnlyIntoMemoryDC)
{
    HDC measure = platform::createMeasureDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, 3, 3);
    EXPECT_EQ(SelectObject(measure, bmp), nullptr);
    // Drawing into a measurement DC does nothing and fails nothing.
    RECT r{0, 0, 3, 3};
    // A nonzero result means success even though this DC has no surface to draw on, so code that
    // only measures can share its path with code that paints.
    EXPECT_NE(FillRect(measure, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    platform::deleteDC(measure);
    DeleteObject(bmp);
}

TEST(GdiDC, StockBrushesAndFillRect)
{
    QColor c;
    // The colour is written only for a brush that has one, so c may be read only after a true
    // result. The null brush and a null handle both give false.
    EXPECT_FALSE(platform::brushColor(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), &c));
    EXPECT_FALSE(platform::brushColor(nullptr, &c));
    ASSERT_TRUE(platform::brushColor(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), &c));
    EXPECT_EQ(c, QColor(0, 0, 0));
    LOGBRUSH lb{};
    GetObject(GetStockObject(HOLLOW_BRUSH), sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "deleting a stock object is harmless";
    EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);

    MemoryDC m(6, 6, RGB(10, 20, 30));
    // Covers x 1 to 3 and y 1 to 2, since the right and bottom values 4 and 3 are exclusive.
    RECT r{1, 1, 4, 3};
    FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(m.at(2, 2), RGB(10, 20, 30)) << "the hollow brush fills nothing";
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(m.dc, &r, red);
    // The brush was passed as an argument and never selected, so it can be deleted right after the
    // fill.
    DeleteObject(red);
    EXPECT_EQ(m.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(m.at(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(m.at(4, 2), RGB(10, 20, 30)) << "right edge excluded";
    EXPECT_EQ(m.at(3, 3), RGB(10, 20, 30)) << "bottom edge excluded";
}

TEST(GdiDC, FillSolidRectAlsoSetsBackgroundColour)
{
    MemoryDC m(5, 5);
    CDC* dc = CDC::FromHandle(m.dc);
    ASSERT_NE(dc, nullptr);
    // The arguments are position and size, not edges: the fill covers pixels 1 and 2 in both
    // directions.
    dc->FillSolidRect(1, 1, 2, 2, RGB(0, 128, 0));
    EXPECT_EQ(m.at(1, 1), RGB(0, 128, 0));
    EXPECT_EQ(m.at(2, 2), RGB(0, 128, 0));
    EXPECT_EQ(m.at(3, 3), RGB(255, 255, 255));
    // The background colour stays changed after the call, which affects later opaque text drawn in
    // the same DC.
    EXPECT_EQ(dc->GetBkColor(), RGB(0, 128, 0));
}

TEST(GdiDC, BitBltCopiesAndClipsToTheSource)
{
    Quad src;
    MemoryDC dst(4, 4);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, SRCCOPY));
    // The destination offset of (1,1) is added to each source position, so green at source (1,0)
    // lands on (2,1).
    EXPECT_EQ(dst.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(2, 1), RGB(0, 255, 0));
    EXPECT_EQ(dst.at(1, 2), RGB(0, 0, 255));
    EXPECT_EQ(dst.at(0, 0), RGB(255, 255, 255));

    // A source rectangle running past the bitmap copies only what exists.
    MemoryDC dst2(4, 4, RGB(9, 9, 9));
    ASSERT_TRUE(BitBlt(dst2.dc, 0, 0, 4, 4, src.dc, 1, 1, SRCCOPY));
    // Starting at source (1,1), only the white pixel is left of the requested 4x4; the remaining
    // 15 destination pixels keep their colour.
    EXPECT_EQ(dst2.at(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(dst2.at(1, 0), RGB(9, 9, 9));
    EXPECT_EQ(dst2.at(0, 1), RGB(9, 9, 9));

    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY)) << "no source DC";
    // BLACKNESS ignores the source, so a null source DC is accepted here although SRCCOPY refuses
    // it.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(dst.at(0, 0), RGB(0, 0, 0));
}

TEST(GdiDC, StretchBltScalesMirrorsAndIgnoresEmptyTargets)
{
    Quad src;
    struct Case {
        const char* name;
        int x, y, w, h;
        COLORREF topLeft, topRight, bottomLeft;
    } cases[] = {
        {"scaled", 0, 0, 8, 8, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
        {"mirrored left-right", 8, 0, -8, 8, RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 255, 255)},
        {"mirrored top-bottom", 0, 8, 8, -8, RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC dst(8, 8, RGB(1, 2, 3));
        // A negative width or height makes the target run backwards from its start, so x = 8 with
        // w = -8 still covers columns 0 to 7 but mirrored.
        ASSERT_TRUE(StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, 0, 0, 2, 2, SRCCOPY));
        EXPECT_EQ(dst.at(0, 0), c.topLeft);
        // Scaling 2x2 to 8x8 turns each source pixel into a 4x4 block, so (0,0) and (3,3) share a
        // block and column 4 begins the next one.
        EXPECT_EQ(dst.at(3, 3), c.topLeft);
        EXPECT_EQ(dst.at(4, 0), c.topRight);
        EXPECT_EQ(dst.at(7, 3), c.topRight);
        EXPECT_EQ(dst.at(0, 4), c.bottomLeft);
    }
    MemoryDC dst(8, 8, RGB(1, 2, 3));
    // Zero width, zero height and an empty source each count as success and draw nothing; the loop
    // below checks every pixel for that.
    EXPECT_TRUE(StretchBlt(dst.dc, 2, 2, 0, 5, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc, 2, 2, 5, 0, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc, 2, 2, 5, 5, src.dc, 0, 0, 0, 0, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dst.at(x, y), RGB(1, 2, 3)) << x << "," << y;
}

TEST(GdiDC, StretchBltShrinksTheWholePicture)
{
    // 40x20 picture: left half red, right half blue; shrunk to 4x2.
    MemoryDC src(40, 20, RGB(255, 0, 0));
    RECT right{20, 0, 40, 20};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(src.dc, &right, blue);
    DeleteObject(blue);
    MemoryDC dst(4, 2);
    // The scale is 10 to 1. Target columns 0 and 1 take source columns 0 to 19, and columns 2 and
    // 3 take 20 to 39. The colour change falls exactly between two target pixels, so averaging
    // cannot blend red with blue.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 40, 20, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.at(3, 1), RGB(0, 0, 255));
}

TEST(GdiDC, WindowOriginMovesDrawingAndConversions)
{
    MemoryDC m(20, 20);
    // Preset to a value that is not the expected answer, so the 0 below proves that the old origin
    // was written.
    POINT old{-1, -1};
    ASSERT_TRUE(SetWindowOrgEx(m.dc, 10, 5, &old));
    EXPECT_EQ(old.x, 0);
    POINT p[2] = {{15, 15}, {10, 5}};
    // Device position is logical position minus origin: 15 - 10 = 5 and 15 - 5 = 10. DPtoLP adds
    // the origin back.
    ASSERT_TRUE(LPtoDP(m.dc, p, 2));
    EXPECT_EQ(p[0].x, 5);
    EXPECT_EQ(p[0].y, 10);
    EXPECT_EQ(p[1].x, 0);
    EXPECT_EQ(p[1].y, 0);
    ASSERT_TRUE(DPtoLP(m.dc, p, 2));
    EXPECT_EQ(p[0].x, 15);
    EXPECT_EQ(p[0].y, 15);

    RECT clip;
    // The clip box comes back in logical units, so the 20x20 bitmap spans 10 to 30 and 5 to 25.
    GetClipBox(m.dc, &clip);
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.top, 5);
    EXPECT_EQ(clip.right, 30);
    EXPECT_EQ(clip.bottom, 25);

    RECT r{10, 5, 12, 7};  // logical: the device's top-left 2x2
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(m.dc, &r, b);
    DeleteObject(b);
    // These reads use device positions, unlike the GetPixel call below, where logical (11,6) is
    // device (1,1).
    EXPECT_EQ(m.at(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(m.at(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(m.at(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 11, 6), RGB(0, 0, 0)) << "GetPixel takes logical units";
}

TEST(GdiDC, SaveAndRestoreState)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    // The result is the depth of the save stack, so the first save gives 1.
    int saved = SaveDC(dc);
    ASSERT_EQ(saved, 1);
    SetTextColor(dc, RGB(4, 5, 6));
    SetWindowOrgEx(dc, 3, 3, nullptr);
    // -1 restores the most recent save and removes it from the stack. The text colour and the
    // window origin both return to their saved values.
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    POINT org;
    GetWindowOrgEx(dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_FALSE(RestoreDC(dc, 1)) << "nothing left to restore";
    DeleteDC(dc);
}

TEST(GdiDC, RectanglePenAndBrush)
{
    MemoryDC m(6, 6);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ oldBrush = SelectObject(m.dc, green);
    // The border is drawn inside the rectangle, on rows and columns 0 and 4, which leaves 1 to 3
    // for the brush.
    ASSERT_TRUE(Rectangle(m.dc, 0, 0, 5, 5));
    EXPECT_EQ(m.at(0, 0), RGB(0, 0, 0)) << "black pen border";
    EXPECT_EQ(m.at(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(m.at(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(m.at(5, 5), RGB(255, 255, 255)) << "right and bottom excluded";
    // The green brush must leave the DC before it is deleted.
    SelectObject(m.dc, oldBrush);
    DeleteObject(green);
}

TEST(GdiDC, PainterDCDrawsIntoThePaintersDevice)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(2, 2, 5, 5));
    HDC dc = platform::createPainterDC(&painter, nullptr);
    RECT clip;
    ASSERT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.left, 2);
    // The clip starts at 2 and is 5 wide, so its exclusive right edge is 7.
    EXPECT_EQ(clip.right, 7);
    RECT all{0, 0, 10, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The DC draws through the painter, so it is released while the painter is still active.
    platform::deleteDC(dc);
    painter.end();
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white)) << "the painter's clip holds";
}

TEST(GdiDC, CDCWrappersAndTemporaries)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 8, 4));
    BITMAP bm{};
    bmp.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 4);
    CBitmap* old = mem.SelectObject(&bmp);
    ASSERT_NE(old, nullptr);
    // Looking up the same handle again yields the same wrapper object, so pointers to temporaries
    // can be compared.
    EXPECT_EQ(CBitmap::FromHandle(static_cast<HBITMAP>(old->m_hObject)), old) << "one temporary per handle";
    mem.FillSolidRect(0, 0, 8, 4, RGB(7, 8, 9));
    EXPECT_EQ(mem.GetPixel(7, 3), RGB(7, 8, 9));
    // Locals are destroyed in reverse order, bmp before mem, so the bitmap must be deselected
    // first or its deletion would meet a bitmap still in use.
    mem.SelectObject(old);

    // A temporary wrapper never deletes its handle.
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    CBrush* temp = CBrush::FromHandle(brush);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hObject, brush);
    // Gives the event loop a turn, in which temporary wrappers may be discarded. From here on only
    // the raw handle is used, not temp.
    QCoreApplication::processEvents();
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    DeleteObject(brush);
}

TEST(GdiObjects, GuiResourcesCountLiveObjectsAndDCs)
{
    HANDLE self = GetCurrentProcess();
    // Other objects may already be alive in the process, so the checks below are relative to this
    // count.
    DWORD before = GetGuiResources(self, GR_GDIOBJECTS);
    GetStockObject(GRAY_BRUSH);  // stock objects are not counted
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), before);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    // Brush, DC and bitmap make three; the DC's built-in 1x1 bitmap adds nothing.
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), before + 3);
    // An object that is still selected survives DeleteObject and still counts.
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), before + 3);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(brush);
    EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), before);
    EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), 0u) << "only the current process is known";
}

// The focus rectangle inverts every other pixel of its edge and leaves the
// inside alone; drawn a second time it is gone.
TEST(GdiDC, FocusRectangleIsADottedInvertedFrameThatASecondDrawRemoves)
{
    MemoryDC m(8, 6, RGB(200, 100, 50));
    // Inverting is 255 minus each channel: 200, 100, 50 becomes 55, 155, 205.
    const COLORREF back = RGB(200, 100, 50), inverted = RGB(55, 155, 205);
    RECT r{1, 1, 7, 5};  // edge pixels x 1..6, y 1..4
    ASSERT_TRUE(DrawFocusRect(m.dc, &r));
    // An edge pixel is inverted when x + y is even: (1,1) and (6,2) are, (2,1) and (3,4) are not.
    // The parity runs on around the corners.
    const struct {
        int x, y;
        COLORREF want;
    } pixels[] = {
        {1, 1, inverted}, {2, 1, back},     {3, 1, inverted}, {6, 1, back},  // top edge
        {1, 2, back},     {1, 3, inverted}, {6, 2, inverted},                // sides
        {2, 4, inverted}, {3, 4, back},                                      // bottom edge
        {3, 2, back},     {0, 0, back},     {7, 5, back},                    // inside and outside
    };
    for (const auto& p : pixels)
        EXPECT_EQ(m.at(p.x, p.y), p.want) << p.x << "," << p.y;
    // Inverting the same pixels again gives 255 - 55 = 200 and so on, so a focus frame can be
    // erased without saving what was below. It must be drawn with the same rectangle.
    DrawFocusRect(m.dc, &r);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(m.at(x, y), back) << x << "," << y;
}
