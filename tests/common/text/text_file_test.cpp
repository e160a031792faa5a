#include "common/text/text_file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif
#ifdef __linux__
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#endif
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/base/cp1251.h"
#include "common/base/failure.h"
#include "tests/support/gtest_extra.h"
#include "tests/support/scratch_directory.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using testing::FailureOf;

// Each test works in a fresh directory of its own, made the working directory because the
// programs take relative names from there.
class TextFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(scratch_.Path().empty()); }
    void TearDown() override {
        // A test may have closed the folder; it must still be removed.
        std::error_code ignored;
        fs::permissions(scratch_.Path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    static void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Entries() const { return EntriesOf(scratch_.Path()); }
    static std::set<std::string> EntriesOf(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    testing::ScratchDirectory scratch_;
};

// Where a folder cannot be locked itself, the file that stands for its lock while one holds it.
#ifdef _WIN32
constexpr const char* kLockFile = ".tallyhall.lock";
#else
constexpr const char* kLockFile = "";
#endif

// Whether files can be written here without a name until they are whole.
bool HasUnnamedFiles() { return static_cast<bool>(system::CreateUnnamedBeside("probe")); }

std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "\r\n\r\r\n\n" + bytes;
}

TEST_F(TextFiles, BytesWrittenReadBackIdentically) {
    const std::string bytes = AllByteValues();
    WriteFileBytes("all.bin", bytes);
    EXPECT_EQ(Get("all.bin"), bytes);
    EXPECT_EQ(ReadFileBytes("all.bin"), bytes);

    WriteFileBytes("empty.txt", "");
    EXPECT_TRUE(fs::exists("empty.txt"));
    EXPECT_EQ(ReadFileBytes("empty.txt"), "");
    EXPECT_EQ(ReadLineFile("empty.txt").Count(), 0u);
}

TEST_F(TextFiles, ALineFileWithCrLfBreaksRoundTripsUnchanged) {
    const std::string text = "\xEF\xBB\xBFline one\r\n\r\n \xE0\xE1 \r\nlast";
    Put("in.txt", text);
    const LineList lines = ReadLineFile("in.txt");
    EXPECT_EQ(lines.Line(0), "\xEF\xBB\xBFline one");  // a byte-order mark is part of line 0
    WriteLineFile("out.txt", lines);
    EXPECT_EQ(Get("out.txt"), text);
}

TEST_F(TextFiles, ReadingALineFileInPiecesSplitsAsReadingItWhole) {
    // The file is read in pieces of 1 MB: breaks and CR LF pairs that straddle a piece's edge,
    // and a line longer than the packed length, must split as the whole text does.
    const std::size_t piece = std::size_t{1} << 20;
    std::string text = std::string(piece - 1, 'a') + "\r\n" + "b\r" + std::string(piece - 5, 'c') +
                       "\r\r\n" + std::string(9u << 20, 'd') + "\n\re";
    std::uint32_t seed = 7;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char* pieces[] = {"x", "yy", "\r", "\n", "\r\n", "zzzzzzzzzzzz"};
        text += pieces[(seed >> 16) % 6];
    }
    Put("big.scp", text);
    const LineList fromFile = ReadLineFile("big.scp");
    const LineList whole = LineList::FromBytes(text);
    ASSERT_EQ(fromFile.Count(), whole.Count());
    for (std::size_t i = 0; i < whole.Count(); ++i) {
        ASSERT_EQ(fromFile.Line(i), whole.Line(i)) << "line " << i;
    }
    EXPECT_EQ(fromFile.Line(0).size(), piece - 1);
    EXPECT_EQ(fromFile.Line(1), "b");
    EXPECT_EQ(fromFile.Line(3), "");
    EXPECT_EQ(fromFile.Line(4).size(), 9u << 20);
    EXPECT_EQ(fromFile.EndsWithBreak(), whole.EndsWithBreak());
    EXPECT_EQ(fromFile.LongestLine(), std::size_t{9} << 20);
    EXPECT_EQ(ReadFileBytes("big.scp"), text);
}

TEST_F(TextFiles, WritingReplacesTheWholeFileAndLeavesNoOtherFile) {
    Put("page.html", std::string(5000, 'o'));
    WriteFileBytes("page.html", "new");
    EXPECT_EQ(Get("page.html"), "new");
    WriteFileBytes("other.html", "x");
    EXPECT_EQ(Entries(), (std::set<std::string>{"page.html", "other.html"}));
}

TEST_F(TextFiles, AnyNameTheFileSystemTakesCanBeWritten) {
    // The longest name a directory entry may have; the temporary file beside it must not need a
    // longer one. Also through a directory part, as the output directory gives it.
    const std::string longest(255, 'n');
    fs::create_directory("out");
    for (const std::string& name : {longest, "out/" + longest}) {
        WriteFileBytes(name, "page");
        EXPECT_EQ(Get(name), "page") << name.size();
        WriteFileBytes(name, "again");
        EXPECT_EQ(Get(name), "again") << name.size();
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{longest, "out"}));
    EXPECT_THROW_MSG(WriteFileBytes(longest + "n", "x"), Failure,
                     "Cannot create file " + longest + "n");
}

