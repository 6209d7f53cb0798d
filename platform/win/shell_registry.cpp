// The registry: a read-only view of the desktop's default application for
// HTML documents under HKEY_CLASSES_ROOT.
#include "winres.h"
#include "winshell.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>
#include <optional>
#include <unordered_set>

namespace {

const char* const kHtmlClass = "htmlfile";

std::function<std::string(const std::string&)>& appQuery()
{
    static std::function<std::string(const std::string&)> query;
    return query;
}

std::optional<std::string>& cachedCommand()
{
    static std::optional<std::string> command;
    return command;
}

QString run(const QString& program, const QStringList& args)
{
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return QString();
    QProcess process;
    process.start(path, args);
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The Exec line of a desktop entry found by its id in the applications
// folders.
std::string execOf(const QString& desktopId)
{
    QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::string();
    QTextStream in(&f);
    bool inEntry = false;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5).trimmed().toStdString();
    }
    return std::string();
}

// The desktop's default application for a MIME type, from xdg-mime or gio.
std::string desktopDefaultApp(const std::string& mimeType)
{
    QString mime = QString::fromStdString(mimeType);
    QString id = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (id.isEmpty()) {
        // "Default application for “text/html”: firefox.desktop"
        QString out = run(QStringLiteral("gio"), {QStringLiteral("mime"), mime});
        QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(":\\s*(\\S+\\.desktop)\\s*$"), QRegularExpression::MultilineOption)
                .match(out.section(QLatin1Char('\n'), 0, 0));
        if (m.hasMatch())
            id = m.captured(1);
    }
    id = id.section(QLatin1Char('\n'), 0, 0).trimmed();
    return id.isEmpty() ? std::string() : execOf(id);
}

// A desktop-entry Exec line as a command with "%1": the file and URL field
// codes become "%1", the other field codes go, "%%" is a percent sign.
std::string commandOf(const std::string& exec)
{
    QString in = QString::fromStdString(exec), out;
    bool placed = false;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != QLatin1Char('%') || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        QChar code = in[++i];
        if (code == QLatin1Char('%')) {
            out += QLatin1Char('%');
        } else if (QStringLiteral("uUfF").contains(code)) {
            if (!placed)
                out += QStringLiteral("\"%1\"");
            placed = true;
        }
    }
    out = out.simplified();
    if (!placed && !out.isEmpty())
        out += QStringLiteral(" \"%1\"");
    return out.toStdString();
}

const std::string& htmlCommand()
{
    if (!cachedCommand()) {
        std::string exec = appQuery() ? appQuery()("text/html") : desktopDefaultApp("text/html");
        cachedCommand() = exec.empty() ? std::string() : commandOf(exec);
    }
    return *cachedCommand();
}

// ---- keys ----

struct Key {
    HKEY root;
    std::string path;  // lower case, '\' separated, no leading or trailing '\'
};

std::unordered_set<Key*>& openKeys()
{
    static std::unordered_set<Key*> keys;
    return keys;
}

bool isRoot(HKEY h)
{
    return h == HKEY_CLASSES_ROOT || h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE || h == HKEY_USERS;
}

// The root and path of a key handle; false for an invalid handle.
bool resolve(HKEY h, HKEY* root, std::string* path)
{
    if (isRoot(h)) {
        *root = h;
        path->clear();
        return true;
    }
    auto* k = reinterpret_cast<Key*>(h);
    if (!openKeys().count(k))
        return false;
    *root = k->root;
    *path = k->path;
    return true;
}

std::string join(const std::string& base, LPCSTR sub)
{
    std::string out = base;
    if (!sub)
        return out;
    QStringList parts = QString::fromUtf8(sub).toLower().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!out.empty())
            out += '\\';
        out += part.toStdString();
    }
    return out;
}

// Whether a key exists, and its default value (nullopt: none set).
bool lookup(HKEY root, const std::string& path, std::optional<std::string>* value)
{
    value->reset();
    if (path.empty())
        return true;  // the roots exist
    if (root != HKEY_CLASSES_ROOT)
        return false;
    const std::string& command = htmlCommand();
    if (command.empty())
        return false;
    std::string cls = kHtmlClass;
    if (path == ".htm" || path == ".html") {
        *value = cls;
        return true;
    }
    if (path == cls) {
        *value = "HTML Document";
        return true;
    }
    if (path == cls + "\\shell" || path == cls + "\\shell\\open")
        return true;
    if (path == cls + "\\shell\\open\\command") {
        *value = command;
        return true;
    }
    return false;
}

}  // namespace

namespace platform {

void setDefaultAppQuery(std::function<std::string(const std::string&)> query)
{
    appQuery() = std::move(query);
    cachedCommand().reset();
}

}  // namespace platform

LONG RegOpenKeyExA(HKEY hKey, LPCSTR subKey, DWORD, REGSAM sam, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    HKEY root;
    std::string base;
    if (!resolve(hKey, &root, &base))
        return ERROR_INVALID_HANDLE;
    if (sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 /* DELETE */ | 0x00040000 /* WRITE_DAC */))
        return ERROR_ACCESS_DENIED;
    std::string path = join(base, subKey);
    std::optional<std::string> value;
    if (!lookup(root, path, &value))
        return ERROR_FILE_NOT_FOUND;
    auto* k = new Key{root, path};
    openKeys().insert(k);
    *result = reinterpret_cast<HKEY>(k);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR subKey, PHKEY result) { return RegOpenKeyExA(hKey, subKey, 0, KEY_READ, result); }

// Stores a string value in a caller's buffer by the registry's size rules.
static LONG storeString(const std::string& value, LPBYTE data, DWORD* size)
{
    DWORD needed = DWORD(value.size() + 1);
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegQueryValueA(HKEY hKey, LPCSTR subKey, LPSTR data, PLONG size)
{
    HKEY root;
    std::string base;
    if (!resolve(hKey, &root, &base))
        return ERROR_INVALID_HANDLE;
    std::optional<std::string> value;
    if (!lookup(root, join(base, subKey), &value))
        return ERROR_FILE_NOT_FOUND;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    DWORD cb = size ? DWORD(std::max<LONG>(0, *size)) : 0;
    LONG rc = storeString(value.value_or(std::string()), reinterpret_cast<LPBYTE>(data), &cb);
    if (size)
        *size = LONG(cb);
    return rc;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    HKEY root;
    std::string base;
    if (!resolve(hKey, &root, &base))
        return ERROR_INVALID_HANDLE;
    std::optional<std::string> value;
    if (!lookup(root, base, &value))
        return ERROR_FILE_NOT_FOUND;
    // The view holds default values only.
    if ((name && *name) || !value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = REG_SZ;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    return storeString(*value, data, size);
}

LONG RegCloseKey(HKEY hKey)
{
    if (isRoot(hKey))
        return ERROR_SUCCESS;
    auto* k = reinterpret_cast<Key*>(hKey);
    if (!openKeys().erase(k))
        return ERROR_INVALID_HANDLE;
    delete k;
    return ERROR_SUCCESS;
}
