// Fonts and text: LOGFONT round trips, face resolution, base units, extents
// against rendered ink, DrawText layout and colours, DrawState.
#include "afxgdi.h"
#include "bridge.h"
#include "user_testing.h"
#include "wingdi.h"

#include <QFontInfo>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

using usertest::makeFont;

// A memory DC over a white bitmap with a font selected.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HFONT font;
    // What the DC held before, put back by the destructor so that the font and bitmap can be
    // deleted.
    HGDIOBJ oldBitmap, oldFont;
    int w, h;
    // The size is stored first because clear reads it, and clear comes last because it needs the
    // bitmap already selected. The font height of -16 asks for a 16 pixel character height.
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        oldBitmap = SelectObject(dc, bitmap);
        font = makeFont("Liberation Sans", -16);
        oldFont = SelectObject(dc, font);
        clear(fill);
    }
    ~Canvas()
    {
        // Both old objects go back in before anything is deleted, since an object still selected
        // in a DC may not be deletable.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        DeleteObject(font);
        DeleteObject(bitmap);
    }
    // Repaints the pixels but leaves the DC's font, colours and background mode alone, so a test
    // can wipe its drawing and draw again under the same settings.
    void clear(COLORREF fill)
    {
        RECT r{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    const QImage& image() const { return *platform::imageOf(bitmap); }
    // Bounding box of the pixels that differ from the background colour.
    QRect ink(COLORREF background) const
    {
        // Starts as a null rectangle, which the union ignores, so the first differing pixel
        // becomes the box and a blank canvas yields QRect(). QRect's right and bottom name the
        // last pixel inside: ink in columns 3 to 7 has right 7, not 8.
        QRect box;
        QColor bg = platform::qcolorOf(background);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image().pixelColor(x, y) != bg)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    int count(const std::function<bool(QColor)>& test) const
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += test(image().pixelColor(x, y));
        return n;
    }
};

}  // namespace

TEST(GdiFont, LogFontRoundTripKeepsEveryField)
{
    HFONT font = makeFont("Times New Roman", -15, FW_BOLD, TRUE);
    ASSERT_NE(font, nullptr);
    LOGFONT back{};
    ASSERT_EQ(GetObject(font, sizeof back, &back), int(sizeof(LOGFONT)));
    EXPECT_EQ(back.lfHeight, -15);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_STREQ(back.lfFaceName, "Times New Roman");

    // Changing the underline flag of a read-back LOGFONT makes an underlined
    // copy, as a link label does with its control's font.
    back.lfUnderline = 0;
    // The copy is a separate object: clearing the flag in the LOGFONT must not remove the
    // underline from the first font, which the next lines check.
    HFONT plain = CreateFontIndirect(&back);
    EXPECT_TRUE(platform::qfontOf(font).underline());
    EXPECT_FALSE(platform::qfontOf(plain).underline());
    EXPECT_TRUE(platform::qfontOf(font).bold());

    CFont wrapper;
    // Attach hands the handle to the wrapper, so wrapper.DeleteObject destroys it, and the code
    // below deletes only the other font itself.
    wrapper.Attach(plain);
    LOGFONT viaClass{};
    wrapper.GetLogFont(&viaClass);
    EXPECT_EQ(viaClass.lfUnderline, 0);
    wrapper.DeleteObject();
    EXPECT_EQ(GetObjectType(plain), 0u);
    DeleteObject(font);
}

TEST(GdiFont, FacesResolveThroughFontconfig)
{
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
    };
    for (const Case& c : cases) {
        HFONT f = makeFont(c.face, -12);
        // QFontInfo reports the font actually matched, where QFont would repeat the requested
        // name. The test therefore depends on the Liberation families being installed and on the
        // font configuration mapping these faces to them.
        EXPECT_EQ(QFontInfo(platform::qfontOf(f)).family(), QString::fromLatin1(c.family)) << c.face;
        DeleteObject(f);
    }
    EXPECT_EQ(QFontInfo(platform::qfontOf(nullptr)).family(), QStringLiteral("Liberation Sans"))
        << "NULL means the default GUI font";
}