TEST_F(TextFiles, ReadingAMissingFileOrADirectoryCannotOpen) {
    EXPECT_THROW_MSG(ReadFileBytes("missing.txt"), Failure, "Cannot open file missing.txt");
    EXPECT_THROW_MSG(ReadLineFile("no dir/missing.txt"), Failure,
                     "Cannot open file no dir/missing.txt");
    EXPECT_THROW_MSG(ReadFileBytes(""), Failure, "Cannot open file ");
    fs::create_directory("folder");
    EXPECT_THROW_MSG(ReadLineFile("folder"), Failure, "Cannot open file folder");
    EXPECT_THROW_MSG(ReadLineFile("."), Failure, "Cannot open file .");
}

TEST_F(TextFiles, WritingWhereNoFileCanBeCreatedFailsAndLeavesNothing) {
    fs::create_directory("folder");
    EXPECT_THROW_MSG(WriteFileBytes("no dir/x.html", "x"), Failure,
                     "Cannot create file no dir/x.html");
    EXPECT_THROW_MSG(WriteFileBytes("folder", "x"), Failure, "Cannot create file folder");
    EXPECT_THROW_MSG(WriteLineFile("folder/", LineList()), Failure, "Cannot create file folder/");
    EXPECT_THROW_MSG(WriteFileBytes("", "x"), Failure, "Cannot create file ");
    EXPECT_TRUE(fs::is_directory("folder"));
    EXPECT_TRUE(fs::is_empty("folder"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"folder"}));
}

TEST_F(TextFiles, LeftoverTemporaryFilesAreRemovedFromTheFolderOfTheNameAndNothingElse) {
    // Left by a run stopped half-way, a moment ago: another in each folder, lest one be taken for
    // the other.
    const auto leftoverIn = [](const std::string& folder) {
        return folder.empty() ? ".tallyhall-123.tmp" : ".tallyhall-4567.tmp";
    };
    // What only looks like it.
    const std::vector<std::string> lookalikes = {
        ".tallyhall-x.tmp", "tallyhall-1.tmp", ".tallyhall-1.tmpx", ".tallyhall-.tmp", "TOP.html"};
    struct Case {
        std::string name;
        std::string folder;       // where the cleanup must look
        std::string otherFolder;  // where it must not
    };
    const Case cases[] = {
        {"out/TOP.html", "out/", ""}, {"TOP.html", "", "out/"}, {"outTOP.html", "", "out/"}};
    for (const Case& c : cases) {
        fs::create_directory("out");
        for (const std::string folder : {"", "out/"}) {
            for (const std::string& name : lookalikes) Put(folder + name, "x");
            Put(folder + leftoverIn(folder), "x");
            // The private folder of a file killed before its rename, and one that holds more.
            fs::create_directory(folder + ".tallyhall-77.dir");
            Put(folder + ".tallyhall-77.dir/page.tmp", "x");
            fs::create_directory(folder + ".tallyhall-78.dir");
            Put(folder + ".tallyhall-78.dir/page.tmp", "x");
            Put(folder + ".tallyhall-78.dir/other.txt", "x");
            fs::create_directory(folder + ".tallyhall-7.tmp");
#ifndef _WIN32
            fs::create_symlink("TOP.html", folder + ".tallyhall-9.tmp");
#endif
        }
        std::set<std::string> expected = EntriesOf(c.folder + ".");
        const std::set<std::string> other = EntriesOf(c.otherFolder + ".");
        {
            // While another writer stands in the folder, its temporary files may be in the making.
            const system::FolderLock writing = system::LockFolderOf(c.name, false);
            ASSERT_TRUE(writing);
            RemoveLeftoverTemporaryFiles(c.name);
            std::set<std::string> left = EntriesOf(c.folder + ".");
            left.erase(kLockFile);
            EXPECT_EQ(left, expected) << c.name << ", held by another";
        }
        RemoveLeftoverTemporaryFiles(c.name);
        expected.erase(leftoverIn(c.folder));
        expected.erase(".tallyhall-77.dir");
        EXPECT_EQ(EntriesOf(c.folder + "."), expected) << c.name;
        EXPECT_EQ(EntriesOf(c.otherFolder + "."), other) << c.name;
        for (const std::string& name : Entries()) fs::remove_all(name);
    }
    RemoveLeftoverTemporaryFiles(
        "missing/TOP.html");  // a folder that cannot be listed is no failure
}

// A fault the system may meet, planted through the system layer's seam, and what the write must
// then say and leave behind. Every case is tried for a new file and for one it replaces.
struct WriteFault {
    const char* description;
    system::Call call;
    system::Fault fault;
    Durability durability;
    const char* message;  // the first line, as ever; "Cannot create file " is followed by the name
    const char* step;     // what the reason says before the system's words
    bool newFilesToo = true;  // false: a new file may be written without the call
};

