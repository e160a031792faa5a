// The scan of the save file: accepted headers, the ignore test, kinds and the eight scalar keys.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "run_fixture.h"

namespace tally::testing {
namespace {

// A header and, at the given offsets from it, the given lines; the gaps hold filler lines.
std::vector<std::string> Window(const std::string& header,
                                const std::map<std::size_t, std::string>& linesAt) {
    // The header is element 0, so an element's index is its offset from the header, and the
    // offsets given start at 1.
    std::vector<std::string> lines = {header};
    // The map gives its offsets in rising order whatever the order they were written in, so the
    // list only ever has to grow.
    for (const auto& [offset, line] : linesAt) {
        while (lines.size() < offset) lines.push_back("COLOR=0");
        // For {5, "NAME=Bob"} the loop above has added four filler lines after the header, which
        // puts this line at index 5.
        lines.push_back(line);
    }
    return lines;
}

// Turns each field into text, so that a case can list names and numbers in one map. A misspelt
// field name comes back as a text that matches no expected value, and the case fails.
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
    return "(no field " + field + ")";
}

// The constructor's defaults describe the common case: one row taken, no failure, the usual
// columns and the ignore list left alone. A case spells out later arguments only as far as the
// last one it needs.
struct ScanCase {
    ScanCase(const char* name, std::vector<std::string> save,
             std::map<std::string, std::string> row0, int lastRow = 0, std::string error = "",
             std::vector<std::pair<int, std::string>> columns = {},
             std::optional<std::string> ignore = std::nullopt)
        : name(name),
          save(std::move(save)),
          row0(std::move(row0)),
          lastRow(lastRow),
          error(std::move(error)),
          columns(std::move(columns)),
          ignore(std::move(ignore)) {}

    const char* name;
    std::vector<std::string> save;
    std::map<std::string, std::string> row0;  // fields of row 0 after the scan
    // The index of the last row filled: 0 for one character, -1 when no section was accepted.
    int lastRow;
    std::string error;                                 // the scan's failure, if any
    std::vector<std::pair<int, std::string>> columns;  // top.cfg lines changed
    // No value leaves the fixture's ignore list in place, which is not the same as writing an
    // empty one.
    std::optional<std::string> ignore;                 // ignore.txt
};

// GoogleTest finds this by the argument's namespace and prints the name of the case in its
// messages. It has to stay in the namespace of ScanCase.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// The fixture brings the files, the form and its rows; the second base adds GetParam(), so one
// test body serves all the tables below.
class ScanCases : public GeneratorTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanCases, FillsTheRowsAsTheKeyLinesSay) {
    const ScanCase& c = GetParam();
    // Starts with the columns switched on; a case then overwrites single lines by their index in
    // top.cfg.
    auto columns = AllColumns("STR");
    for (const auto& [line, text] : c.columns) columns[static_cast<std::size_t>(line)] = text;
    PutColumns(columns);
    if (c.ignore) Put("ignore.txt", *c.ignore);
    // Comes after the files have been written, so the form starts with the columns and the ignore
    // list of this case.
    Start();
    // The scan takes a shortcut through the section lines noted when the text was loaded; once
    // the operator has edited the text it visits every line. Both must read the same.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "after an edit" : "as loaded");
        // Empties the table before each pass, so that the second cannot succeed on the rows the
        // first one left.
        form->ClearTable();
        TypeSave(c.save);
        LineList& save = form->Memo(Area::Memo3);
        if (edited && save.Count() > 0) save.Replace(0, std::string(save.Line(0)));
        std::string error;
        try {
            // The settings are loaded before the scan, which depends on the switches and the
            // ignore list. A failure from either call is caught below.
            form->LoadRunSettings();
            form->ReadCharacters();
        } catch (const Failure& failure) {
            error = failure.Message();
        }
        EXPECT_EQ(error, c.error);
        // Checked after a failure too. The cases with a bad number expect 0, as a section has its
        // row before its values are read.
        EXPECT_EQ(form->LastRow(), c.lastRow);
        for (const auto& [field, value] : c.row0) {
            EXPECT_EQ(FieldText(Row(0), field), value) << field;
        }
    }
}

// The two sides of the length limit: a name line is accepted with 19 characters after the "=" and
// passed over with 20.
const std::string k19(19, 'n');
const std::string k20(20, 'n');