TEST(GdiFont, HeightsInPixels)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Negative: character (em) height; positive: cell height.
    HFONT em = makeFont("Liberation Serif", -12);
    HFONT cell = makeFont("Liberation Serif", 20);
    TEXTMETRIC tm{};
    SelectObject(dc, em);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(platform::qfontOf(em).pixelSize(), 12);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // Internal leading is the part of the cell that exceeds the character height, so a 12 pixel
    // font in a cell of 14 would have 2.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 12);
    SelectObject(dc, cell);
    GetTextMetrics(dc, &tm);
    // The cell may come out slightly smaller than the 20 pixels asked for, but not larger.
    EXPECT_LE(tm.tmHeight, 20);
    EXPECT_GE(tm.tmHeight, 18);
    // Puts a stock font in so that cell is no longer selected when it is deleted; em was already
    // replaced by cell.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
    DeleteObject(em);
    DeleteObject(cell);
}

TEST(GdiFont, BaseUnitsAreAverageLetterWidthAndTextHeight)
{
    // Times New Roman 9 points at 96 pixels per inch: 12 pixels.
    HFONT font = makeFont("Times New Roman", -MulDiv(9, 96, 72));
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32(dc, letters, 52, &extent));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SIZE base = platform::baseUnitsOf(font);
    // Adding 26, half of 52, rounds the average to the nearest pixel: an extent of 300 gives 326 /
    // 52 = 6, where plain division would give 5.
    EXPECT_EQ(base.cx, (extent.cx + 26) / 52);
    EXPECT_EQ(base.cy, tm.tmHeight);
    // These fixed ranges check the result independently of the formula, which would still agree if
    // the font itself had the wrong size.
    EXPECT_GE(base.cx, 5);
    EXPECT_LE(base.cx, 7);
    EXPECT_GE(base.cy, 13);
    EXPECT_LE(base.cy, 16);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
    DeleteObject(font);
}

TEST(GdiText, ExtentMatchesRenderedInk)
{
    Canvas c(300, 40);
    SetBkMode(c.dc, TRANSPARENT);
    const char* text = "Recording time: 1H2Min";
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, text, int(std::strlen(text)), &extent));
    ASSERT_TRUE(TextOut(c.dc, 10, 5, text, int(std::strlen(text))));
    QRect ink = c.ink(RGB(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    // The tolerances leave room for the blank margin of the first and last glyph: ink may start up
    // to 2 pixels after the drawing position and end up to 4 before the measured width.
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.left(), 12);
    EXPECT_LE(ink.right(), 10 + extent.cx);
    EXPECT_GE(ink.right(), 10 + extent.cx - 4);
    EXPECT_GE(ink.top(), 5);
    EXPECT_LE(ink.bottom(), 5 + extent.cy);

    // A measurement DC gives the same extent as a memory DC.
    HDC measure = platform::createMeasureDC(nullptr);
    // The same font is selected in two DCs at once here, which is allowed for fonts though not for
    // bitmaps.
    SelectObject(measure, c.font);
    SIZE again;
    GetTextExtentPoint32(measure, text, int(std::strlen(text)), &again);
    EXPECT_EQ(again.cx, extent.cx);
    EXPECT_EQ(again.cy, extent.cy);
    // The font belongs to the canvas, so it is taken out before the measurement DC goes away.
    SelectObject(measure, GetStockObject(SYSTEM_FONT));
    platform::deleteDC(measure);
}

