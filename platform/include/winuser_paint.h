// Painting windows: paint requests and the paint record, owner-drawn
// controls, and the colour requests of controls.
#pragma once

#include "wintypes.h"

// ---- owner draw ----
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    // What caused the request, while itemState tells how the item looks now. paintOwnerDrawn
    // always passes ODA_DRAWENTIRE here.
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    // For a button, paintOwnerDrawn deletes this context as soon as the parent's WM_DRAWITEM
    // handler returns, so the handler must not keep it.
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// ---- colour requests (the framework's WM_CTLCOLOR codes) ----
#define CTLCOLOR_MSGBOX 0
// These codes follow the order of the WM_CTLCOLOR messages from WM_CTLCOLORMSGBOX on: 0x0132 +
// CTLCOLOR_STATIC (6) is 0x0138, WM_CTLCOLORSTATIC.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#define CTLCOLOR_MAX 7

// ---- records ----
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background still has to be erased by the painting code.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// ---- functions: painting ----
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Belongs in WM_PAINT, and each call needs its EndPaint with the same record.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