// The name is what follows the first five characters of a line that starts with NAME. The fifth
// can be anything: "NAME:Bob Old" gives "Bob Old" and "NAMES=Al" gives "=Al". A line that is too
// long is passed over and does not clear the name read before it. The last line that qualifies
// wins, up to offset 50 from the header.
INSTANTIATE_TEST_SUITE_P(
    Names, ScanCases,
    ::testing::Values(ScanCase{"name on any line of the window",
                               Window(kMan, {{5, "NAME=Bob"}}),
                               {{"Name", "Bob"}}},
                      ScanCase{"name of 19 characters taken whole",
                               Window(kMan, {{3, "NAME=" + k19}}),
                               {{"Name", k19}}},
                      ScanCase{"name of 20 characters is no key line",
                               Window(kMan, {{3, "NAME=Bob"}, {4, "NAME=" + k20}}),
                               {{"Name", "Bob"}}},
                      ScanCase{"NAME alone empties the name",
                               Window(kMan, {{3, "NAME=Bob"}, {4, "NAME"}}),
                               {{"Name", ""}}},
                      ScanCase{"NAME= empties the name",
                               Window(kMan, {{3, "NAME=Bob"}, {4, "NAME="}}),
                               {{"Name", ""}}},
                      ScanCase{"the character after the key is not examined",
                               Window(kMan, {{3, "NAME:Bob Old"}}),
                               {{"Name", "Bob Old"}}},
                      ScanCase{"a longer key word is a key line too",
                               Window(kMan, {{3, "NAMES=Al"}}),
                               {{"Name", "=Al"}}},
                      ScanCase{"case and leading blanks make no key line",
                               Window(kMan, {{3, "NAME=Bob"}, {4, "name=Eve"}, {5, " NAME=Eve"}}),
                               {{"Name", "Bob"}}},
                      ScanCase{"the last name line of the window wins",
                               Window(kMan, {{3, "NAME=Bob"}, {50, "NAME=Eve"}}),
                               {{"Name", "Eve"}}},
                      ScanCase{"a name line at offset 51 is not read",
                               Window(kMan, {{3, "NAME=Bob"}, {51, "NAME=Eve"}}),
                               {{"Name", "Bob"}}},
                      ScanCase{"no name line leaves the name empty",
                               Window(kMan, {{2, "STR=5"}}),
                               {{"Name", ""}, {"Str", "5"}}}));

