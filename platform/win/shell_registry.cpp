// The registry: a read-only view of the desktop's default application for
// HTML documents under HKEY_CLASSES_ROOT.
#include "winres.h"
#include "shell_internal.h"
#include "winshell.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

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

// A desktop-entry string value with its escapes (\s \n \t \r \\) undone.
QString unescapeValue(const QString& value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += value[i];
            continue;
        }
        QChar c = value[++i];
        if (c == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (c == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (c == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += c;
    }
    return out;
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
            return unescapeValue(line.mid(5).trimmed()).toStdString();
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

// The arguments of an Exec line, split by the desktop-entry rules: blanks
// separate, double quotes group, and in quotes a backslash makes the next
// character plain. nullopt for an unbalanced quote.
std::optional<std::vector<QString>> splitExec(const QString& exec)
{
    std::vector<QString> args;
    QString arg;
    bool inArg = false, quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                arg += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                arg += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg)
                args.push_back(arg);
            arg.clear();
            inArg = false;
        } else {
            inArg = true;
            if (c == QLatin1Char('"'))
                quoted = true;
            else
                arg += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArg)
        args.push_back(arg);
    return args;
}

// A desktop-entry Exec line as a command line with a quoted "%1" where the
// file or URL goes. Each argument is quoted so that WinExec splits the line
// back into the same arguments; an argument that holds the file or URL field
// code (%f %F %u %U) becomes the placeholder, the other field codes go, and
// "%%" is a percent sign. Without a field code the placeholder goes last.
// "" when the line cannot be read or names no program.
std::string commandOf(const std::string& exec)
{
    std::optional<std::vector<QString>> args = splitExec(QString::fromStdString(exec));
    if (!args || args->empty())
        return std::string();
    std::string out;
    bool placed = false;
    for (size_t n = 0; n < args->size(); ++n) {
        const QString& in = (*args)[n];
        QString text;
        bool placeholder = false;
        for (int i = 0; i < in.size(); ++i) {
            if (in[i] != QLatin1Char('%') || i + 1 >= in.size()) {
                text += in[i];
                continue;
            }
            QChar code = in[++i];
            if (code == QLatin1Char('%'))
                text += QLatin1Char('%');
            else if (QStringLiteral("uUfF").contains(code))
                placeholder = true;
        }
        std::string piece;
        if (placeholder) {
            if (n == 0 || placed)
                continue;
            placed = true;
            piece = "\"%1\"";
        } else if (text.isEmpty() && in.contains(QLatin1Char('%'))) {
            continue;  // only field codes that expand to nothing here
        } else if (n == 0) {
            // The program's name: quotes group it, with no escapes.
            if (text.contains(QLatin1Char('"')))
                return std::string();
            piece = text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\t'))
                        ? "\"" + text.toStdString() + "\""
                        : text.toStdString();
            if (piece.empty())
                return std::string();
        } else {
            piece = platform::quoteArgument(text.toStdString());
        }
        if (!out.empty())
            out += ' ';
        out += piece;
    }
    if (!placed)
        out += " \"%1\"";
    return out;
}

const std::string& htmlCommand()
{
    if (!cachedCommand()) {
        std::string exec = platform::shell::defaultAppExec("text/html");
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

std::string shell::defaultAppExec(const std::string& mimeType)
{
    return appQuery() ? appQuery()(mimeType) : desktopDefaultApp(mimeType);
}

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
