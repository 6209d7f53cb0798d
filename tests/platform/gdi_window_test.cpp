// The device contexts of real windows: CPaintDC in a paint, an off-screen
// buffer copied back with one blit, CClientDC outside painting.
#include "afxwin.h"
#include "bridge.h"

#include <QImage>
#include <QWidget>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Checks window painting by reading Qt pixels back, and text measuring by comparing two device
// contexts. Grabbing the widget makes the window handle WM_PAINT; BufferedProc draws and leaves
// its clip box and a flag in g_paint, which is how the test sees inside the procedure. That global
// is reset just before the grab, so the checks describe a paint that came after it.
struct PaintLog {
    RECT clip{};
    bool painted = false;
};
PaintLog g_paint;

// Paints the client area in two halves through an off-screen buffer whose
// window origin is the clip box's corner, the way a buffered control does.
LRESULT CALLBACK BufferedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wp, lp);
    CPaintDC dc(CWnd::FromHandle(hwnd));
    dc.GetClipBox(&g_paint.clip);
    CRect bounds(g_paint.clip);

    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap buffer;
    // Made to match the paint DC, not mem: a new memory DC holds a one-pixel monochrome bitmap,
    // and a buffer like that would lose the colours.
    buffer.CreateCompatibleBitmap(&dc, bounds.Width(), bounds.Height());
    CBitmap* old = mem.SelectObject(&buffer);
    // With this origin mem takes the same client coordinates as dc: for a clip starting at x = 20,
    // logical 20 would land on buffer column 0.
    mem.SetWindowOrg(bounds.left, bounds.top);
    mem.FillSolidRect(bounds, RGB(0, 0, 255));
    mem.FillSolidRect(bounds.left, bounds.top, bounds.Width() / 2, bounds.Height(), RGB(255, 0, 0));
    dc.BitBlt(bounds.left, bounds.top, bounds.Width(), bounds.Height(), &mem, bounds.left, bounds.top, SRCCOPY);
    // Locals are destroyed in reverse order, buffer before mem, so the bitmap has to leave the DC
    // first; GDI does not delete a selected bitmap.
    mem.SelectObject(old);
    g_paint.painted = true;
    return 0;
}

HWND makeWindow(const char* cls, WNDPROC proc)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = cls;
    RegisterClass(&wc);
    return CreateWindowEx(0, cls, "gdi test", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr,
                          AfxGetInstanceHandle(), nullptr);
}

}  // namespace

TEST(GdiWindow, PaintDCAndBufferReachTheWidget)
{
    HWND hwnd = makeWindow("GdiBufferedTest", BufferedProc);
    ASSERT_NE(hwnd, nullptr);
    QWidget* widget = platform::widgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    g_paint = PaintLog{};
    QImage shot = widget->grab().toImage();
    ASSERT_TRUE(g_paint.painted);
    EXPECT_EQ(g_paint.clip.left, 0);
    EXPECT_EQ(g_paint.clip.right, 60);
    EXPECT_EQ(g_paint.clip.bottom, 40);
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
    // Half of 60 is 30, so red fills columns 0 to 29 and blue 30 to 59; this point and the next
    // sit on either side of the seam.
    EXPECT_EQ(shot.pixelColor(29, 39), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(30, 0), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(59, 39), QColor(0, 0, 255));
    DestroyWindow(hwnd);
}

TEST(GdiWindow, ClientDCMeasuresTextOutsidePainting)
{
    HWND hwnd = makeWindow("GdiClientTest", DefWindowProc);
    ASSERT_NE(hwnd, nullptr);
    LOGFONT lf{};
    lf.lfHeight = -14;
    std::strcpy(lf.lfFaceName, "Liberation Serif");
    CFont font;
    font.CreateFontIndirect(&lf);
    CSize measured;
    {
        CClientDC dc(CWnd::FromHandle(hwnd));
        ASSERT_NE(dc.m_hDC, nullptr);
        CFont* old = dc.SelectObject(&font);
        measured = dc.GetTextExtent(CString("www.quorvel.example"));
        dc.SelectObject(old);
    }
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, font);
    SIZE expected;
    // The count is given by hand and must match the literal's 19 characters, or the two widths
    // would differ.
    GetTextExtentPoint32(mem, "www.quorvel.example", 19, &expected);
    SelectObject(mem, GetStockObject(SYSTEM_FONT));
    DeleteDC(mem);
    EXPECT_GT(measured.cx, 0);
    EXPECT_EQ(measured.cx, expected.cx);
    EXPECT_EQ(measured.cy, expected.cy);
    DestroyWindow(hwnd);
}
