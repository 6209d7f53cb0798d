// ShellExecute ("open" through the desktop's default handler) and WinExec
// (a program started without a shell).
#include "winres.h"
#include "shell_internal.h"
#include "winshell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {

HINSTANCE result(INT_PTR code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

// Hands a URL to the desktop's default handler for it through "gio open",
// which starts the handler itself (no shell) with the URL as one argument,
// and fails when no application takes it. It returns as soon as the handler
// is started; one that is still busy after a while has found a handler and
// is left to finish on its own.
bool openWithGio(const QString& gio, const std::string& url)
{
    auto* process = new QProcess;
    process->setProgram(gio);
    // "--": nothing in the URL is taken for an option.
    process->setArguments({QStringLiteral("open"), QStringLiteral("--"), QString::fromStdString(url)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(2000)) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(2000)) {
        // Deleted after its own signal, so through Qt (releaseWhenIdle's
        // exception, user_hooks.h).
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

bool openUrl(const std::string& url)
{
    QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty())
        return openWithGio(gio, url);
    // Without gio, xdg-open: it cannot say whether a handler took the URL.
    QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !xdg.isEmpty() && QProcess::startDetached(xdg, {QString::fromStdString(url)});
}

// Schemes that are URLs whether or not the desktop has a handler for them.
bool isKnownScheme(const QString& scheme)
{
    static const char* const known[] = {
        "http", "https", "ftp", "ftps", "sftp", "file", "mailto", "news",   "nntp", "telnet",
        "irc",  "ircs",  "ssh", "tel",  "sms",  "xmpp", "webcal", "magnet", "smb",  "data",
    };
    for (const char* k : known)
        if (scheme == QLatin1String(k))
            return true;
    return false;
}

// A URL: "scheme:..." whose scheme is a well-known one or one the desktop
// has a handler for. Any other "name:rest" is a file name (one letter before
// the colon is a drive).
bool isUrl(const std::string& s)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]+):"));
    QRegularExpressionMatch m = pattern.match(QString::fromStdString(s));
    if (!m.hasMatch())
        return false;
    QString scheme = m.captured(1).toLower();
    if (isKnownScheme(scheme))
        return true;
    return !platform::shell::defaultAppExec("x-scheme-handler/" + scheme.toStdString()).empty();
}

// The native path of a program named on a command line: a path as it is,
// a bare name from the search path.
QString resolveProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        (name.size() >= 2 && name[1] == ':'))
        return QString::fromStdString(platform::nativePath(name));
    QString found = QStandardPaths::findExecutable(QString::fromStdString(name));
    return found.isEmpty() ? QString::fromStdString(platform::nativePath(name)) : found;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT)
{
    if (operation && *operation && qstricmp(operation, "open") != 0 && qstricmp(operation, "explore") != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(SE_ERR_NOASSOC);
    }
    if (!file || !*file) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(SE_ERR_FNF);
    }
    std::string target = file;
    if (isUrl(target)) {
        if (!openUrl(target)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return result(SE_ERR_NOASSOC);
        }
        return result(42);
    }

    // A file: relative names resolve against the directory given, else the
    // current directory. A relative name that climbs out of the directory
    // given ("..\\..\\etc\\hostname") is refused: the caller meant a file
    // in that folder.
    std::string path;
    bool relative = !(target.size() >= 2 && target[1] == ':') && target[0] != '\\' && target[0] != '/';
    if (relative && directory && *directory) {
        std::string folder = platform::nativePath(directory);
        if (folder.empty()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return result(SE_ERR_PNF);
        }
        path = platform::nativePath(folder + "/" + target);
        std::string inside = folder == "/" ? folder : folder + "/";
        if (path != folder && path.compare(0, inside.size(), inside) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return result(SE_ERR_ACCESSDENIED);
        }
    } else {
        path = platform::nativePath(target);
    }
    QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) {
        bool folderMissing = !path.empty() && !info.absoluteDir().exists();
        SetLastError(folderMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return result(folderMissing ? SE_ERR_PNF : SE_ERR_FNF);
    }
    // A document or folder goes to its handler, never runs: a file with its
    // execute bit is opened, not executed, and takes no parameters.
    if (!openUrl(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded).toStdString())) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return result(SE_ERR_NOASSOC);
    }
    return result(42);
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    if (!commandLine)
        return 0;
    std::vector<std::string> args = platform::splitCommandLine(commandLine);
    if (args.empty() || args[0].empty())
        return 0;
    QString program = resolveProgram(args[0]);
    QFileInfo info(program);
    if (program.isEmpty() || !info.exists()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }
    if (!info.isFile() || !info.isExecutable()) {
        SetLastError(ERROR_BAD_FORMAT);
        return ERROR_BAD_FORMAT;
    }
    args.erase(args.begin());
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    if (!QProcess::startDetached(program, list)) {
        SetLastError(ERROR_BAD_FORMAT);
        return ERROR_BAD_FORMAT;
    }
    return 33;
}

std::string platform::quoteArgument(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    // Backslashes before the closing quote are doubled as well.
    out.append(2 * slashes, '\\');
    out += '"';
    return out;
}
