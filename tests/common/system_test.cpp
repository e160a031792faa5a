/*
 * Checks the system layer where Windows and POSIX differ: device names, path separators and the
 * line written to standard error. The first two tests pass plain strings to the functions and keep
 * separate expectations per platform. The last one swaps the descriptor behind stderr for a file,
 * lets WriteErrorLine write, swaps the real one back and compares the bytes caught.
 */
#include "common/system.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/support/scratch_directory.h"

namespace tally {
namespace {

TEST(System, DeviceNamesAreWindowsOwn) {
    struct Case {
        std::string_view name;
        bool device;  // on Windows
    };
    // On Windows the part before the first dot decides, in either letter case and without its
    // trailing blank: nul.tar.gz and "CON .html" are devices, x.CON is not. COM and LPT are
    // ordinary names without a digit or with two, as LPT and COM10 show.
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
    // With no slash at all, the drive's colon at index 1 counts as the separator on Windows.
    EXPECT_EQ(system::LastSeparator("c:x.html"), 1u);
#else
    EXPECT_EQ(system::LastSeparator("out\\sub/x.html"), 7u);
    EXPECT_EQ(system::LastSeparator("out/sub\\x.html"), 3u);
    EXPECT_EQ(system::LastSeparator("c:x.html"), std::string_view::npos);
#endif
    EXPECT_EQ(system::LastSeparator("x.html"), std::string_view::npos);
}

#ifdef _WIN32
int Duplicate(int descriptor) { return _dup(descriptor); }
int DuplicateOnto(int descriptor, int onto) { return _dup2(descriptor, onto); }
void CloseDescriptor(int descriptor) { _close(descriptor); }
#else
int Duplicate(int descriptor) { return dup(descriptor); }
int DuplicateOnto(int descriptor, int onto) { return dup2(descriptor, onto); }
void CloseDescriptor(int descriptor) { close(descriptor); }
#endif

// What WriteErrorLine puts on standard error when that is a file opened as a redirection opens
// it (in text mode), as cron and the Task Scheduler have it.
std::string ErrorLineOf(std::string_view text) {
    const testing::ScratchDirectory scratch;
    std::fflush(stderr);
    // DuplicateOnto closes what stderr's descriptor referred to, so this copy is the only way back
    // to the real standard error.
    const int standardError = Duplicate(fileno(stderr));
    std::FILE* caught = std::fopen("stderr.txt", "w");
    if (standardError < 0 || caught == nullptr) return "cannot catch standard error";
    DuplicateOnto(fileno(caught), fileno(stderr));
    system::WriteErrorLine(text);
    DuplicateOnto(standardError, fileno(stderr));
    CloseDescriptor(standardError);
    std::fclose(caught);
    // Binary mode keeps CR LF as two bytes, so the checks can see which line ending was written.
    std::ifstream in("stderr.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(System, AnErrorLineCarriesNoControlBytes) {
    // A character named to turn the terminal red and ring its bell.
    const std::string line = ErrorLineOf("Cannot open file \x1B[31m\xD1\x07.html");
#ifdef _WIN32
    EXPECT_EQ(line, "Cannot open file \\x1B[31m\xD1\\x07.html\r\n");  // the ANSI text, 1251
#else
    EXPECT_EQ(line, "Cannot open file \\x1B[31m\xD0\xA1\\x07.html\n");  // in UTF-8
#endif
}

}  // namespace
}  // namespace tally