// A number line is the key and a tail of at most 10 characters, the first of which is dropped as
// the separator. So "=123456789" is read, while "=1234567890", with 11, is passed over and an
// earlier value stays. "$1F" is 16 + 15 = 31 and "x10" is 16. Leading blanks in the value are
// accepted, a trailing one fails. "STRX=5" has the tail "X=5", which leaves "=5" and fails. Among
// the switch lines tried, "-" turns a key off, while an empty line or "str" leaves it on.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ScanCases,
    ::testing::Values(
        ScanCase{"every key into its own field",
                 Window(kMan, {{1, "DEATHS=1"},
                               {2, "KILLS=2"},
                               {3, "NAME=Bob"},
                               {4, "STR=3"},
                               {5, "INT=4"},
                               {6, "DEX=5"},
                               {7, "KARMA=6"},
                               {8, "FAME=7"}}),
                 {{"Deaths", "1"},
                  {"Kills", "2"},
                  {"Str", "3"},
                  {"Int", "4"},
                  {"Dex", "5"},
                  {"Karma", "6"},
                  {"Fame", "7"}}},
        ScanCase{"number forms",
                 Window(kMan, {{1, "STR=$1F"},
                               {2, "DEX=0050"},
                               {3, "INT=-5"},
                               {4, "KARMA=  7"},
                               {5, "FAME 8"},
                               {6, "KILLS=x10"}}),
                 {{"Str", "31"},
                  {"Dex", "50"},
                  {"Int", "-5"},
                  {"Karma", "7"},
                  {"Fame", "8"},
                  {"Kills", "16"}}},
        ScanCase{
            "a tail of 10 is read", Window(kMan, {{1, "STR=123456789"}}), {{"Str", "123456789"}}},
        ScanCase{"a tail of 11 is no key line",
                 Window(kMan, {{1, "STR=5"}, {2, "STR=1234567890"}}),
                 {{"Str", "5"}}},
        ScanCase{"a key line at offset 50 is read", Window(kMan, {{50, "STR=7"}}), {{"Str", "7"}}},
        ScanCase{"a key line at offset 51 is not", Window(kMan, {{51, "STR=7"}}), {{"Str", "0"}}},
        ScanCase{"the last key line of the window wins",
                 Window(kMan, {{1, "KARMA=5"}, {30, "KARMA=-9"}}),
                 {{"Karma", "-9"}}},
        ScanCase{"case and leading blanks make no key line",
                 Window(kMan, {{1, "str=5"}, {2, " STR=6"}, {3, "Str=7"}}),
                 {{"Str", "0"}}},
        ScanCase{"an empty value fails",
                 Window(kMan, {{1, "STR="}}),
                 {},
                 0,
                 "'' is not a valid integer value"},
        ScanCase{"the key alone fails",
                 Window(kMan, {{1, "KILLS"}}),
                 {},
                 0,
                 "'' is not a valid integer value"},
        ScanCase{"a trailing blank fails",
                 Window(kMan, {{1, "STR=5 "}}),
                 {},
                 0,
                 "'5 ' is not a valid integer value"},
        ScanCase{"letters fail",
                 Window(kMan, {{1, "FAME=abc"}}),
                 {},
                 0,
                 "'abc' is not a valid integer value"},
        ScanCase{"a longer key word gives its separator as value",
                 Window(kMan, {{1, "STRX=5"}}),
                 {},
                 0,
                 "'=5' is not a valid integer value"},
        ScanCase{"a key switched off is not read, so a bad value raises nothing",
                 Window(kMan, {{1, "STR=abc"}}),
                 {{"Str", "0"}},
                 0,
                 "",
                 {{0, "-"}}},
        ScanCase{"an empty switch line reads the key",
                 Window(kMan, {{1, "STR=abc"}}),
                 {},
                 0,
                 "'abc' is not a valid integer value",
                 {{0, ""}}},
        ScanCase{"a switch line in other case reads the key",
                 Window(kMan, {{1, "STR=abc"}}),
                 {},
                 0,
                 "'abc' is not a valid integer value",
                 {{0, "str"}}}));

INSTANTIATE_TEST_SUITE_P(
    Headers, ScanCases,
    ::testing::Values(
        ScanCase{"man", Window(kMan, {{3, "NAME=A"}}), {{"Kind", "man"}}},
        ScanCase{"woman", Window(kWoman, {{3, "NAME=A"}}), {{"Kind", "woman"}}},
        ScanCase{"ghost", Window(kGhost, {{3, "NAME=A"}}), {{"Kind", "ghost"}}},
        ScanCase{"no kind with the CHAR line off",
                 Window(kWoman, {{3, "NAME=A"}}),
                 {{"Kind", ""}, {"Name", "A"}},
                 0,
                 "",
                 {{7, "-"}}},
        ScanCase{"no kind with the CHAR line in other case",
                 Window(kWoman, {{3, "NAME=A"}}),
                 {{"Kind", ""}},
                 0,
                 "",
                 {{7, "char"}}},
        ScanCase{"a trailing blank opens no section", Window("[WORLDCHAR c_man] ", {}), {}, -1},
        ScanCase{"a leading blank opens no section", Window(" [WORLDCHAR c_man]", {}), {}, -1},
        ScanCase{"other case opens no section", Window("[worldchar c_man]", {}), {}, -1},
        ScanCase{"other kinds open no section",
                 Join({Window("[WORLDCHAR c_ghost_woman]", {}), Window("[WORLDCHAR c_ghost]", {}),
                       Window("[WORLDCHAR c_horse]", {}), Window("[WORLDITEM c_man]", {})}),
                 {},
                 -1},
        ScanCase{"a header on the last line takes an empty row",
                 {"COLOR=0", kMan},
                 {{"Name", ""}, {"Kind", "man"}, {"Str", "0"}}},
        ScanCase{"a header on the last line is left out by an empty ignore line",
                 {"COLOR=0", kMan},
                 {},
                 -1,
                 "",
                 {},
                 "\r\n"},
        ScanCase{"a header inside an earlier window is found; its name overwrites the earlier",
                 Join({Section(kMan, "Ann"), Section(kWoman, "Bob")}),
                 {{"Name", "Bob"}, {"Kind", "man"}},
                 1},
        ScanCase{"a window running past the end reads what there is",
                 {kWoman, "SERIAL=1", "P=1", "NAME=Bob", "STR=9"},
                 {{"Name", "Bob"}, {"Str", "9"}}},
        ScanCase{"lone CR and LF breaks",
                 {"[WORLDCHAR c_man]\nSERIAL=1\rP=1\nNAME=Bob\r\nSTR=4"},
                 {{"Name", "Bob"}, {"Str", "4"}}}));

