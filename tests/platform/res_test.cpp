// Resources and modules: strings, bitmaps and icon groups made at test time
// in a resource directory, stock icons and cursors, library loading, the
// version resource.
#include "afxgdi.h"
#include "bridge.h"
#include "winres.h"
#include "winshell.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Writes an ICO file of 32-bit images, one per colour and size.
void writeIco(const QString& path, const std::vector<std::pair<int, QColor>>& images)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the ICO format is little-endian. The body
    // stream below needs the same setting.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    // Picture data starts after the 6-byte header and one 16-byte entry per image: with two images
    // the first body lies at 38.
    quint32 offset = 6 + 16 * quint32(images.size());
    std::vector<QByteArray> bodies;
    for (auto [size, color] : images) {
        QByteArray body;
        QDataStream b(&body, QIODevice::WriteOnly);
        b.setByteOrder(QDataStream::LittleEndian);
        // A 40-byte bitmap header. The height is doubled because it counts the colour rows and the
        // mask rows together.
        b << quint32(40) << qint32(size) << qint32(size * 2) << quint16(1) << quint16(32) << quint32(0) << quint32(0)
          << qint32(0) << qint32(0) << quint32(0) << quint32(0);
        // Pixels are stored as blue, green, red, alpha. Rows run bottom-up in this format, which
        // makes no difference for a single colour.
        for (int i = 0; i < size * size; ++i)
            b << quint8(color.blue()) << quint8(color.green()) << quint8(color.red()) << quint8(255);
        // The mask has one bit per pixel, with rows padded to four bytes: 16 pixels take 4 bytes
        // and 48 take 8. It stays zero, so nothing is masked out.
        int maskRow = ((size + 31) / 32) * 4;
        for (int i = 0; i < maskRow * size; ++i)
            b << quint8(0);
        // Width and height are single bytes in the entry; 256 would become 0, which is how the
        // format spells that size.
        out << quint8(size) << quint8(size) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(body.size()) << offset;
        // A 48-pixel body has 40 + 9216 + 384 = 9640 bytes, so the second image starts at 38 +
        // 9640 = 9678.
        offset += quint32(body.size());
        bodies.push_back(body);
    }
    // The bodies have to wait until the entries are complete, since those lie side by side. Raw
    // writing avoids the length prefix that the stream operator puts before a QByteArray.
    for (const QByteArray& body : bodies)
        out.writeRawData(body.constData(), int(body.size()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("bitmaps"));
        QDir(dir.path()).mkpath(QStringLiteral("icons"));
        QImage bmp(30, 20, QImage::Format_RGB888);
        bmp.fill(QColor(10, 200, 30));
        // One corner differs from the rest, so an image loaded upside down or mirrored would be
        // noticed.
        bmp.setPixelColor(29, 19, QColor(255, 0, 255));
        ASSERT_TRUE(bmp.save(dir.filePath(QStringLiteral("bitmaps/7001.bmp")), "BMP"));
        // The two sizes have different colours, so a pixel's colour tells which picture was
        // chosen: red for 48, blue for 16.
        writeIco(dir.filePath(QStringLiteral("icons/7002.ico")), {{48, QColor(255, 0, 0)}, {16, QColor(0, 0, 255)}});
        platform::addResourceDirectory(dir.path().toStdString());
    }
    // Runs before dir is destroyed and its files are removed, so the lookup list does not keep a
    // path to a deleted directory for later tests.
    void TearDown() override { platform::clearResourceDirectories(); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(Resources, LoadBitmapFromTheProgramsModule)
{
    HINSTANCE self = AfxGetInstanceHandle();
    ASSERT_EQ(self, GetModuleHandle(nullptr));
    // The search for the module that has the resource must end at the program itself, as the file
    // is found through the registered directory.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(7001), RT_BITMAP), self);
    EXPECT_NE(FindResource(self, MAKEINTRESOURCE(7001), RT_BITMAP), nullptr);

    HBITMAP bmp = LoadBitmap(self, MAKEINTRESOURCE(7001));
    ASSERT_NE(bmp, nullptr);
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    EXPECT_EQ(platform::imageOf(bmp)->pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_EQ(platform::imageOf(bmp)->pixelColor(29, 19), QColor(255, 0, 255));
    DeleteObject(bmp);

    // The framework class masks the id to 16 bits.
    CBitmap wrapped;
    // 0x10000 + 7001 is 72537; its low 16 bits are 7001 again, so the same bitmap is found.
    EXPECT_TRUE(wrapped.LoadBitmap(0x10000u + 7001u));

    // Resets the error code so that the value read afterwards comes from this failed load.
    SetLastError(0);
    EXPECT_EQ(LoadBitmap(self, MAKEINTRESOURCE(7999)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(7999));
    EXPECT_EQ(missing.m_hObject, nullptr);
}

TEST_F(Resources, IconGroupsPickTheClosestImage)
{
    HICON icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(7002));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(7002)), icon) << "a shared icon";
    // Sizes and expected pictures: 16 and 48 match exactly, 8 shrinks the 16-pixel picture, and
    // 32, equally far from both, takes the larger one.
    struct Case {
        int size;
        QColor color;
    } cases[] = {{16, QColor(0, 0, 255)}, {32, QColor(255, 0, 0)}, {48, QColor(255, 0, 0)}, {8, QColor(0, 0, 255)}};
    for (const Case& c : cases) {
        QPixmap pm = platform::pixmapOf(icon, c.size);
        ASSERT_EQ(pm.width(), c.size);
        // The centre is sampled, away from edges that scaling might blend.
        EXPECT_EQ(pm.toImage().pixelColor(c.size / 2, c.size / 2), c.color) << c.size;
    }
    EXPECT_TRUE(DestroyIcon(icon)) << "destroying a shared icon is harmless";
    EXPECT_FALSE(platform::pixmapOf(icon, 16).isNull());

    // DrawIcon draws the 32-pixel picture.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 40, 40);
    // The previous bitmap is kept so that it can be selected again below; a bitmap should not be
    // deleted while a device context holds it.
    HGDIOBJ old = SelectObject(dc, bmp);
    ASSERT_TRUE(DrawIcon(dc, 2, 3, icon));
    const QImage* img = platform::imageOf(bmp);
    EXPECT_EQ(img->pixelColor(2, 3), QColor(255, 0, 0));
    // Drawn at (2, 3), the 32 pixels reach x = 33 and y = 34, so this is the last corner covered.
    // The pixel at (35, 36) lies outside and is still black.
    EXPECT_EQ(img->pixelColor(33, 34), QColor(255, 0, 0));
    EXPECT_EQ(img->pixelColor(35, 36), QColor(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);

    EXPECT_EQ(LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(7998)), nullptr);
}