void PrintTo(const WriteFault& c, std::ostream* out) { *out << c.description; }

class WriteFaults : public TextFiles, public ::testing::WithParamInterface<WriteFault> {
  protected:
    void TearDown() override {
        system::ClearPlantedFaults();
        TextFiles::TearDown();
    }
};

TEST_P(WriteFaults, SayWhyAndLeaveTheFormerFileWholeAndNoTemporaryFile) {
    const WriteFault& c = GetParam();
    for (const bool replacing : {false, true}) {
        if (!replacing && !c.newFilesToo) continue;
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        fs::create_directory("out");
        if (replacing) Put("out/page.html", "the former bytes");
        system::PlantFault(c.call, c.fault);
        try {
            WriteFileBytes("out/page.html", "the new bytes", c.durability);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            const std::string message = c.message;
            EXPECT_EQ(failure.Message(),
                      message == "Cannot create file " ? message + "out/page.html" : message);
            // A failed write names its file on the reason's line; a failed creation in its message.
            const std::string file = message == "Cannot create file " ? "" : "out/page.html: ";
            EXPECT_EQ(failure.Reason(), file + c.step + system::ReasonOf(c.fault));
        }
        system::ClearPlantedFaults();
        const bool inPlace = c.call == system::Call::kSyncDirectory;
        std::set<std::string> left = EntriesOf("out");
        if (inPlace) {
            // The file is in place; only the promise that it survives a power cut is broken.
            EXPECT_EQ(Get("out/page.html"), "the new bytes");
        } else if (replacing) {
            EXPECT_EQ(Get("out/page.html"), "the former bytes");
        } else {
            EXPECT_EQ(left, std::set<std::string>{}) << "a failed new file leaves nothing";
        }
        left.erase("page.html");
        EXPECT_EQ(left, std::set<std::string>{}) << "no temporary file";
        fs::remove_all("out");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WriteFaults,
    ::testing::Values(
        WriteFault{"a full disk", system::Call::kWrite, system::Fault::kDiskFull,
                   Durability::kWhole, "Stream write error", ""},
        WriteFault{"a full disk, durable", system::Call::kWrite, system::Fault::kDiskFull,
                   Durability::kDurable, "Stream write error", ""},
        WriteFault{"a disk that cannot keep the file", system::Call::kSync,
                   system::Fault::kDiskError, Durability::kDurable, "Stream write error",
                   "bringing the file to the disk: "},
        WriteFault{"a disk that cannot keep the folder's entry", system::Call::kSyncDirectory,
                   system::Fault::kDiskError, Durability::kDurable, "Stream write error",
                   "bringing the folder's entry to the disk: "},
        WriteFault{"what was written lost on closing", system::Call::kClose,
                   system::Fault::kDiskFull, Durability::kWhole, "Stream write error", ""},
        WriteFault{"a folder that takes no file", system::Call::kCreate, system::Fault::kDenied,
                   Durability::kWhole, "Cannot create file ", ""},
        // A new file is named at once where the system has unnamed files.
        WriteFault{"a rename refused", system::Call::kReplace, system::Fault::kDenied,
                   Durability::kWhole, "Cannot create file ", "", false}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.description)) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

#ifdef _WIN32
// A page another program holds open or locked (a virus scanner, an indexer, a web server), refused
// with the very errors a real Windows gives (Wine reports a hold otherwise): the write waits for
// it and replaces it, and only a hold past its patience fails, keeping the former page. Any other
// refusal fails at once.
TEST_F(TextFiles, AHeldPageIsWaitedForAsWindowsReportsTheHold) {
    using system::Fault;
    for (const Fault fault : {Fault::kSharingViolation, Fault::kLockViolation, Fault::kDenied}) {
        SCOPED_TRACE(system::ReasonOf(fault));
        Put("page.html", "the former bytes");
        system::PlantFault(system::Call::kReplace, fault, 0, 3);
        WriteFileBytes("page.html", "the new bytes", Durability::kWhole);
        EXPECT_EQ(system::CallsMade(system::Call::kReplace), 4);
        EXPECT_EQ(Get("page.html"), "the new bytes");
        system::ClearPlantedFaults();
    }
    Put("page.html", "the former bytes");
    system::PlantFault(system::Call::kReplace, Fault::kSharingViolation);
    EXPECT_THROW(WriteFileBytes("page.html", "the new bytes", Durability::kWhole), Failure);
    EXPECT_GT(system::CallsMade(system::Call::kReplace), 4);
    EXPECT_EQ(Get("page.html"), "the former bytes");
    system::ClearPlantedFaults();
    system::PlantFault(system::Call::kReplace, Fault::kDiskFull, 0, 1);
    EXPECT_THROW(WriteFileBytes("page.html", "the new bytes", Durability::kWhole), Failure);
    EXPECT_EQ(system::CallsMade(system::Call::kReplace), 1);
    system::ClearPlantedFaults();
}
#endif

// A read the system refuses says so, with the system's words for why, through every reader.
TEST_F(TextFiles, AFailedReadSaysWhy) {
    Put("list.txt", "a line\r\n");
    const struct {
        const char* description;
        system::Call call;
        system::Fault fault;
    } faults[] = {
        {"a file that cannot be opened", system::Call::kOpenForReading, system::Fault::kDenied},
        {"a disk that fails while read", system::Call::kRead, system::Fault::kDiskError},
    };
    LineFileCache cache;
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"ReadFileBytes", [] { ReadFileBytes("list.txt"); }},
        {"ReadLineFile", [] { ReadLineFile("list.txt"); }},
        {"ReadSettledLineFile", [] { ReadSettledLineFile("list.txt"); }},
        {"LineFileCache", [&] { cache.Read("list.txt"); }},
    };
    for (const auto& c : faults) {
        for (const auto& [reader, read] : readers) {
            SCOPED_TRACE(std::string(c.description) + ", " + reader);
            system::PlantFault(c.call, c.fault);
            try {
                read();
                ADD_FAILURE() << "no failure";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.Message(), "Cannot open file list.txt");
                EXPECT_EQ(failure.Reason(), system::ReasonOf(c.fault));
            }
            system::ClearPlantedFaults();
        }
    }
}

