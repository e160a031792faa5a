/*
 * Checks the log that runs append to: its exact bytes, its change-over once it grows past a limit,
 * and how an unshown failure is found in its text. The tests that touch the disk work in a scratch
 * directory, read the log back as raw bytes and compare its lines with the time stamps cut off,
 * since those follow the clock. Which failure the window shows is checked on fixed texts. The last
 * test joins both sides: a failing run writes the log, and its failure is no longer found once it
 * is noted as shown.
 */
#include "generator/core/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generator/core/headless.h"
#include "tests/support/scratch_directory.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps CR LF as two bytes on Windows; a file that cannot be opened gives an empty
    // string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The lines of a log without their moments ("2027-01-03 00:10:00 ").
std::vector<std::string> Texts(const std::string& log) {
    std::vector<std::string> texts;
    std::size_t at = log.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < log.size()) {
        const std::size_t end = log.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // EXPECT_NE does not end the function, and npos + 2 would wrap round to 1, so without this
        // break the search would start again near the beginning.
        if (end == std::string::npos) break;
        const std::string line = log.substr(at, end - at);
        EXPECT_GT(line.size(), 20u);
        EXPECT_EQ(line[4], '-');
        EXPECT_EQ(line[13], ':');
        // The stamp is 19 characters and a blank, so the text starts at 20; a continuation line
        // keeps its own two leading blanks.
        texts.push_back(line.substr(20));
        at = end + 2;
    }
    return texts;
}

TEST(RunLog, EachRunAppendsItsLinesInUtf8AndItsStatusAfterOneByteOrderMark) {
    testing::ScratchDirectory scratch;
    AppendRunLog("tallyhall-run",
                 {RunLogLine("tallyhall-run: Cannot open file \xD1\xE2.txt."),
                  RunLogLine("  No such file or directory")},
                 1);
    AppendRunLog("tallyhall-run", {}, 0);
    const std::string log = ReadFile(kRunLogFile);
    EXPECT_EQ(log.rfind("\xEF\xBB\xBF", 0), 0u);
    // Searching from 1 steps over the mark at the start, so a mark added by the second run would
    // be found.
    EXPECT_EQ(log.find("\xEF\xBB\xBF", 1), std::string::npos);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              "tallyhall-run: Cannot open file Св.txt.",
                              "  No such file or directory",
                              "tallyhall-run: exit status 1",
                              "tallyhall-run: exit status 0",
                          }));
}

TEST(RunLog, PastItsLimitTheLogBecomesTheOldOneAndANewOneBegins) {
    testing::ScratchDirectory scratch;
    std::ofstream(kOldRunLogFile, std::ios::binary) << "older";
    std::ofstream(kRunLogFile, std::ios::binary) << std::string(kRunLogLimit + 1, 'x');
    AppendRunLog("tallyhall-run", {}, 0);
    // The size shows that the full log took the place of the five bytes of "older".
    EXPECT_EQ(fs::file_size(kOldRunLogFile), kRunLogLimit + 1);
    EXPECT_EQ(Texts(ReadFile(kRunLogFile)),
              (std::vector<std::string>{"tallyhall-run: exit status 0"}));
}

TEST(RunLog, TheWindowShowsTheLastRunOnlyWhenItFailedAndWasNotShown) {
    const std::string failed =
        "2027-01-03 00:10:00 tallyhall-run: Cannot open file ignore.txt.\r\n"
        "2027-01-03 00:10:00   No such file or directory\r\n"
        "2027-01-03 00:10:01 tallyhall-run: exit status 1\r\n";
    const std::string succeeded = "2027-01-03 00:20:00 tallyhall-run: exit status 0\r\n";
    const std::string shown = "2027-01-03 00:21:00 Tallyhall: shown in the window\r\n";
    const std::string again =
        "2027-01-03 00:30:00 tallyhall-run: Value must be between 1 and 2.\r\n"
        "2027-01-03 00:30:00 tallyhall-run: exit status 1\r\n";
    struct Case {
        std::string log;
        std::vector<std::string> lines;  // none: nothing to show
        std::string when;
    };
    // A failure is reported while no later success or shown line follows it. Its moment is that of
    // the status line, 00:10:01, not of its first message, 00:10:00.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + failed,
         {"tallyhall-run: Cannot open file ignore.txt.", "  No such file or directory"},
         "2027-01-03 00:10:01"},
        {succeeded + failed,
         {"tallyhall-run: Cannot open file ignore.txt.", "  No such file or directory"},
         "2027-01-03 00:10:01"},
        {failed + succeeded, {}, ""},
        {failed + shown, {}, ""},
        {failed + shown + again,
         {"tallyhall-run: Value must be between 1 and 2."},
         "2027-01-03 00:30:00"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        const std::optional<LoggedFailure> failure = UnshownFailure(c.log);
        if (c.lines.empty()) {
            EXPECT_FALSE(failure) << c.log;
            continue;
        }
        // This must end the test on failure, because the next lines dereference the optional.
        ASSERT_TRUE(failure) << c.log;
        EXPECT_EQ(failure->lines, c.lines) << c.log;
        EXPECT_EQ(failure->when, c.when) << c.log;
    }
}

TEST(RunLog, AFailedHeadlessRunLeavesItsLinesAndAShownFailureIsNotShownAgain) {
    testing::ScratchDirectory scratch;
    EXPECT_EQ(RunHeadless("tallyhall-run", HeadlessRun::kAlways, true), 1);
    const std::vector<std::string> texts = Texts(ReadFile(kRunLogFile));
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front(), "tallyhall-run: Cannot open file setup.txt.");
    EXPECT_EQ(texts.back(), "tallyhall-run: exit status 1");
    // Without this check the last expectation could pass on a log that never held a failure to
    // show.
    ASSERT_TRUE(UnshownFailure(ReadFile(kRunLogFile)));
    NoteFailureShown("Tallyhall");
    EXPECT_FALSE(UnshownFailure(ReadFile(kRunLogFile)));
}

}  // namespace
}  // namespace tally
