// The pictures compiled into the program: every bitmap is an uncompressed
// top-down 24-bit file of its size, the background's interior is the exact grey the
// controls are laid over, and the icon holds its two images with working
// transparency.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include "resource.h"

namespace {

QByteArray readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

uint32_t le32(const QByteArray& d, int at)
{
    return uint32_t(uchar(d[at])) | uint32_t(uchar(d[at + 1])) << 8 | uint32_t(uchar(d[at + 2])) << 16 |
           uint32_t(uchar(d[at + 3])) << 24;
}

uint16_t le16(const QByteArray& d, int at)
{
    return uint16_t(uchar(d[at]) | uchar(d[at + 1]) << 8);
}

QString bitmapPath(int id)
{
    return QString(":/res/bitmaps/%1.bmp").arg(id);
}

struct BitmapCase {
    int id;
    int width;
    int height;
};

TEST(ResPictures, BitmapsAreUncompressed24BitOfTheirSize)
{
    const BitmapCase cases[] = {
        {IDB_BACKGROUND, 593, 382}, {IDB_BTN_NORMAL, 86, 26},   {IDB_BTN_FOCUS, 86, 26},    {IDB_BTN_PRESSED, 86, 26},
        {IDB_SKIN_NORMAL, 73, 21},  {IDB_SKIN_PRESSED, 73, 21}, {IDB_SKIN_FOCUS, 73, 21},   {IDB_SKIN_HOVER, 73, 21},
        {IDB_MIN_NORMAL, 22, 22},   {IDB_MIN_FOCUS, 22, 22},    {IDB_CLOSE_NORMAL, 22, 22}, {IDB_CLOSE_FOCUS, 22, 22},
    };
    for (const BitmapCase& c : cases) {
        SCOPED_TRACE(c.id);
        const QByteArray file = readResource(bitmapPath(c.id));
        ASSERT_GE(file.size(), 54);
        EXPECT_EQ(file.left(2), "BM");
        EXPECT_EQ(le32(file, 14), 40u);  // BITMAPINFOHEADER
        EXPECT_EQ(int32_t(le32(file, 18)), c.width);
        EXPECT_EQ(int32_t(le32(file, 22)), -c.height);  // negative: top-down
        EXPECT_EQ(le16(file, 28), 24);                  // bits per pixel
        EXPECT_EQ(le32(file, 30), 0u);                  // BI_RGB
        const int stride = (c.width * 3 + 3) / 4 * 4;
        EXPECT_EQ(file.size(), int(le32(file, 10)) + stride * c.height);
        // The rows start on four-byte boundaries of the file, and the file's
        // length is a multiple of four (so the next file's rows do too).
        EXPECT_EQ(le32(file, 10) % 4, 0u);
        EXPECT_EQ(file.size() % 4, 0);

        QImage img(bitmapPath(c.id));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(c.width, c.height));
    }
}

TEST(ResPictures, BackgroundHasGreyInteriorDarkFrameAndTitle)
{
    const QImage img(bitmapPath(IDB_BACKGROUND));
    ASSERT_EQ(img.size(), QSize(593, 382));

    // The interior, columns 19 to 573 and rows 26 to 356 with both ends
    // included, is the flat grey 221,221,221 from corner to corner.
    const QPoint interior[] = {{19, 26}, {573, 26}, {19, 356}, {573, 356}, {296, 190}, {100, 300}};
    for (const QPoint& pt : interior) {
        SCOPED_TRACE(testing::Message() << pt.x() << "," << pt.y());
        EXPECT_EQ(img.pixel(pt), qRgb(221, 221, 221));
    }

    // Outside it: the side and bottom frame and the title strip are dark.
    const QPoint frame[] = {{0, 190}, {18, 100},  {574, 190}, {592, 300}, {296, 357}, {296, 381},
                            {0, 381}, {592, 381}, {300, 2},   {300, 25},  {560, 13}};
    for (const QPoint& pt : frame) {
        SCOPED_TRACE(testing::Message() << pt.x() << "," << pt.y());
        EXPECT_LT(qGray(img.pixel(pt)), 100);
    }

    // The product name is written in white in the title strip.
    int white = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 20; x < 300; ++x)
            if (qGray(img.pixel(x, y)) > 240)
                ++white;
    EXPECT_GT(white, 50);
}

