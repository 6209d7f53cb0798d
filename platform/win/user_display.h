// Whether the program can reach a graphical display before Qt is started:
// Qt's own answer to a missing display is a page of advice and an abort.
#pragma once

namespace platform::user {

// False when the Qt platform that will be used needs a display and none can
// be reached: neither DISPLAY nor WAYLAND_DISPLAY is set, or the servers they
// name do not accept a connection. A platform that needs no display
// (QT_QPA_PLATFORM=offscreen, say) always has one.
bool graphicalDisplayReachable();

}  // namespace platform::user
