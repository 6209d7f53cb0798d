// Draws the recorder's pictures and writes them into the resource folder:
// res/bitmaps/<id>.bmp (24 bits per pixel, uncompressed, top-down) and
// res/icons/128.ico (48x48 at 24 bpp and 16x16 at 32 bpp); given a second
// folder, it also writes the program's icon there as <size>.png at the sizes
// a desktop's icon theme asks for (the installed launcher's icons).
//
// The written files are the resources and are kept in the repository; this
// program is run by hand after a change to a picture:
//
//   cmake --build build --target draw_pictures
//   build/tools/draw_pictures res packaging/icons
//
// (the arguments are the resource folder, created if missing, and the
// optional folder of the icon theme's PNGs). The output
// depends only on this file and the fonts installed (Liberation Sans for the
// title), so running it again writes the same pictures.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// ---- file writers ----

void put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// BITMAPINFOHEADER of a DIB of the given height as stored (negative:
// top-down).
void putInfoHeader(QByteArray& out, int width, int storedHeight, int bitCount, uint32_t imageSize)
{
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(storedHeight));
    put16(out, 1);
    put16(out, uint16_t(bitCount));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
}

enum class Rows { BottomUp, TopDown };

// Pixel rows, BGR, each padded to four bytes.
QByteArray rows24(const QImage& img, Rows order = Rows::BottomUp)
{
    QByteArray out;
    const int pad = (4 - (img.width() * 3) % 4) % 4;
    for (int i = 0; i < img.height(); ++i) {
        const int y = order == Rows::TopDown ? i : img.height() - 1 - i;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            out.append(char(qBlue(p)));
            out.append(char(qGreen(p)));
            out.append(char(qRed(p)));
        }
        out.append(QByteArray(pad, '\0'));
    }
    return out;
}

// Pixel rows, bottom-up, BGRA with straight (not premultiplied) alpha.
QByteArray rows32(const QImage& argb)
{
    QByteArray out;
    for (int y = argb.height() - 1; y >= 0; --y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            out.append(char(qBlue(p)));
            out.append(char(qGreen(p)));
            out.append(char(qRed(p)));
            out.append(char(qAlpha(p)));
        }
    }
    return out;
}

// The icon's AND mask: 1 where the pixel is transparent; rows bottom-up,
// padded to 32 bits.
QByteArray andMask(const QImage& argb)
{
    QByteArray out;
    const int stride = ((argb.width() + 31) / 32) * 4;
    for (int y = argb.height() - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) < 128)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A 24-bit BMP stored top-down (negative height), its pixels starting at
// byte 56 (two bytes of padding after the headers) so that every row starts
// on a four-byte boundary of the file and the file's length is a multiple
// of four: compiled into the program uncompressed, the rows are an image the
// program draws where they lie, without a copy of its own.
bool writeBmp24(const QString& path, const QImage& img)
{
    const QByteArray pixels = rows24(img, Rows::TopDown);
    const int offset = 14 + 40 + 2;
    QByteArray out;
    out.append("BM");
    put32(out, uint32_t(offset + pixels.size()));
    put32(out, 0);
    put32(out, uint32_t(offset));
    putInfoHeader(out, img.width(), -img.height(), 24, uint32_t(pixels.size()));
    out.append(QByteArray(2, '\0'));
    out.append(pixels);
    return writeFile(path, out);
}

// One image of an icon file: a DIB of twice the height (colour rows, then the
// AND mask). At 24 bpp the transparent pixels are black in the colour rows,
// so that the mask-and-xor drawing leaves the background as it was.
QByteArray iconDib(const QImage& argb, int bitCount)
{
    QByteArray colour;
    if (bitCount == 24) {
        QImage rgb(argb.size(), QImage::Format_RGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = argb.pixel(x, y);
                rgb.setPixel(x, y, qAlpha(p) < 128 ? qRgb(0, 0, 0) : qRgb(qRed(p), qGreen(p), qBlue(p)));
            }
        colour = rows24(rgb);
    } else {
        colour = rows32(argb);
    }
    const QByteArray mask = andMask(argb);
    QByteArray out;
    putInfoHeader(out, argb.width(), argb.height() * 2, bitCount, uint32_t(colour.size() + mask.size()));
    out.append(colour);
    out.append(mask);
    return out;
}

