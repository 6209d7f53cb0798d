// Shared between the shell_*.cpp sources: what the desktop knows about
// default applications.
#pragma once

#include <string>

namespace platform::shell {

// The Exec line of the desktop's default application for a MIME type
// ("text/html", "x-scheme-handler/https"), or "" when there is none.
std::string defaultAppExec(const std::string& mimeType);

}  // namespace platform::shell
