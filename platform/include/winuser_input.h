// Mouse and keyboard: mouse tracking, button and key state, virtual keys,
// the cursor.
#pragma once

#include "wintypes.h"

// ---- mouse tracking ----
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
// Combined with the kind of tracking to stop: TME_CANCEL | TME_LEAVE ends a leave request.
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

typedef struct tagTRACKMOUSEEVENT {
    // The caller sets this to sizeof(TRACKMOUSEEVENT) before the call.
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

// ---- mouse and key state ----
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Key codes are plain numbers, unlike the MK_ bits that mouse messages combine: the middle button
// is 0x04 here but 0x10 as MK_MBUTTON.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_APPS 0x5D
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79

// ---- functions: input ----
BOOL GetCursorPos(LPPOINT pt);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The high bit of the result means that the key is down, which makes the SHORT negative; the low
// bit is the toggle state.
SHORT GetKeyState(int virtKey);
// A request is used up by the WM_MOUSELEAVE it produces, so ask again when the pointer returns.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme);
