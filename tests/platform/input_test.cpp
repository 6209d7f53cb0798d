// Outside input that reaches the platform layer: automation arguments that
// refer to themselves or nest without end, drive paths that climb above the
// drive or name the network, and icon files whose headers lie about their
// sizes. Each case gives the outcome as text, so one table holds them all.
#include "bridge.h"
#include "oleauto.h"
#include "winres.h"
#include "winshell.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// ---- automation arguments ----

// Converts src to VT_I4 and gives the value, or the failure's text.
std::string asInteger(const VARIANT& src)
{
    VARIANT out;
    VariantInit(&out);
    HRESULT hr = VariantChangeType(&out, &src, 0, VT_I4);
    if (FAILED(hr))
        return platform::hresultText(hr);
    return std::to_string(out.lVal);
}

// A chain of `links` VT_BYREF|VT_VARIANT references ending at the integer 42.
std::string throughReferences(int links)
{
    std::vector<VARIANT> chain(size_t(links) + 1);
    for (VARIANT& v : chain)
        VariantInit(&v);
    chain.back().vt = VT_I4;
    chain.back().lVal = 42;
    for (int i = links - 1; i >= 0; --i) {
        chain[size_t(i)].vt = VT_VARIANT | VT_BYREF;
        chain[size_t(i)].pvarVal = &chain[size_t(i) + 1];
    }
    return asInteger(chain.front());
}

// Two references to each other, read as a dispatch argument: the argument's
// position and the type mismatch come back.
std::string cyclicArgument()
{
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = b.vt = VT_VARIANT | VT_BYREF;
    a.pvarVal = &b;
    b.pvarVal = &a;
    DISPPARAMS params = {&a, nullptr, 1, 0};
    VARIANT out;
    VariantInit(&out);
    UINT argErr = 99;
    HRESULT hr = platform::dispArgument(&params, 0, VT_BSTR, &out, &argErr);
    return platform::hresultText(hr) + " at " + std::to_string(argErr);
}

std::string selfReference()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = &v;
    return asInteger(v);
}

// ---- drive paths ----

// The native path, or the sentence that says why there is none.
std::string mapped(const std::string& path)
{
    std::string native = platform::nativePath(path);
    return native.empty() ? "refused: " + platform::nativePathError(path) : native;
}

// ---- icon files ----

// A DIB as an icon stores it: the 40-byte header (its size field as given),
// then 32-bit pixels and the AND mask for a square of `size` pixels.
QByteArray iconDib(quint32 headerSize, qint32 size, quint16 bits = 32)
{
    QByteArray body;
    QDataStream b(&body, QIODevice::WriteOnly);
    b.setByteOrder(QDataStream::LittleEndian);
    b << headerSize << size << qint32(size * 2) << quint16(1) << bits << quint32(0) << quint32(0) << qint32(0)
      << qint32(0) << quint32(0) << quint32(0);
    for (int i = 0; i < size * size; ++i)
        b << quint8(0x20) << quint8(0x40) << quint8(0xC0) << quint8(255);
    for (int i = 0; i < ((size + 31) / 32) * 4 * size; ++i)
        b << quint8(0);
    return body;
}

// An icon file of one entry whose directory states `size` bytes at `offset`
// (by default: the image that follows the directory, whole).
QByteArray iconFile(const QByteArray& dib, qint64 statedSize = -1, qint64 statedOffset = -1, quint16 count = 1)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << count;
    out << quint8(16) << quint8(16) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
        << quint32(statedSize < 0 ? dib.size() : statedSize) << quint32(statedOffset < 0 ? 22 : statedOffset);
    out.writeRawData(dib.constData(), int(dib.size()));
    return data;
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("icons")));
        platform::addResourceDirectory(dir.path().toStdString());
    }
    void TearDown() override { platform::clearResourceDirectories(); }

    // Writes the icon file under a fresh id and loads it: "16x16 icon" with
    // its colour when every pixel has the one the file holds, "mixed" when
    // some came from elsewhere, or "no icon".
    std::string loadIcon(const QByteArray& file)
    {
        const UINT id = nextId++;
        QFile f(dir.filePath(QStringLiteral("icons/%1.ico").arg(id)));
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
            return "not written";
        f.close();
        HICON icon = LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(id));
        if (!icon)
            return "no icon";
        QImage image = platform::pixmapOf(icon, 0).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return "mixed";
        return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " icon " +
               image.pixelColor(0, 0).name().toStdString();
    }

    QTemporaryDir dir;
    UINT nextId = 7301;
};

}  // namespace

