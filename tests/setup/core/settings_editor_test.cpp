/*
 * Drives the settings editor's core without a window. Each test lays files in a scratch directory,
 * opens the editor on them, makes the check, pick and click calls a window would make, and then
 * compares the bytes on disk, the editor's state and the messages held by the reporter. The ignore
 * list and the paths panel share one pattern: a first click reads the file and shows the box, a
 * second writes it and hides the box, so their tests click in pairs. Failures are provoked by
 * removing a file or by putting a folder in its place.
 */
#include "setup/core/settings_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/base/vocabulary.h"
#include "common/text/text_file.h"
#include "tests/support/gtest_extra.h"
#include "tests/support/scratch_directory.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

using testing::RecordingReporter;

// What the editor tells its window while the recorder lives: the progress bar's positions, and
// how often it replaced the ignore list and filled the path fields.
class ChangeRecorder : public EditorObserver {
  public:
    // The editor keeps a pointer to this recorder, so the editor must outlive it. Tests create the
    // recorder after the set-up steps, which keeps earlier changes out of the counts.
    explicit ChangeRecorder(SettingsEditor& editor) : editor_(editor) { editor.SetObserver(this); }
    // Without this the editor would go on calling a recorder that no longer exists.
    ~ChangeRecorder() override { editor_.SetObserver(nullptr); }
    // A copy would not be registered itself, yet its destructor would unregister the original.
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // The position is read back from the editor, so the recorded list is right only if the gauge
    // moves before the observer is told.
    void GaugeChanged() override { positions.push_back(editor_.Gauge1()); }
    void Memo3Replaced() override { ++memo3Replaced; }
    void EditsFilled() override { ++editsFilled; }

    std::vector<int> positions;
    int memo3Replaced = 0;
    int editsFilled = 0;

  private:
    SettingsEditor& editor_;
};

// Binary mode keeps CR LF and lone LF as given on any platform. The temporary stream closes at the
// end of the statement, so the bytes are in the file before the editor reads it. Existing content
// is replaced.
void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
// care about the difference ask fs::exists.
std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines each followed by CR LF, as the editor writes a list it builds.
std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets a break too, and an empty list gives no bytes at all.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// skill.cfg naming the given skills and "-" for the others.
std::string SkillFile(const std::set<int>& chosen) {
    std::vector<std::string> lines;
    // The position of a line is the skill's number, so skills not chosen still need their "-"
    // line. SkillFile({}) is therefore a full file of dashes, not an empty one.
    for (int skill = 0; skill < kSkillCount; ++skill) {
        lines.emplace_back(chosen.count(skill) ? std::string(kSkillList[skill]) : "-");
    }
    return CrLfLines(lines);
}

// Results are column numbers counted from 0, as in the case tables; ColumnBox turns each into its
// box, which keeps box numbers out of the expectations.
std::set<int> CheckedColumns(const SettingsEditor& editor) {
    std::set<int> columns;
    for (int column = 0; column < kColumnCount; ++column) {
        if (editor.Checked(ColumnBox(column))) columns.insert(column);
    }
    return columns;
}

std::set<int> CheckedSkills(const SettingsEditor& editor) {
    std::set<int> skills;
    for (int skill = 0; skill < kSkillCount; ++skill) {
        if (editor.Checked(SkillBox(skill))) skills.insert(skill);
    }
    return skills;
}

// Every test works in a fresh working directory, where the editor finds its files.
class EditorTest : public ::testing::Test {
  protected:
    // Opens the window's core on the given files; a file given as nullopt does not exist.
    void Open(const std::optional<std::string>& top, const std::optional<std::string>& skill) {
        // The files must be in place before FormCreate, which reads them. Its result is not
        // checked here because some cases expect it to fail; those look at the reporter and the
        // boxes instead.
        if (top) Put("top.cfg", *top);
        if (skill) Put("skill.cfg", *skill);
        editor_.FormCreate();
    }