#ifndef _WIN32
// Permissions, processes, FIFOs and names on disk as POSIX has them.

// Runs body in a child process and returns the text it returned, or a note of how the child
// failed: for what a test must not do to its own process (limits, another user).
template <typename Body>
std::string InChildProcess(Body&& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string result = body();
        const ssize_t written = write(pipeEnds[1], result.data(), result.size());
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 3);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended abnormally";
    return result;
}

// Writes bytes to name in a child process whose files may not grow past limit bytes, so that the
// write falls short the way a full disk makes it. Returns the failure message the child met.
std::string WriteWithFileSizeLimit(const std::string& name, const std::string& bytes,
                                   rlim_t limit) {
    return InChildProcess([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        return FailureOf([&] { WriteFileBytes(name, bytes); });
    });
}

TEST_F(TextFiles, AShortWriteFailsAndLeavesTheFormerFileWhole) {
    const std::string former = "the former page\r\n";
    // One write larger than any buffer, and one that only the final flush can fail.
    for (const auto& [size, limit] : {std::pair<std::size_t, rlim_t>{1 << 20, 4096},
                                      std::pair<std::size_t, rlim_t>{600, 100}}) {
        Put("TOP.html", former);
        EXPECT_EQ(WriteWithFileSizeLimit("TOP.html", std::string(size, 'n'), limit),
                  "Stream write error")
            << size;
        EXPECT_EQ(Get("TOP.html"), former);
        EXPECT_EQ(Entries(), (std::set<std::string>{"TOP.html"}));

        fs::remove("TOP.html");
        EXPECT_EQ(WriteWithFileSizeLimit("TOP.html", std::string(size, 'n'), limit),
                  "Stream write error");
        EXPECT_TRUE(Entries().empty()) << "a short write of a new file leaves nothing";
    }
}

TEST_F(TextFiles, ReplacingAFileKeepsItsPermissions) {
    Put("page.html", "former");
    fs::permissions("page.html", fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read);
    WriteFileBytes("page.html", "new");
    EXPECT_EQ(fs::status("page.html").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// What tells whether a file was written again: its identity and its time.
std::pair<ino_t, std::int64_t> IdentityAndTime(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(stat(name.c_str(), &status), 0) << name;
    return {status.st_ino,
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

TEST_F(TextFiles, APageThatAlreadyReadsSoIsLeftAsItIsAndAnyOtherIsReplaced) {
    Put("page.html", "the same page\r\n");
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "page.html", longAgo, 0), 0);
    const auto before = IdentityAndTime("page.html");

    WriteFileBytes("page.html", "the same page\r\n");
    EXPECT_EQ(IdentityAndTime("page.html"), before) << "the same bytes: left as it is";

    // Saved settings are always written, even unchanged: the operator asked for it.
    WriteFileBytes("page.html", "the same page\r\n", Durability::kDurable);
    EXPECT_NE(IdentityAndTime("page.html"), before);

    for (const std::string other : {"the same page\r\r", "the same page\r\n!", ""}) {
        const auto former = IdentityAndTime("page.html");
        WriteFileBytes("page.html", other);
        EXPECT_EQ(Get("page.html"), other);
        EXPECT_NE(IdentityAndTime("page.html"), former) << "replaced by \"" << other << '"';
    }

    // A page longer than the pieces it is compared in: the same, then other in its last byte.
    std::string large(40000, 'x');
    Put("large.html", large);
    ASSERT_EQ(utimensat(AT_FDCWD, "large.html", longAgo, 0), 0);
    const auto largeBefore = IdentityAndTime("large.html");
    WriteFileBytes("large.html", large);
    EXPECT_EQ(IdentityAndTime("large.html"), largeBefore);
    large.back() = 'y';
    WriteFileBytes("large.html", large);
    EXPECT_EQ(Get("large.html"), large);
    EXPECT_NE(IdentityAndTime("large.html"), largeBefore);
    EXPECT_EQ(Entries(), (std::set<std::string>{"large.html", "page.html"}));
}

TEST_F(TextFiles, ANewPageGetsTheRightsOfAnyNewFile) {
    const mode_t mask = umask(027);
    WriteFileBytes("new.html", "x");
    umask(mask);
    EXPECT_EQ(fs::status("new.html").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Get("new.html"), "x");
}

// Runs body in a child process as a user whom permissions bind: the child of a superuser becomes
// "nobody" (after handing the working directory's entries named in owned to that user). Returns
// what body returned, or a note of how the child failed.
template <typename Body>
std::string AsUnprivilegedUser(Body&& body, const std::vector<std::string>& owned = {}) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0) {
        // The test's own folder is private to its maker; the other user must reach into it.
        std::error_code error;
        fs::permissions(".", fs::perms::others_exec, fs::perm_options::add, error);
        if (error) return "cannot open the folder to others";
        for (const std::string& name : owned) {
            if (chown(name.c_str(), kNobody, kNobody) != 0) return "chown failed";
        }
    }
    return InChildProcess([&] {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            return std::string("could not become another user");
        }
        return body();
    });
}

