// The bitmaps compiled into the program, loaded with LoadBitmap: they are
// drawn from the program's own data where it lies (no copy of the pixels),
// show exactly the pixels of the file, answer as device bitmaps, draw into
// other DCs whole and in parts as before, and a bitmap drawn into gets
// pixels of its own: the program's data and every other handle loaded from
// them keep the picture.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QResource>

#include "afxwin.h"
#include "bridge.h"
#include "resource.h"

namespace {

QString bitmapPath(int id)
{
    return QString(":/res/bitmaps/%1.bmp").arg(id);
}

// The file's picture as Qt's BMP reader decodes it.
QImage decoded(int id)
{
    return QImage(bitmapPath(id), "BMP").convertToFormat(QImage::Format_RGB32);
}

HBITMAP load(int id)
{
    return LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

bool liesIn(const uchar* p, const QResource& resource)
{
    return p >= resource.data() && p < resource.data() + resource.size();
}

// Every pixel of two images, compared as colours (whatever their formats).
void expectSamePixels(const QImage& actual, const QImage& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            differing += actual.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// A 32-bit bitmap of the given size, black, selected into a memory DC of its
// own.
struct Canvas {
    Canvas(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    QImage image() const { return platform::imageOf(bitmap)->copy(); }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

}  // namespace

TEST(BitmapInPlace, EveryProgramBitmapIsTheFilesPicturesWithoutACopy)
{
    const int ids[] = {IDB_BACKGROUND,  IDB_BTN_NORMAL, IDB_BTN_FOCUS,    IDB_BTN_PRESSED,
                       IDB_SKIN_NORMAL, IDB_SKIN_FOCUS, IDB_SKIN_HOVER,   IDB_SKIN_PRESSED,
                       IDB_MIN_NORMAL,  IDB_MIN_FOCUS,  IDB_CLOSE_NORMAL, IDB_CLOSE_FOCUS};
    for (int id : ids) {
        SCOPED_TRACE(id);
        HBITMAP h = load(id);
        ASSERT_NE(h, nullptr);
        const QImage* image = platform::imageOf(h);
        ASSERT_NE(image, nullptr);
        const QImage file = decoded(id);
        expectSamePixels(*image, file);
        EXPECT_TRUE(liesIn(image->constBits(), QResource(bitmapPath(id)))) << "drawn from the program's data";

        // It answers as a device bitmap of the screen's depth, as before.
        BITMAP bm{};
        ASSERT_EQ(GetObject(h, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmWidth, file.width());
        EXPECT_EQ(bm.bmHeight, file.height());
        EXPECT_EQ(bm.bmBitsPixel, 32);
        EXPECT_EQ(bm.bmWidthBytes, file.width() * 4);
        EXPECT_TRUE(DeleteObject(h));
    }
}

TEST(BitmapInPlace, DrawsIntoOtherDCsWholeAndInParts)
{
    const QImage file = decoded(IDB_BACKGROUND);
    CBitmap background;
    ASSERT_TRUE(background.LoadBitmap(IDB_BACKGROUND));
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, background);

    {  // whole, as the window's background is drawn
        Canvas canvas(file.width(), file.height());
        ASSERT_TRUE(StretchBlt(canvas.dc, 0, 0, file.width(), file.height(), source, 0, 0, file.width(), file.height(),
                               SRCCOPY));
        expectSamePixels(canvas.image(), file);
    }
    {  // a part, as the skin's pieces are drawn
        Canvas canvas(40, 30);
        ASSERT_TRUE(BitBlt(canvas.dc, 0, 0, 40, 30, source, 10, 5, SRCCOPY));
        expectSamePixels(canvas.image(), file.copy(10, 5, 40, 30));
    }
    {  // a part stretched to twice its size, pixel for pixel
        Canvas canvas(20, 20);
        ASSERT_TRUE(StretchBlt(canvas.dc, 0, 0, 20, 20, source, 3, 4, 10, 10, SRCCOPY));
        expectSamePixels(canvas.image(), file.copy(3, 4, 10, 10).scaled(20, 20));
    }
    EXPECT_EQ(GetPixel(source, 300, 2),
              RGB(qRed(file.pixel(300, 2)), qGreen(file.pixel(300, 2)), qBlue(file.pixel(300, 2))));
    SelectObject(source, old);
    DeleteDC(source);
}

TEST(BitmapInPlace, DrawingIntoOneChangesNeitherTheProgramsDataNorOtherHandles)
{
    const QImage file = decoded(IDB_BTN_NORMAL);
    const QResource resource(bitmapPath(IDB_BTN_NORMAL));
    const QByteArray dataBefore(reinterpret_cast<const char*>(resource.data()), int(resource.size()));

    HBITMAP before = load(IDB_BTN_NORMAL);
    HBITMAP drawn = load(IDB_BTN_NORMAL);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(drawn, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, drawn);
    // Three ways of drawing into it: a pixel, a fill, and a copy of itself.
    EXPECT_EQ(SetPixel(dc, 1, 1, RGB(250, 0, 250)), RGB(250, 0, 250));
    RECT r{10, 10, 20, 15};
    HBRUSH brush = CreateSolidBrush(RGB(0, 250, 0));
    EXPECT_TRUE(FillRect(dc, &r, brush));
    DeleteObject(brush);
    EXPECT_TRUE(BitBlt(dc, 40, 0, 20, 10, dc, 0, 0, SRCCOPY));
    HBITMAP after = load(IDB_BTN_NORMAL);

    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(250, 0, 250));
    EXPECT_EQ(GetPixel(dc, 12, 12), RGB(0, 250, 0));
    EXPECT_EQ(GetPixel(dc, 41, 1), RGB(250, 0, 250));
    const QImage* changed = platform::imageOf(drawn);
    EXPECT_FALSE(liesIn(changed->constBits(), resource)) << "pixels of its own";
    EXPECT_EQ(changed->pixel(50, 20), file.pixel(50, 20)) << "the rest of the picture is kept";
    BITMAP bm{};
    GetObject(drawn, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, file.width());

    for (HBITMAP other : {before, after}) {
        expectSamePixels(*platform::imageOf(other), file);
        EXPECT_TRUE(liesIn(platform::imageOf(other)->constBits(), resource));
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(resource.data()), int(resource.size())), dataBefore);

    SelectObject(dc, old);
    DeleteDC(dc);
    for (HBITMAP h : {before, drawn, after})
        EXPECT_TRUE(DeleteObject(h));
}
