// The application framework: the system interface, the base classes,
// strings and geometry, drawing, windows and dialogs, and automation.
#pragma once

#include "win.h"
#include "afxbase.h"
#include "afxstr.h"
#include "afxgdi.h"
#include "afxwnd.h"
#if __has_include("afxdisp.h")
#include "afxdisp.h"
#endif
