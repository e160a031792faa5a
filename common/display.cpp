#include "common/display.h"

#include <cstdlib>
#include <string_view>

namespace tally {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayAvailable() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    std::string_view platform = chosen != nullptr ? chosen : "";
    // Options follow a colon; a list of platforms to try is separated by semicolons, and the
    // first one decides.
    platform = platform.substr(0, platform.find_first_of(":;"));
    if (platform == "offscreen" || platform == "minimal" || platform == "minimalegl") return false;
    if (platform == "xcb") return IsSet("DISPLAY");
    if (platform.starts_with("wayland")) return IsSet("WAYLAND_DISPLAY");
    if (!platform.empty()) return true;  // a framebuffer, VNC or a desktop system's own platform
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
#endif
}

}  // namespace tally
