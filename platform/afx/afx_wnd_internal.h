// What the pieces of CWnd share among themselves: the framework's hooks into
// the window manager and the safe reading of a window object's handle.
#pragma once

#include "afxwin.h"

namespace afx {

// Installs, once, the framework's message filter (the PreTranslateMessage
// chain) and its creation hook (attaching the object being created).
void installHooks();

// A handle read through a pointer that may be NULL.
HWND safeHandle(const CWnd* p);

}  // namespace afx
