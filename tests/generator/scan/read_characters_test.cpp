// The scan of the save file: accepted headers, the ignore test, kinds and the eight scalar keys.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/base/cp1251.h"
#include "common/base/failure.h"
#include "common/system/system.h"
#include "common/text/text_file.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

using CharacterScan = GeneratorTest;

// A header and, at the given offsets from it, the given lines; the gaps hold filler lines.
std::vector<std::string> Window(const std::string& header,
                                const std::map<std::size_t, std::string>& linesAt) {
    // The header sits at index 0, so an index in this vector is also the offset from the header.
    // Offsets therefore start at 1: a line given for offset 0 would land after the header, at
    // index 1.
    std::vector<std::string> lines = {header};
    // The map hands out its offsets in ascending order, so each gap is filled once, from where the
    // last line ended. For {3, "NAME=Bob"} the size is 1, two fillers go to indexes 1 and 2, and
    // the name lands at index 3.
    for (const auto& [offset, line] : linesAt) {
        while (lines.size() < offset) lines.push_back("COLOR=0");
        lines.push_back(line);
    }
    // Nothing is added after the last given line, so with an empty map the window is the header
    // alone and the text ends right there.
    return lines;
}

// Turns a field into text so that one map of strings can hold the expected name, kind and numbers
// of a row. Numbers come out in plain decimal: a save line STR=$1F has to be expected as "31".
std::string FieldText(const CharacterRecord& row, const std::string& field) {
    if (field == "Name") return row.Name;
    if (field == "Kind") return row.Kind;
    if (field == "Str") return std::to_string(row.Str);
    if (field == "Dex") return std::to_string(row.Dex);
    if (field == "Int") return std::to_string(row.Int);
    if (field == "Karma") return std::to_string(row.Karma);
    if (field == "Fame") return std::to_string(row.Fame);
    if (field == "Deaths") return std::to_string(row.Deaths);
    if (field == "Kills") return std::to_string(row.Kills);
    // A misspelt field name in a case gives this text instead of a value, so the comparison fails
    // and shows the wrong name.
    return "(no field " + field + ")";
}

// One save text and what the scan makes of it. Members left out keep the defaults: the table
// filled from row 0, no failure, top.cfg and ignore.txt as the fixture writes them.
struct ScanCase {
    // Shown by PrintTo when a case fails, so it has to say by itself what the case is about.
    const char* name = "";
    // The empty braces let a case leave a member out. Designated initialisers must follow the
    // order of declaration, so a case gives save, row0, lastRow, error, columns and ignore in that
    // order, and a new member has to be placed with this in mind.
    std::vector<std::string> save{};
    std::map<std::string, std::string> row0{};  // fields of row 0 after the scan
    // The index of the last row filled, not a count: -1 stands for no row, 0 for one, 1 for two. A
    // case that expects -1 must leave row0 empty, since there is no row to compare.
    int lastRow = 0;
    // The text as the Failure carries it, without the full stop that ends the same message in the
    // reporter's errors.
    std::string error{};                                 // the scan's failure, if any
    // Each number is an index from 0 into the lines of top.cfg: {0, "-"} replaces the line of STR,
    // {7, "-"} the line of CHAR.
    std::vector<std::pair<int, std::string>> columns{};  // top.cfg lines changed
    // Unset leaves the fixture's ignore.txt alone, which differs from a list that holds an empty
    // line: "\r\n" is such a list, and it leaves out a section whose name text is empty.
    std::optional<std::string> ignore{};                 // ignore.txt
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScanCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture, which brings the form and the file helpers, with the parameter interface that
// TEST_P needs for GetParam. The suites below that name ScanCases all run through the one test
// body that follows.
class ScanCases : public GeneratorTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanCases, FillsTheRowsAsTheKeyLinesSay) {
    const ScanCase& c = GetParam();
    auto columns = AllColumns("STR");
    // Replaces whole lines by index, so a case has to keep within the lines AllColumns gives; the
    // other switches stay on.
    for (const auto& [line, text] : c.columns) columns[static_cast<std::size_t>(line)] = text;
    PutColumns(columns);
    // Both settings files are in place before the form starts and before LoadRunSettings is
    // called, so each pass of the loop below runs under the same settings.
    if (c.ignore) Put("ignore.txt", *c.ignore);
    Start();
    // The scan takes a shortcut through the section lines noted when the text was loaded; once
    // the operator has edited the text it visits every line. Both must read the same.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "after an edit" : "as loaded");
        // Empties the rows of the pass before. Otherwise the second pass could meet its
        // expectations with values the first one left behind.
        form->ClearTable();
        TypeSave(c.save);
        LineList& save = form->Memo(Area::Memo3);
        if (edited && save.Count() > 0) save.Replace(0, std::string(save.Line(0)));
        if (c.error.empty()) {
            // Both calls stand inside the macro, so a failure while the settings load counts
            // against the case just as one in the scan does.
            EXPECT_NO_THROW(form->LoadRunSettings(); form->ReadCharacters());
        } else {
            EXPECT_THROW_MSG(form->LoadRunSettings(); form->ReadCharacters(), Failure, c.error);
        }
        // Checked after a failure too. The failing cases keep the default of 0, which says that a
        // section has taken its row before its values are read, and that the row is still there
        // when a value fails.
        EXPECT_EQ(form->LastRow(), c.lastRow);
        for (const auto& [field, value] : c.row0) {
            // The field name is added to the message, because the two texts alone, such as "0" and
            // "5", would not tell which field differs.
            EXPECT_EQ(FieldText(Row(0), field), value) << field;
        }
    }
}

// These stand on either side of the length limit for a name. "NAME=" with 19 characters leaves 20
// after the key word and is read; with 20 characters it leaves 21 and is no key line, so an
// earlier name stays as it was.
const std::string k19(19, 'n');
const std::string k20(20, 'n');

// A name line begins with exactly NAME; the next character is dropped unseen and the rest is the
// name. So "NAME:Bob Old" gives "Bob Old", and "NAMES=Al" loses its S and gives "=Al". The window
// runs to offset 50 from the header, and within it a later key line overwrites an earlier one,
// even with nothing. A line that is no key line changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, ScanCases,
    ::testing::Values(ScanCase{.name = "name on any line of the window",
                               .save = Window(kMan, {{5, "NAME=Bob"}}),
                               .row0 = {{"Name", "Bob"}}},
                      ScanCase{.name = "name of 19 characters taken whole",
                               .save = Window(kMan, {{3, "NAME=" + k19}}),
                               .row0 = {{"Name", k19}}},
                      ScanCase{.name = "name of 20 characters is no key line",
                               .save = Window(kMan, {{3, "NAME=Bob"}, {4, "NAME=" + k20}}),
                               .row0 = {{"Name", "Bob"}}},
                      ScanCase{.name = "NAME alone empties the name",
                               .save = Window(kMan, {{3, "NAME=Bob"}, {4, "NAME"}}),
                               .row0 = {{"Name", ""}}},
                      ScanCase{.name = "NAME= empties the name",
                               .save = Window(kMan, {{3, "NAME=Bob"}, {4, "NAME="}}),
                               .row0 = {{"Name", ""}}},
                      ScanCase{.name = "the character after the key is not examined",
                               .save = Window(kMan, {{3, "NAME:Bob Old"}}),
                               .row0 = {{"Name", "Bob Old"}}},
                      ScanCase{.name = "a longer key word is a key line too",
                               .save = Window(kMan, {{3, "NAMES=Al"}}),
                               .row0 = {{"Name", "=Al"}}},
                      ScanCase{.name = "case and leading blanks make no key line",
                               .save = Window(kMan,
                                              {{3, "NAME=Bob"}, {4, "name=Eve"}, {5, " NAME=Eve"}}),
                               .row0 = {{"Name", "Bob"}}},
                      ScanCase{.name = "the last name line of the window wins",
                               .save = Window(kMan, {{3, "NAME=Bob"}, {50, "NAME=Eve"}}),
                               .row0 = {{"Name", "Eve"}}},
                      ScanCase{.name = "a name line at offset 51 is not read",
                               .save = Window(kMan, {{3, "NAME=Bob"}, {51, "NAME=Eve"}}),
                               .row0 = {{"Name", "Bob"}}},
                      ScanCase{.name = "no name line leaves the name empty",
                               .save = Window(kMan, {{2, "STR=5"}}),
                               .row0 = {{"Name", ""}, {"Str", "5"}}}));