TEST(GdiText, DrawTextAlignment)
{
    SIZE extent;
    struct Case {
        const char* name;
        UINT format;
        int left, right;  // expected ink span, with a small tolerance
    };
    // Used just for measuring; it has the same font as the canvases in the loop, so its extent is
    // valid for them.
    Canvas probe(10, 10);
    GetTextExtentPoint32(probe.dc, "Wave", 4, &extent);
    Case cases[] = {
        {"left", DT_LEFT | DT_SINGLELINE, 0, extent.cx},
        {"centre", DT_CENTER | DT_SINGLELINE, (200 - extent.cx) / 2, (200 - extent.cx) / 2 + extent.cx},
        {"right", DT_RIGHT | DT_SINGLELINE, 200 - extent.cx, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(200, 40);
        SetBkMode(c.dc, TRANSPARENT);
        RECT r{0, 0, 200, 40};
        // The length -1 means the text ends at its null character. The result is the height of the
        // text line, not the 40 pixels of the rectangle.
        int height = DrawText(c.dc, "Wave", -1, &r, k.format);
        EXPECT_EQ(height, extent.cy);
        QRect ink = c.ink(RGB(255, 255, 255));
        EXPECT_GE(ink.left(), k.left);
        // The left margin of the W may push the ink a little to the right of the computed
        // position; an extent of 40, centred in 200, would put that position at 80 and the end at
        // 120.
        EXPECT_LE(ink.left(), k.left + 3);
        EXPECT_LE(ink.right(), k.right);
        EXPECT_GE(ink.right(), k.right - 4);
        EXPECT_LT(ink.bottom(), extent.cy) << "top aligned";
    }

    Canvas c(200, 40);
    RECT r{0, 0, 200, 40};
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawText(c.dc, "Wave", -1, &r, DT_SINGLELINE | DT_VCENTER);
    QRect ink = c.ink(RGB(255, 255, 255));
    // With a line height of 18 the text would start at row 11, and its ink must stay between there
    // and row 29.
    int top = (40 - extent.cy) / 2;
    EXPECT_GE(ink.top(), top);
    EXPECT_LE(ink.bottom(), top + extent.cy);
}

TEST(GdiText, DrawTextLinesCalcRectAndClipping)
{
    Canvas c(200, 100);
    SIZE one;
    GetTextExtentPoint32(c.dc, "Ag", 2, &one);
    RECT calc{10, 10, 10, 10};
    // The rectangle starts empty at (10,10); DT_CALCRECT stretches its right and bottom to fit, so
    // the checks compare differences. The wider of the two lines sets the width.
    EXPECT_EQ(DrawText(c.dc, "Bit Per\nSample", -1, &calc, DT_CALCRECT), 2 * one.cy);
    SIZE longer;
    GetTextExtentPoint32(c.dc, "Sample", 6, &longer);
    EXPECT_EQ(calc.right - calc.left, longer.cx);
    EXPECT_EQ(calc.bottom - calc.top, 2 * one.cy);
    EXPECT_EQ(c.ink(RGB(255, 255, 255)), QRect()) << "DT_CALCRECT draws nothing";

    RECT single{0, 0, 10, 10};
    // DT_SINGLELINE does not break at the newline, so the height is that of one line.
    EXPECT_EQ(DrawText(c.dc, "a\nb", -1, &single, DT_SINGLELINE | DT_CALCRECT), one.cy);

    // Word breaks wrap at blanks within the width.
    RECT narrow{0, 0, longer.cx + 2, 10};
    // The width fits one "Sample" with 2 pixels to spare, so the second word has to wrap.
    EXPECT_EQ(DrawText(c.dc, "Sample Sample", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 2 * one.cy);

    // Text is clipped to its rectangle unless DT_NOCLIP.
    RECT box{0, 0, 20, one.cy};
    DrawText(c.dc, "Appearance information", -1, &box, DT_LEFT);
    // The box ends at 20, exclusive, so column 19 is the last that clipped text may touch.
    EXPECT_LE(c.ink(RGB(255, 255, 255)).right(), 19);
    // Without this wipe, ink from the clipped drawing would be mixed into the next measurement.
    c.clear(RGB(255, 255, 255));
    DrawText(c.dc, "Appearance information", -1, &box, DT_LEFT | DT_NOCLIP);
    EXPECT_GT(c.ink(RGB(255, 255, 255)).right(), 40);
}

TEST(GdiText, ColoursAndBackgroundModes)
{
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode == OPAQUE ? "opaque" : "transparent");
        Canvas c(120, 30, red);
        // Canvas, text cell and text get three different colours, so a pixel shows which of them
        // painted it.
        SetBkColor(c.dc, green);
        SetTextColor(c.dc, RGB(0, 0, 255));
        SetBkMode(c.dc, mode);
        RECT r{0, 0, 120, 30};
        DrawText(c.dc, "MP3", -1, &r, DT_LEFT | DT_SINGLELINE);
        // The cell's top-left pixel holds no ink: background or untouched.
        EXPECT_EQ(platform::colorrefOf(c.image().pixelColor(0, 0)), mode == OPAQUE ? green : red);
        // This pixel lies inside the rectangle given to DrawText but beyond the short text, so
        // opaque mode must fill behind the text and not the whole rectangle.
        EXPECT_EQ(platform::colorrefOf(c.image().pixelColor(110, 25)), red) << "outside the text cell";
        // Smoothed glyph edges blend with the background, so only nearly pure blue counts as text.
        int blue = c.count([](QColor q) { return q.blue() > 200 && q.red() < 60 && q.green() < 60; });
        EXPECT_GT(blue, 10) << "the text is drawn in the text colour";
    }
}

