#include "common/system/system.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/cp1251.h"
#include "tests/support/scratch_directory.h"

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

#ifdef _WIN32
int Duplicate(int descriptor) { return _dup(descriptor); }
int DuplicateOnto(int descriptor, int onto) { return _dup2(descriptor, onto); }
void CloseDescriptor(int descriptor) { _close(descriptor); }
#else
int Duplicate(int descriptor) { return dup(descriptor); }
int DuplicateOnto(int descriptor, int onto) { return dup2(descriptor, onto); }
void CloseDescriptor(int descriptor) { close(descriptor); }
#endif

// What writing puts on standard error when that is a file opened as a redirection opens it (in
// text mode), as cron and the Task Scheduler have it. The file lies in the folder given, which
// writing may leave.
template <typename Writing>
std::string StandardErrorOf(const std::filesystem::path& folder, Writing&& writing) {
    const std::filesystem::path file = folder / "stderr.txt";
    std::fflush(stderr);
    const int standardError = Duplicate(fileno(stderr));
    std::FILE* caught = std::fopen(file.string().c_str(), "w");
    if (standardError < 0 || caught == nullptr) return "cannot catch standard error";
    DuplicateOnto(fileno(caught), fileno(stderr));
    writing();
    std::fflush(stderr);
    DuplicateOnto(standardError, fileno(stderr));
    CloseDescriptor(standardError);
    std::fclose(caught);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ErrorLineOf(std::string_view text) {
    const testing::ScratchDirectory scratch;
    return StandardErrorOf(scratch.Path(), [&] { system::WriteErrorLine(text); });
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

TEST(System, AnErrorLineOfArgumentsCarriesNoControlBytes) {
    const testing::ScratchDirectory scratch;
    // A folder named on the command line to set the terminal's title, ring its bell, and hold
    // bytes that are no text of the system's encoding.
#ifdef _WIN32
    // The arguments are 1251 here, where 0x85 is a letter of its own (an ellipsis).
    const std::string line = StandardErrorOf(
        scratch.Path(), [] { system::WriteArgumentsErrorLine("-C \x1B]0;x\x07 \xD1\x85"); });
    EXPECT_EQ(line, "-C \\x1B]0;x\\x07 \xD1\x85\r\n");
#else
    const std::string line = StandardErrorOf(scratch.Path(), [] {
        system::WriteArgumentsErrorLine(
            "-C \x1B]0;x\x07 \xFF\xC0\xAF \xD0\xA1 \xC2\x85 \xED\xA0\x80 \xE2\x82");
    });
    // A Cyrillic letter stays; a C1 control, an overlong form, a surrogate and a cut character do
    // not.
    EXPECT_EQ(line,
              "-C \\x1B]0;x\\x07 \\xFF\\xC0\\xAF \xD0\xA1 \\xC2\\x85 \\xED\\xA0\\x80 "
              "\\xE2\\x82\n");
#endif
}

// "Светлана" in code page 1251, and as every other program names it: the system's own letters
// whatever code page the machine has.
const std::string kCyrillic = "\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0";
const std::filesystem::path kCyrillicOnDisk(u8"\u0421\u0432\u0435\u0442\u043B\u0430\u043D\u0430");

TEST(System, A1251NameIsTheSameFileForEveryCall) {
    const testing::ScratchDirectory scratch;
    const std::string page = kCyrillic + ".html";
    std::filesystem::path pageOnDisk = kCyrillicOnDisk;
    pageOnDisk += ".html";
    bool exists = true;
    system::File created = system::CreateNew("new.tmp", exists);
    ASSERT_TRUE(created);
    ASSERT_TRUE(created.Write("page"));
    ASSERT_TRUE(created.Close());
    ASSERT_TRUE(system::Replace("new.tmp", page, false));
    EXPECT_TRUE(std::filesystem::is_regular_file(pageOnDisk));

    EXPECT_TRUE(system::ProbeWriteTarget(page).exists);
    EXPECT_TRUE(system::OpenForReading(page));
    EXPECT_TRUE(system::OpenForRewriting(page));
    EXPECT_TRUE(system::StampOf(page));
    system::CreateNew(page, exists);
    EXPECT_TRUE(exists);
    EXPECT_EQ(system::ListDirectoryOf(page, kCyrillic.substr(0, 1)),
              std::vector<std::string>{page});
    EXPECT_TRUE(system::Remove(page));
    EXPECT_FALSE(std::filesystem::exists(pageOnDisk));
}

TEST(System, AStampTellsAnotherStateOfTheFile) {
    const testing::ScratchDirectory scratch;
    std::ofstream("save", std::ios::binary) << "first";
    const std::optional<system::FileStamp> first = system::StampOf("save");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 5u);
    EXPECT_EQ(system::OpenForReading("save").Stamp(), first);
    // Written just now: a change within the same clock tick could keep the stamp.
    EXPECT_FALSE(system::ChangedLongAgo(*first));
    system::FileStamp longAgo = *first;
    longAgo.modified = longAgo.changed = 0;
    EXPECT_TRUE(system::ChangedLongAgo(longAgo));

    std::ofstream("save", std::ios::binary | std::ios::app) << " and more";
    EXPECT_NE(system::StampOf("save"), first);
    std::ofstream("other", std::ios::binary) << "first";
    ASSERT_TRUE(system::Replace("other", "save", false));
    const std::optional<system::FileStamp> replaced = system::StampOf("save");
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->file, first->file);

    std::filesystem::create_directory("folder");
    EXPECT_FALSE(system::StampOf("folder"));
    EXPECT_FALSE(system::StampOf("missing"));
}

