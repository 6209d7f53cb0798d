// The program's module and its resources: bitmaps, strings, version
// information; registered modules; the last-error value.
#include "gdi_internal.h"
#include "res_internal.h"
#include "winshell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <map>
#include <unistd.h>
#include <vector>

namespace platform::res {

namespace {

// Each thread has its own value. The functions below set it only on failure, so a successful call
// leaves an older code in place.
thread_local DWORD g_lastError = ERROR_SUCCESS;

// The address of a Module is the HMODULE handed to callers, so an object must keep its address for
// as long as it is registered. The list therefore holds pointers rather than the objects
// themselves.
struct Module {
    std::string path;  // native path
    // Raised by LoadLibraryA and lowered by FreeLibrary. Reaching 0 removes nothing; only
    // unregisterModule deletes a module before exit.
    int loads = 0;
    // Shared copies made by sharedCopy. The icon table owns them, so deleting the Module leaves
    // these handles valid.
    std::map<UINT, HCURSOR> cursors;
};

// The registered modules. The list owns them: what is still registered at
// exit goes with it.
struct ModuleList : std::vector<Module*> {
    ~ModuleList()
    {
        for (Module* m : *this)
            delete m;
    }
};

std::vector<Module*>& modules()
{
    // The static is a ModuleList although callers see a plain vector reference, so its destructor
    // still runs at exit and deletes the modules.
    static ModuleList list;
    return list;
}

Module* moduleOf(HMODULE h)
{
    // Compares addresses only and never dereferences h, so a null, foreign or already unregistered
    // handle gives nullptr instead of a bad read.
    for (Module* m : modules())
        if (reinterpret_cast<HMODULE>(m) == h)
            return m;
    return nullptr;
}

std::vector<std::string>& resourceDirs()
{
    // Kept in the order added, which is the order resourceFile searches.
    static std::vector<std::string> dirs;
    return dirs;
}

std::map<UINT, std::string>& strings()
{
    static std::map<UINT, std::string> table;
    return table;
}

struct Version {
    bool registered = false;
    std::string fileVersion;
    std::string productVersion;
    std::string block;
    std::vector<std::pair<std::string, std::string>> strings;
};

Version& version()
{
    static Version v;
    return v;
}

HINSTANCE g_resourceHandle = nullptr;

std::string executablePath()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the string is built from the returned length.
    return std::string(buffer, size_t(n));
}

QString fileNameOf(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName();
}

// Copies text into a caller's buffer: at most size - 1 bytes, never ending
// in the middle of a UTF-8 character, always terminated. Returns the bytes
// copied.
int copyOut(const std::string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator. If the text is cut, n moves back while the first byte
    // left out is a continuation byte. For "aé" (61 C3 A9) and size 3, n starts at 2, text[2] is
    // A9, so n becomes 1; text[1] is C3, which starts a character, and only "a" is copied.
    size_t n = std::min(text.size(), size_t(size - 1));
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

}  // namespace

HMODULE programModule()
{
    // Only the address matters: it is unique and can't equal that of a Module, so moduleOf returns
    // nullptr for the program's own handle.
    static char tag;
    return reinterpret_cast<HMODULE>(&tag);
}

bool isProgram(HMODULE module)
{
    return module == nullptr || module == programModule();
}

HCURSOR moduleCursor(HMODULE module, UINT id)
{
    Module* m = moduleOf(module);
    if (!m)
        return nullptr;
    auto it = m->cursors.find(id);
    return it == m->cursors.end() ? nullptr : it->second;
}

QString resourceFile(const char* kind, LPCSTR name, const char* ext)
{
    if (!name)
        return QString();
    // An integer id becomes its decimal number: id 101 with kind "bitmaps" and extension "bmp"
    // gives "bitmaps/101.bmp".
    QString stem =
        IS_INTRESOURCE(name) ? QString::number(uint(reinterpret_cast<ULONG_PTR>(name))) : QString::fromUtf8(name);
    QString rel = QStringLiteral("%1/%2.%3").arg(QLatin1String(kind), stem, QLatin1String(ext));
    // The first hit wins, so a file in an added directory takes precedence over the built-in one
    // of the same name.
    for (const std::string& dir : resourceDirs()) {
        QString path = QString::fromStdString(dir) + QLatin1Char('/') + rel;
        if (QFileInfo::exists(path))
            return path;
    }
    QString path = QStringLiteral(":/res/") + rel;
    return QFile::exists(path) ? path : QString();
}

}  // namespace platform::res

