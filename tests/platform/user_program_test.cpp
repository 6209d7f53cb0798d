// The Qt platform a program starts on: X first in a Wayland session that has
// an X server, Wayland when that server cannot be reached, and whatever the
// user names or Qt chooses otherwise.
#include "user_hooks.h"

#include <gtest/gtest.h>

TEST(UserProgram, WaylandSessionsWithAnXServerStartOnX)
{
    const struct {
        const char* named;
        const char* wayland;
        const char* x11;
        const char* chosen;
    } cases[] = {
        {nullptr, "wayland-0", ":0", "xcb;wayland"},  // GNOME or KDE on Wayland, with Xwayland
        {"", "wayland-0", ":1", "xcb;wayland"},       // named empty: as not named
        {nullptr, "wayland-0", nullptr, ""},          // no X server: Qt's Wayland
        {nullptr, "wayland-0", "", ""},
        {nullptr, nullptr, ":0", ""},  // an X session: Qt's own choice (X)
        {"", "", ":0", ""},
        {"wayland", "wayland-0", ":0", ""},  // the user's choice stands
        {"xcb", "wayland-0", ":0", ""},
        {"offscreen", nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.named ? c.named : "(unset)") + " / " + (c.wayland ? c.wayland : "(unset)") + " / " +
                     (c.x11 ? c.x11 : "(unset)"));
        EXPECT_EQ(platform::user::preferredQtPlatform(c.named, c.wayland, c.x11), c.chosen);
    }
}
