// Drawing on a screen at twice the pixels per unit: a bitmap made compatible
// with a window's DC has the screen's pixels, so a caption drawn into such a
// buffer and copied to the window is as sharp as text drawn on the window
// itself, while the bitmap's size in units stays what was asked for; a plain
// bitmap copied to the window is scaled smoothly, not in blocks.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "bridge.h"
#include "wingdi.h"
#include "winuser.h"

namespace {

// The whole program runs at scale 2: set before the application starts.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

constexpr int kW = 120, kH = 20;
constexpr char kCaption[] = "Start Recording";

struct Painted {
    bool done = false;
    LONG bufferWidth = 0, bufferHeight = 0;  // the buffer's size in units
    int bufferPixels = 0;                    // the buffer's width in pixels
} g_painted;

void caption(HDC dc, int y)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 4, y + 3, kCaption, int(sizeof(kCaption) - 1));
}

// Paints the caption straight on the window at the top, the same caption
// through a compatible buffer below it, and a 2x2 checker from a plain
// bitmap at the bottom.
LRESULT CALLBACK paintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all{0, 0, kW, 3 * kH};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    caption(dc, 0);

    HDC mem = CreateCompatibleDC(dc);
    HBITMAP buffer = CreateCompatibleBitmap(dc, kW, kH);
    HGDIOBJ old = SelectObject(mem, buffer);
    RECT r{0, 0, kW, kH};
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    caption(mem, 0);
    BitBlt(dc, 0, kH, kW, kH, mem, 0, 0, SRCCOPY);
    BITMAP bm{};
    GetObject(buffer, sizeof bm, &bm);
    g_painted.bufferWidth = bm.bmWidth;
    g_painted.bufferHeight = bm.bmHeight;
    g_painted.bufferPixels = platform::imageOf(buffer)->width();
    SelectObject(mem, old);
    DeleteObject(buffer);

    // Black and white columns, one unit each, in a bitmap of plain pixels.
    const unsigned char row[4] = {0x55, 0x55, 0x55, 0x55};
    unsigned char bits[4 * kH];
    for (int y = 0; y < kH; ++y)
        std::copy(row, row + 4, bits + 4 * y);
    HBITMAP plain = CreateBitmap(32, kH, 1, 1, bits);
    old = SelectObject(mem, plain);
    BitBlt(dc, 0, 2 * kH, 32, kH, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(plain);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
    g_painted.done = true;
    return 0;
}

HWND makeWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = paintProc;
    wc.lpszClassName = "GdiHiDpiTest";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "GdiHiDpiTest", "hidpi", WS_POPUP | WS_VISIBLE, 0, 0, kW, 3 * kH, nullptr, nullptr,
                           nullptr, nullptr);
}

}  // namespace

TEST(GdiHiDpi, ABufferedCaptionIsAsSharpAsOneDrawnOnTheWindow)
{
    ASSERT_TRUE(kScaled);
    HWND hwnd = makeWindow();
    ASSERT_NE(hwnd, nullptr);
    QWidget* widget = platform::widgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(widget->devicePixelRatioF(), 2.0) << "the test needs the screen at scale 2";
    QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(g_painted.done);
    ASSERT_EQ(shot.width(), 2 * kW);
    EXPECT_EQ(g_painted.bufferWidth, kW) << "a bitmap's size is in units";
    EXPECT_EQ(g_painted.bufferHeight, kH);
    EXPECT_EQ(g_painted.bufferPixels, 2 * kW) << "the buffer has the screen's pixels";

    // The caption through the buffer is the caption on the window, pixel for
    // pixel; and it has detail finer than a unit (not a doubled 1x picture).
    int inked = 0, differing = 0, fine = 0;
    for (int y = 0; y < 2 * kH; y += 2)
        for (int x = 0; x < 2 * kW; x += 2) {
            bool ink = false, mixed = false;
            QRgb first = shot.pixel(x, 2 * kH + y);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    QRgb direct = shot.pixel(x + dx, y + dy);
                    QRgb buffered = shot.pixel(x + dx, 2 * kH + y + dy);
                    ink |= qGray(buffered) < 200;
                    mixed |= buffered != first;
                    differing += qAbs(qGray(direct) - qGray(buffered)) > 24;
                }
            inked += ink;
            fine += ink && mixed;
        }
    ASSERT_GT(inked, 20) << "no caption drawn";
    EXPECT_LE(differing, 4) << "the buffered caption differs from the one drawn on the window";
    EXPECT_GT(fine * 3, inked) << "the buffered caption is a doubled low-resolution picture";

    // A plain bitmap's one-unit columns stay columns: each two pixels wide,
    // alternating black and white.
    int y = 2 * (2 * kH) + kH;
    EXPECT_LT(qGray(shot.pixel(4, y)), 128);
    EXPECT_GT(qGray(shot.pixel(6, y)), 128);
    DestroyWindow(hwnd);
}