using namespace platform::res;

// ---------------------------------------------------------------- platform hooks

namespace platform {

void addResourceDirectory(const std::string& dir)
{
    resourceDirs().push_back(dir);
}

void clearResourceDirectories()
{
    // Later lookups see the change at once, but icons that LoadIconA has already cached are still
    // returned from its cache.
    resourceDirs().clear();
}

HMODULE registerModule(const std::string& path)
{
    // Paths aren't checked for duplicates. If one is registered twice, findModule returns the
    // earlier entry.
    auto* m = new Module;
    m->path = nativePath(path);
    modules().push_back(m);
    return reinterpret_cast<HMODULE>(m);
}

void registerModuleCursor(HMODULE module, UINT id, HCURSOR cursor)
{
    Module* m = moduleOf(module);
    if (!m || !cursor)
        return;
    // The module's cursor is shared, as loaded resources are: DestroyCursor
    // leaves it.
    HCURSOR copy = sharedCopy(cursor);
    // A second registration under the same id replaces the first. The caller keeps ownership of
    // the cursor it passed in.
    if (copy)
        m->cursors[id] = copy;
}

void unregisterModule(HMODULE module)
{
    Module* m = moduleOf(module);
    if (!m)
        return;
    // moduleOf has just found m in this list, so the find can't return end(). Taking it out of the
    // list is what makes the old handle fail in later calls.
    modules().erase(std::find(modules().begin(), modules().end(), m));
    delete m;
}

}  // namespace platform

// ---------------------------------------------------------------- errors

DWORD GetLastError()
{
    return g_lastError;
}