TEST(GdiText, PrefixCharactersAndDrawState)
{
    Canvas a(100, 30), b(100, 30);
    SetBkMode(a.dc, TRANSPARENT);
    SetBkMode(b.dc, TRANSPARENT);
    SIZE amp, plain;
    GetTextExtentPoint32(a.dc, "&", 1, &amp);
    GetTextExtentPoint32(a.dc, "Ab", 2, &plain);
    // The string travels as a pointer in the LPARAM, and the 0 after it is the length, which tells
    // DrawState to find the terminating null itself.
    ASSERT_TRUE(DrawState(a.dc, nullptr, nullptr, (LPARAM) "&Ab", 0, 0, 0, 0, 0, DST_PREFIXTEXT));
    ASSERT_TRUE(DrawState(b.dc, nullptr, nullptr, (LPARAM) "Ab", 0, 0, 0, 0, 0, DST_PREFIXTEXT));
    // The same glyphs; the prefixed one adds an underline below the 'A'.
    QRect inkA = a.ink(RGB(255, 255, 255)), inkB = b.ink(RGB(255, 255, 255));
    EXPECT_EQ(inkA.left(), inkB.left());
    // Neither 'A' nor 'b' reaches below the baseline, so lower ink can only be the underline.
    EXPECT_GT(inkA.bottom(), inkB.bottom());
    EXPECT_LT(inkA.right() - inkA.left(), plain.cx) << "the underline spans the A only";

    // "&&" is a literal ampersand; DST_TEXT keeps every '&'.
    Canvas c(100, 30), d(100, 30);
    DrawState(c.dc, nullptr, nullptr, (LPARAM) "&&", 0, 0, 0, 0, 0, DST_PREFIXTEXT);
    RECT whole{0, 0, 100, 30};
    // DT_NOPREFIX draws the single '&' as it stands, which makes it the reference for what "&&"
    // must become.
    DrawText(d.dc, "&", -1, &whole, DT_NOPREFIX | DT_SINGLELINE);
    EXPECT_EQ(c.ink(RGB(255, 255, 255)), d.ink(RGB(255, 255, 255)));
}