// The test looks at one line, the third after the header, and compares what follows its first five
// characters with each line of the list, exactly. The line need not be a name line: "SERIAL=04a1"
// is compared as "L=04a1". A bare "NAME=" is compared as an empty text, which an empty list line
// matches; a header with no third line behind it behaves the same. A section left out uses up no
// row, so the next one accepted takes its place.
INSTANTIATE_TEST_SUITE_P(
    IgnoreList, ScanCases,
    ::testing::Values(
        ScanCase{"a listed name on line h+3 leaves the section out",
                 Section(kMan, "Bob"),
                 {},
                 -1,
                 "",
                 {},
                 "Eve\r\nBob\r\n"},
        ScanCase{"the last list line without a break counts",
                 Section(kMan, "Bob"),
                 {},
                 -1,
                 "",
                 {},
                 "Eve\r\nBob"},
        ScanCase{"case counts", Section(kMan, "Bob"), {{"Name", "Bob"}}, 0, "", {}, "bob\r\n"},
        ScanCase{"a trailing blank on the name line counts",
                 Section(kMan, "Bob "),
                 {{"Name", "Bob "}},
                 0,
                 "",
                 {},
                 "Bob\r\n"},
        ScanCase{"a trailing blank on the list line counts",
                 Section(kMan, "Bob"),
                 {{"Name", "Bob"}},
                 0,
                 "",
                 {},
                 "Bob \r\n"},
        ScanCase{"only line h+3 is tested, whatever it holds",
                 Window(kMan, {{1, "NAME=Bob"}, {3, "SERIAL=04a1"}}),
                 {{"Name", "Bob"}},
                 0,
                 "",
                 {},
                 "Bob\r\n"},
        ScanCase{"line h+3 past its first five characters is the name text",
                 Window(kMan, {{1, "NAME=Bob"}, {3, "SERIAL=04a1"}}),
                 {},
                 -1,
                 "",
                 {},
                 "L=04a1\r\n"},
        ScanCase{"a short line h+3 matches only an empty list line",
                 Window(kMan, {{3, "NAME="}, {4, "NAME=Bob"}}),
                 {{"Name", "Bob"}},
                 0,
                 "",
                 {},
                 "Bob\r\nNAME=\r\n"},
        ScanCase{"a short line h+3 is left out by an empty list line",
                 Window(kMan, {{3, "NAME="}, {4, "NAME=Bob"}}),
                 {},
                 -1,
                 "",
                 {},
                 "Bob\r\n\r\n"},
        ScanCase{"a left-out section takes no row",
                 Join({Section(kMan, "Bob"), Filler(81), Section(kWoman, "Eve")}),
                 {{"Name", "Eve"}, {"Kind", "woman"}},
                 0,
                 "",
                 {},
                 "Bob\r\n"}));