// The title-bar glyphs: the normal picture is black up to its edges, the
// focused one keeps a one-pixel white margin around a smaller black square.
TEST(ResPictures, TitleButtonsFocusedGlyphIsInsetInWhite)
{
    for (int id : {IDB_MIN_NORMAL, IDB_CLOSE_NORMAL}) {
        SCOPED_TRACE(id);
        const QImage img(bitmapPath(id));
        EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(21, 21), qRgb(0, 0, 0));
    }
    for (int id : {IDB_MIN_FOCUS, IDB_CLOSE_FOCUS}) {
        SCOPED_TRACE(id);
        const QImage img(bitmapPath(id));
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(21, 21), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 0));
    }
    // Each glyph carries some white: the bar of minimize, the X of close.
    for (int id : {IDB_MIN_NORMAL, IDB_CLOSE_NORMAL}) {
        const QImage img(bitmapPath(id));
        int white = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                white += qGray(img.pixel(x, y)) > 200;
        EXPECT_GT(white, 10) << id;
    }
}

TEST(ResPictures, IconHoldsBothImagesWithMaskedCorners)
{
    const QString path = QString(":/res/icons/%1.ico").arg(IDI_APP);
    const QByteArray file = readResource(path);
    ASSERT_GE(file.size(), 6 + 2 * 16);
    EXPECT_EQ(le16(file, 2), 1);  // an icon, not a cursor
    ASSERT_EQ(le16(file, 4), 2);

    struct Expected {
        int size;
        int bitCount;
    };
    const Expected expected[] = {{48, 24}, {16, 32}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int entry = 6 + 16 * i;
        EXPECT_EQ(uchar(file[entry]), expected[i].size);
        EXPECT_EQ(uchar(file[entry + 1]), expected[i].size);
        EXPECT_EQ(le16(file, entry + 6), expected[i].bitCount);
        const uint32_t bytes = le32(file, entry + 8);
        const uint32_t offset = le32(file, entry + 12);
        ASSERT_LE(qint64(offset) + bytes, file.size());
        // The image's own header agrees with the directory entry.
        EXPECT_EQ(le32(file, offset), 40u);
        EXPECT_EQ(int32_t(le32(file, offset + 8)), 2 * expected[i].size);  // colour + mask
        EXPECT_EQ(le16(file, offset + 14), expected[i].bitCount);

        // The AND mask after the colour rows: the corners of the round dot
        // are transparent (bit set), its middle is opaque (bit clear). Rows
        // are stored bottom-up, each padded to 32 bits.
        const int s = expected[i].size;
        const int colourBytes = s * ((s * expected[i].bitCount + 31) / 32 * 4);
        const int maskStride = (s + 31) / 32 * 4;
        ASSERT_EQ(bytes, 40u + colourBytes + maskStride * s);
        const auto masked = [&](int x, int y) {
            const int at = int(offset) + 40 + colourBytes + (s - 1 - y) * maskStride + x / 8;
            return (uchar(file[at]) & (0x80 >> (x % 8))) != 0;
        };
        EXPECT_TRUE(masked(0, 0));
        EXPECT_TRUE(masked(s - 1, 0));
        EXPECT_TRUE(masked(0, s - 1));
        EXPECT_TRUE(masked(s - 1, s - 1));
        EXPECT_FALSE(masked(s / 2, s / 2));
        EXPECT_FALSE(masked(s / 2, s - 2));
    }

    // Qt's reader finds both images at their sizes.
    QImageReader reader(path);
    ASSERT_EQ(reader.imageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].size);
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(img.size(), QSize(expected[i].size, expected[i].size));
    }
}

}  // namespace
