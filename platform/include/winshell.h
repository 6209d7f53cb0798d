// Shell, process start, a read-only registry view, paths and string helpers.
//
// Paths: a drive path such as c:\dir\file.ext (any case, '\' or '/') names a
// file of the native file system through platform::nativePath. Drive C: is
// the user's home folder; there are no other drives.
//
// Shell "open" hands a URL or an existing file to the desktop's default
// handler (through "gio open"); a file is always opened by its handler, never
// run, and a URL is always one argument of the handler. Only well-known
// schemes and schemes the desktop has a handler for make URLs: "ab:cd.txt" is
// a file name. WinExec starts a program without a shell, its command line
// split into arguments by the C runtime's quoting rules.
//
// The registry is a read-only view of what the desktop knows:
//   HKEY_CLASSES_ROOT\.htm, \.html        default value "htmlfile"
//   HKEY_CLASSES_ROOT\htmlfile\shell\open\command
//                                         the default application for
//                                         text/html as a command line with "%1",
//                                         each argument quoted as WinExec
//                                         splits it
// Both are missing when the desktop has no default application for HTML.
#pragma once

#include "wintypes.h"

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

// ---- ShellExecute results (<= 32 are errors) ----
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
#define ShellExecute ShellExecuteA

// Starts a program. Returns a value greater than 31 on success,
// ERROR_FILE_NOT_FOUND (2) when the program does not exist, 11 when it cannot
// be run, 0 when the command line is empty.
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

// ---- registry (read only) ----
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef DWORD ACCESS_MASK;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

// Opens a key of the view. Asking for more than read access gives
// ERROR_ACCESS_DENIED; a missing key ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
#define RegOpenKeyEx RegOpenKeyExA
#define RegOpenKey RegOpenKeyA
// The default value of hKey\lpSubKey (lpSubKey may be NULL or empty).
// *lpcbData is the buffer size in, the bytes stored (with the NUL) out; a
// short buffer gives ERROR_MORE_DATA and the size needed; a NULL buffer only
// gives the size. A key without a default value reads as "".
LONG RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);
#define RegQueryValue RegQueryValueA
// A value of an open key by name (NULL or "" is the default value).
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
#define RegQueryValueEx RegQueryValueExA
LONG RegCloseKey(HKEY hKey);

// ---- strings (narrow strings are UTF-8, the ANSI code page here) ----
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
#define lstrcpy lstrcpyA
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
#define lstrcat lstrcatA

// Generic-text names, narrow.
#ifndef _T
#define _T(x) x
#endif
#ifndef _TEXT
#define _TEXT(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif

namespace platform {

// Maps a drive path to a native path: "c:\dir\f.ext" and "C:/dir/f.ext" give
// "$HOME/dir/f.ext"; a path starting with '\' is on drive C: as well; ".."
// at the root of the drive stays at the root ("c:\..\x" is "$HOME/x"); a
// relative name resolves against the current directory; a native absolute
// path ("/...") stays. '\' becomes '/'. Another drive letter gives "" (the
// platform has no such drive), and so do network and device paths
// ("\\server\share\x", "\\?\c:\x").
std::string nativePath(const std::string& path);

// Why nativePath gives "" for a path, as a sentence for the person who typed
// it; "" when the path maps (or is empty).
std::string nativePathError(const std::string& path);

// Splits a command line into program and arguments by the C runtime's rules:
// blanks separate arguments, double quotes group, 2n backslashes before a
// quote give n backslashes and a quote that toggles grouping, 2n+1 give n
// backslashes and a literal quote, other backslashes are literal, and "" in a
// group is a literal quote. The program name (first element) ends at the
// closing quote or the first blank, with no backslash rules.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// Quotes one argument so that splitCommandLine gives it back whole: as it is
// when it has no blank, tab or quote and is not empty, else in quotes with
// the quotes and the backslashes before them escaped.
std::string quoteArgument(const std::string& argument);

// Test hook, replacing the desktop's answer.
// The desktop's default application for a MIME type as a desktop-entry Exec
// line ("prog --flag %u"), or "" for none.
void setDefaultAppQuery(std::function<std::string(const std::string& mimeType)> query);

}  // namespace platform