TEST(System, AViewShowsTheFileInPlaceAndZerosWhereAWriterCutItShort) {
    const testing::ScratchDirectory scratch;
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i) bytes += "LINE=" + std::to_string(i) + "\r\n";
    std::ofstream("save", std::ios::binary) << bytes;
    std::ofstream("empty", std::ios::binary) << "";
    EXPECT_FALSE(system::ViewFile(system::OpenForReading("empty")));
    EXPECT_FALSE(system::ViewFile(system::File()));

    system::File file = system::OpenForReading("save");
    std::optional<system::FileView> torn(system::ViewFile(file));
    const system::FileView& view = *torn;
#ifdef _WIN32
    // Only files on a disk of the machine are viewed, which Wine's drives may not be.
    if (!view) GTEST_SKIP() << "no view of a file on this drive";
#endif
    ASSERT_TRUE(view);
    EXPECT_EQ(view.Bytes(), bytes);
    // Released bytes are read again from the system's cache.
    view.Release(0, bytes.size());
    EXPECT_EQ(view.Bytes(), bytes);
    EXPECT_FALSE(view.Shortened());
    {
        // Another view of the same file at once is a view of its own.
        const system::FileView other = system::ViewFile(system::OpenForReading("save"));
        ASSERT_TRUE(other);
        EXPECT_EQ(other.Bytes(), bytes);
    }
#ifndef _WIN32
    // A writer empties the file and writes a little: the reader goes on without a fault, seeing
    // zeros where the file no longer reaches, and is told.
    view.Release(0, bytes.size());
    ASSERT_EQ(::truncate("save", 0), 0);
    std::ofstream("save", std::ios::binary | std::ios::app) << "NEW\r\n";
    const std::string_view seen = view.Bytes();
    EXPECT_EQ(seen.substr(0, 5), "NEW\r\n");
    EXPECT_EQ(seen.substr(100000, 8), std::string(8, '\0'));
    EXPECT_EQ(seen.substr(seen.size() - 8), std::string(8, '\0'));
    EXPECT_TRUE(view.Shortened());
#endif
    // The next view, of the file as it is now, is whole: a torn read is no mark on the views
    // that come after it.
    torn.reset();
    file = system::File();
    const system::FileView again = system::ViewFile(system::OpenForReading("save"));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again.Shortened());
}

TEST(System, AnAppendingFileIsMadeWhenMissingAndGrowsAtItsEndWhateverElseWrites) {
    const testing::ScratchDirectory scratch;
    system::File first = system::OpenForAppending("log");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Size(), 0u);
    system::File second = system::OpenForAppending("log");
    ASSERT_TRUE(second);
    EXPECT_TRUE(first.Write("one "));
    EXPECT_TRUE(second.Write("two "));
    EXPECT_TRUE(first.Write("three"));
    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.Close());
    std::ifstream log("log", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "one two three");
    EXPECT_EQ(system::OpenForAppending("log").Size(), 13u);

    std::filesystem::create_directory("folder");
    EXPECT_FALSE(system::OpenForAppending("folder"));
#ifndef _WIN32
    std::ofstream("target", std::ios::binary) << "the operator's";
    std::filesystem::create_symlink("target", "link");
    EXPECT_FALSE(system::OpenForAppending("link"));
    std::ifstream target("target", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "the operator's");
#endif
}

