// The display check made before the Qt application exists. A local X display
// (":N", "unix:N", ":N.S") is its server's socket in /tmp/.X11-unix, also
// found in the abstract namespace; a display on another host is left to Qt to
// reach. A Wayland display is a socket named by WAYLAND_DISPLAY, relative to
// XDG_RUNTIME_DIR unless it is a path.
#include "user_display.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::user {

namespace {

// Connects to a Unix socket by path (abstract when the name starts with '\0').
bool socketAccepts(const std::string& name)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (name.empty() || name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.data(), name.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return accepted;
}

const char* nonEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool x11Reachable()
{
    const char* display = nonEmpty("DISPLAY");
    if (!display)
        return false;
    std::string text = display;
    std::string host = text.substr(0, text.rfind(':'));
    if (text.find(':') == std::string::npos)
        return false;
    if (!host.empty() && host != "unix")
        return true;  // over the network: Qt reaches it or says why
    std::string number = text.substr(text.rfind(':') + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::string path = "/tmp/.X11-unix/X" + number;
    return socketAccepts(path) || socketAccepts(std::string(1, '\0') + path);
}

bool waylandReachable()
{
    const char* display = nonEmpty("WAYLAND_DISPLAY");
    if (!display)
        return false;
    std::string path = display;
    if (path.front() != '/') {
        const char* runtime = nonEmpty("XDG_RUNTIME_DIR");
        if (!runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    return socketAccepts(path);
}

}  // namespace

bool graphicalDisplayReachable()
{
    std::string platform = nonEmpty("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    // The first platform named is the one Qt tries first; a list falls back
    // to the next, so any display will do then.
    std::string first = platform.substr(0, platform.find(';'));
    first = first.substr(0, first.find(':'));
    if (first == "xcb" && platform.find(';') == std::string::npos)
        return x11Reachable();
    if ((first == "wayland" || first == "wayland-egl") && platform.find(';') == std::string::npos)
        return waylandReachable();
    if (!first.empty() && first != "xcb" && first.rfind("wayland", 0) != 0)
        return true;  // offscreen, minimal, vnc...: no display needed
    return x11Reachable() || waylandReachable();
}

}  // namespace platform::user
