// The whole system interface: basic types, the window manager, dialog
// templates, GDI, resources, the shell and automation.
#pragma once

#include "wintypes.h"
#include "winuser.h"
#include "dlgtemplate.h"

#if __has_include("wingdi.h")
#include "wingdi.h"
#endif
#if __has_include("winres.h")
#include "winres.h"
#endif
#if __has_include("winshell.h")
#include "winshell.h"
#endif
#if __has_include("oleauto.h")
#include "oleauto.h"
#endif
