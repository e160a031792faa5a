#include "common/system/display.h"

#include <string>
#include <string_view>

#include "common/system/system.h"

namespace tally {

namespace {

bool IsSet(const char* name) {
    const std::optional<std::string> value = system::EnvironmentValue(name);
    return value && !value->empty();
}

}  // namespace

bool DisplayAvailable() {
    const std::string chosen = system::EnvironmentValue("QT_QPA_PLATFORM").value_or("");
    std::string_view platform = chosen;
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
