// The window manager's interface: messages, window and control styles,
// notifications, records passed with messages, and the functions that
// create, drive and destroy windows, dialogs, timers and menus.
//
// It gathers the headers of each concern, each of which can also be included
// on its own: messages, window styles, windows, painting, input, controls,
// dialogs, menus.
#pragma once

#include "wintypes.h"
#include "winuser_messages.h"
#include "winuser_styles.h"
#include "winuser_windows.h"
#include "winuser_paint.h"
#include "winuser_input.h"
#include "winuser_controls.h"
#include "winuser_dialogs.h"
#include "winuser_menus.h"
