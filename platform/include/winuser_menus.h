// Menus: item flags, system commands, and the functions that build, query
// and run menus.
#pragma once

#include "wintypes.h"

// ---- menus and system commands ----
#define MF_STRING 0x00000000L
// A flag of value 0 cannot be tested with &; an item is enabled when neither MF_GRAYED nor
// MF_DISABLED is set.
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_BITMAP 0x00000004L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_OWNERDRAW 0x00000100L
// Makes the id or position argument a zero-based index; without this bit it is a command id.
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L

#define SC_SIZE 0xF000
// The low four bits of WM_SYSCOMMAND's wParam are used by the system, so mask with 0xFFF0 before
// comparing: 0xF012 & 0xFFF0 is SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_CONTEXTHELP 0xF180
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE

#define TPM_LEFTALIGN 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_RETURNCMD 0x0100L

// ---- functions: menus ----
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
#define AppendMenu AppendMenuA
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
#define InsertMenu InsertMenuA
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuStringA(HMENU menu, UINT id, LPSTR text, int maxCount, UINT flags);
#define GetMenuString GetMenuStringA
BOOL IsMenu(HMENU menu);