TEST_F(HostileInput, IsRefusedOrBoundedNeverFollowedBlindly)
{
    const std::string home = QDir::homePath().toStdString();
    const std::string bad = platform::hresultText(DISP_E_BADVARTYPE);
    const std::string network = " is a network or device path; only drive C: (the home folder) and the folders "
                                "of this computer can be used.";
    struct Case {
        const char* name;
        std::function<std::string()> outcome;
        std::string expected;
    } cases[] = {
        // Automation arguments read through references.
        {"one reference", [] { return throughReferences(1); }, "42"},
        {"eight nested references", [] { return throughReferences(8); }, "42"},
        {"nine nested references", [] { return throughReferences(9); }, bad},
        {"a reference to itself", selfReference, bad},
        {"two references to each other as an argument", cyclicArgument,
         platform::hresultText(DISP_E_TYPEMISMATCH) + " at 0"},

        // Drive paths: ".." stops at the root of drive C: (the home folder).
        {"c:\\..\\..\\etc\\x", [] { return mapped("c:\\..\\..\\etc\\x"); }, home + "/etc/x"},
        {"C:/a/../../../b.wav", [] { return mapped("C:/a/../../../b.wav"); }, home + "/b.wav"},
        {"c:..\\x.wav (relative to the drive)", [] { return mapped("c:..\\x.wav"); }, home + "/x.wav"},
        {"\\..\\..\\x (root of the drive)", [] { return mapped("\\..\\..\\x"); }, home + "/x"},
        {"c:\\a\\.\\b\\..\\c.wav", [] { return mapped("c:\\a\\.\\b\\..\\c.wav"); }, home + "/a/c.wav"},
        {"//tmp/x (a native path)", [] { return mapped("//tmp/x"); }, "/tmp/x"},

        // Network and device names have no counterpart; the reason says so.
        {"\\\\server\\share\\x", [] { return mapped("\\\\server\\share\\x"); },
         "refused: \"\\\\server\\share\\x\"" + network},
        {"\\\\?\\c:\\x", [] { return mapped("\\\\?\\c:\\x"); }, "refused: \"\\\\?\\c:\\x\"" + network},
        {"\\/server/share", [] { return mapped("\\/server/share"); }, "refused: \"\\/server/share\"" + network},
        {"d:\\x.wav", [] { return mapped("d:\\x.wav"); },
         "refused: \"d:\\x.wav\" is on drive D:, which does not exist; only drive C: (the home folder) exists."},

        // Icon headers: sizes and offsets checked against the data.
        {"a sound icon", [this] { return loadIcon(iconFile(iconDib(40, 16))); }, "16x16 icon #c04020"},
        // A header size the image cannot have is refused here; the general
        // image reader, which takes the header as 40 bytes, then reads the
        // picture: either way no pixel comes from outside the image.
        {"header size before the image", [this] { return loadIcon(iconFile(iconDib(0xFFFFFFF0u, 16))); },
         "16x16 icon #c04020"},
        {"header size shorter than a header", [this] { return loadIcon(iconFile(iconDib(4, 16))); },
         "16x16 icon #c04020"},
        {"header size beyond the image", [this] { return loadIcon(iconFile(iconDib(5000, 16))); },
         "16x16 icon #c04020"},
        {"pixel rows cut short", [this] { return loadIcon(iconFile(iconDib(40, 16).left(40 + 16 * 15 * 4))); },
         "no icon"},
        {"entry past the end of the file", [this] { return loadIcon(iconFile(iconDib(40, 16), -1, 0x7FFFFFF0)); },
         "no icon"},
        {"entry longer than the file", [this] { return loadIcon(iconFile(iconDib(40, 16), 0xFFFFFFF0u)); }, "no icon"},
        {"more entries than the directory holds", [this] { return loadIcon(iconFile(iconDib(40, 16), -1, -1, 900)); },
         "16x16 icon #c04020"},
        {"only the file header", [this] { return loadIcon(iconFile(QByteArray()).left(6)); }, "no icon"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome(), c.expected) << c.name;
}