// The tail after the key word may hold 10 characters, separator included: "STR=123456789" has a
// tail of 10 and is read, "STR=1234567890" has 11 and is passed over without a failure. Past the
// separator, $1F and x10 are hexadecimal and give 31 and 16; leading blanks and zeros are
// accepted, a trailing blank is not. "STRX=5" drops the X and fails on "=5". Only "-" on the
// switch line turns a number key off; an empty line or "str" leaves it on.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ScanCases,
    ::testing::Values(ScanCase{.name = "every key into its own field",
                               .save = Window(kMan, {{1, "DEATHS=1"},
                                                     {2, "KILLS=2"},
                                                     {3, "NAME=Bob"},
                                                     {4, "STR=3"},
                                                     {5, "INT=4"},
                                                     {6, "DEX=5"},
                                                     {7, "KARMA=6"},
                                                     {8, "FAME=7"}}),
                               .row0 = {{"Deaths", "1"},
                                        {"Kills", "2"},
                                        {"Str", "3"},
                                        {"Int", "4"},
                                        {"Dex", "5"},
                                        {"Karma", "6"},
                                        {"Fame", "7"}}},
                      ScanCase{.name = "number forms",
                               .save = Window(kMan, {{1, "STR=$1F"},
                                                     {2, "DEX=0050"},
                                                     {3, "INT=-5"},
                                                     {4, "KARMA= 7"},
                                                     {5, "FAME 8"},
                                                     {6, "KILLS=x10"}}),
                               .row0 = {{"Str", "31"},
                                        {"Dex", "50"},
                                        {"Int", "-5"},
                                        {"Karma", "7"},
                                        {"Fame", "8"},
                                        {"Kills", "16"}}},
                      ScanCase{.name = "a tail of 10 is read",
                               .save = Window(kMan, {{1, "STR=123456789"}}),
                               .row0 = {{"Str", "123456789"}}},
                      ScanCase{.name = "a tail of 11 is no key line",
                               .save = Window(kMan, {{1, "STR=5"}, {2, "STR=1234567890"}}),
                               .row0 = {{"Str", "5"}}},
                      ScanCase{.name = "a key line at offset 50 is read",
                               .save = Window(kMan, {{50, "STR=7"}}),
                               .row0 = {{"Str", "7"}}},
                      ScanCase{.name = "a key line at offset 51 is not",
                               .save = Window(kMan, {{51, "STR=7"}}),
                               .row0 = {{"Str", "0"}}},
                      ScanCase{.name = "the last key line of the window wins",
                               .save = Window(kMan, {{1, "KARMA=5"}, {30, "KARMA=-9"}}),
                               .row0 = {{"Karma", "-9"}}},
                      ScanCase{.name = "case and leading blanks make no key line",
                               .save = Window(kMan, {{1, "str=5"}, {2, " STR=6"}, {3, "Str=7"}}),
                               .row0 = {{"Str", "0"}}},
                      ScanCase{.name = "an empty value fails",
                               .save = Window(kMan, {{1, "STR="}}),
                               .error = "'' is not a valid integer value"},
                      ScanCase{.name = "the key alone fails",
                               .save = Window(kMan, {{1, "KILLS"}}),
                               .error = "'' is not a valid integer value"},
                      ScanCase{.name = "a trailing blank fails",
                               .save = Window(kMan, {{1, "STR=5 "}}),
                               .error = "'5 ' is not a valid integer value"},
                      ScanCase{.name = "letters fail",
                               .save = Window(kMan, {{1, "FAME=abc"}}),
                               .error = "'abc' is not a valid integer value"},
                      ScanCase{.name = "a longer key word gives its separator as value",
                               .save = Window(kMan, {{1, "STRX=5"}}),
                               .error = "'=5' is not a valid integer value"},
                      ScanCase{
                          .name = "a key switched off is not read, so a bad value raises nothing",
                          .save = Window(kMan, {{1, "STR=abc"}}),
                          .row0 = {{"Str", "0"}},
                          .columns = {{0, "-"}}},
                      ScanCase{.name = "an empty switch line reads the key",
                               .save = Window(kMan, {{1, "STR=abc"}}),
                               .error = "'abc' is not a valid integer value",
                               .columns = {{0, ""}}},
                      ScanCase{.name = "a switch line in other case reads the key",
                               .save = Window(kMan, {{1, "STR=abc"}}),
                               .error = "'abc' is not a valid integer value",
                               .columns = {{0, "str"}}}));

// A header has to match a whole line, byte for byte: a blank on either side or another case opens
// no section and takes no row. The switch of the kind works the other way round from those of the
// numbers: "char" in place of CHAR already leaves the kind empty, while "str" still reads STR. A
// header on the last line has no line h+3, so its name text is empty, and only an ignore list with
// an empty line leaves it out.
INSTANTIATE_TEST_SUITE_P(
    Headers, ScanCases,
    ::testing::Values(
        ScanCase{.name = "man", .save = Window(kMan, {{3, "NAME=A"}}), .row0 = {{"Kind", "man"}}},
        ScanCase{
            .name = "woman", .save = Window(kWoman, {{3, "NAME=A"}}), .row0 = {{"Kind", "woman"}}},
        ScanCase{
            .name = "ghost", .save = Window(kGhost, {{3, "NAME=A"}}), .row0 = {{"Kind", "ghost"}}},
        ScanCase{.name = "no kind with the CHAR line off",
                 .save = Window(kWoman, {{3, "NAME=A"}}),
                 .row0 = {{"Kind", ""}, {"Name", "A"}},
                 .columns = {{7, "-"}}},
        ScanCase{.name = "no kind with the CHAR line in other case",
                 .save = Window(kWoman, {{3, "NAME=A"}}),
                 .row0 = {{"Kind", ""}},
                 .columns = {{7, "char"}}},
        ScanCase{.name = "a trailing blank opens no section",
                 .save = Window("[WORLDCHAR c_man] ", {}),
                 .lastRow = -1},
        ScanCase{.name = "a leading blank opens no section",
                 .save = Window(" [WORLDCHAR c_man]", {}),
                 .lastRow = -1},
        ScanCase{.name = "other case opens no section",
                 .save = Window("[worldchar c_man]", {}),
                 .lastRow = -1},
        ScanCase{.name = "other kinds open no section",
                 .save = Join({Window("[WORLDCHAR c_ghost_woman]", {}),
                               Window("[WORLDCHAR c_ghost]", {}), Window("[WORLDCHAR c_horse]", {}),
                               Window("[WORLDITEM c_man]", {})}),
                 .lastRow = -1},
        ScanCase{.name = "a header on the last line takes an empty row",
                 .save = {"COLOR=0", kMan},
                 .row0 = {{"Name", ""}, {"Kind", "man"}, {"Str", "0"}}},
        ScanCase{.name = "a header on the last line is left out by an empty ignore line",
                 .save = {"COLOR=0", kMan},
                 .lastRow = -1,
                 .ignore = "\r\n"},
        ScanCase{.name = "a header inside an earlier window is found and ends that window",
                 .save = Join({Section(kMan, "Ann"), Section(kWoman, "Bob")}),
                 .row0 = {{"Name", "Ann"}, {"Kind", "man"}},
                 .lastRow = 1},
        ScanCase{.name = "a window running past the end reads what there is",
                 .save = {kWoman, "SERIAL=1", "P=1", "NAME=Bob", "STR=9"},
                 .row0 = {{"Name", "Bob"}, {"Str", "9"}}},
        ScanCase{.name = "lone CR and LF breaks",
                 .save = {"[WORLDCHAR c_man]\nSERIAL=1\rP=1\nNAME=Bob\r\nSTR=4"},
                 .row0 = {{"Name", "Bob"}, {"Str", "4"}}}));

