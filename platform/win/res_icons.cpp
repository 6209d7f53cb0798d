// Icons and cursors: icon groups of the program's resources, stock icons,
// system cursors, cursors of registered modules, private copies.
#include "bridge.h"
#include "handle_table.h"
#include "res_internal.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <vector>

namespace {

struct Icon {
    std::vector<QImage> images;            // an icon's pictures, any sizes
    std::optional<Qt::CursorShape> shape;  // a system cursor
    QPoint hotSpot;                        // a cursor made from an image
    bool cursor = false;
    bool shared = false;  // loaded, not to be destroyed
};

// Every valid icon and cursor, loaded (shared) or private. Loaded ones stay
// for the life of the program and go with the table.
platform::HandleTable<Icon>& live()
{
    static platform::HandleTable<Icon> icons;
    return icons;
}

Icon* iconOf(HICON h)
{
    auto* i = reinterpret_cast<Icon*>(h);
    return h && live().count(i) ? i : nullptr;
}

HICON track(Icon* i)
{
    live().insert(i);
    return reinterpret_cast<HICON>(i);
}

UINT idOf(LPCSTR name)
{
    return UINT(reinterpret_cast<ULONG_PTR>(name));
}

// Reads one uncompressed icon image (a DIB: header, colour rows, AND mask).
// Images of fewer than 32 bits take their transparency from the AND mask;
// 32-bit images from their alpha channel (or the mask when every alpha is 0).
// The file is outside input: every size and offset it states is checked
// against the data before anything is read through it.
QImage readIconDib(const QByteArray& data)
{
    auto u16 = [&](int at) { return int(uint8_t(data[at])) | int(uint8_t(data[at + 1])) << 8; };
    auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    constexpr uint32_t kInfoHeaderSize = 40;
    if (data.size() < qsizetype(kInfoHeaderSize))
        return {};
    // At least the 40-byte info header (later headers only add fields), and
    // within the data: the colour rows start right after it.
    const uint32_t statedHeaderSize = u32(0);
    if (statedHeaderSize < kInfoHeaderSize || statedHeaderSize > uint32_t(data.size()))
        return {};
    const qsizetype headerSize = qsizetype(statedHeaderSize);
    const int width = int(int32_t(u32(4)));
    const int height = int(int32_t(u32(8))) / 2;  // colour rows and mask rows
    const int bits = u16(14);
    const uint32_t compression = u32(16);
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || compression != 0 || (bits != 24 && bits != 32))
        return {};
    const int colourStride = ((width * bits + 31) / 32) * 4;
    const int maskStride = ((width + 31) / 32) * 4;
    const qsizetype colourAt = headerSize;
    const qsizetype maskAt = colourAt + qsizetype(colourStride) * height;
    const bool hasMask = maskAt + qsizetype(maskStride) * height <= data.size();
    if (maskAt > data.size())
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const char* row = data.constData() + colourAt + qsizetype(colourStride) * (height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto* px = reinterpret_cast<const uint8_t*>(row + x * (bits / 8));
            const int alpha = bits == 32 ? px[3] : 255;
            anyAlpha = anyAlpha || (bits == 32 && alpha != 0);
            out[x] = qRgba(px[2], px[1], px[0], alpha);
        }
    }
    if (hasMask && (bits < 32 || !anyAlpha)) {
        for (int y = 0; y < height; ++y) {
            const auto* mask =
                reinterpret_cast<const uint8_t*>(data.constData() + maskAt + qsizetype(maskStride) * (height - 1 - y));
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const bool transparent = mask[x / 8] & (0x80 >> (x % 8));
                out[x] = transparent ? qRgba(0, 0, 0, 0) : qRgba(qRed(out[x]), qGreen(out[x]), qBlue(out[x]), 255);
            }
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Reads every image of an icon file. Uncompressed images are decoded here so
// that their AND masks give them transparency; PNG entries and other depths go
// through Qt's image readers.
std::vector<QImage> readIco(const QString& path)
{
    std::vector<QImage> images;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return images;
    const QByteArray data = file.readAll();
    auto u16 = [&](qsizetype at) { return int(uint8_t(data[at])) | int(uint8_t(data[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    if (data.size() < 6 || u16(0) != 0 || u16(2) != 1)
        return images;
    const int count = u16(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + qsizetype(i) * 16;
        if (entry + 16 > data.size())
            break;
        const qsizetype size = u32(entry + 8);
        const qsizetype offset = u32(entry + 12);
        if (offset < 0 || size <= 0 || offset + size > data.size())
            continue;
        const QByteArray imageData = data.mid(offset, size);
        QImage image = readIconDib(imageData);
        if (image.isNull()) {
            QBuffer buffer;
            buffer.setData(imageData);
            platform::readImage(buffer, "png", image);
        }
        if (!image.isNull())
            images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    if (images.empty()) {
        QImageReader reader(path, "ico");
        const int readable = std::max(1, reader.imageCount());
        for (int i = 0; i < readable; ++i) {
            if (i > 0 && !reader.jumpToImage(i))
                break;
            QImage image = reader.read();
            if (!image.isNull())
                images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
    return images;
}

std::vector<QImage> stockIconImages(UINT id)
{
    QStyle::StandardPixmap sp = QStyle::SP_DesktopIcon;
    switch (id) {
    case 32513:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    case 32514:
        sp = QStyle::SP_MessageBoxQuestion;
        break;
    case 32515:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case 32516:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    case 32512:
    case 32517:
        sp = QStyle::SP_ComputerIcon;
        break;
    default:
        return {};
    }
    std::vector<QImage> images;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QIcon icon = QApplication::style()->standardIcon(sp);
        for (int size : {16, 32, 48}) {
            QPixmap pm = icon.pixmap(size, size);
            if (!pm.isNull())
                images.push_back(pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
    if (images.empty()) {
        // Without a style: a plain framed square.
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.fillRect(2, 2, 28, 28, QColor(0, 90, 180));
        p.fillRect(6, 6, 20, 20, Qt::white);
        images.push_back(image);
    }
    return images;
}

std::optional<Qt::CursorShape> systemCursor(UINT id)
{
    switch (id) {
    case 32512:
        return Qt::ArrowCursor;
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    default:
        return std::nullopt;
    }
}

// The image of an icon closest to a size: the smallest at least that big,
// else the biggest.
const QImage* closest(const Icon* icon, int size)
{
    const QImage* best = nullptr;
    for (const QImage& image : icon->images) {
        int s = std::max(image.width(), image.height());
        if (!best) {
            best = &image;
            continue;
        }
        int b = std::max(best->width(), best->height());
        bool fits = s >= size, bestFits = b >= size;
        if ((fits && (!bestFits || s < b)) || (!fits && !bestFits && s > b))
            best = &image;
    }
    return best;
}

}  // namespace

HICON platform::res::sharedCopy(HICON h)
{
    Icon* source = iconOf(h);
    if (!source)
        return nullptr;
    auto* icon = new Icon(*source);
    icon->shared = true;
    return track(icon);
}

using namespace platform::res;

// ---------------------------------------------------------------- bridge

namespace platform {

QPixmap pixmapOf(HICON h, int size)
{
    Icon* icon = iconOf(h);
    if (!icon || icon->images.empty())
        return QPixmap();
    if (size <= 0) {
        const QImage* biggest = closest(icon, INT_MAX);
        return QPixmap::fromImage(*biggest);
    }
    const QImage* image = closest(icon, size);
    if (image->width() == size && image->height() == size)
        return QPixmap::fromImage(*image);
    return QPixmap::fromImage(image->scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QCursor qcursorOf(HCURSOR h)
{
    Icon* icon = iconOf(h);
    if (!icon)
        return QCursor(Qt::ArrowCursor);
    if (icon->shape)
        return QCursor(*icon->shape);
    if (icon->images.empty())
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(icon->images.front()), icon->hotSpot.x(), icon->hotSpot.y());
}

}  // namespace platform

// ---------------------------------------------------------------- API

HICON LoadIconA(HINSTANCE module, LPCSTR name)
{
    static std::map<std::pair<HINSTANCE, std::string>, HICON> cache;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(idOf(name)) : std::string(name);
    auto it = cache.find({module, key});
    if (it != cache.end())
        return it->second;

    std::vector<QImage> images;
    if (module == nullptr) {
        if (IS_INTRESOURCE(name))
            images = stockIconImages(idOf(name));
    } else if (isProgram(module)) {
        QString path = resourceFile("icons", name, "ico");
        if (!path.isEmpty())
            images = readIco(path);
    }
    if (images.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto* icon = new Icon;
    icon->images = std::move(images);
    icon->shared = true;
    HICON h = track(icon);
    cache[{module, key}] = h;
    return h;
}

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name)
{
    static std::map<UINT, HCURSOR> system;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (module == nullptr) {
        std::optional<Qt::CursorShape> shape = IS_INTRESOURCE(name) ? systemCursor(idOf(name)) : std::nullopt;
        if (!shape) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        HCURSOR& h = system[idOf(name)];
        if (!h) {
            auto* icon = new Icon;
            icon->shape = shape;
            icon->cursor = true;
            icon->shared = true;
            h = track(icon);
        }
        return h;
    }
    if (IS_INTRESOURCE(name))
        if (HCURSOR h = moduleCursor(module, idOf(name)))
            return h;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HICON CopyIcon(HICON h)
{
    Icon* source = iconOf(h);
    if (!source) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return nullptr;
    }
    auto* icon = new Icon(*source);
    icon->shared = false;
    return track(icon);
}

BOOL DestroyIcon(HICON h)
{
    Icon* icon = iconOf(h);
    if (!icon) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    if (!icon->shared) {
        live().erase(icon);
        delete icon;
    }
    return TRUE;
}

BOOL DestroyCursor(HCURSOR h)
{
    return DestroyIcon(h);
}

namespace platform {

// Qt's image reader, given a format, still offers the file to every image
// plugin first (loading each of them, and the libraries behind them) unless
// told not to guess. BMP and PNG are built into Qt: reading them by their
// own format loads nothing.
bool readImage(QIODevice& device, const char* format, QImage& image)
{
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read(&image);
}

bool readImage(const QString& path, const char* format, QImage& image)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return readImage(file, format, image);
}

}  // namespace platform
