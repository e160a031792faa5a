#include "common/system.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tally {
namespace {

TEST(System, DeviceNamesAreWindowsOwn) {
    struct Case {
        std::string_view name;
        bool device;  // on Windows
    };
    const Case cases[] = {
        {"CON", true},       {"con", true},         {"Nul", true},        {"PRN", true},
        {"aux", true},       {"COM1", true},        {"com9", true},       {"LPT1", true},
        {"lPt9", true},      {"CON.html", true},    {"nul.tar.gz", true}, {"LPT9.x", true},
        {"CON .html", true}, {"CONIN$", true},      {"PRN.", true},       {"Ann", false},
        {"CONSOLE", false},  {"ACON", false},       {"COM10", false},     {"LPT", false},
        {"COMA", false},     {"Com1x.html", false}, {"x.CON", false},     {"", false},
        {".html", false},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(system::IsDeviceName(c.name), c.device) << c.name;
#else
        EXPECT_FALSE(system::IsDeviceName(c.name)) << c.name;  // POSIX has no such names
#endif
    }
}

TEST(System, TheSeparatorsOfANameAreTheSystemsOwn) {
#ifdef _WIN32
    EXPECT_EQ(system::LastSeparator("out\\sub/x.html"), 7u);
    EXPECT_EQ(system::LastSeparator("out/sub\\x.html"), 7u);
    EXPECT_EQ(system::LastSeparator("c:x.html"), 1u);
#else
    EXPECT_EQ(system::LastSeparator("out\\sub/x.html"), 7u);
    EXPECT_EQ(system::LastSeparator("out/sub\\x.html"), 3u);
    EXPECT_EQ(system::LastSeparator("c:x.html"), std::string_view::npos);
#endif
    EXPECT_EQ(system::LastSeparator("x.html"), std::string_view::npos);
}

}  // namespace
}  // namespace tally