// The ignore test looks at one fixed place, the third line after the header, and drops its first
// five characters without checking that they are "NAME=". So "SERIAL=04a1" is tested as "L=04a1",
// and "NAME=" as an empty text, which only an empty list line matches. The name in the row is
// found separately, by its key anywhere in the window. The comparison is exact, with case and
// trailing blanks counting. A section left out uses up no row: Eve gets row 0 when Bob is ignored.
INSTANTIATE_TEST_SUITE_P(
    IgnoreList, ScanCases,
    ::testing::Values(ScanCase{.name = "a listed name on line h+3 leaves the section out",
                               .save = Section(kMan, "Bob"),
                               .lastRow = -1,
                               .ignore = "Eve\r\nBob\r\n"},
                      ScanCase{.name = "the last list line without a break counts",
                               .save = Section(kMan, "Bob"),
                               .lastRow = -1,
                               .ignore = "Eve\r\nBob"},
                      ScanCase{.name = "case counts",
                               .save = Section(kMan, "Bob"),
                               .row0 = {{"Name", "Bob"}},
                               .ignore = "bob\r\n"},
                      ScanCase{.name = "a trailing blank on the name line counts",
                               .save = Section(kMan, "Bob "),
                               .row0 = {{"Name", "Bob "}},
                               .ignore = "Bob\r\n"},
                      ScanCase{.name = "a trailing blank on the list line counts",
                               .save = Section(kMan, "Bob"),
                               .row0 = {{"Name", "Bob"}},
                               .ignore = "Bob \r\n"},
                      ScanCase{.name = "only line h+3 is tested, whatever it holds",
                               .save = Window(kMan, {{1, "NAME=Bob"}, {3, "SERIAL=04a1"}}),
                               .row0 = {{"Name", "Bob"}},
                               .ignore = "Bob\r\n"},
                      ScanCase{.name = "line h+3 past its first five characters is the name text",
                               .save = Window(kMan, {{1, "NAME=Bob"}, {3, "SERIAL=04a1"}}),
                               .lastRow = -1,
                               .ignore = "L=04a1\r\n"},
                      ScanCase{.name = "a short line h+3 matches only an empty list line",
                               .save = Window(kMan, {{3, "NAME="}, {4, "NAME=Bob"}}),
                               .row0 = {{"Name", "Bob"}},
                               .ignore = "Bob\r\nNAME=\r\n"},
                      ScanCase{.name = "a short line h+3 is left out by an empty list line",
                               .save = Window(kMan, {{3, "NAME="}, {4, "NAME=Bob"}}),
                               .lastRow = -1,
                               .ignore = "Bob\r\n\r\n"},
                      ScanCase{
                          .name = "a left-out section takes no row",
                          .save = Join({Section(kMan, "Bob"), Filler(81), Section(kWoman, "Eve")}),
                          .row0 = {{"Name", "Eve"}, {"Kind", "woman"}},
                          .ignore = "Bob\r\n"}));

// A section ends at the next line that begins with "[": the windows of a short player section
// do not reach into the worn items, the mount or the pet that follow it.
INSTANTIATE_TEST_SUITE_P(
    SectionWindows, ScanCases,
    ::testing::Values(
        ScanCase{.name = "a mount item's name after the header is not the player's",
                 .save = Join({Section(kMan, "Ann", {"STR=50"}),
                               {"[WORLDITEM i_mt_horse_brown_dk]", "SERIAL=040a1", "NAME=Horse"}}),
                 .row0 = {{"Name", "Ann"}, {"Str", "50"}}},
        ScanCase{.name = "a pet's stats after the header are not the player's",
                 .save = Join({Section(kMan, "Ann", {"STR=50"}),
                               {"[WORLDCHAR c_horse_brown]", "NAME=a llama", "STR=999", "DEX=999",
                                "INT=999", "KILLS=9"}}),
                 .row0 = {{"Name", "Ann"}, {"Str", "50"}, {"Dex", "0"}, {"Kills", "0"}}},
        ScanCase{.name = "any line that begins with [ ends the section",
                 .save = Join({Section(kMan, "Ann"), {"[", "STR=7"}}),
                 .row0 = {{"Str", "0"}}},
        ScanCase{.name = "the end-of-save line ends the section",
                 .save = Join({Section(kMan, "Ann"), {"[EOF]", "STR=7"}}),
                 .row0 = {{"Str", "0"}}},
        ScanCase{.name = "a [ after a blank begins no section",
                 .save = Join({Section(kMan, "Ann"), {" [WORLDITEM i_gold]", "STR=7"}}),
                 .row0 = {{"Str", "7"}}},
        ScanCase{
            .name = "a key line on the line before the next header is read",
            .save = Join({Window(kMan, {{3, "NAME=Ann"}, {50, "STR=7"}}), {"[WORLDITEM i_x]"}}),
            .row0 = {{"Str", "7"}}},
        ScanCase{.name = "a bad value past the next header raises nothing",
                 .save = Join({Section(kMan, "Ann"), {"[WORLDITEM i_x]", "STR=abc"}}),
                 .row0 = {{"Name", "Ann"}, {"Str", "0"}}},
        ScanCase{.name = "an ignore line past the next header reads as an empty name text",
                 .save = {kMan, "NAME=Ann", "[WORLDITEM i_x]", "NAME=Bob"},
                 .lastRow = -1,
                 .ignore = "Bob\r\n\r\n"},
        ScanCase{.name = "which the name of the next section does not match",
                 .save = {kMan, "NAME=Ann", "[WORLDITEM i_x]", "NAME=Bob"},
                 .row0 = {{"Name", "Ann"}},
                 .ignore = "Bob\r\n"},
        ScanCase{.name = "a header right after a header leaves the first an empty row",
                 .save = {kMan, kWoman, "SERIAL=1", "P=1", "NAME=Eve", "STR=5"},
                 .row0 = {{"Name", ""}, {"Str", "0"}, {"Kind", "man"}},
                 .lastRow = 1},
        ScanCase{.name = "a section of 51 lines reads its whole scalar window",
                 .save = Join({Window(kMan, {{3, "NAME=Ann"}, {50, "STR=7"}}),
                               {"[WORLDITEM i_mt_horse]", "NAME=Horse"}}),
                 .row0 = {{"Name", "Ann"}, {"Str", "7"}}}));

