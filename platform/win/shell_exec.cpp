// ShellExecute ("open" through the desktop's default handler) and WinExec
// (a program started without a shell).
#include "winres.h"
#include "winshell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {

std::function<bool(const std::string&)>& openHandler()
{
    static std::function<bool(const std::string&)> handler;
    return handler;
}

std::function<bool(const std::string&, const std::vector<std::string>&)>& startHandler()
{
    static std::function<bool(const std::string&, const std::vector<std::string>&)> handler;
    return handler;
}

HINSTANCE result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// Hands a URL to the desktop: its URL handler, else "gio open".
bool openWithDesktop(const std::string& url)
{
    QUrl qurl = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::TolerantMode);
    // The off-screen platform has no URL handler of its own.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QStringLiteral("offscreen") && QDesktopServices::openUrl(qurl))
        return true;
    QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        // "gio open" returns once it has handed the URL on, and fails when
        // no application takes it: so a failure is reported as one.
        QProcess process;
        process.start(gio, {QStringLiteral("open"), QString::fromStdString(url)});
        if (!process.waitForStarted(3000))
            return false;
        // Still busy after a while: it has found a handler and waits on it.
        if (!process.waitForFinished(5000))
            return true;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdg.isEmpty())
        return QProcess::startDetached(xdg, {QString::fromStdString(url)});
    return false;
}

bool openUrl(const std::string& url)
{
    if (openHandler())
        return openHandler()(url);
    return openWithDesktop(url);
}

bool startProcess(const std::string& program, const std::vector<std::string>& args)
{
    if (startHandler())
        return startHandler()(program, args);
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

// "scheme:..." with a scheme of two or more characters (one letter is a
// drive).
bool isUrl(const std::string& s)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(QString::fromStdString(s)).hasMatch();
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

namespace platform {

void setShellOpenHandler(std::function<bool(const std::string&)> handler) { openHandler() = std::move(handler); }

void setProcessStartHandler(std::function<bool(const std::string&, const std::vector<std::string>&)> handler)
{
    startHandler() = std::move(handler);
}

}  // namespace platform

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
    // current directory.
    std::string path;
    bool relative = !(target.size() >= 2 && target[1] == ':') && target[0] != '\\' && target[0] != '/';
    if (relative && directory && *directory)
        path = platform::nativePath(platform::nativePath(directory) + "/" + target);
    else
        path = platform::nativePath(target);
    QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) {
        bool folderMissing = !path.empty() && !info.absoluteDir().exists();
        SetLastError(folderMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return result(folderMissing ? SE_ERR_PNF : SE_ERR_FNF);
    }
    if (info.isFile() && info.isExecutable()) {
        // A program runs with the parameters as its command line.
        std::vector<std::string> args;
        if (parameters && *parameters) {
            args = platform::splitCommandLine(std::string("x ") + parameters);
            args.erase(args.begin());
        }
        if (!startProcess(path, args)) {
            SetLastError(ERROR_BAD_FORMAT);
            return result(SE_ERR_NOASSOC);
        }
        return result(42);
    }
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
    if (!startProcess(program.toStdString(), args)) {
        SetLastError(ERROR_BAD_FORMAT);
        return ERROR_BAD_FORMAT;
    }
    return 33;
}