struct IconImage {
    QImage argb;
    int bitCount;
};

bool writeIco(const QString& path, const std::vector<IconImage>& images)
{
    std::vector<QByteArray> dibs;
    for (const IconImage& im : images)
        dibs.push_back(iconDib(im.argb, im.bitCount));
    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, uint16_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const QImage& img = images[i].argb;
        out.append(char(img.width() >= 256 ? 0 : img.width()));
        out.append(char(img.height() >= 256 ? 0 : img.height()));
        out.append(char(0));  // no palette
        out.append(char(0));
        put16(out, 1);  // planes
        put16(out, uint16_t(images[i].bitCount));
        put32(out, uint32_t(dibs[i].size()));
        put32(out, offset);
        offset += uint32_t(dibs[i].size());
    }
    for (const QByteArray& d : dibs)
        out.append(d);
    return writeFile(path, out);
}

// ---- colours ----

const QColor kInterior(221, 221, 221);  // the window's grey, under the controls
const QColor kFrame(22, 23, 27);
const QColor kTitleTop(58, 62, 74);
const QColor kTitleBottom(30, 32, 40);
const QColor kRecordRed(214, 36, 36);
const QColor kSkinBorder(16, 42, 110);  // dark blue of the small skin faces
const QColor kOffWhite(250, 249, 244);

