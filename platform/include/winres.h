// Modules and resources: the program's own module and the resources compiled
// into it (bitmaps, icon groups, strings, version information), icons and
// cursors, library loading, the last-error value.
//
// The program's resources live in Qt's resource system:
//   bitmaps      ":/res/bitmaps/<id>.bmp"   (BMP files)
//   icon groups  ":/res/icons/<id>.ico"     (ICO files, one or more images)
// Strings and the version information are registered from C++ at start-up
// (RegisterStringResource, RegisterVersionResource). Named (non-integer)
// resources use the name in place of the number.
//
// The platform has one system module, the help program "winhlp32.exe" in the
// Windows directory, whose cursor resource 106 is the desktop's pointing-hand
// cursor. Otherwise LoadLibrary only finds modules that the program
// registered itself (platform::registerModule), so a program that tries to
// borrow a resource of another system program fails cleanly.
#pragma once

#include "wintypes.h"

#include <string>

// ---- resource types ----
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// ---- stock icons (LoadIcon with a NULL module) ----
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// ---- system cursors (LoadCursor with a NULL module) ----
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// ---- LoadImage ----
#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#endif
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_SHARED 0x00008000

// ---- error codes (GetLastError) ----
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif
#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif

DWORD GetLastError();
// The pseudo handle that names the calling process.
HANDLE GetCurrentProcess();
void SetLastError(DWORD dwErrCode);

// ---- modules ----
// NULL gives the program's own module; a name gives a registered module
// (matched by file name or by path, without regard to case), else NULL.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
#define GetModuleHandle GetModuleHandleA
// Loads the system's help program or a registered module (a reference count
// per module); any other path gives NULL with the last error
// ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
#define LoadLibrary LoadLibraryA
BOOL FreeLibrary(HMODULE hLibModule);
// The path of the executable for NULL or the program's module, the
// registered path for a registered module. Returns the length copied
// (without the NUL); a short buffer receives a truncated, terminated path
// and the result is nSize with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
#define GetModuleFileName GetModuleFileNameA
// The system directory of the platform: "C:\Windows" (which nativePath
// maps to the Windows folder in the user's home folder). Returns the length,
// or the size needed (with the NUL) when the buffer is too small.
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
#define GetWindowsDirectory GetWindowsDirectoryA
#define GetSystemDirectory GetSystemDirectoryA

// ---- resources ----
// Finds a resource of the program's module: RT_BITMAP, RT_GROUP_ICON,
// RT_STRING (the block of id / 16 + 1, as the system numbers them) and
// RT_VERSION. The handle only says that it exists.
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
#define FindResource FindResourceA

// A new bitmap from the module's bitmap resource (integer ids use their low
// 16 bits). NULL with ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
#define LoadBitmap LoadBitmapA
// The shared icon of an icon group of the module (loaded once, never
// destroyed), or a stock icon for a NULL module (IDI_*).
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
#define LoadIcon LoadIconA
// A system cursor for a NULL module (IDC_*), or a cursor resource of a
// module (only registered modules have cursors). Shared; NULL when missing.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
#define LoadCursor LoadCursorA
// IMAGE_BITMAP, IMAGE_ICON (an icon at the size asked, or the group's
// default size with 0,0 / LR_DEFAULTSIZE) and IMAGE_CURSOR from the module.
#define LoadImage LoadImageA
// A private copy of an icon or cursor; destroy it with DestroyIcon /
// DestroyCursor.
HICON CopyIcon(HICON hIcon);
#define CopyCursor(pcur) ((HCURSOR)CopyIcon((HICON)(pcur)))
// Destroys a private icon or cursor; shared ones stay (TRUE either way).
BOOL DestroyIcon(HICON hIcon);
BOOL DestroyCursor(HCURSOR hCursor);

// Copies string resource uID into the buffer (cut to cchBufferMax - 1 bytes,
// never in the middle of a character) and returns its length; 0 when the
// string does not exist.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
#define LoadString LoadStringA

// ---- registration of the program's resources (from C++ at start-up) ----
void RegisterStringResource(UINT id, const char* text);

// One entry of a version resource's string table (name, value).
typedef struct tagVERSIONSTRING_DATA {
    const char* name;
    const char* value;
} VERSIONSTRING_DATA;

// The program's version resource: file and product versions ("1, 0, 0, 1"),
// the language block of its string table ("040904b0") and the table.
// The data must stay alive for the life of the program (static data).
void RegisterVersionResource(const char* fileVersion, const char* productVersion, const char* languageBlock,
                             const VERSIONSTRING_DATA* strings, int count);

// Reads the version resource of a module as the system's version queries
// do: "\\StringFileInfo\\<block>\\<name>" gives a string of the table;
// "\\FileVersion" and "\\ProductVersion" give the versions. FALSE when
// missing.
BOOL VerQueryResourceString(HMODULE hModule, LPCSTR lpSubBlock, LPCSTR* lplpValue);

// ---- the framework's module handles ----
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// The module that holds a resource: the program's module.
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

namespace platform {

// Adds a directory searched before ":/res" for the program's bitmaps and
// icon groups (<dir>/bitmaps/<id>.bmp, <dir>/icons/<id>.ico). For tests and
// tools; the shipped program uses its compiled-in resources.
void addResourceDirectory(const std::string& dir);
void clearResourceDirectories();

// Registers a module under a path (a drive path or a native one), so that
// LoadLibrary of that path succeeds, and returns its handle.
HMODULE registerModule(const std::string& path);
// Gives a registered module a cursor resource: a copy of an existing cursor.
void registerModuleCursor(HMODULE module, UINT id, HCURSOR cursor);
// Forgets a registered module (its handles become invalid).
void unregisterModule(HMODULE module);

}  // namespace platform