// A save as a real shard's server writes it, made by us: player sections far shorter than the
// windows, each followed by what the player wears, a mount item with a name, and a pet's section.
std::vector<std::string> ShardSave() {
    // Everything a window could wrongly pick up stands close behind a player. The llama's section
    // begins 41 lines after Aragorn's header, so a window of 50 lines that did not stop at "["
    // would reach NAME=a llama at offset 43, STR=999 at 44 and KILLS=99 at 47, and as the last key
    // line wins, Aragorn would carry them. The llama also follows Arwen directly behind her robe,
    // and Boromir has no DEX line, so a value taken from a neighbour would show.
    return {"[WORLDCHAR c_man]",
            "SERIAL=040001a2",
            "CREATE=0123456",
            "NAME=Aragorn",
            "P=1496,1628,10",
            "STR=80",
            "DEX=45",
            "INT=30",
            "KARMA=1200",
            "FAME=300",
            "KILLS=2",
            "DEATHS=1",
            "Magery=500",
            "Tactics=1000",
            "",
            "[WORLDITEM i_backpack]",
            "SERIAL=040b0001",
            "CONT=040001a2",
            "LAYER=21",
            "",
            "[WORLDITEM i_mt_horse_brown_dk]",
            "SERIAL=040b0002",
            "NAME=Horse",
            "CONT=040001a2",
            "LAYER=25",
            "MORE2=01",
            "",
            "[WORLDCHAR c_woman]",
            "SERIAL=040001a3",
            "CREATE=0123457",
            "NAME=Arwen",
            "STR=60",
            "DEX=70",
            "INT=90",
            "Magery=1000",
            "",
            "[WORLDITEM i_robe]",
            "SERIAL=040b0003",
            "CONT=040001a3",
            "LAYER=22",
            "",
            "[WORLDCHAR c_horse_brown]",
            "SERIAL=040001a4",
            "NAME=a llama",
            "STR=999",
            "DEX=999",
            "INT=999",
            "KILLS=99",
            "Magery=1000",
            "Wrestling=1000",
            "ACTARG1=040001a3",
            "",
            "[WORLDCHAR c_ghost_man]",
            "SERIAL=040001a5",
            "NAME=Boromir",
            "STR=90",
            "DEATHS=5",
            "",
            "[WORLDITEM i_mt_horse_dk]",
            "SERIAL=040b0004",
            "NAME=Horse",
            "CONT=040001a5",
            "",
            "[EOF]"};
}

// Checks the same save twice: first step by step, to look into the rows, then by a whole run, to
// look at the pages.
TEST_F(CharacterScan, OnASaveShapedAsARealShardsEveryRowIsItsOwnCharacters) {
    PutSave(ShardSave());
    Start();
    form->LoadRunSettings();
    form->ReadCharacters();
    // The scan has to come first, as the sums are made from the skills it has put into the rows;
    // SkillSum and GmCount are compared only after this call.
    form->SumSkills();
    // Three rows for four WORLDCHAR sections, because c_horse_brown is no accepted header. This
    // has to be an ASSERT: with fewer rows the loop below would look at rows that were never
    // filled.
    ASSERT_EQ(form->LastRow(), 2);
    struct Expected {
        const char* name;
        int str, dex, kills, deaths;
        double skillSum, gm;
    };
    // Aragorn's 1500 is Magery 500 plus Tactics 1000, and only the skill at 1000 adds to gm.
    // Arwen's single 1000 gives 1000 and 1; the llama's two skills of 1000 must not be added to
    // it. Fields without a line in the save, such as Boromir's DEX, are expected as 0.
    const Expected expected[] = {{"Aragorn", 80, 45, 2, 1, 1500, 1},
                                 {"Arwen", 60, 70, 0, 0, 1000, 1},
                                 {"Boromir", 90, 0, 0, 5, 0, 0}};
    for (int r = 0; r < 3; ++r) {
        const Expected& e = expected[r];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(Row(r).Name, e.name);
        EXPECT_EQ(Row(r).Str, e.str);
        EXPECT_EQ(Row(r).Dex, e.dex);
        EXPECT_EQ(Row(r).Kills, e.kills);
        EXPECT_EQ(Row(r).Deaths, e.deaths);
        EXPECT_EQ(Row(r).SkillSum, e.skillSum);
        EXPECT_EQ(Row(r).GmCount, e.gm);
    }
    // The run below does its own scan, so the rows of the calls above are taken away first.
    form->ClearTable();
    ASSERT_TRUE(Run()) << OnlyError();
    // The whole set is compared, so a page too many, such as one for the horse or the llama, fails
    // the test just as a missing one does.
    EXPECT_EQ(Entries("out"),
              (std::set<std::string>{"TOP.html", "Aragorn.html", "Arwen.html", "Boromir.html"}));
}

// A run that ranks nobody fails as the progress bar always made it fail; the reason line says
// what the scan found.
TEST_F(CharacterScan, ARunThatRanksNobodySaysWhatTheScanFound) {
    // The error is the same for all cases and is written out in the loop; the cases differ only in
    // the reason line, which is what the operator can act on.
    struct Case {
        const char* description;
        std::vector<std::string> save;
        std::string ignore;
        std::string reason;
    };
    // Shared by the empty save and the one with items only: in both there is no character header
    // of any sort. The horse case differs, as its header is of the character form and can be
    // counted and named.
    const std::string noSection =
        "no character section: no line of the save is [WORLDCHAR c_man], [WORLDCHAR c_woman] or "
        "[WORLDCHAR c_ghost_man]";
    // The wording follows the numbers: one section is "left out", several are "all left out", and
    // the count is of sections, not of names on the list. In the last case Ann's name leaves out
    // two of the three sections.
    const std::vector<Case> cases = {
        {"an empty save", {}, "", noSection},
        {"items only", {"[WORLDITEM i_gold]", "NAME=gold", "[WI i_gold]"}, "", noSection},
        {"a body the run does not accept",
         {"[WORLDITEM i_gold]", "NAME=gold", "[WORLDCHAR c_horse_brown]", "NAME=Horse"},
         "",
         "no accepted header; the save has 1 [WORLDCHAR c_horse_brown] section; extras.cfg "
         "accepts them with lines such as header=[WORLDCHAR c_horse_brown] <kind>"},
        {"one section, ignored", Section(kMan, "Ann"), "Ann\r\n",
         "1 character section, left out by ignore.txt"},
        {"all sections ignored",
         Join({Section(kMan, "Ann"), Section(kWoman, "Eve"), Section(kGhost, "Ann")}),
         "Ann\r\nEve\r\n", "3 character sections, all left out by ignore.txt"},
    };
    // The reason has to be the same whether the save was loaded into the form or is read from disk
    // during the scan.
    for (const bool fromDisk : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.description);
            SCOPED_TRACE(fromDisk ? "from disk" : "loaded");
            // The recorded messages of the case before are dropped, as the checks below compare
            // whole lists. The form is built anew on the same reporter object, so a choice to read
            // from disk does not carry over to another round.
            reporter = RecordingReporter();
            form = std::make_unique<GeneratorForm>(reporter);
            // The source is chosen before Start, in this test as in the others that read from
            // disk, so that start-up already goes by it.
            if (fromDisk) form->ReadSaveFilesFromDisk();
            PutSave(c.save);
            Put("ignore.txt", c.ignore);
            Start();
            EXPECT_FALSE(Run());
            EXPECT_EQ(reporter.errors,
                      std::vector<std::string>{"Value must be between 1 and 2147483647."});
            EXPECT_EQ(reporter.reasons, std::vector<std::string>{c.reason});
        }
    }
}