// Bitmaps are drawn on an RGB32 canvas, so every pixel is opaque.
QImage canvas(int w, int h, const QColor& fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// ---- the icon: a red record dot with a white microphone ----

QImage drawIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal ring = s >= 32 ? s / 16 : 1;
    const QRectF outer(0.5, 0.5, s - 1, s - 1);

    // Dark ring, then the red dot with a light falling from the upper left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 10, 10));
    p.drawEllipse(outer);
    QRadialGradient glow(s * 0.38, s * 0.32, s * 0.7);
    glow.setColorAt(0, QColor(255, 120, 110));
    glow.setColorAt(0.55, kRecordRed);
    glow.setColorAt(1, QColor(150, 16, 16));
    p.setBrush(glow);
    p.drawEllipse(outer.adjusted(ring, ring, -ring, -ring));

    // The microphone: a capsule, a cradle under it and a stand.
    const qreal cx = s / 2;
    if (size >= 24) {
        const qreal capW = s * 0.22, capH = s * 0.38;
        const QRectF capsule(cx - capW / 2, s * 0.18, capW, capH);
        p.setBrush(Qt::white);
        p.drawRoundedRect(capsule, capW / 2, capW / 2);
        QPen pen(Qt::white, s / 16, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal cradleW = s * 0.38;
        const QRectF cradle(cx - cradleW / 2, capsule.top() + capH * 0.35, cradleW, capH * 0.85);
        p.drawArc(cradle, 180 * 16, 180 * 16);
        p.drawLine(QPointF(cx, cradle.bottom()), QPointF(cx, s * 0.8));
        p.drawLine(QPointF(cx - s * 0.12, s * 0.8), QPointF(cx + s * 0.12, s * 0.8));
    } else {
        // At the small size the microphone is drawn pixel by pixel, so that
        // it stays sharp: capsule, cradle, stand and foot.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor w = Qt::white;
        p.fillRect(7, 2, 2, 1, w);   // capsule, rounded top
        p.fillRect(6, 3, 4, 6, w);   // capsule
        p.fillRect(4, 7, 1, 2, w);   // cradle, left
        p.fillRect(11, 7, 1, 2, w);  // cradle, right
        p.fillRect(5, 9, 6, 1, w);   // cradle, bottom
        p.fillRect(7, 10, 2, 2, w);  // stand
        p.fillRect(5, 12, 6, 1, w);  // foot
    }
    return img;
}

// ---- bitmap 154: the window's background ----

// The grey interior of the window: columns 19 to 573 and rows 26 to 356,
// both ends included, which leaves a frame of 19 pixels at each side and of
// 25 pixels at the bottom. The bounds below are one past the last pixel.
constexpr int kWidth = 593, kHeight = 382;
constexpr int kInteriorLeft = 19, kInteriorRight = 574;
constexpr int kInteriorTop = 26, kInteriorBottom = 357;
constexpr int kTitleHeight = 26;

QImage drawBackground(const QImage& smallIcon)
{
    QImage img = canvas(kWidth, kHeight, kFrame);
    QPainter p(&img);

    // Title strip: a dark gradient, a light line on its top edge.
    QLinearGradient title(0, 0, 0, kTitleHeight);
    title.setColorAt(0, kTitleTop);
    title.setColorAt(1, kTitleBottom);
    p.fillRect(0, 0, kWidth, kTitleHeight, title);
    p.fillRect(0, 0, kWidth, 1, QColor(92, 98, 116));

    // A faint bevel around the interior, in the frame's own pixels.
    p.setPen(QColor(70, 72, 80));
    p.drawRect(kInteriorLeft - 1, kInteriorTop - 1, kInteriorRight - kInteriorLeft + 1,
               kInteriorBottom - kInteriorTop + 1);

    p.fillRect(kInteriorLeft, kInteriorTop, kInteriorRight - kInteriorLeft, kInteriorBottom - kInteriorTop, kInterior);

    // Small icon and the product name at the left of the title strip.
    p.drawImage(6, (kTitleHeight - smallIcon.height()) / 2, smallIcon);
    QFont font("Liberation Sans");
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawText(QRect(28, 0, 400, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, "Quorvel Audio Recorder");

    return img;
}

// ---- bitmaps 129-131: the large push-button faces ----

// The part of a button face outside its rounded rim shows the window's grey,
// which is what the buttons lie on.
QImage drawBigButton(const QColor& rim, const QColor& innerRim)
{
    const int w = 86, h = 26;
    QImage img = canvas(w, h, kInterior);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.5, 0.5, w - 1, h - 1);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(248, 248, 248));
    g.setColorAt(0.5, QColor(232, 232, 232));
    g.setColorAt(1, QColor(208, 208, 208));
    p.setBrush(g);
    p.setPen(QPen(rim, 1));
    p.drawRoundedRect(face, 7, 7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(innerRim, 1));
    p.drawRoundedRect(face.adjusted(1, 1, -1, -1), 6, 6);
    return img;
}

// ---- bitmaps 135, 151-153: the small skin faces ----

enum class Inner { None, Dotted, Amber };

QImage drawSmallButton(const QColor& faceColour, Inner inner)
{
    const int w = 73, h = 21;
    QImage img = canvas(w, h, kInterior);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0.5, 0.5, w - 1, h - 1);
    p.setBrush(faceColour);
    p.setPen(QPen(kSkinBorder, 1));
    p.drawRoundedRect(face, 4, 4);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    if (inner == Inner::Dotted) {
        // A one-pixel dotted rectangle, every other pixel, as a focus mark.
        for (int x = 4; x <= w - 5; x += 2) {
            img.setPixelColor(x, 4, Qt::black);
            img.setPixelColor(x, h - 5, Qt::black);
        }
        for (int y = 4; y <= h - 5; y += 2) {
            img.setPixelColor(4, y, Qt::black);
            img.setPixelColor(w - 5, y, Qt::black);
        }
    } else if (inner == Inner::Amber) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 176, 32), 2));
        p.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    }
    return img;
}

// ---- bitmaps 155-158: minimize and close ----

// The title buttons are 19x18 pixels on the window (11x10 dialog units of the
// main window's font), and the skin composes a face from the 10x9 corners of
// its 22x22 picture, unscaled. So a face is drawn at the button's size and
// then spread over the picture: each corner of the picture carries the
// matching corner of the face, overlapping where the face is narrower than
// two corners, and the picture's middle column and row repeat the face's
// middle, for a button larger than the face.
constexpr int kTitleW = 19, kTitleH = 18;
constexpr int kCornerW = 10, kCornerH = 9;
constexpr int kTitlePicture = 22;