TEST_F(TextFiles, AReadOnlyFileIsNotReplaced) {
    Put("locked.html", "former");
    fs::permissions("locked.html",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(
        AsUnprivilegedUser([] { return FailureOf([] { WriteFileBytes("locked.html", "new"); }); },
                           {"locked.html"}),
        "Cannot create file locked.html");
    EXPECT_EQ(Get("locked.html"), "former");
    EXPECT_EQ(Entries(), (std::set<std::string>{"locked.html"}));
}

TEST_F(TextFiles, AClosedFolderTakesNoNewPageButItsWritablePagesAreWrittenInPlace) {
    // A web root prepared so: the folder belongs to another user, the pages to the one who ranks.
    fs::create_directory("webroot");
    Put("webroot/TOP.html", std::string(5000, 'o'));
    // A link named like a page, to a file the user who ranks may write: never written through.
    Put("target.html", "someone's");
    fs::create_symlink("../target.html", "webroot/link.html");
    fs::permissions("webroot", fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    const auto closeFolder = [] {
        // Without the superuser, the same user's folder is closed by taking its write right.
        if (geteuid() != 0)
            fs::permissions("webroot", fs::perms::owner_write, fs::perm_options::remove);
    };
    closeFolder();
    const std::string outcome = AsUnprivilegedUser(
        [] {
            return FailureOf([] { WriteFileBytes("webroot/TOP.html", "new page"); }) + "|" +
                   FailureOf([] { WriteFileBytes("webroot/new.html", "x"); }) + "|" +
                   FailureOf([] { WriteFileBytes("webroot/link.html", "x"); });
        },
        {"webroot/TOP.html", "target.html"});
    fs::permissions("webroot", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(outcome,
              "(none)|Cannot create file webroot/new.html|Cannot create file webroot/link.html");
    EXPECT_EQ(Get("webroot/TOP.html"), "new page");
    EXPECT_EQ(Get("target.html"), "someone's");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator("webroot")) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"TOP.html", "link.html"}));
}