TEST_F(GeneratorTest, EachNumberKeyHasItsOwnSwitchLine) {
    // top.cfg line -> the key it switches off.
    const std::pair<int, const char*> switches[] = {
        {0, "STR"}, {1, "DEX"}, {2, "INT"}, {3, "KARMA"}, {4, "FAME"}, {5, "DEATHS"}, {6, "KILLS"}};
    for (const auto& [line, key] : switches) {
        auto columns = AllColumns("STR");
        columns[static_cast<std::size_t>(line)] = "-";
        PutColumns(columns);
        // A new form for each key, so that neither the table nor the switches of the round before
        // can affect this one.
        form = std::make_unique<GeneratorForm>(reporter);
        Start();
        // The bad value of the switched-off key is not read; the other keys still are.
        std::vector<std::string> save = {kMan, std::string(key) + "=bad"};
        // The other six keys get the value 1, so a switch line that turned off the wrong key would
        // show as a 0 in that key's field.
        for (const auto& [otherLine, otherKey] : switches) {
            if (otherLine != line) save.push_back(std::string(otherKey) + "=1");
        }
        // The switched-off key holds "bad". A scan that read it would fail, so the absence of a
        // failure shows that it was skipped.
        EXPECT_NO_THROW(Scan(save)) << key;
        for (const char* field : {"Str", "Dex", "Int", "Karma", "Fame", "Deaths", "Kills"}) {
            std::string upper = field;
            // "Str" becomes "STR" for the comparison with the key. toupper is defined for unsigned
            // char values, hence the cast on the way in.
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(FieldText(Row(0), field), upper == key ? "0" : "1") << key << " " << field;
        }
    }
}

TEST_F(GeneratorTest, KeysAreReadInTheirOrderEachOverTheWholeWindow) {
    // Bad values in reverse reading order: the first key in reading order reports, whatever its
    // place in the window, and the scalar keys come before the skills.
    std::vector<std::string> save = {kMan,    "Magery=m", "FAME=f",  "KARMA=k", "DEX=d",
                                     "INT=i", "STR=s",    "KILLS=l", "DEATHS=e"};
    const char* expectedOrder[] = {"e", "l", "s", "i", "d", "k", "f", "m"};
    Start();
    // Each round expects the failure of the key read first among those left. That key is on the
    // last line, which is then removed: "DEATHS=e" reports e in the first round, "KILLS=l" reports
    // l in the second.
    for (const char* value : expectedOrder) {
        // A scan that raises nothing leaves this text, and the comparison below then fails with a
        // readable message.
        std::string error = "(none)";
        try {
            Scan(save);
        } catch (const Failure& failure) {
            error = failure.Message();
        }
        EXPECT_EQ(error, std::string("'").append(value).append("' is not a valid integer value"));
        save.pop_back();
    }
    // Eight rounds have removed the eight bad lines, so the header stands alone and has nothing
    // left to fail on.
    EXPECT_NO_THROW(Scan(save));
}

TEST_F(GeneratorTest, SectionsAreReadInFileOrder) {
    Start();
    try {
        // Both sections hold a bad value, so the message tells which was read first. Sixty filler
        // lines keep Bob's line out of the 50 searched for Ann.
        Scan(Join({Section(kMan, "Ann", {"STR=first"}), Filler(60),
                   Section(kMan, "Bob", {"STR=second"})}));
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "'first' is not a valid integer value");
    }
}

TEST_F(GeneratorTest, ABadValueEndsTheRunInTheScanWithoutPages) {
    PutSave(
        Join({Section(kMan, "Ann", {"STR=50"}), Filler(81), Section(kMan, "Bob", {"KARMA=12a"})}));
    Start();
    // Goes through a whole run rather than the scan alone: the failure does not reach the caller
    // as an exception but as false and one reported message, which ends in a full stop.
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"'12a' is not a valid integer value."}));
    // Ann's section is valid and comes first, yet she has no page either: the scan goes through
    // all sections before any page is written.
    EXPECT_TRUE(Entries("out").empty());
    // The template in Memo4 is unchanged, since the run stopped before it began to fill the
    // ranking.
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), "<html><body>\r\n<table>\r\n");
}

TEST_F(GeneratorTest, ThousandSectionsFillTheTable) {
    std::vector<std::string> save;
    for (int i = 0; i < 1000; ++i) {
        // The sections follow each other without filler, so the window of an earlier row runs on
        // into the sections after it and picks up their names and values.
        const auto section = Section(kMan, Numbered("C", i), {Numbered("STR=", i)});
        save.insert(save.end(), section.begin(), section.end());
    }
    Start();
    Scan(save);
    EXPECT_EQ(form->LastRow(), 999);
    // The last row is the one to check: no section follows it, so it holds its own name and
    // number.
    EXPECT_EQ(Row(999).Name, "C999");
    EXPECT_EQ(Row(999).Str, 999);
    // The row after the last one filled can still be read and is empty.
    EXPECT_EQ(Row(1000).Name, "");
}

}  // namespace
}  // namespace tally::testing