TEST(ResourceHandles, StockIconsCursorsAndCopies)
{
    HICON app = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(platform::pixmapOf(app, 32).isNull());
    struct Case {
        LPCSTR id;
        Qt::CursorShape shape;
    } cursors[] = {{IDC_ARROW, Qt::ArrowCursor}, {IDC_HAND, Qt::PointingHandCursor}, {IDC_IBEAM, Qt::IBeamCursor}};
    for (const Case& c : cursors) {
        HCURSOR h = LoadCursor(nullptr, c.id);
        ASSERT_NE(h, nullptr);
        // Loading a stock cursor again gives the same shared handle, unlike CopyCursor below,
        // whose result the caller must destroy.
        EXPECT_EQ(LoadCursor(nullptr, c.id), h);
        EXPECT_EQ(platform::qcursorOf(h).shape(), c.shape);
    }
    HCURSOR copy = CopyCursor(LoadCursor(nullptr, IDC_HAND));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(platform::qcursorOf(copy).shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(DestroyCursor(copy));
    EXPECT_FALSE(DestroyCursor(copy)) << "a destroyed copy is gone";
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

TEST(ResourceHandles, ForeignLibrariesFailCleanlyAndRegisteredOnesLoad)
{
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectory(windows, MAX_PATH);
    ASSERT_EQ(n, std::strlen("C:\\Windows"));
    EXPECT_STREQ(windows, "C:\\Windows");
    char tiny[4];
    // On success the returned length leaves out the terminator (10 for this path); when the buffer
    // is too small, the result is the size including it, 11.
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), n + 1) << "the size needed";

    std::string helper = std::string(windows) + "\\helper.exe";
    SetLastError(0);
    // The name is not registered yet, so the load fails with an error code that callers can test.
    EXPECT_EQ(LoadLibrary(helper.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    HMODULE module = platform::registerModule(helper);
    HMODULE loaded = LoadLibrary("c:/windows/HELPER.EXE");
    EXPECT_EQ(loaded, module) << "matched without regard to case or slashes";
    // The module loads before it has any cursor, and asking for one then gives null.
    EXPECT_EQ(LoadCursor(loaded, MAKEINTRESOURCE(106)), nullptr);
    platform::registerModuleCursor(module, 106, LoadCursor(nullptr, IDC_HAND));
    HCURSOR cursor = LoadCursor(loaded, MAKEINTRESOURCE(106));
    ASSERT_NE(cursor, nullptr);
    // Works on a cursor because cursor and icon handles are the same type. The copy is made while
    // the module is still registered.
    HCURSOR mine = CopyIcon(cursor);
    EXPECT_TRUE(FreeLibrary(loaded));
    platform::unregisterModule(module);
    EXPECT_EQ(platform::qcursorOf(mine).shape(), Qt::PointingHandCursor) << "the copy outlives the module";
    EXPECT_TRUE(DestroyCursor(mine));
    // Once unregistered, the handle is no longer accepted, although the same call succeeded
    // before.
    EXPECT_FALSE(FreeLibrary(module));

    char path[MAX_PATH];
    DWORD len = GetModuleFileName(nullptr, path, MAX_PATH);
    ASSERT_GT(len, 0u);
    // The program's own path is the host's absolute one, not a drive-letter path like the
    // directory above.
    EXPECT_EQ(path[0], '/');
}

TEST(ResourceStrings, LoadStringCopiesCutsAndReportsMissing)
{
    RegisterStringResource(9101, "&About brisklet...");
    RegisterStringResource(9102, "caf\xC3\xA9");  // "café": the last character takes two bytes
    RegisterStringResource(9103, "");
    char buffer[64];
    // The result counts bytes without the terminator.
    EXPECT_EQ(LoadString(AfxGetResourceHandle(), 9101, buffer, sizeof buffer), 18);
    EXPECT_STREQ(buffer, "&About brisklet...");
    // A capacity of 7 holds six bytes and the terminator, so the text is cut after "&About".
    EXPECT_EQ(LoadString(nullptr, 9101, buffer, 7), 6);
    EXPECT_STREQ(buffer, "&About");
    // Five bytes leave four for text, but the last character needs bytes four and five. Half of it
    // would be invalid UTF-8, so the copy stops after 3.
    EXPECT_EQ(LoadString(nullptr, 9102, buffer, 5), 3) << "no half character";
    EXPECT_STREQ(buffer, "caf");
    // The buffer still held "caf"; a missing string must empty it as well as return 0.
    EXPECT_EQ(LoadString(nullptr, 9104, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // String resources are found in blocks of 16, numbered from 1: 9101 / 16 is 568, so this
    // string is in block 569.
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(9101 / 16 + 1), RT_STRING), nullptr);

    CString s;
    EXPECT_TRUE(s.LoadString(9101));
    EXPECT_EQ(s, "&About brisklet...");
    EXPECT_FALSE(s.LoadString(9103)) << "an empty string counts as missing";
    // s held the text of 9101 before, so the failed load must have emptied it.
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ResourceStrings, VersionResource)
{
    // Static, so the table stays valid after this test returns.
    static const VERSIONSTRING_DATA table[] = {{"ProductName", "Test Product"}, {"FileDescription", "A test"}};
    RegisterVersionResource("1, 0, 0, 1", "1, 0, 0, 2", "040904b0", table, 2);
    LPCSTR value = nullptr;
    ASSERT_TRUE(VerQueryResourceString(nullptr, "\\StringFileInfo\\040904b0\\ProductName", &value));
    EXPECT_STREQ(value, "Test Product");
    // The product version is read by a path without a language block, and it is the second version
    // passed to the registration.
    ASSERT_TRUE(VerQueryResourceString(nullptr, "\\ProductVersion", &value));
    EXPECT_STREQ(value, "1, 0, 0, 2");
    // A different language code finds nothing, even though the name exists under the registered
    // one.
    EXPECT_FALSE(VerQueryResourceString(nullptr, "\\StringFileInfo\\040704b0\\ProductName", &value));
    EXPECT_FALSE(VerQueryResourceString(nullptr, "\\StringFileInfo\\040904b0\\Comments", &value));
}