#ifndef _WIN32
// A save without its [EOF] line is one the game server is still writing: it is read again, as a
// torn read is, and a run that never sees the line fails, its save incomplete. The test clock
// lets the pauses pass at once.
class IncompleteSave : public CharacterScan {
  protected:
    // Runs also when a check has ended the test early, so the test clock and its callback never
    // reach the next test. The real clock comes back before the fixture clears up.
    void TearDown() override {
        system::UseSystemClock();
        CharacterScan::TearDown();
    }
    // Called by the test clock at each pause. The first pause changes nothing, so the second read
    // still finds the save without its end; in the second pause the finished save is written. It
    // holds Ann alone, so a page for Eve would show that the older text was used.
    static void Finish() {
        if (++pauses == 2) Put("chars.scp", CrLf(Join({Section(kMan, "Ann"), {"[EOF]"}})));
    }
    // Static because the clock's callback is a plain function without an object. The value
    // outlives a round, so each one sets it to 0 before the clock is put in place.
    static inline int pauses = 0;
};

TEST_F(IncompleteSave, IsReadAgainUntilItEndsOrFailsOnceTheReadsAreSpent) {
    // Two whole sections but no [EOF] line: nothing in the sections themselves is wrong, so only
    // the missing end can make the run fail.
    const std::vector<std::string> unfinished =
        Join({Section(kMan, "Ann"), Section(kWoman, "Eve")});
    // Four rounds: each source with a save that is completed in time and one that never is.
    for (const bool fromDisk : {false, true}) {
        for (const bool finishes : {false, true}) {
            SCOPED_TRACE(fromDisk ? "from disk" : "loaded");
            SCOPED_TRACE(finishes ? "finished in a pause" : "never finished");
            reporter = RecordingReporter();
            form = std::make_unique<GeneratorForm>(reporter);
            if (fromDisk) form->ReadSaveFilesFromDisk();
            Put("chars.scp", CrLf(unfinished));
            pauses = 0;
            // Set before FormCreate, so the pauses of start-up pass at once and are counted as
            // well. The function and the lambda, which captures nothing, both become a plain
            // function pointer, which is what lets the two stand in one conditional expression.
            system::UseTestClock(finishes ? &Finish : [] { ++pauses; });
            // Start-up succeeds even where the save never ends; an incomplete save is reported by
            // the run and not by the start.
            EXPECT_TRUE(form->FormCreate());
            const bool completed = Run();
            system::UseSystemClock();
            EXPECT_EQ(completed, finishes) << OnlyError();
            if (finishes) {
                // Ann only: Eve stood in the unfinished version, so her missing page shows that
                // the finished file was read and replaced the earlier text.
                EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html"}));
            } else {
                EXPECT_EQ(reporter.errors, std::vector<std::string>{"chars.scp is incomplete."});
                EXPECT_EQ(reporter.reasons, std::vector<std::string>{"no [EOF] line at the end"});
                EXPECT_TRUE(Entries("out").empty());
                // Between kReadAttempts reads lie kReadAttempts - 1 pauses; with 3 reads that
                // would be 2. The check is "at least", because start-up and the run are both
                // counted.
                EXPECT_GE(pauses, kReadAttempts - 1);
            }
            // Clears the pages of a completed round, so that the next one, which may expect an
            // empty directory, does not see them.
            std::filesystem::remove_all("out");
            std::filesystem::create_directory("out");
        }
    }
}

// Takes one form through three states: a loaded save without its end fails, typed text without its
// end is ranked, and a reload brings back the text on disk and with it the failure. The empty
// clock callback lets each pause pass without changing the file.
TEST_F(IncompleteSave, WhatTheOperatorTypesIsRankedAsItStands) {
    Put("chars.scp", CrLf(Section(kMan, "Ann")));
    system::UseTestClock([] {});
    Start();
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, std::vector<std::string>{"chars.scp is incomplete."});
    // The loaded text, edited: the operator's own.
    reporter = RecordingReporter();
    // This text has no [EOF] line either. The run takes it all the same, which shows that the test
    // for the end applies to a save that was loaded and not to one typed by the operator.
    TypeSave(Section(kWoman, "Eve"));
    EXPECT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Eve.html"}));
    // Loaded again, as it is on disk: incomplete again.
    EXPECT_TRUE(form->reload1Click());
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, std::vector<std::string>{"chars.scp is incomplete."});
}
#endif

// Shards of other races and server versions: the headers extras.cfg adds, and the short form.
// Without the setting, exactly the three headers of old.
TEST_F(CharacterScan, HeaderFormsAndKindsAsExtrasSay) {
    // The kind has three states that must be kept apart: no value means the header is not accepted
    // and there is no row, an empty text means a row whose kind is empty, and any other text is
    // the kind itself.
    struct Case {
        const char* header;
        std::string extras;               // extras.cfg; empty for none
        std::optional<std::string> kind;  // the row's kind, or no row
    };
    // The three settings build on each other, each holding all lines of the one before, so a
    // header refused under one and accepted under the next shows which line made the difference.
    const std::string elves =
        "header=[WORLDCHAR c_elf_male] elf\r\nheader=[WORLDCHAR c_elf_female] elf\r\n";
    const std::string races = elves +
                              "header=[WORLDCHAR c_gargoyle_male] gargoyle\r\n"
                              "header=[WORLDCHAR c_orc_mage] orc\r\n"
                              "header=[WORLDCHAR c_ghost_woman] ghost\r\n";
    const std::string all = races + "short-headers=on\r\n";
    // What the pairs show: with short-headers=on, [WC x] is accepted where [WORLDCHAR x] is, for
    // the built-in headers as for the added ones, and the last such line counts. A short header
    // can also be added by itself, without the switch, but accepts only that one header. An added
    // line cannot change a built-in kind: c_man stays "man" although the setting says elf. The
    // kind is all the text after the blank, so "orc shaman" is one kind, and it may be missing.
    const Case cases[] = {
        {"[WORLDCHAR c_man]", "", "man"},
        {"[WORLDCHAR c_ghost_man]", all, "ghost"},
        {"[WC c_man]", "", std::nullopt},
        {"[WC c_man]", "short-headers=on\r\n", "man"},
        {"[WC c_woman]", "short-headers=off\r\n", std::nullopt},
        {"[WC c_woman]", "short-headers=on\r\nshort-headers=off\r\n", std::nullopt},
        {"[WC c_ghost_man]", all, "ghost"},
        {"[WORLDCHAR c_elf_male]", "", std::nullopt},
        {"[WORLDCHAR c_elf_male]", elves, "elf"},
        {"[WORLDCHAR c_elf_female]", elves, "elf"},
        {"[WORLDCHAR c_gargoyle_male]", elves, std::nullopt},
        {"[WORLDCHAR c_gargoyle_male]", races, "gargoyle"},
        {"[WORLDCHAR c_ghost_woman]", "", std::nullopt},
        {"[WORLDCHAR c_ghost_woman]", races, "ghost"},
        {"[WC c_orc_mage]", races, std::nullopt},
        {"[WC c_orc_mage]", all, "orc"},
        {"[WC c_orc_mage]", "header=[WC c_orc_mage] orc\r\n", "orc"},
        {"[WC c_elf_male]", "header=[WC c_orc_mage] orc\r\nshort-headers=on\r\n", std::nullopt},
        {"[WORLDCHAR c_dragon]", all, std::nullopt},
        {"[WORLDCHAR c_elf_male] ", all, std::nullopt},
        {"[worldchar c_elf_male]", all, std::nullopt},
        {"[WORLDCHAR c_troll]", "header=[WORLDCHAR c_troll]\r\n", ""},
        {"[WORLDCHAR c_man]", "header=[WORLDCHAR c_man] elf\r\n", "man"},
        {"[WORLDCHAR c_orc]", "header=[WORLDCHAR c_orc] orc shaman\r\n", "orc shaman"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " with " + c.extras);
        reporter = RecordingReporter();
        form = std::make_unique<GeneratorForm>(reporter);
        if (c.extras.empty()) {
            // An empty text in the table stands for no file at all, so the file of the case before
            // has to be removed, not just emptied.
            std::filesystem::remove("extras.cfg");
        } else {
            Put("extras.cfg", c.extras);
        }
        Start();
        Scan(Join({Section(c.header, "Ann"), {"[EOF]"}}));
        // Has to end the test when it fails, since the next check reads row 0, which exists only
        // if the section was accepted.
        ASSERT_EQ(form->LastRow(), c.kind ? 0 : -1);
        if (c.kind) {
            EXPECT_EQ(Row(0).Kind, *c.kind);
        }
        // Settings that seem odd are still valid ones: a header without a kind, or one that
        // repeats a built-in header, must raise no warning.
        EXPECT_TRUE(reporter.warnings.empty());
        form->ClearTable();
    }
}