#ifdef __linux__
TEST_F(TextFiles, AWriteKilledHalfWayLeavesNoTemporaryFile) {
    if (!HasUnnamedFiles()) GTEST_SKIP() << "no unnamed files here";
    const std::string former(1 << 20, 'o');
    struct Case {
        Durability durability;
        // Killed once the bytes are on the disk, or once the file has its temporary name for the
        // rename, else in the middle of writing them.
        std::optional<DiskEvent> at;
    };
    for (const Case& c :
         {Case{Durability::kWhole, std::nullopt}, Case{Durability::kDurable, std::nullopt},
          Case{Durability::kDurable, DiskEvent::kFileSynced},
          Case{Durability::kWhole, DiskEvent::kNamed}}) {
        SCOPED_TRACE(c.at ? static_cast<int>(*c.at) : -1);
        Put("TOP.html", former);
        const pid_t child = fork();
        if (child == 0) {
            if (c.at) {
                static DiskEvent killedAt;
                killedAt = *c.at;
                WatchDiskEvents([](DiskEvent event, const std::string&) {
                    if (event == killedAt) kill(getpid(), SIGKILL);
                });
            } else {
                // The write that crosses the limit raises SIGXFSZ, and that a SIGKILL.
                std::signal(SIGXFSZ, [](int) { kill(getpid(), SIGKILL); });
                const rlimit fileSize{1 << 16, 1 << 16};
                setrlimit(RLIMIT_FSIZE, &fileSize);
            }
            try {
                WriteFileBytes("TOP.html", std::string(8 << 20, 'n'), c.durability);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(Get("TOP.html"), former);
        std::set<std::string> left = Entries();
        left.erase("TOP.html");
        if (c.at == DiskEvent::kNamed) {
            // Killed in the moment of the rename: the temporary name stands, with the permissions
            // of the page, in a folder nobody else may enter, so no web server serves it, and the
            // next run removes it.
            ASSERT_EQ(left.size(), 1u);
            const std::string leftover = *left.begin();
            EXPECT_EQ(fs::symlink_status(leftover).type(), fs::file_type::directory) << leftover;
            EXPECT_EQ(fs::status(leftover).permissions(), fs::perms::owner_all) << leftover;
            const std::string file = leftover + "/page.tmp";
            EXPECT_EQ(fs::status(file).permissions(), fs::status("TOP.html").permissions());
            EXPECT_EQ(AsUnprivilegedUser([&] {
                          const int descriptor = open(file.c_str(), O_RDONLY);
                          return std::string(descriptor < 0 ? "refused" : "read");
                      }),
                      "refused");
            RemoveLeftoverTemporaryFiles("TOP.html");
            left = Entries();
            left.erase("TOP.html");
        }
        EXPECT_EQ(left, std::set<std::string>{});
    }
}

// Writes bytes to name in a child process where no file's permissions can be changed, as on a
// file system without permissions of its own. Returns the failure message the child met.
std::string WriteWherePermissionsCannotBeChanged(const std::string& name,
                                                 const std::string& bytes) {
    return InChildProcess([&] {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            return std::string("no system-call filter");
        }
        return FailureOf([&] { WriteFileBytes(name, bytes); });
    });
}

TEST_F(TextFiles, AFileWhosePermissionsCannotBeKeptIsNotReplaced) {
    const mode_t mask = umask(022);
    Put("ours.html", "former");  // the permissions any new file gets: nothing to change
    Put("private.html", "former");
    fs::permissions("private.html", fs::perms::owner_read | fs::perms::owner_write);
    const std::string ours = WriteWherePermissionsCannotBeChanged("ours.html", "new");
    const std::string other = WriteWherePermissionsCannotBeChanged("private.html", "new");
    umask(mask);
    if (ours == "no system-call filter") GTEST_SKIP() << ours;
    EXPECT_EQ(ours, "(none)");
    EXPECT_EQ(Get("ours.html"), "new");
    EXPECT_EQ(other, "Cannot create file private.html");
    EXPECT_EQ(Get("private.html"), "former");
    EXPECT_EQ(fs::status("private.html").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Entries(), (std::set<std::string>{"ours.html", "private.html"}));
}
#endif

// A file another program rewrites in place while it is read, as a game server does with its save.
// The test clock lets the pause of a read pass at once, the writer doing its work in it.
class RewrittenWhileRead : public TextFiles {
  protected:
    void TearDown() override {
        system::UseSystemClock();
        system::ClearPlantedFaults();
        TextFiles::TearDown();
    }
    static fs::file_time_type LongAgo() {
        return fs::file_time_type::clock::now() - std::chrono::hours(1);
    }
    // What the writer does in every pause, and how often it did.
    static inline void (*writer)() = nullptr;
    static inline int pauses = 0;
    static void UseTestClockWith(void (*inPause)()) {
        writer = inPause;
        pauses = 0;
        system::UseTestClock([] {
            ++pauses;
            if (writer != nullptr) writer();
        });
    }
};

// The stamp tells a rewritten file even when the writer put its modification time back.
TEST_F(RewrittenWhileRead, AReadIsWholeOnlyWhileTheWholeStampIsUnchanged) {
    struct Case {
        const char* description;
        void (*change)();
        bool whole;
    };
    const Case cases[] = {
        {"unchanged", [] {}, true},
        {"rewritten, as long",
         [] { std::ofstream("save", std::ios::binary | std::ios::in) << "THE SAVE"; }, false},
        {"grown", [] { std::ofstream("save", std::ios::binary | std::ios::app) << "more"; }, false},
        {"given other rights",
         [] { fs::permissions("save", fs::perms::owner_read, fs::perm_options::replace); }, false},
    };
    for (const Case& c : cases) {
        Put("save", "the save");
        fs::last_write_time("save", LongAgo());
        const system::File file = system::OpenForReading("save");
        ASSERT_TRUE(file);
        const std::optional<system::FileStamp> before = file.Stamp();
        const fs::file_time_type modified = fs::last_write_time("save");
        c.change();
        if (!c.whole) fs::last_write_time("save", modified);
        EXPECT_EQ(StillAsRead(file, before), c.whole) << c.description;
        fs::permissions("save", fs::perms::owner_all, fs::perm_options::replace);
    }
}

// A writer that empties the file first and fills it after: an empty file, however old, may be
// about to be filled, so the read waits to see.
TEST_F(RewrittenWhileRead, AnEmptyFileIsReadAgainAfterAPauseHoweverOld) {
    Put("save", "");
    fs::last_write_time("save", LongAgo());
    const system::File file = system::OpenForReading("save");
    const std::optional<system::FileStamp> before = file.Stamp();
    UseTestClockWith([] { std::ofstream("save", std::ios::binary | std::ios::app) << "filled"; });
    EXPECT_FALSE(StillAsRead(file, before));
    EXPECT_EQ(pauses, 1);
}

// A file that changes in every pause is read kReadAttempts times, then given up on.
TEST_F(RewrittenWhileRead, AFileThatKeepsChangingIsReadAsOftenAsAllowedThenGivenUpOn) {
    // Its time in the future, as another machine's clock may give it: no pause is skipped.
    static const auto rewrite = [] {
        static int version = 0;
        Put("save", std::string(static_cast<std::size_t>(++version), 'v'));
        fs::last_write_time("save", fs::file_time_type::clock::now() + std::chrono::hours(1));
    };
    rewrite();
    UseTestClockWith(rewrite);
    system::CountCalls();
    EXPECT_THROW_MSG(ReadSettledLineFile("save"), Failure, "save changed while it was read");
    EXPECT_EQ(system::CallsMade(system::Call::kOpenForReading), kReadAttempts);
}

TEST_F(TextFiles, OnlyRegularFilesAreReadAndAFifoDoesNotBlock) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    Put("real.txt", "a\r\nb");
    fs::create_symlink("real.txt", "link.txt");
    EXPECT_THROW_MSG(ReadLineFile("pipe"), Failure, "Cannot open file pipe");
    EXPECT_THROW_MSG(ReadFileBytes("pipe"), Failure, "Cannot open file pipe");
    EXPECT_THROW_MSG(ReadLineFile("/dev/zero"), Failure, "Cannot open file /dev/zero");
    EXPECT_EQ(ReadLineFile("link.txt").Line(1), "b");  // a link is followed to its file
    // A FIFO in the place of a page is refused too, rather than waited on or replaced.
    EXPECT_THROW_MSG(WriteFileBytes("pipe", "x"), Failure, "Cannot create file pipe");
    EXPECT_TRUE(fs::is_fifo("pipe"));
}

