// Paths (drive paths to native ones), command-line splitting and the
// narrow-string helpers.
#include "winshell.h"

#include <QDir>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// "\\server\share\...", "\\?\..." and "\\.\...": names of the network or of
// devices, which have no counterpart here. Two '/' alone start a native path.
bool isNetworkOrDevicePath(const std::string& path)
{
    // At least one of the two separators must be a backslash, so "//usr/bin" passes on as a native
    // path while "\\server" and "/\server" are caught.
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]) && (path[0] == '\\' || path[1] == '\\');
}

bool isDriveLetterPath(const std::string& path)
{
    // The cast matters because std::isalpha is undefined for negative values, which UTF-8 bytes
    // can be where char is signed.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Drive C:, the home folder: HOME, or, where HOME is unset or empty, the
// account's home in the password database, as GLib and every desktop
// program take it (Qt would take the root folder).
QString homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return QDir::cleanPath(QString::fromLocal8Bit(home));
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    int r;
    while ((r = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (r == 0 && found && found->pw_dir && *found->pw_dir)
        return QDir::cleanPath(QString::fromLocal8Bit(found->pw_dir));
    return QStringLiteral("/");
}

// The folders of a path on drive C:, "." and ".." resolved as the system
// resolves them: ".." at the root of the drive stays at the root, so no
// drive path leads out of the home folder.
std::string underDriveC(const std::string& rest)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j]))
            ++j;
        std::string part = rest.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string native = homeFolder().toStdString();
    for (const std::string& part : parts) {
        if (native.empty() || native.back() != '/')
            native += '/';
        native += part;
    }
    return native;
}

}  // namespace

// Gives an absolute native path, or "" when the name has no counterpart here. It works on the text
// alone and does not test that the file exists, so callers check that themselves.
std::string nativePath(const std::string& path)
{
    if (path.empty() || isNetworkOrDevicePath(path))
        return std::string();
    if (isDriveLetterPath(path)) {
        if (std::tolower(static_cast<unsigned char>(path[0])) != 'c')
            return std::string();  // no such drive
        // "c:file" is relative to C:'s current folder, which is its root.
        return underDriveC(path.substr(2));
    }
    // One leading backslash means the root of drive C:, hence the home folder, whereas a leading
    // '/' below is the native root. Doubled backslashes were already turned away above.
    if (path[0] == '\\')
        return underDriveC(path);
    QString native = QString::fromStdString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!native.startsWith(QLatin1Char('/')))
        native = QDir::currentPath() + QLatin1Char('/') + native;
    // cleanPath removes "." and ".." textually; ShellExecuteA depends on this when it compares the
    // result with its folder's prefix.
    return QDir::cleanPath(native).toStdString();
}

std::string nativePathError(const std::string& path)
{
    if (path.empty() || !nativePath(path).empty())
        return std::string();
    if (isNetworkOrDevicePath(path))
        return "\"" + path +
               "\" is a network or device path; only drive C: (the home folder) and the folders of "
               "this computer can be used.";
    // A drive letter other than C is the other case nativePath refuses, so path[0] is a letter
    // here.
    return "\"" + path + "\" is on drive " + char(std::toupper(static_cast<unsigned char>(path[0]))) +
           ":, which does not exist; only drive C: (the home folder) exists.";
}

std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    size_t i = 0, n = line.size();
    auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    while (i < n && blank(i))
        ++i;
    if (i >= n)
        return args;

    // The program name: quotes group, backslashes are plain characters.
    std::string program;
    // The closing quote ends the name even with no blank after it: "a"b gives the program a and
    // the argument b.
    if (line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"')
            program += line[i++];
        if (i < n)
            ++i;
    } else {
        while (i < n && !blank(i))
            program += line[i++];
    }
    args.push_back(program);

    // The arguments, by the C runtime's rules.
    while (true) {
        while (i < n && blank(i))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        // Blanks end an argument only outside quotes, and an unclosed quote runs to the end of the
        // line. An argument written as "" is still pushed, as an empty string.
        while (i < n && (quoted || !blank(i))) {
            if (line[i] == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Backslashes count as escapes only in front of a quote. Three and a quote give
                // one backslash and a literal quote; two give one backslash, and the quote then
                // opens or closes a group. This undoes what quoteArgument writes.
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg += '"';
                        ++i;
                    }
                    // An even count leaves the quote to the code below.
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                // Inside quotes a doubled quote is one literal quote and the group stays open, so
                // "a""b" yields a"b.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace platform

// ---------------------------------------------------------------- strings

LPSTR lstrcpyA(LPSTR dst, LPCSTR src)
{
    if (!dst || !src)
        return nullptr;
    return std::strcpy(dst, src);
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src)
{
    if (!dst || !src)
        return nullptr;
    return std::strcat(dst, src);
}
