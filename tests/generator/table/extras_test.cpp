// extras.cfg: what it switches on, and that without it a run is the run of old.
#include "generator/table/extras.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

// Checks how the lines of extras.cfg become switches, values and warnings, and what the file does
// to a whole run. The table cases go from bytes through LineList to Extras::FromLines, which hands
// its problems to a callback, so they need no file and no form. The ExtrasFile tests put a real
// file, or none, in place and look at the errors, warnings and pages that follow.
struct ExtrasCase {
    const char* name;
    std::string bytes;
    bool jsonOn;
    std::vector<std::string> jsonValues;
    std::vector<std::string> warnings;
};

// A line splits at its first "=", so json=on=yes has the value "on=yes", and a line without one is
// all key. Nothing is trimmed or case-folded. Values keeps the json lines in file order, even
// those that switch nothing on, while a repeated problem is reported once: json=On stands twice in
// value_exact, giving two values but one warning. Names use letters and underscores because they
// become test names.
const ExtrasCase kExtrasCases[] = {
    {"empty", "", false, {}, {}},
    {"on_crlf", "json=on\r\n", true, {"on"}, {}},
    {"on_lf_without_last_break", "# a comment\n\njson=on", true, {"on"}, {}},
    {"comment_switches_nothing", "#json=on\r\n", false, {}, {}},
    {"last_line_decides", "json=on\r\njson=off\r\n", false, {"on", "off"}, {}},
    {"value_exact",
     "json=On\r\njson=on \r\njson=yes\r\njson=On\r\n",
     false,
     {"On", "on ", "yes", "On"},
     {"extras.cfg: \"json=On\" switches nothing on: a switch is \"on\" or \"off\"",
      "extras.cfg: \"json=on \" switches nothing on: a switch is \"on\" or \"off\"",
      "extras.cfg: \"json=yes\" switches nothing on: a switch is \"on\" or \"off\""}},
    {"key_exact",
     "JSON=on\r\n json=on\r\njson =on\r\n",
     false,
     {},
     {"extras.cfg: unknown setting \"JSON\"", "extras.cfg: unknown setting \" json\"",
      "extras.cfg: unknown setting \"json \""}},
    {"value_is_the_rest",
     "json=on=yes\r\n",
     false,
     {"on=yes"},
     {"extras.cfg: \"json=on=yes\" switches nothing on: a switch is \"on\" or \"off\""}},
    {"unknown_warned_once",
     "colour=red\r\njson=on\r\ncolour=blue\r\nnoequals\r\n",
     true,
     {"on"},
     {"extras.cfg: unknown setting \"colour\"", "extras.cfg: unknown setting \"noequals\""}},
    {"indented_hash_is_a_key", " #x\r\n", false, {}, {"extras.cfg: unknown setting \" #x\""}},
};

class ExtrasReading : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(ExtrasReading, TakesKnownKeysAndWarnsOfOthersOnce) {
    const ExtrasCase& c = GetParam();
    RecordingReporter reporter;
    const LineList lines = LineList::FromBytes(c.bytes);
    // The problem arrives without the file's name, so the callback puts it in front.
    const Extras extras = Extras::FromLines(lines, [&](const Message& problem) {
        reporter.ShowWarning(ErrorText("extras.cfg: " + problem.english));
    });
    EXPECT_EQ(extras.On(kJsonKey), c.jsonOn);
    // The views own no bytes, so lines and extras stay alive until they have been copied into
    // strings for the comparison.
    const std::vector<std::string_view> values = extras.Values(kJsonKey);
    EXPECT_EQ(std::vector<std::string>(values.begin(), values.end()), c.jsonValues);
    EXPECT_EQ(reporter.warnings, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(Lines, ExtrasReading, ::testing::ValuesIn(kExtrasCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ExtrasFile = GeneratorTest;

TEST_F(ExtrasFile, MissingFileSwitchesNothingAndWarnsOfNothing) {
    Start();
    const Extras extras = LoadExtras(reporter);
    EXPECT_TRUE(extras.Empty());
    EXPECT_TRUE(reporter.warnings.empty());
}

TEST_F(ExtrasFile, UnreadableFileFailsTheRun) {
    // A directory of that name exists but cannot be read as a file, which sets this case apart
    // from a missing file: the run must fail, not go on without extras.
    std::filesystem::create_directory("extras.cfg");
    PutSave(Ranked({"Ann"}));
    Start();
    EXPECT_FALSE(Run());
    EXPECT_EQ(OnlyError(), "Cannot open file extras.cfg.");
}

TEST_F(ExtrasFile, RunWarnsOfAnUnknownKeyOnceAndCompletes) {
    Put("extras.cfg", "jsno=on\r\njsno=on\r\n");
    PutSave(Ranked({"Ann"}));
    Start();
    EXPECT_TRUE(Run());
    // Comparing the whole list also shows that the second jsno line added no warning.
    EXPECT_EQ(reporter.warnings, std::vector<std::string>{"extras.cfg: unknown setting \"jsno\""});
}

// Saved in UTF-8 where code page 1251 is meant, a kind of the operator's reaches the pages as
// other letters: the run goes on and names the file, as it names the other settings files.
TEST_F(ExtrasFile, AFileInUtf8IsNamedInAWarning) {
    // The four Cyrillic letters are eight bytes in UTF-8 and would be four in code page 1251. The
    // header before them is plain ASCII, the same in both, so it still matches the save's section.
    Put("extras.cfg", "header=[WORLDCHAR c_elf] \xD1\x8D\xD0\xBB\xD1\x8C\xD1\x84\r\n");  // эльф
    PutSave(Section("[WORLDCHAR c_elf]", "Ann"));
    Start();
    EXPECT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(reporter.warnings,
              std::vector<std::string>{"extras.cfg looks like UTF-8, not code page 1251: its bytes "
                                       "are taken as they stand."});
    // Ann stands under a header that this setting adds, so her page shows that the line took
    // effect despite the warning.
    EXPECT_TRUE(Exists("out/Ann.html"));
}

}  // namespace
}  // namespace tally::testing