// The place of an added kind comes from the first line of extras.cfg that names it. Here orc comes
// before elf, both elf headers share one place, and c_troll has no kind and so goes last.
TEST_F(CharacterScan, TheOperatorsKindsRankAfterGhostInTheirOrderBeforeTheEmptyKind) {
    Put("extras.cfg",
        "header=[WORLDCHAR c_orc] orc\r\nheader=[WORLDCHAR c_elf_male] elf\r\n"
        "header=[WORLDCHAR c_elf_female] elf\r\nheader=[WORLDCHAR c_troll]\r\n");
    // With CHAR given here the table is ranked by kind, which the expected order below relies on.
    PutColumns(AllColumns("CHAR"));
    Start();
    // The sections stand in an order unlike the expected one, with the troll first and a woman
    // near the end, so that a sort which left the rows alone would fail.
    Scan(Join({Section("[WORLDCHAR c_troll]", "Troll"), Section("[WORLDCHAR c_elf_male]", "Elf"),
               Section(kMan, "Man"), Section("[WORLDCHAR c_orc]", "Orc"),
               Section("[WORLDCHAR c_elf_female]", "Elfa"), Section(kGhost, "Ghost"),
               Section(kWoman, "Woman"), Section(kMan, "Man2")}));
    // Called in the order of a run: scan, sums, sort. The names are read from the table only after
    // the sort.
    form->SumSkills();
    form->SortTable();
    std::vector<std::string> order;
    for (int r = 0; r <= form->LastRow(); ++r) order.push_back(Row(r).Name);
    EXPECT_EQ(order, (std::vector<std::string>{"Woman", "Man", "Man2", "Ghost", "Orc", "Elf",
                                               "Elfa", "Troll"}));
}

TEST_F(CharacterScan, AHeaderSettingPassedOverPlacesNoKind) {
    // The first line that names "elf" is no character header: warned of and passed over, it does
    // not put elves before the orcs of the line after it.
    Put("extras.cfg",
        "header=[WORLDITEM i_elf] elf\r\nheader=[WORLDCHAR c_orc] orc\r\n"
        "header=[WORLDCHAR c_elf_male] elf\r\n");
    PutColumns(AllColumns("CHAR"));
    Start();
    // The elf is first in the save and first in extras.cfg. Only if the passed-over line gives its
    // kind no place do the two rows change order, so an unsorted table would fail here as well.
    Scan(Join({Section("[WORLDCHAR c_elf_male]", "Elf"), Section("[WORLDCHAR c_orc]", "Orc")}));
    form->SumSkills();
    form->SortTable();
    ASSERT_EQ(form->LastRow(), 1);
    EXPECT_EQ(Row(0).Name, "Orc");
    EXPECT_EQ(Row(1).Name, "Elf");
}

// The sort is not called in this test: the scan itself has to compare kinds when the table is
// full, and it has to use the same order as the sort, or it would drop a row that the ranking
// would have kept.
TEST_F(CharacterScan, PastTheCapacityTheOperatorsKindsRankAsInTheRanking) {
    // "orc" sorts above "ghost" by its bytes, below it as the operator's kind.
    Put("extras.cfg", "header=[WORLDCHAR c_orc] orc\r\n");
    PutColumns(AllColumns("CHAR"));
    Start();
    std::vector<std::string> save;
    // Orcs number 0 to 999 fill all the rows there are, so that the ghost is the section for which
    // there is no room left.
    for (int i = 0; i < 1000; ++i)
        save = Join({save, Section("[WORLDCHAR c_orc]", Numbered("O", i))});
    Scan(Join({save, Section(kGhost, "Ghost")}));
    // The last row stays 999 after 1001 sections: the ghost has taken the place of an orc and was
    // not added behind them. Had the kinds been compared by bytes, row 999 would still hold an
    // orc.
    ASSERT_EQ(form->LastRow(), 999);
    EXPECT_EQ(Row(999).Name, "Ghost");
}