TEST_F(TextFiles, NamesAreWrittenInUtf8AndReadBackByTheir1251Text) {
    // 1251 bytes as the settings and the save file give them, and the name on disk.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0.html", "Светлана.html"},
        {"a\x98z.html", "a\xC2\x98z.html"},
        {"Old Tom.html", "Old Tom.html"},
        {"plain.html", "plain.html"},
        {"\xC2\xFB\xE2\xEE\xE4/x.html", "Вывод/x.html"},
    };
    fs::create_directory("Вывод");
    for (const auto& [text, onDisk] : names) {
        WriteFileBytes(text, "bytes \xD1\x98 stay");
        EXPECT_EQ(Get(onDisk), "bytes \xD1\x98 stay") << onDisk;
        EXPECT_EQ(ReadFileBytes(text), "bytes \xD1\x98 stay") << onDisk;
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"Светлана.html", "a\xC2\x98z.html", "Old Tom.html",
                                                "plain.html", "Вывод"}));
    // Messages keep the name as it was given.
    EXPECT_THROW_MSG(ReadFileBytes("\xD4.txt"), Failure, "Cannot open file \xD4.txt");
}

#else
// What Windows does its own way: files held open by other programs, devices, ANSI names.

// A file another program has open, as Windows keeps it: shared with nobody.
class HeldOpen {
  public:
    explicit HeldOpen(const std::string& name)
        : handle_(CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    ~HeldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

TEST_F(TextFiles, AReadOnlyFileIsNotReplaced) {
    Put("locked.html", "former");
    fs::permissions("locked.html", fs::perms::owner_read);  // the read-only attribute
    EXPECT_THROW_MSG(WriteFileBytes("locked.html", "new"), Failure,
                     "Cannot create file locked.html");
    EXPECT_EQ(Get("locked.html"), "former");
    EXPECT_EQ(Entries(), (std::set<std::string>{"locked.html"}));
    fs::permissions("locked.html", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(TextFiles, APageAnotherProgramHoldsOpenIsNotReplacedAndStaysWhole) {
    fs::create_directory("out");
    Put("out/TOP.html", "former");
    {
        const HeldOpen held("out/TOP.html");
        ASSERT_TRUE(held);
        EXPECT_THROW_MSG(WriteFileBytes("out/TOP.html", "new page"), Failure,
                         "Cannot create file out/TOP.html");
    }
    EXPECT_EQ(Get("out/TOP.html"), "former");
    EXPECT_EQ(Entries(), (std::set<std::string>{"out"}));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator("out")) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"TOP.html"})) << "no temporary file is left";
    // Once the other program lets go, the next run replaces it.
    WriteFileBytes("out/TOP.html", "new page");
    EXPECT_EQ(Get("out/TOP.html"), "new page");
}