TEST(GdiText, DrawStateDisabledIsEmbossedGrey)
{
    auto nearBlack = [](QColor q) { return q.red() < 50 && q.green() < 50 && q.blue() < 50; };
    // The equal channels matter: the navy background (0,0,96) must match none of the three tests.
    // It fails nearBlack because 96 is not below 50, and grey because red and blue differ.
    auto grey = [](QColor q) { return std::abs(q.red() - 128) < 30 && q.red() == q.green() && q.green() == q.blue(); };
    auto white = [](QColor q) { return q.red() > 240 && q.green() > 240 && q.blue() > 240; };
    const COLORREF navy = RGB(0, 0, 96);

    Canvas normal(120, 30, navy), disabled(120, 30, navy);
    for (Canvas* c : {&normal, &disabled})
        SetTextColor(c->dc, RGB(0, 0, 0));
    ASSERT_TRUE(DrawState(normal.dc, nullptr, nullptr, (LPARAM) "Stop", 0, 5, 5, 0, 0, DST_PREFIXTEXT));
    ASSERT_TRUE(
        DrawState(disabled.dc, nullptr, nullptr, (LPARAM) "Stop", 0, 5, 5, 0, 0, DST_PREFIXTEXT | DSS_DISABLED));
    EXPECT_GT(normal.count(nearBlack), 10);
    // The canvas is left in its default opaque mode with a white background colour, so a single
    // white pixel would mean that DrawState had painted behind the text.
    EXPECT_EQ(normal.count(white), 0);
    EXPECT_EQ(disabled.count(nearBlack), 0) << "a disabled caption ignores the text colour";
    EXPECT_GT(disabled.count(grey), 10);
    EXPECT_GT(disabled.count(white), 3) << "the light copy one pixel down and right";
    QRect n = normal.ink(navy), dis = disabled.ink(navy);
    EXPECT_EQ(dis.left(), n.left());
    // The light copy is shifted by one pixel, so the ink grows by one column on the right while
    // its left edge stays where the normal caption has it.
    EXPECT_EQ(dis.right(), n.right() + 1);
}

TEST(GdiText, CDCTextHelpers)
{
    Canvas c(100, 30);
    CDC* dc = CDC::FromHandle(c.dc);
    CSize size = dc->GetTextExtent(CString("Khz"));
    SIZE direct;
    GetTextExtentPoint32(c.dc, "Khz", 3, &direct);
    EXPECT_EQ(size.cx, direct.cx);
    EXPECT_EQ(size.cy, direct.cy);
    CFont* current = dc->GetCurrentFont();
    ASSERT_NE(current, nullptr);
    // The wrapper returned for the current font refers to the very handle the canvas selected; the
    // canvas still owns and deletes it.
    EXPECT_EQ(current->m_hObject, c.font);
    CRect r(0, 0, 100, 30);
    EXPECT_EQ(dc->DrawText(CString("Khz"), &r, DT_CENTER), direct.cy);
    EXPECT_FALSE(c.ink(RGB(255, 255, 255)).isEmpty());
}

// Text advances by whole hinted pixels per glyph, as the dialog layouts
// expect: a string is exactly as wide as its letters one by one, and the
// main window's "Recording time:" caption fits its 44 dialog units (77
// pixels at the window's font).
TEST(GdiText, GlyphsAdvanceByWholePixelsSoDialogCaptionsFit)
{
    for (const char* face : {"Times New Roman", "MS Sans Serif"}) {
        SCOPED_TRACE(face);
        HFONT font = makeFont(face, -MulDiv(9, 96, 72));
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        for (const char* text : {"Recording time:", "Output File:", "Appearance information", "Bit Per Sample"}) {
            SCOPED_TRACE(text);
            SIZE whole;
            ASSERT_TRUE(GetTextExtentPoint32(dc, text, int(std::strlen(text)), &whole));
            LONG sum = 0;
            for (const char* p = text; *p; ++p) {
                SIZE one;
                // Measures one character at a time by moving the pointer along. Fractional widths
                // would break the sum: two glyphs of 5.4 pixels count 5 each alone, 10 together,
                // but their joint width of 10.8 would round to 11.
                GetTextExtentPoint32(dc, p, 1, &one);
                sum += one.cx;
            }
            EXPECT_EQ(whole.cx, sum);
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
    }
    HFONT font = makeFont("Times New Roman", -MulDiv(9, 96, 72));
    SIZE bu = platform::baseUnitsOf(font);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE caption;
    GetTextExtentPoint32(dc, "Recording time:", 15, &caption);
    // A horizontal dialog unit is a quarter of the base width, so a base of 7 gives 44 * 7 / 4 =
    // 77 pixels. With a narrower base this check is stricter than the fixed limit that follows.
    EXPECT_LE(caption.cx, MulDiv(44, bu.cx, 4));
    EXPECT_LE(caption.cx, 77);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}