// What the run did not rank is said: a run that ranks nobody says in its reason which headers the
// save holds most and what in extras.cfg accepts them; a completed one warns once of the
// sections it passed over, where extras.cfg names headers. Header settings no run can take are
// warned of.
TEST_F(CharacterScan, WhatWasNotRankedIsSaid) {
    // A case expects either a reason, when nobody is ranked, or the warnings of a run that
    // completes. An empty reason stands for a run that has to succeed.
    struct Case {
        const char* description;
        std::vector<std::string> save;
        std::string extras;
        std::vector<std::string> warnings;
        std::string reason;  // of the failure, when the run ranks nobody
    };
    // A save of nine character sections under five headers' worth of variety is avoided on
    // purpose: four headers are used, with 4, 2, 1 and 1 sections, so the message can be checked
    // for its order by number.
    std::vector<std::string> shard;
    for (int i = 0; i < 4; ++i) shard = Join({shard, Section("[WC c_man]", Numbered("M", i))});
    for (int i = 0; i < 2; ++i) {
        shard = Join({shard, Section("[WORLDCHAR c_elf_male]", Numbered("E", i))});
    }
    // The orc stands before the gargoyle, yet the message names the gargoyle first: headers with
    // the same count go by their text, not by their place in the save. The two item headers belong
    // to no character and must not be counted.
    shard = Join({shard,
                  Section("[WC c_orc_mage]", "Orc"),
                  Section("[WC c_gargoyle]", "G"),
                  {"[WI i_gold]", "[WORLDITEM i_gold]"}});
    // A message lists at most four entries. Four headers are all named; with five, three are named
    // and the rest becomes "2 sections under 2 other headers". short-headers=on is advised only
    // where it would accept one of the headers found, and the sample line uses the most frequent
    // header that needs one. The warning of a completed run needs a header setting in extras.cfg:
    // json=on is none, while short-headers=off is one.
    const std::vector<Case> cases = {
        {"a shard of the short form and other races, no setting",
         shard,
         "",
         {},
         "no accepted header; the save has 4 [WC c_man], 2 [WORLDCHAR c_elf_male], 1 [WC "
         "c_gargoyle] "
         "and 1 [WC c_orc_mage] sections; extras.cfg accepts them with short-headers=on and "
         "lines such as header=[WORLDCHAR c_elf_male] <kind>"},
        {"the short form on",
         shard,
         "short-headers=on\r\n",
         {"4 character sections were not ranked, under headers not accepted: 2 [WORLDCHAR "
          "c_elf_male], 1 [WC c_gargoyle] and 1 [WC c_orc_mage] sections; extras.cfg accepts them "
          "with "
          "lines such as header=[WORLDCHAR c_elf_male] <kind>."},
         ""},
        {"everything accepted",
         shard,
         "short-headers=on\r\nheader=[WORLDCHAR c_elf_male] elf\r\nheader=[WC c_orc_mage] orc\r\n"
         "header=[WORLDCHAR c_gargoyle] gargoyle\r\n",
         {},
         ""},
        {"sections passed over, without a header setting: nothing said",
         Join({Section(kMan, "Ann"), Section("[WC c_woman]", "Eve")}),
         "json=on\r\n",
         {},
         ""},
        {"one section passed over, under the short form of an accepted header",
         Join({Section(kMan, "Ann"), Section("[WC c_woman]", "Eve")}),
         "short-headers=off\r\n",
         {"1 character section was not ranked, under headers not accepted: 1 [WC c_woman] "
          "section; "
          "extras.cfg accepts them with short-headers=on."},
         ""},
        {"header settings no run can take",
         Section(kMan, "Ann"),
         "header=WORLDCHAR c_elf\r\nheader=[WORLDITEM i_elf] elf\r\nheader=[WORLDCHAR "
         "c_elf]elf\r\n",
         {"extras.cfg: header=WORLDCHAR c_elf: no header line in brackets and its kind after a "
          "blank.",
          "extras.cfg: header=[WORLDITEM i_elf] elf: the header must be [WORLDCHAR name] or [WC "
          "name], of 64 characters at most.",
          "extras.cfg: header=[WORLDCHAR c_elf]elf: no header line in brackets and its kind "
          "after a blank."},
         ""},
        {"more headers than a line names",
         Join({Section("[WORLDCHAR c_a]", "A"), Section("[WORLDCHAR c_a]", "A2"),
               Section("[WORLDCHAR c_b]", "B"), Section("[WORLDCHAR c_c]", "C"),
               Section("[WORLDCHAR c_d]", "D"), Section("[WORLDCHAR c_e]", "E")}),
         "",
         {},
         "no accepted header; the save has 2 [WORLDCHAR c_a], 1 [WORLDCHAR c_b], 1 [WORLDCHAR c_c] "
         "and 2 sections under 2 other headers; extras.cfg accepts them with lines such as "
         "header=[WORLDCHAR c_a] <kind>"},
        {"a setting, and no character section at all",
         {"[WORLDITEM i_gold]"},
         "short-headers=on\r\n",
         {},
         "no character section: no line of the save is [WORLDCHAR c_man], [WORLDCHAR c_woman] or "
         "[WORLDCHAR c_ghost_man] or a header extras.cfg accepts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        reporter = RecordingReporter();
        form = std::make_unique<GeneratorForm>(reporter);
        // Written even when empty, so a case without settings also replaces what the case before
        // it left in the file.
        Put("extras.cfg", c.extras);
        PutSave(c.save);
        Start();
        // The run has to succeed exactly where no reason is expected, so one check covers both
        // sorts of case.
        EXPECT_EQ(Run(), c.reason.empty()) << OnlyError();
        EXPECT_EQ(reporter.warnings, c.warnings);
        if (!c.reason.empty()) {
            EXPECT_EQ(reporter.reasons, std::vector<std::string>{c.reason});
        }
        // Completed cases leave pages behind; the directory is made anew so that each case starts
        // with an empty one.
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
    }
}

// Each round turns off one key and gives it a value that would fail if read. No failure then shows
// that the key was skipped, and the fields of the other six show that no neighbouring switch was
// hit.
TEST_F(CharacterScan, EachNumberKeyHasItsOwnSwitchLine) {
    // top.cfg line -> the key it switches off.
    const std::pair<int, const char*> switches[] = {
        {0, "STR"}, {1, "DEX"}, {2, "INT"}, {3, "KARMA"}, {4, "FAME"}, {5, "DEATHS"}, {6, "KILLS"}};
    for (const auto& [line, key] : switches) {
        auto columns = AllColumns("STR");
        // Makes the whole line "-", the one text that turns a number key off.
        columns[static_cast<std::size_t>(line)].assign(1, '-');
        PutColumns(columns);
        // A new form for each round, since each round writes another top.cfg.
        form = std::make_unique<GeneratorForm>(reporter);
        Start();
        // The bad value of the switched-off key is not read; the other keys still are.
        std::vector<std::string> save = {kMan, std::string(key) + "=bad"};
        for (const auto& [otherLine, otherKey] : switches) {
            // The keys left on get the value 1, which differs from the 0 of a field that was not
            // read.
            if (otherLine != line) save.push_back(std::string(otherKey) + "=1");
        }
        EXPECT_NO_THROW(Scan(save)) << key;
        for (const char* field : {"Str", "Dex", "Int", "Karma", "Fame", "Deaths", "Kills"}) {
            std::string upper = field;
            // The field names are written as in the record, the keys in capitals: "Karma" becomes
            // "KARMA" to be compared with the key. The cast to unsigned char is needed because
            // std::toupper is undefined for negative values.
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Compares the text of the two names, as one side is a std::string. For the round of
            // DEX this expects "0" in Dex and "1" in the six others.
            EXPECT_EQ(FieldText(Row(0), field), upper == key ? "0" : "1") << key << " " << field;
        }
    }
}

TEST_F(CharacterScan, KeysAreReadInTheirOrderEachOverTheWholeWindow) {
    // Bad values in reverse reading order: the first key in reading order reports, whatever its
    // place in the window, and the scalar keys come before the skills.
    std::vector<std::string> save = {kMan,    "Magery=m", "FAME=f",  "KARMA=k", "DEX=d",
                                     "INT=i", "STR=s",    "KILLS=l", "DEATHS=e"};
    // The reading order is DEATHS, KILLS, STR, INT, DEX, KARMA, FAME and then the skills. It is
    // the reverse of the lines above, so a scan that went line by line would report "m" first.
    const char* expectedOrder[] = {"e", "l", "s", "i", "d", "k", "f", "m"};
    Start();
    for (const char* value : expectedOrder) {
        EXPECT_THROW_MSG(Scan(save), Failure,
                         std::string("'").append(value).append("' is not a valid integer value"));
        // Takes away the line that was just reported, which is always the last one, so the next
        // key in reading order is the first bad one left. After eight rounds only the header
        // remains, and the last check expects it to pass.
        save.pop_back();
    }
    EXPECT_NO_THROW(Scan(save));
}

TEST_F(CharacterScan, SectionsAreReadInFileOrder) {
    Start();
    // Both sections hold a bad value for the same key, so the order of keys cannot decide which is
    // reported; only the order of the sections can.
    const auto save = Join(
        {Section(kMan, "Ann", {"STR=first"}), Filler(60), Section(kMan, "Bob", {"STR=second"})});
    EXPECT_THROW_MSG(Scan(save), Failure, "'first' is not a valid integer value");
}

// Ann's section is good and is read before Bob's fails. Her page must still not be written: the
// bad value stops the run as a whole and not just the row it stands in.
TEST_F(CharacterScan, ABadValueEndsTheRunInTheScanWithoutPages) {
    PutSave(
        Join({Section(kMan, "Ann", {"STR=50"}), Filler(81), Section(kMan, "Bob", {"KARMA=12a"})}));
    Start();
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"'12a' is not a valid integer value."}));
    EXPECT_TRUE(Entries("out").empty());
    // The opening of the page is already there when the scan fails, and nothing is added after it,
    // so neither a table row nor the closing tags appear.
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), "<html><body>\r\n<table>\r\n");
}

