#include <cstdlib>
#include <cstring>

#include "generator/headless.h"

namespace {

// Qt's offscreen platform stands for "no screen": chosen explicitly, or by default when neither an
// X11 nor a Wayland display is set.
bool Headless() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') return std::strcmp(platform, "offscreen") == 0;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
}

}  // namespace

int main() {
    if (Headless()) return tally::RunHeadless();
    // The window comes next.
    return tally::RunHeadless();
}