QImage spreadToCorners(const QImage& face)
{
    QImage img = canvas(kTitlePicture, kTitlePicture, Qt::white);
    for (int y = 0; y < kTitlePicture; ++y) {
        int fy = y < kCornerH ? y : y >= kTitlePicture - kCornerH ? y - (kTitlePicture - kTitleH) : kCornerH - 1;
        for (int x = 0; x < kTitlePicture; ++x) {
            int fx = x < kCornerW ? x : x >= kTitlePicture - kCornerW ? x - (kTitlePicture - kTitleW) : kCornerW - 1;
            img.setPixel(x, y, face.pixel(fx, fy));
        }
    }
    return img;
}

// A face at the button's size: black, the symbol in white; focused, inside a
// one-pixel white margin.
QImage drawTitleFace(bool close, bool focus)
{
    QImage face = canvas(kTitleW, kTitleH, Qt::white);
    QPainter p(&face);
    const QRect square = focus ? QRect(1, 1, kTitleW - 2, kTitleH - 2) : QRect(0, 0, kTitleW, kTitleH);
    p.fillRect(square, Qt::black);
    if (close) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::FlatCap));
        const QRectF r(5.0, 4.5, kTitleW - 10.0, kTitleH - 9.0);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    } else {
        p.fillRect(QRect(5, kTitleH - 7, kTitleW - 10, 2), Qt::white);
    }
    return face;
}

QImage drawTitleButton(bool close, bool focus)
{
    return spreadToCorners(drawTitleFace(close, focus));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: draw_pictures <resource folder> [<icon theme folder>]\n");
        return 2;
    }
    const QDir res(QString::fromLocal8Bit(argv[1]));
    if (!res.mkpath("bitmaps") || !res.mkpath("icons")) {
        std::fprintf(stderr, "draw_pictures: cannot create the folders under %s\n", argv[1]);
        return 1;
    }
    const auto bmp = [&](int id) { return res.filePath(QString("bitmaps/%1.bmp").arg(id)); };

    const QImage icon48 = drawIcon(48);
    const QImage icon16 = drawIcon(16);

    bool ok = true;
    ok &= writeIco(res.filePath("icons/128.ico"), {{icon48, 24}, {icon16, 32}});
    ok &= writeBmp24(bmp(154), drawBackground(icon16));

    ok &= writeBmp24(bmp(129), drawBigButton(QColor(176, 180, 188), QColor(255, 255, 255)));
    ok &= writeBmp24(bmp(130), drawBigButton(QColor(40, 110, 220), QColor(120, 170, 240)));
    ok &= writeBmp24(bmp(131), drawBigButton(QColor(12, 48, 140), QColor(40, 90, 190)));

    ok &= writeBmp24(bmp(135), drawSmallButton(kOffWhite, Inner::None));
    ok &= writeBmp24(bmp(151), drawSmallButton(QColor(196, 196, 196), Inner::Dotted));
    ok &= writeBmp24(bmp(152), drawSmallButton(kOffWhite, Inner::Dotted));
    ok &= writeBmp24(bmp(153), drawSmallButton(kOffWhite, Inner::Amber));

    ok &= writeBmp24(bmp(155), drawTitleButton(false, false));
    ok &= writeBmp24(bmp(158), drawTitleButton(false, true));
    ok &= writeBmp24(bmp(156), drawTitleButton(true, false));
    ok &= writeBmp24(bmp(157), drawTitleButton(true, true));

    if (argc == 3) {
        const QDir theme(QString::fromLocal8Bit(argv[2]));
        if (!theme.mkpath(".")) {
            std::fprintf(stderr, "draw_pictures: cannot create %s\n", argv[2]);
            return 1;
        }
        for (int size : {16, 24, 32, 48, 64, 128}) {
            const QString file = theme.filePath(QString("%1.png").arg(size));
            if (!drawIcon(size).save(file, "PNG")) {
                std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(file));
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