// In a save of many megabytes a bad value must be found: the reason names its line, counted from
// 1, and the character, wherever the scan takes the lines from.
TEST_F(CharacterScan, ABadValueSaysOnWhichLineAndOfWhichCharacterItStands) {
    // The three ways a line reaches the scan: typed into the form, loaded from the file at
    // start-up, or read from the disk during the scan.
    enum class Source { kTyped, kLoaded, kDisk };
    struct Case {
        const char* description;
        Source source;
        // Filler lines put before the first section, which move the line numbers up by as many.
        std::size_t fillerBefore;
        std::vector<std::string> section;
        std::string message;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a number, typed", Source::kTyped, 0, Section(kMan, "Bob", {"KARMA=12a"}),
         "'12a' is not a valid integer value.", "line 91 of the save file, character Bob"},
        {"a number, loaded", Source::kLoaded, 0, Section(kMan, "Bob", {"KARMA=12a"}),
         "'12a' is not a valid integer value.", "line 91 of the save file, character Bob"},
        {"a number, from disk", Source::kDisk, 0, Section(kMan, "Bob", {"KARMA=12a"}),
         "'12a' is not a valid integer value.", "line 91 of the save file, character Bob"},
        {"a number, from disk, blocks on", Source::kDisk, 30000,
         Section(kMan, "Bob", {"KARMA=12a"}), "'12a' is not a valid integer value.",
         "line 30091 of the save file, character Bob"},
        {"a skill", Source::kLoaded, 0, Section(kWoman, "Eve", {"STR=1", "Magery=x"}),
         "'x' is not a valid integer value.", "line 92 of the save file, character Eve"},
        {"a character without a name",
         Source::kDisk,
         0,
         {kGhost, "DEX=?"},
         "'?' is not a valid integer value.",
         "line 88 of the save file, a character without a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const auto save =
            Join({Filler(c.fillerBefore), Section(kMan, "Ann", {"STR=50"}), Filler(81), c.section});
        reporter = RecordingReporter();
        form = std::make_unique<GeneratorForm>(reporter);
        if (c.source == Source::kDisk) form->ReadSaveFilesFromDisk();
        // For typed text the file is written without any sections, so that the value and its line
        // number can only come from what is typed after the start.
        PutSave(c.source == Source::kTyped ? std::vector<std::string>() : save);
        Start();
        if (c.source == Source::kTyped) TypeSave(save);
        EXPECT_FALSE(Run());
        EXPECT_EQ(reporter.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(reporter.reasons, std::vector<std::string>{c.reason});
    }
}

#ifndef _WIN32
// A save the game server rewrites in place while the scan reads it from disk (Windows keeps such a
// writer out). The test clock lets every pause of the scan pass at once, the server writing in it;
// each version it writes bears a time in the future, as another machine's clock may give it, so
// that no pause is skipped.
class SaveRewrittenInPause : public CharacterScan {
  protected:
    // Puts back the real clock, whose test version would go on rewriting the save, and clears what
    // the system layer was told to plant, before the fixture clears up.
    void TearDown() override {
        system::UseSystemClock();
        system::ClearPlantedFaults();
        CharacterScan::TearDown();
    }
    // Takes the lines by value because it adds the end line to them. The [EOF] makes each version
    // a complete save, so the reads are repeated for the change alone and not for a missing end.
    static void Rewrite(std::vector<std::string> lines) {
        lines.emplace_back("[EOF]");
        {
            // Truncates and refills the same file instead of replacing it by another, so a reader
            // that already has it open gets to see the new contents.
            std::ofstream out("chars.scp", std::ios::binary | std::ios::in | std::ios::trunc);
            out << CrLf(lines);
        }
        // Done after the inner block has closed the stream. If the stream were still open, its
        // last flush would come later and set the time back to the present.
        std::filesystem::last_write_time(
            "chars.scp", std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    }
    // The form starts first and the first version is written afterwards, so it goes into a file
    // the form already has open and bears the time in the future from the first read on.
    void StartFromDisk(const std::vector<std::string>& firstVersion) {
        form->ReadSaveFilesFromDisk();
        Start();
        Rewrite(firstVersion);
    }
    static inline int pauses = 0;
};

TEST_F(SaveRewrittenInPause, ATornReadIsReadAgainIntoEmptyRows) {
    StartFromDisk(Section(kMan, "Ann", {"STR=50", "KILLS=7"}));
    pauses = 0;
    // The version after the first pause holds no KILLS line: a row read into again would keep 7.
    system::UseTestClock([] {
        // The counter is compared before it goes up, so the file is rewritten in the first pause
        // only. Later pauses just count, and the next read finds a file that stays as it is.
        if (pauses++ == 0) Rewrite(Section(kMan, "Ann", {"STR=60"}));
    });
    form->LoadRunSettings();
    form->ReadCharacters();
    // Guards the test itself: with a single pause the first version would have been accepted, and
    // the checks below would say nothing about reading again.
    EXPECT_GT(pauses, 1) << "the first read was not torn";
    EXPECT_EQ(form->LastRow(), 0);
    EXPECT_EQ(Row(0).Str, 60);
    // Kills was 7 in the first version and has no line in the second, so 0 shows that the row was
    // emptied before the second read.
    EXPECT_EQ(Row(0).Kills, 0);
}

TEST_F(SaveRewrittenInPause, ASaveThatKeepsChangingIsReadAsOftenAsAllowedThenGivenUpOn) {
    StartFromDisk(Section(kMan, "Ann", {"STR=1"}));
    pauses = 0;
    // Each pause writes another number, STR=1, STR=2 and so on, so no read ever finds the file
    // unchanged and the scan has to use up its attempts.
    system::UseTestClock([] { Rewrite(Section(kMan, "Ann", {Numbered("STR=", ++pauses)})); });
    form->LoadRunSettings();
    // The count starts after the settings have been loaded, so that the opening of those files is
    // not included.
    system::CountCalls();
    // Caught by hand and not with the macro, because both language versions of the message are
    // compared.
    try {
        form->ReadCharacters();
        ADD_FAILURE() << "a save that keeps changing was taken";
    } catch (const Failure& failure) {
        EXPECT_EQ(ErrorText(failure.Shown()).english, "chars.scp changed while it was read.");
        // The Russian text is held in code page 1251, while the literal here is UTF-8, so it is
        // converted before the comparison.
        EXPECT_EQ(Cp1251ToUtf8(ErrorText(failure.Shown()).russian),
                  "Файл chars.scp изменился, пока его читали.");
    }
    // The first read is of the file held open since start-up; each later one opens it again.
    EXPECT_EQ(system::CallsMade(system::Call::kOpenForReading), kReadAttempts - 1);
}
#endif

// Fills the table exactly to its last row. Name and STR both carry the number of the section, so
// row 999 holding C999 and 999 shows that no section was lost or moved on the way.
TEST_F(CharacterScan, ThousandSectionsFillTheTable) {
    std::vector<std::string> save;
    for (int i = 0; i < 1000; ++i) {
        const auto section = Section(kMan, Numbered("C", i), {Numbered("STR=", i)});
        save.insert(save.end(), section.begin(), section.end());
    }
    Start();
    Scan(save);
    EXPECT_EQ(form->LastRow(), 999);
    EXPECT_EQ(Row(999).Name, "C999");
    EXPECT_EQ(Row(999).Str, 999);
}

}  // namespace
}  // namespace tally::testing