HANDLE GetCurrentProcess()
{
    // The pseudo handle for the current process, -1 as on Windows; it refers to no object here.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

void SetLastError(DWORD code)
{
    g_lastError = code;
}

// ---------------------------------------------------------------- modules

// The modules of the system that the platform offers: the help program in
// the Windows directory, whose cursor 106 is the desktop's pointing hand,
// the cursor that programs borrow from it for links.
static void registerSystemModules()
{
    // Runs once, at the first findModule call. Modules registered earlier stand ahead in the list
    // and win over this one under the same name, and unregistering it later doesn't bring it back.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    HMODULE help = platform::registerModule("C:\\Windows\\winhlp32.exe");
    platform::registerModuleCursor(help, 106, LoadCursorA(nullptr, IDC_HAND));
}

static Module* findModule(LPCSTR name)
{
    registerSystemModules();
    // Callers must pass a non-null name. It is first compared as a whole path; a bare file name is
    // also compared with the last component of each module's path. No extension is added for that
    // second comparison.
    std::string native = platform::nativePath(name);
    QString wanted = QString::fromStdString(native);
    // Bare means no slash, no backslash and no drive prefix, so "D:x.dll" isn't bare. Testing
    // name[0] first keeps an empty name from being read past its end.
    bool bare = std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr && !(name[0] && name[1] == ':');
    for (Module* m : modules()) {
        QString path = QString::fromStdString(m->path);
        if (path.compare(wanted, Qt::CaseInsensitive) == 0)
            return m;
        if (bare && fileNameOf(m->path).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
            return m;
    }
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (!name)
        return programModule();
    // Registered modules are tried before the program's own name. The load count isn't touched,
    // unlike in LoadLibraryA.
    if (Module* m = findModule(name))
        return reinterpret_cast<HMODULE>(m);
    // The executable's own name, with or without ".exe".
    QString exe = fileNameOf(executablePath());
    // Backslashes are turned round first because QFileInfo splits at "/" here. "C:\App\Demo.EXE"
    // becomes "Demo.EXE", then "Demo", which matches an executable called "demo".
    QString wanted = QFileInfo(QString::fromUtf8(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (wanted.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        wanted.chop(4);
    if (!exe.isEmpty() && wanted.compare(exe, Qt::CaseInsensitive) == 0)
        return programModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Nothing is read from disk: only a registered module can be "loaded", and the result is the
    // same handle that GetModuleHandleA gives.
    Module* m = findModule(name);
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++m->loads;
    return reinterpret_cast<HMODULE>(m);
}

BOOL FreeLibrary(HMODULE module)
{
    Module* m = moduleOf(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count stops at 0, so a surplus call still succeeds and the handle remains usable.
    if (m->loads > 0)
        --m->loads;
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path;
    if (isProgram(module)) {
        path = executablePath();
    } else if (Module* m = moduleOf(module)) {
        path = m->path;
    } else {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    int n = copyOut(path, buffer, int(size));
    // Fewer bytes copied than the path has means it was cut. Returning size tells the caller so: a
    // 10-byte path returns 8 for size 8, but 10 for size 11. The cut text is still terminated.
    if (size_t(n) < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return DWORD(n);
}

static UINT copyDirectory(const char* dir, LPSTR buffer, UINT size)
{
    UINT len = UINT(std::strlen(dir));
    // When the buffer is missing or too small it stays untouched and the result is the size
    // needed, terminator included; on success the terminator isn't counted. "C:\Windows" has 10
    // characters, so size 10 returns 11 and size 11 returns 10.
    if (!buffer || size <= len)
        return len + 1;
    std::memcpy(buffer, dir, len + 1);
    return len;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    return copyDirectory("C:\\Windows", buffer, size);
}

// ---------------------------------------------------------------- resources

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    // Its address is merely a non-null "found" answer, the same for every resource; it doesn't
    // lead to any data.
    static char found;
    HRSRC yes = reinterpret_cast<HRSRC>(&found);
    if (!isProgram(module) || !name || !type) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The RT_ types are small integers cast to pointers, so comparing the pointers is enough; a
    // type given as text ends in the last branch.
    if (type == RT_BITMAP) {
        if (!resourceFile("bitmaps", name, "bmp").isEmpty())
            return yes;
    } else if (type == RT_GROUP_ICON) {
        if (!resourceFile("icons", name, "ico").isEmpty())
            return yes;
    } else if (type == RT_STRING) {
        if (IS_INTRESOURCE(name)) {
            UINT block = UINT(reinterpret_cast<ULONG_PTR>(name));
            // Strings are grouped in blocks of 16, numbered from 1. Id 100 gives 100 / 16 + 1 = 7,
            // and block 7 covers ids 96 to 111.
            for (auto& entry : strings())
                if (entry.first / 16 + 1 == block)
                    return yes;
        }
    } else if (type == RT_VERSION) {
        // There is a single version record, so any non-null name finds it.
        if (version().registered)
            return yes;
    } else {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

namespace {

// The pixels of a bitmap compiled into the program, where they lie: a
// 24-bit top-down BMP kept uncompressed, whose rows start on four-byte
// boundaries, is exactly a BGR888 image over the program's read-only data.
// Such an image holds no copy of its pixels (the pages are the program
// file's, shared, and dropped by the kernel when memory is short); being
// read-only, QImage copies it the first time anything draws into it, so
// the program's data never change and every other handle loaded from it
// keeps the pictures as they were. A null image when the resource is of
// any other form (it is then decoded).
QImage pixelsInPlace(const QString& path)
{
    if (!path.startsWith(QLatin1String(":/")))
        return QImage();
    QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QImage();
    const uchar* d = resource.data();
    const qint64 size = resource.size();
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed-offset reads
    // below stay inside the data.
    if (!d || size < 54 || d[0] != 'B' || d[1] != 'M')
        return QImage();
    const uint32_t offset = qFromLittleEndian<quint32>(d + 10);
    const uint32_t header = qFromLittleEndian<quint32>(d + 14);
    const auto width = int32_t(qFromLittleEndian<quint32>(d + 18));
    const auto height = int32_t(qFromLittleEndian<quint32>(d + 22));
    // A negative height marks top-down rows. INT32_MIN is refused because its positive counterpart
    // doesn't fit the int passed to QImage.
    if (header < 40 || width <= 0 || height >= 0 || height == INT32_MIN || qFromLittleEndian<quint16>(d + 26) != 1 ||
        qFromLittleEndian<quint16>(d + 28) != 24 || qFromLittleEndian<quint32>(d + 30) != 0 /* BI_RGB */)
        return QImage();
    // Rounds a row up to four bytes: width 5 takes 15 bytes, giving a stride of 16.
    const qint64 stride = (qint64(width) * 3 + 3) / 4 * 4;
    const qint64 rows = -qint64(height);
    // The pixels may not overlap the headers, and offset is checked against size before the
    // subtraction so that the remainder can't be negative.
    if (offset < 14 + header || offset > size || stride * rows > size - offset)
        return QImage();
    const uchar* pixels = d + offset;
    // QImage needs 32-bit aligned pixel data when it wraps an outside buffer.
    if (reinterpret_cast<quintptr>(pixels) % 4 != 0)
        return QImage();
    return QImage(pixels, width, int(rows), stride, QImage::Format_BGR888);
}

}  // namespace

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name)
{
    // NULL passes isProgram but means the system here, as in LoadIconA, so callers must pass the
    // program's own handle.
    if (module == nullptr || !isProgram(module)) {
        // No system bitmaps, and registered modules hold no bitmaps.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    QString path = resourceFile("bitmaps", name, "bmp");
    QImage image = path.isEmpty() ? QImage() : pixelsInPlace(path);
    // Null when there is no file or the pixels can't be used in place. A null name also ends here,
    // since resourceFile returns an empty path for it.
    if (image.isNull()) {
        if (path.isEmpty() || !platform::readImage(path, "bmp", image)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    // Each call makes a new Bitmap, with no cache like that of LoadIconA, so loading a name twice
    // gives two handles.
    auto* b = new platform::gdi::Bitmap;
    b->image = image;
    b->bitsPixel = 32;  // a device bitmap at the screen's depth
    return static_cast<HBITMAP>(platform::gdi::track(b));
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Terminated before the lookups, so a failure after this point leaves the caller an empty
    // string.
    buffer[0] = 0;
    if (!isProgram(module)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    auto it = strings().find(id);
    if (it == strings().end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Returns the bytes copied without the terminator. A string registered as empty also returns
    // 0, but leaves the last error alone.
    return copyOut(it->second, buffer, size);
}

void RegisterStringResource(UINT id, const char* text)
{
    strings()[id] = text ? text : "";
}

void RegisterVersionResource(const char* fileVersion, const char* productVersion, const char* languageBlock,
                             const VERSIONSTRING_DATA* table, int count)
{
    Version& v = version();
    // Starts from an empty record so that nothing of an earlier registration remains. Pointers
    // that VerQueryResourceString gave out before this are no longer valid.
    v = Version{};
    v.registered = true;
    v.fileVersion = fileVersion ? fileVersion : "";
    v.productVersion = productVersion ? productVersion : "";
    v.block = languageBlock ? languageBlock : "";
    // A null table is allowed whatever the count. Entries without a name are skipped, and a null
    // value is stored as empty text.
    for (int i = 0; table && i < count; ++i)
        if (table[i].name)
            v.strings.emplace_back(table[i].name, table[i].value ? table[i].value : "");
}

BOOL VerQueryResourceString(HMODULE module, LPCSTR subBlock, LPCSTR* value)
{
    // On success *value points into the stored record: the caller must not free it, and it holds
    // only until the next RegisterVersionResource. On failure *value and the last error stay
    // unchanged.
    const Version& v = version();
    if (!isProgram(module) || !v.registered || !subBlock || !value)
        return FALSE;
    QString path = QString::fromUtf8(subBlock);
    if (path.compare(QStringLiteral("\\FileVersion"), Qt::CaseInsensitive) == 0) {
        *value = v.fileVersion.c_str();
        return TRUE;
    }
    if (path.compare(QStringLiteral("\\ProductVersion"), Qt::CaseInsensitive) == 0) {
        *value = v.productVersion.c_str();
        return TRUE;
    }
    // Expects "\StringFileInfo\<block>\<name>", which splits into exactly three parts once empty
    // ones are dropped. All three are compared without regard to case, and the first entry of a
    // repeated name wins.
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() != 3 || parts[0].compare(QStringLiteral("StringFileInfo"), Qt::CaseInsensitive) != 0 ||
        parts[1].compare(QString::fromStdString(v.block), Qt::CaseInsensitive) != 0)
        return FALSE;
    for (const auto& entry : v.strings) {
        if (parts[2].compare(QString::fromStdString(entry.first), Qt::CaseInsensitive) == 0) {
            *value = entry.second.c_str();
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------- framework module handles

HINSTANCE AfxGetInstanceHandle()
{
    return programModule();
}

HINSTANCE AfxGetResourceHandle()
{
    return g_resourceHandle ? g_resourceHandle : programModule();
}

HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR)
{
    // Both arguments are ignored: every resource is looked up in the same module.
    return AfxGetResourceHandle();
}