TEST_F(TextFiles, OnlyRegularFilesAreReadNotDevices) {
    for (const char* device : {"NUL", "nul.txt", "CON", "Com1"}) {
        EXPECT_THROW_MSG(ReadLineFile(device), Failure, std::string("Cannot open file ") + device);
        EXPECT_THROW_MSG(ReadFileBytes(device), Failure, std::string("Cannot open file ") + device);
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{}));
}

// The name a 1251 text is on disk: its letters as code page 1251 reads them, whatever code page
// the machine's ANSI functions speak (an English Windows would make "Ñâåòëàíà" of "Светлана").
std::wstring NameOnDisk(const std::string& text) {
    std::wstring wide;
    for (const char c : text) wide.push_back(Cp1251ToUnicode(static_cast<unsigned char>(c)));
    return wide;
}

TEST_F(TextFiles, NamesReachTheDiskInTheLettersOf1251) {
    // 1251 bytes as the settings and the save file give them.
    const std::string folder = "\xC2\xFB\xE2\xEE\xE4";
    const std::vector<std::string> names = {
        "\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0.html",
        "Old Tom.html",
        folder + "/x.html",
    };
    ASSERT_TRUE(fs::create_directory(fs::path(NameOnDisk(folder))));
    for (const std::string& name : names) {
        WriteFileBytes(name, "bytes \xD1\x98 stay");
        std::ifstream in(fs::path(NameOnDisk(name)), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes \xD1\x98 stay")
            << name;
        EXPECT_EQ(ReadFileBytes(name), "bytes \xD1\x98 stay") << name;
    }
    std::set<std::wstring> entries;
    for (const auto& entry : fs::directory_iterator(".")) {
        entries.insert(entry.path().filename().wstring());
    }
    EXPECT_EQ(entries,
              (std::set<std::wstring>{L"\u0421\u0432\u0435\u0442\u043B\u0430\u043D\u0430.html",
                                      L"Old Tom.html", L"\u0412\u044B\u0432\u043E\u0434"}));
    // Messages keep the name as it was given.
    EXPECT_THROW_MSG(ReadFileBytes("\xD4.txt"), Failure, "Cannot open file \xD4.txt");
}
#endif

std::vector<std::pair<DiskEvent, std::string>>& DiskEvents() {
    static std::vector<std::pair<DiskEvent, std::string>> events;
    return events;
}

TEST_F(TextFiles, ADurableWriteReachesTheDiskBeforeAndAfterItsRename) {
    DiskEvents().clear();
    WatchDiskEvents(
        [](DiskEvent event, const std::string& name) { DiskEvents().emplace_back(event, name); });
    WriteFileBytes("page.html", "page");
    WriteFileBytes("setup.txt", "settings", Durability::kDurable);
    WatchDiskEvents(nullptr);
    ASSERT_EQ(DiskEvents().size(), 4u);
    EXPECT_EQ(DiskEvents()[0], std::make_pair(DiskEvent::kReplaced, std::string("page.html")));
    // The temporary file is synced before it replaces the file, the folder after.
    EXPECT_EQ(DiskEvents()[1].first, DiskEvent::kFileSynced);
    EXPECT_NE(DiskEvents()[1].second, "setup.txt");
    EXPECT_EQ(DiskEvents()[2], std::make_pair(DiskEvent::kReplaced, std::string("setup.txt")));
    EXPECT_EQ(DiskEvents()[3],
              std::make_pair(DiskEvent::kDirectorySynced, std::string("setup.txt")));
    EXPECT_EQ(Get("setup.txt"), "settings");
}

int& TemporaryNamesSeen() {
    static int seen = 0;
    return seen;
}

TEST_F(TextFiles, NoReaderListsATemporaryNameWhileAFileIsWrittenWithoutOne) {
    if (!HasUnnamedFiles()) GTEST_SKIP() << "no unnamed files here";
    Put("page.html", "former");
    Put("setup.txt", "former");
    DiskEvents().clear();
    TemporaryNamesSeen() = 0;
    // Each event comes when the bytes are written (and synced), or when the file is in place.
    WatchDiskEvents([](DiskEvent event, const std::string& name) {
        if (event == DiskEvent::kNamed) return;  // the moment of the rename, of its own test
        DiskEvents().emplace_back(event, name);
        for (const auto& entry : fs::directory_iterator(".")) {
            if (entry.path().filename().string().starts_with(".tallyhall-")) ++TemporaryNamesSeen();
        }
    });
    WriteFileBytes("page.html", "page");
    WriteFileBytes("setup.txt", "settings", Durability::kDurable);
    WriteFileBytes("top.cfg", "new settings", Durability::kDurable);
    WatchDiskEvents(nullptr);
    EXPECT_EQ(DiskEvents().size(), 7u);
    EXPECT_EQ(TemporaryNamesSeen(), 0);
    EXPECT_EQ(Entries(), (std::set<std::string>{"page.html", "setup.txt", "top.cfg"}));
}

}  // namespace
}  // namespace tally