    // Members are built in this order and destroyed in reverse: the directory exists before the
    // editor and outlasts it, and the reporter is ready when the editor's constructor takes it.
    testing::ScratchDirectory directory_;
    RecordingReporter reporter_;
    SettingsEditor editor_{reporter_};
};

// --- Opening the window -------------------------------------------------------------------------

// Parameters print as their case names.
template <typename Case>
void PrintCaseName(const Case& c, std::ostream* out) {
    *out << c.name;
}

// One pair of input files and the complete state expected after opening. The columns and skills
// are numbers from 0, and an empty sortText also stands for an index of -1.
struct OpeningCase {
    const char* name;
    std::optional<std::string> top;
    std::optional<std::string> skill;
    std::set<int> columns;
    std::set<int> skills;
    std::vector<std::string> sortItems;
    std::string sortText;
    std::vector<std::string> errors;
};
// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const OpeningCase& c, std::ostream* out) { PrintCaseName(c, out); }

class Opening : public EditorTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, SetsBoxesAndSortFieldFromTheFiles) {
    const OpeningCase& c = GetParam();
    Open(c.top, c.skill);
    EXPECT_EQ(CheckedColumns(editor_), c.columns);
    EXPECT_EQ(CheckedSkills(editor_), c.skills);
    EXPECT_EQ(editor_.ComboBox1Items(), c.sortItems);
    EXPECT_EQ(editor_.ComboBox1Text(), c.sortText);
    // With at least one column chosen the first item is picked, index 0; with none there is
    // nothing to pick and the index is -1.
    EXPECT_EQ(editor_.ComboBox1Index(), c.sortText.empty() ? -1 : 0);
    EXPECT_EQ(reporter_.errors, c.errors);
    // Neither line 11 nor a failure changes the switch: it always opens checked.
    EXPECT_TRUE(editor_.Checked(kSkillTableBox));
    EXPECT_TRUE(editor_.Panel1Visible());
    EXPECT_TRUE(editor_.SkillButtonsEnabled());
    EXPECT_FALSE(editor_.Memo3Visible());
    EXPECT_FALSE(editor_.Panel2Visible());
    EXPECT_EQ(editor_.Gauge1(), 0);
}

const std::string kStrKarmaTop =
    CrLfLines({"STR", "-", "-", "KARMA", "-", "-", "-", "-", "-", "-", "KARMA", "skill"});