TEST(System, ChangeDirectoryEntersTheFolderOrSaysWhyNot) {
    const testing::ScratchDirectory scratch;
    std::filesystem::create_directory(kCyrillicOnDisk);
    // What the command line gives for that folder: the system's own name on POSIX, 1251 on Windows.
#ifdef _WIN32
    const std::string cyrillic = kCyrillic;
#else
    const std::string cyrillic = Cp1251ToUtf8(kCyrillic);
#endif
    struct Case {
        std::string directory;
        bool entered;
        std::string line;  // the start of what standard error shows
    };
    const std::vector<Case> cases = {
        {cyrillic, true, ""},
        {"missing", false, "test: cannot change to directory missing: "},
#ifdef _WIN32
        // The command line reads "C:\Shard\ranking\" as ending in a quote.
        {cyrillic + "\"", true, ""},
        // What the command line gives for a letter 1251 lacks.
        {"C:\\?", false,
         "test: cannot change to directory C:\\?: its name holds a character that code page 1251 "
         "lacks"},
#endif
    };
    for (const Case& c : cases) {
        std::filesystem::current_path(scratch.Path());
        bool entered = false;
        const std::string line = StandardErrorOf(
            scratch.Path(), [&] { entered = system::ChangeDirectory("test", c.directory); });
        EXPECT_EQ(entered, c.entered) << c.directory;
        EXPECT_EQ(line.substr(0, c.line.size()), c.line) << c.directory;
        if (c.entered) {
            EXPECT_EQ(std::filesystem::current_path(), scratch.Path() / kCyrillicOnDisk)
                << c.directory;
        }
    }
}

// A run as root is told who else owns the folder its pages would land in, by the fifth line of
// setup.txt: the part before its last separator, the working directory without one.
TEST(System, ARunAsRootKnowsWhoElseOwnsThePagesFolder) {
    const testing::ScratchDirectory scratch;
    std::filesystem::current_path(scratch.Path());
    std::filesystem::create_directory("mine");
    std::filesystem::create_directory("theirs");
    bool root = false;
#ifndef _WIN32
    root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown("theirs", 65534, 65534), 0);
    }
#endif
    struct Case {
        std::string outputPrefix;
        std::string folder;  // empty: nobody else's
    };
    const std::string here = Utf8ToCp1251(std::filesystem::current_path().string());
    const std::vector<Case> cases = {
        {"mine/", ""},
        {"", ""},
        {"missing/", ""},
        {"theirs/", root ? here + "/theirs" : ""},
        // Without the trailing separator the last part starts the page names.
        {"theirs/top", root ? here + "/theirs" : ""},
        {here + "/theirs/", root ? here + "/theirs" : ""},
    };
    for (const Case& c : cases) {
        const auto owner = system::OtherOwnerOfOutputForRoot(c.outputPrefix);
        if (c.folder.empty()) {
            EXPECT_FALSE(owner) << c.outputPrefix;
            continue;
        }
        ASSERT_TRUE(owner) << c.outputPrefix;
        EXPECT_EQ(owner->folder, c.folder) << c.outputPrefix;
        EXPECT_EQ(owner->workingDirectory, here) << c.outputPrefix;
        EXPECT_TRUE(owner->user == "nobody" || owner->user == "65534") << owner->user;
    }
}

}  // namespace
}  // namespace tally

namespace tally::system {
namespace {

constexpr std::int64_t kSecond = 1000000000;

TEST(System, ALocalDayAndTimeFollowTheCalendarOfTheSystem) {
    // Noon UTC a day later is the next day in any time zone.
    for (const std::int64_t day : {0, 10956, 20820, -1}) {
        const std::int64_t noon = (day * 86400 + 43200) * kSecond;
        EXPECT_EQ(LocalDay(noon + 86400 * kSecond), LocalDay(noon) + 1) << day;
    }
#ifndef _WIN32
    struct Zone {
        const char* tz;
        std::int64_t seconds;  // since 1970, UTC
        std::int64_t day;
        const char* text;
    };
    const Zone zones[] = {
        {"UTC0", 0, 0, "1970-01-01 00:00:00"},
        {"UTC0", -1, -1, "1969-12-31 23:59:59"},
        {"UTC0", 86399, 0, "1970-01-01 23:59:59"},
        {"VLA-10", 14 * 3600 - 1, 0, "1970-01-01 23:59:59"},
        {"VLA-10", 14 * 3600, 1, "1970-01-02 00:00:00"},
        {"NYC5", 4 * 3600, -1, "1969-12-31 23:00:00"},
        {"MSK-3", std::int64_t{1798930698}, 20821, "2027-01-03 01:58:18"},
    };
    const std::optional<std::string> former = EnvironmentValue("TZ");
    for (const Zone& zone : zones) {
        ::setenv("TZ", zone.tz, 1);
        ::tzset();
        EXPECT_EQ(LocalDay(zone.seconds * kSecond), zone.day) << zone.tz << " " << zone.seconds;
        EXPECT_EQ(LocalTimeText(zone.seconds * kSecond + kSecond / 2), zone.text)
            << zone.tz << " " << zone.seconds;
    }
    if (former) {
        ::setenv("TZ", former->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
#endif
}

}  // namespace
}  // namespace tally::system