// OnlyExactKeys also covers lone LF breaks and a last line without one. Of its five top lines just
// KARMA and FAME match, at positions 3 and 4; of its three skill lines only the third does, which
// gives skill 2.
INSTANTIATE_TEST_SUITE_P(
    SettingsEditor, Opening,
    ::testing::Values(
        // The sort field opens on the first chosen column, not on the file's sort line.
        OpeningCase{"SortLineIgnored",
                    kStrKarmaTop,
                    SkillFile({0, 8, 49}),
                    {0, 3},
                    {0, 8, 49},
                    {"STR", "KARMA"},
                    "STR",
                    {}},
        OpeningCase{"LastColumnIsCheckBox63",
                    CrLfLines({"-", "-", "-", "-", "-", "-", "-", "-", "SKILL SUM", "SKILL GM"}),
                    SkillFile({}),
                    {8, 9},
                    {},
                    {"SKILL SUM", "SKILL GM"},
                    "SKILL SUM",
                    {}},
        OpeningCase{"NoColumnChosen",
                    CrLfLines({"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}),
                    SkillFile({25}),
                    {},
                    {25},
                    {},
                    "",
                    {}},
        // Only the exact key checks a box: other case, a trailing blank, an empty line do not.
        OpeningCase{"OnlyExactKeys",
                    "str\nDEX \n\nKARMA\nFAME",
                    "alchemy\r\nAnatomy \r\nAnimalLore",
                    {3, 4},
                    {2},
                    {"KARMA", "FAME"},
                    "KARMA",
                    {}},
        OpeningCase{"EmptyFiles", "", "", {}, {}, {}, "", {}},
        // A failure ends the opening before any box is set from either file.
        OpeningCase{"TopMissing",
                    std::nullopt,
                    SkillFile({0}),
                    {},
                    {},
                    {},
                    "",
                    {"Cannot open file top.cfg."}},
        OpeningCase{"SkillMissing",
                    kStrKarmaTop,
                    std::nullopt,
                    {},
                    {},
                    {},
                    "",
                    {"Cannot open file skill.cfg."}}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

// --- The sort field -----------------------------------------------------------------------------

struct RebuildCase {
    const char* name;
    std::set<int> columns;
    std::vector<std::string> items;
};
void PrintTo(const RebuildCase& c, std::ostream* out) { PrintCaseName(c, out); }

class SortFieldRebuild : public EditorTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(SortFieldRebuild, ListsCheckedColumnsInKeyOrderAndDropsThePick) {
    Open(kStrKarmaTop, SkillFile({}));
    ASSERT_EQ(editor_.ComboBox1Text(), "STR");
    for (int column = 0; column < kColumnCount; ++column) {
        // Sets all ten boxes one way or the other, so STR and KARMA, checked by the opening file,
        // are cleared where the case leaves them out.
        editor_.SetChecked(ColumnBox(column), GetParam().columns.count(column) > 0);
    }
    // Entering the field rebuilds its list from the boxes and forgets the pick, even when the old
    // pick would still be in the list.
    editor_.ComboBox1Enter();
    EXPECT_EQ(editor_.ComboBox1Items(), GetParam().items);
    EXPECT_EQ(editor_.ComboBox1Index(), -1);
    EXPECT_EQ(editor_.ComboBox1Text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    SettingsEditor, SortFieldRebuild,
    ::testing::Values(RebuildCase{"None", {}, {}},
                      RebuildCase{"CheckedOutOfOrder", {9, 0, 7}, {"STR", "CHAR", "SKILL GM"}},
                      RebuildCase{"All",
                                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                  {"STR", "DEX", "INT", "KARMA", "FAME", "DEATHS", "KILLS", "CHAR",
                                   "SKILL SUM", "SKILL GM"}}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

TEST_F(EditorTest, VisitingTheSortFieldAgainMakesFormRefuseUntilAColumnIsPicked) {
    Open(kStrKarmaTop, SkillFile({}));
    editor_.PickComboBox1(1);
    ASSERT_EQ(editor_.ComboBox1Text(), "KARMA");
    editor_.ComboBox1Enter();
    // A marker text in place of the real file shows that the refused click wrote nothing.
    Put("top.cfg", "before");
    // Refusing for want of a sort column counts as a notice, not a failure: the click returns
    // true, the error list stays empty and the gauge does not move.
    EXPECT_TRUE(editor_.BitBtn1Click());
    EXPECT_EQ(reporter_.notices, std::vector<std::string>{std::string(kChooseSortNotice)});
    EXPECT_TRUE(reporter_.errors.empty());
    EXPECT_EQ(Get("top.cfg"), "before");
    EXPECT_EQ(editor_.Gauge1(), 0);

    // The rebuilt list is STR, KARMA, so index 1 is KARMA. The sort line then equals the one in
    // the opening file and the whole text comes back unchanged.
    editor_.PickComboBox1(1);
    editor_.BitBtn1Click();
    EXPECT_EQ(Get("top.cfg"), kStrKarmaTop);
}

TEST_F(EditorTest, UncheckingThePickedColumnWithoutRevisitingKeepsItAsSortLine) {
    Open(kStrKarmaTop, SkillFile({}));
    editor_.SetChecked(ColumnBox(0), false);
    editor_.BitBtn1Click();
    EXPECT_EQ(Get("top.cfg"),
              CrLfLines({"-", "-", "-", "KARMA", "-", "-", "-", "-", "-", "-", "STR", "skill"}));
}

// --- "Сформировать" -----------------------------------------------------------------------------

struct FormCase {
    const char* name;
    bool skillTable;
    std::set<int> columns;
    // An index into the rebuilt sort list, not a column number: with columns 3 and 9 checked, pick
    // 1 means SKILL GM.
    int pick;
    std::set<int> skills;
    std::string top;
    std::optional<std::string> skill;  // nullopt: left as it was
    // The gauge positions in the order reported during the click, from the first step to the last.
    std::vector<int> progress;
};
void PrintTo(const FormCase& c, std::ostream* out) { PrintCaseName(c, out); }

class Form : public EditorTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(Form, WritesEveryByteOfBothFiles) {
    const FormCase& c = GetParam();
    // More lines than the format has: the rewrite drops them.
    Open(CrLfLines({"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "extra", "lines"}),
         "left alone");
    // The order matters from here: boxes are set first, ComboBox1Enter builds the list from them,
    // and the pick indexes that list. Picking earlier would be undone by the rebuild.
    for (const int column : c.columns) editor_.SetChecked(ColumnBox(column), true);
    for (const int skill : c.skills) editor_.SetChecked(SkillBox(skill), true);
    editor_.SetChecked(kSkillTableBox, c.skillTable);
    editor_.CheckBox10Click();
    editor_.ComboBox1Enter();
    editor_.PickComboBox1(c.pick);
    // Created after the set-up so that the list holds just the positions reported by the click
    // below.
    ChangeRecorder progress(editor_);

    EXPECT_TRUE(editor_.BitBtn1Click());
    EXPECT_TRUE(reporter_.errors.empty());
    EXPECT_EQ(Get("top.cfg"), c.top);
    // With no expected text the file must still hold the words it was opened with, which shows
    // that it was not rewritten.
    EXPECT_EQ(Get("skill.cfg"), c.skill.value_or("left alone"));
    EXPECT_EQ(progress.positions, c.progress);
    // The gauge ends at 7 whichever steps were taken, so the percentage is 100 even when the
    // skills part is skipped.
    EXPECT_EQ(editor_.Gauge1(), 7);
    EXPECT_EQ(editor_.Gauge1Percent(), 100);
}

std::string AllSkills() {
    std::set<int> all;
    for (int skill = 0; skill < kSkillCount; ++skill) all.insert(skill);
    return SkillFile(all);
}

// With the skills table on, top.cfg has ten column lines, the sort line and "skill", twelve in
// all, and the gauge takes seven steps. With it off the last line is absent and the gauge goes
// from 3 straight to 7. Skill 1 is checked in that case although nothing of it may reach
// skill.cfg.
INSTANTIATE_TEST_SUITE_P(
    SettingsEditor, Form,
    ::testing::Values(FormCase{"EverythingChosen",
                               true,
                               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                               0,
                               {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49},
                               CrLfLines({"STR", "DEX", "INT", "KARMA", "FAME", "DEATHS", "KILLS",
                                          "CHAR", "SKILL SUM", "SKILL GM", "STR", "skill"}),
                               AllSkills(),
                               {1, 2, 3, 4, 5, 6, 7}},
                      FormCase{"SomeChosen",
                               true,
                               {3, 9},
                               1,
                               {0, 49},
                               CrLfLines({"-", "-", "-", "KARMA", "-", "-", "-", "-", "-",
                                          "SKILL GM", "SKILL GM", "skill"}),
                               SkillFile({0, 49}),
                               {1, 2, 3, 4, 5, 6, 7}},
                      // With the skills table off, eleven lines and skill.cfg untouched.
                      FormCase{
                          "SkillTableOff",
                          false,
                          {0},
                          0,
                          {1},
                          CrLfLines({"STR", "-", "-", "-", "-", "-", "-", "-", "-", "-", "STR"}),
                          std::nullopt,
                          {1, 2, 3, 7}}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

TEST_F(EditorTest, UnwritableTopCfgStopsAtTwoAndLeavesSkillCfg) {
    Open(kStrKarmaTop, SkillFile({0}));
    // Checks all skills, so a skill.cfg written by mistake would differ from the single-skill file
    // expected at the end.
    editor_.BitBtn3Click();
    fs::remove("top.cfg");
    fs::create_directory("top.cfg");  // refused even to the superuser
    EXPECT_FALSE(editor_.BitBtn1Click());
    EXPECT_EQ(reporter_.errors, std::vector<std::string>{"Cannot create file top.cfg."});
    // The gauge stays where the failure happened; it is neither reset nor run to the end.
    EXPECT_EQ(editor_.Gauge1(), 2);
    EXPECT_EQ(Get("skill.cfg"), SkillFile({0}));
}

TEST_F(EditorTest, UnwritableSkillCfgStopsAtSixAfterWritingTopCfg) {
    Open(kStrKarmaTop, SkillFile({0}));
    fs::remove("skill.cfg");
    fs::create_directory("skill.cfg");
    // Emptied so that the text expected below can come only from this click.
    Put("top.cfg", "");
    EXPECT_FALSE(editor_.BitBtn1Click());
    EXPECT_EQ(reporter_.errors, std::vector<std::string>{"Cannot create file skill.cfg."});
    EXPECT_EQ(editor_.Gauge1(), 6);
    // The two files are not written as a unit: top.cfg keeps its new content although skill.cfg
    // failed after it.
    EXPECT_EQ(Get("top.cfg"),
              CrLfLines({"STR", "-", "-", "KARMA", "-", "-", "-", "-", "-", "-", "STR", "skill"}));
}

// --- Selection buttons and the skills-table switch ---------------------------------------------

TEST_F(EditorTest, SkillButtonsTouchOnlySkillsAndTheSwitchKeepsThem) {
    Open(kStrKarmaTop, SkillFile({5}));
    // BitBtn3Click checks all fifty skills and BitBtn2Click, further down, clears them. Columns 0
    // and 3 must survive both.
    editor_.BitBtn3Click();
    EXPECT_EQ(CheckedSkills(editor_).size(), 50u);
    EXPECT_EQ(CheckedColumns(editor_), (std::set<int>{0, 3}));

    // Switching the table off hides the panel and disables the buttons but leaves the fifty
    // checks, so switching it on again brings the same choice back.
    editor_.SetChecked(kSkillTableBox, false);
    editor_.CheckBox10Click();
    EXPECT_FALSE(editor_.Panel1Visible());
    EXPECT_FALSE(editor_.SkillButtonsEnabled());
    EXPECT_EQ(CheckedSkills(editor_).size(), 50u);

    editor_.SetChecked(kSkillTableBox, true);
    editor_.CheckBox10Click();
    EXPECT_TRUE(editor_.Panel1Visible());
    EXPECT_TRUE(editor_.SkillButtonsEnabled());
    editor_.BitBtn2Click();
    EXPECT_TRUE(CheckedSkills(editor_).empty());
    EXPECT_EQ(CheckedColumns(editor_), (std::set<int>{0, 3}));
}

// --- The ignore list ----------------------------------------------------------------------------

class IgnoreListRoundTrip : public EditorTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(IgnoreListRoundTrip, OpenedAndClosedUneditedKeepsEveryByte) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("ignore.txt", GetParam());
    // The first click loads the file and shows the box; the second stores the text and hides it.
    // Both need to succeed for the byte comparison to mean anything.
    ASSERT_TRUE(editor_.BitBtn4Click());
    EXPECT_TRUE(editor_.Memo3Visible());
    ASSERT_TRUE(editor_.BitBtn4Click());
    EXPECT_FALSE(editor_.Memo3Visible());
    EXPECT_EQ(Get("ignore.txt"), GetParam());
    EXPECT_TRUE(reporter_.errors.empty());
}

std::string HighBytes() {
    std::string bytes;
    // The counter is an int because an 8-bit one could not pass 0xFF to end the loop. The range
    // holds 128 bytes, among them 0x98, which has no character in code page 1251, so a detour
    // through another encoding could show as a changed byte.
    for (int byte = 0x80; byte <= 0xFF; ++byte) bytes.push_back(static_cast<char>(byte));
    return bytes;
}

std::string IgnoreListCaseName(const ::testing::TestParamInfo<std::string>& info) {
    // Names go by position and must follow the order of the values below. A fifth value without a
    // fifth name makes at() throw. The texts themselves cannot serve, since test names may not
    // hold blanks or line breaks.
    static const std::array<const char*, 4> names = {"Empty", "CyrillicNoFinalBreak",
                                                     "EmptyLineAndBlanks", "HighBytes"};
    return names.at(info.index);
}

INSTANTIATE_TEST_SUITE_P(SettingsEditor, IgnoreListRoundTrip,
                         ::testing::Values(std::string(),
                                           // "Old Tom", "Борис" in 1251, no final break
                                           std::string("Old Tom\r\n\xC1\xEE\xF0\xE8\xF1"),
                                           std::string("a\r\n\r\n b \r\n"),
                                           HighBytes() + "\r\n" + HighBytes()),
                         IgnoreListCaseName);

TEST_F(EditorTest, IgnoreListWritesTheEditedTextAndReloadsOnEveryOpening) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("ignore.txt", "Old Tom\r\n");
    editor_.BitBtn4Click();
    // The text is taken out, changed and handed back through SetMemo3, as a window would do after
    // typing.
    LineList edited = editor_.Memo3();
    edited.Add("\xC1\xEE\xF0\xE8\xF1");
    // Drops the final break, so the file must end with the last byte of the added name.
    edited.SetEndsWithBreak(false);
    editor_.SetMemo3(edited);
    editor_.BitBtn4Click();
    EXPECT_EQ(Get("ignore.txt"), "Old Tom\r\n\xC1\xEE\xF0\xE8\xF1");

    // Changed on disk while the box is hidden; the next opening must show this text and not the
    // one stored before. The lone LF comes back as CR LF.
    Put("ignore.txt", "changed by hand\n");
    ChangeRecorder recorder(editor_);
    editor_.BitBtn4Click();
    EXPECT_GT(recorder.memo3Replaced, 0);
    EXPECT_EQ(editor_.Memo3().Bytes(), "changed by hand\r\n");
}

TEST_F(EditorTest, MissingIgnoreListLeavesTheBoxEmptiedAndHidden) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("ignore.txt", "Old Tom\r\n");
    // This pair of clicks leaves "Old Tom" in the box, so the count of 0 below shows that the
    // failed opening emptied it.
    editor_.BitBtn4Click();
    editor_.BitBtn4Click();
    fs::remove("ignore.txt");
    EXPECT_FALSE(editor_.BitBtn4Click());
    EXPECT_EQ(reporter_.errors, std::vector<std::string>{"Cannot open file ignore.txt."});
    EXPECT_FALSE(editor_.Memo3Visible());
    EXPECT_EQ(editor_.Memo3().Count(), 0u);
    EXPECT_FALSE(fs::exists("ignore.txt"));  // the editor never creates it
}

TEST_F(EditorTest, UnwritableIgnoreListKeepsTheBoxShownUntilTheWriteSucceeds) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("ignore.txt", "Old Tom");
    editor_.BitBtn4Click();
    // A folder under the file's name makes the write fail while the box is open.
    fs::remove("ignore.txt");
    fs::create_directory("ignore.txt");
    EXPECT_FALSE(editor_.BitBtn4Click());
    EXPECT_EQ(reporter_.errors, std::vector<std::string>{"Cannot create file ignore.txt."});
    EXPECT_TRUE(editor_.Memo3Visible());
    EXPECT_EQ(editor_.Memo3().Bytes(), "Old Tom");

    // The failed write left the box shown, so this click tries to store again instead of loading,
    // and the text held in the box reaches the new file.
    fs::remove("ignore.txt");
    EXPECT_TRUE(editor_.BitBtn4Click());
    EXPECT_FALSE(editor_.Memo3Visible());
    EXPECT_EQ(Get("ignore.txt"), "Old Tom");
}

// --- The paths panel ----------------------------------------------------------------------------

struct SetupCase {
    const char* name;
    std::string before;
    std::string after;
};
void PrintTo(const SetupCase& c, std::ostream* out) { PrintCaseName(c, out); }

class SetupRoundTrip : public EditorTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupRoundTrip, OpenedAndClosedUneditedKeepsOrLengthensTheText) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("setup.txt", GetParam().before);
    // As with the ignore list, the first click reads and the second writes, even when no field was
    // changed.
    ASSERT_TRUE(editor_.BitBtn5Click());
    EXPECT_TRUE(editor_.Panel2Visible());
    ASSERT_TRUE(editor_.BitBtn5Click());
    EXPECT_FALSE(editor_.Panel2Visible());
    EXPECT_EQ(Get("setup.txt"), GetParam().after);
}

// The first six lines belong to the six path fields. The seventh has no field and must pass
// through unchanged, high bytes included.
const std::string kSevenLines =
    "C:\\sphere\\sphereaccu.scp\r\nC:\\sphere\\spherechars.scp\r\nhtml.txt\r\n1\r\n"
    "C:\\www\\\r\nhtmlpl.txt\r\n\xF1\xE2\xEE\xE1\xEE\xE4\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2\r\n";

// A text of fewer than six lines is filled up to six. Three lines with a final break gain three
// empty lines, each with a break; without one, the new last line has no break either, so "c" is
// followed by three breaks. Lines after the sixth are left alone, as is a missing break after the
// last of them.
INSTANTIATE_TEST_SUITE_P(
    SettingsEditor, SetupRoundTrip,
    ::testing::Values(
        SetupCase{"SevenLines", kSevenLines, kSevenLines},
        SetupCase{"LaterLinesWithoutFinalBreak", kSevenLines + "eight\r\nnine",
                  kSevenLines + "eight\r\nnine"},
        SetupCase{"ThreeLinesLengthened", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n\r\n\r\n\r\n"},
        SetupCase{"ThreeLinesWithoutFinalBreak", "a\r\nb\r\nc", "a\r\nb\r\nc\r\n\r\n\r\n"},
        SetupCase{"Empty", "", "\r\n\r\n\r\n\r\n\r\n\r\n"}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return info.param.name; });

TEST_F(EditorTest, PathFieldsMapToTheirLinesAndAreStoredAsTyped) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("setup.txt", kSevenLines);
    editor_.BitBtn5Click();
    EXPECT_EQ(editor_.Edit(1), "C:\\sphere\\sphereaccu.scp");
    EXPECT_EQ(editor_.Edit(2), "C:\\sphere\\spherechars.scp");
    EXPECT_EQ(editor_.Edit(3), "html.txt");
    EXPECT_EQ(editor_.Edit(4), "1");
    EXPECT_EQ(editor_.Edit(5), "C:\\www\\");
    EXPECT_EQ(editor_.Edit(6), "htmlpl.txt");
    // The leading blank must be stored, not trimmed, and the folder set next must not gain a
    // closing backslash.
    editor_.SetEdit(4, " 0");
    editor_.SetEdit(5, "D:\\pages");
    editor_.BitBtn5Click();
    EXPECT_EQ(Get("setup.txt"),
              "C:\\sphere\\sphereaccu.scp\r\nC:\\sphere\\spherechars.scp\r\nhtml.txt\r\n 0\r\n"
              "D:\\pages\r\nhtmlpl.txt\r\n\xF1\xE2\xEE\xE1\xEE\xE4\xED\xFB\xE9 "
              "\xF2\xE5\xEA\xF1\xF2\r\n");
}

TEST_F(EditorTest, FieldTypedIntoAShortSetupIsStored) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("setup.txt", "accounts\r\n");
    editor_.BitBtn5Click();
    // The file has one line, so a field with no line behind it reads as empty.
    EXPECT_EQ(editor_.Edit(6), "");
    editor_.SetEdit(6, "htmlpl.txt");
    editor_.BitBtn5Click();
    EXPECT_EQ(Get("setup.txt"), "accounts\r\n\r\n\r\n\r\n\r\nhtmlpl.txt\r\n");
}

TEST_F(EditorTest, MissingSetupKeepsTheFieldsAndThePanelHidden) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("setup.txt", kSevenLines);
    // One successful opening and closing fills the fields first; the failed one below must not
    // clear them, unlike the ignore list, which is emptied.
    editor_.BitBtn5Click();
    editor_.BitBtn5Click();
    fs::remove("setup.txt");
    // Attached after that first opening, so the expected count of 0 concerns the failed click
    // alone.
    ChangeRecorder recorder(editor_);
    EXPECT_FALSE(editor_.BitBtn5Click());
    EXPECT_EQ(reporter_.errors, std::vector<std::string>{"Cannot open file setup.txt."});
    EXPECT_FALSE(editor_.Panel2Visible());
    EXPECT_EQ(recorder.editsFilled, 0);
    EXPECT_EQ(editor_.Edit(1), "C:\\sphere\\sphereaccu.scp");
    EXPECT_FALSE(fs::exists("setup.txt"));
}

TEST_F(EditorTest, UnwritableSetupKeepsThePanelShownUntilTheWriteSucceeds) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("setup.txt", kSevenLines);
    editor_.BitBtn5Click();
    // An edit not yet on disk: it has to outlast the failed write and still be there for the
    // second try.
    editor_.SetEdit(3, "main.txt");
    fs::remove("setup.txt");
    fs::create_directory("setup.txt");
    EXPECT_FALSE(editor_.BitBtn5Click());
    EXPECT_EQ(reporter_.errors, std::vector<std::string>{"Cannot create file setup.txt."});
    EXPECT_TRUE(editor_.Panel2Visible());
    EXPECT_EQ(editor_.Edit(3), "main.txt");

    fs::remove("setup.txt");
    EXPECT_TRUE(editor_.BitBtn5Click());
    EXPECT_FALSE(editor_.Panel2Visible());
    // Line counts from 0 and Edit from 1, so field 3 is Line(2).
    EXPECT_EQ(LineList::FromBytes(Get("setup.txt")).Line(2), "main.txt");
}

}  // namespace
}  // namespace tally

namespace tally {
namespace {

// The watcher below captures nothing and reaches the names through this list. It is built on first
// use and lives until the program ends, so a test must clear it before counting.
std::vector<std::string>& DurableFiles() {
    static std::vector<std::string> names;
    return names;
}

TEST_F(EditorTest, EveryFileTheEditorWritesIsDurable) {
    Open(kStrKarmaTop, SkillFile({}));
    Put("setup.txt", kSevenLines);
    Put("ignore.txt", "Bob\r\n");
    // Cleared after the set-up and before watching, so the names come from the clicks alone.
    DurableFiles().clear();
    WatchDiskEvents([](DiskEvent event, const std::string& name) {
        // A folder is synced last, once its file is in place.
        if (event == DiskEvent::kDirectorySynced) DurableFiles().push_back(name);
    });
    // BitBtn1Click writes two files. Of each following pair the first click only reads and adds no
    // name, so seven reads and writes leave four names, in the order written.
    EXPECT_TRUE(editor_.BitBtn1Click());
    EXPECT_TRUE(editor_.BitBtn4Click());
    EXPECT_TRUE(editor_.BitBtn4Click());
    EXPECT_TRUE(editor_.BitBtn5Click());
    EXPECT_TRUE(editor_.BitBtn5Click());
    // Ends the watch, since the callback is not tied to this test's lifetime and would go on
    // collecting names.
    WatchDiskEvents(nullptr);
    EXPECT_EQ(DurableFiles(),
              (std::vector<std::string>{"top.cfg", "skill.cfg", "ignore.txt", "setup.txt"}));
}

}  // namespace
}  // namespace tally
