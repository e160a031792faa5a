// Start-up, the run as a whole, where each failure stops it, the progress bar and the automatic
// mode.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/base/cp1251.h"
#include "common/base/failure.h"
#include "common/text/line_list.h"
#include "common/text/text_file.h"
#include "generator/core/window_binding.h"
#include "generator/table/gauge.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

using RunControl = GeneratorTest;

// The text the fixture's html.txt holds: two lines, both closed by CRLF. Tests compare the main
// area with it to tell whether a run got as far as adding rows, and the progress counts below
// start from these 2 lines.
const std::string kTemplate = "<html><body>\r\n<table>\r\n";

// Builds a save of count sections named C0, C1 and so on. Even numbers are men and odd ones women;
// STR cycles through 0, 1, 2, so four or more characters include a tie, while Magery equals the
// number and is different for each. Characters(4), for example, gives STR 0, 1, 2, 0.
std::vector<std::string> Characters(int count) {
    std::vector<std::string> save;
    for (int i = 0; i < count; ++i) {
        const auto section = Join({Section(i % 2 ? kWoman : kMan, Numbered("C", i),
                                           {Numbered("STR=", i % 3), Numbered("Magery=", i)}),
                                   Filler(81)});
        save.insert(save.end(), section.begin(), section.end());
    }
    return save;
}

// Tells whether a row is back to its unused state. Skills is compared as a whole with that of a
// default-constructed record, so the check needs no knowledge of how many skills there are.
bool Empty(const CharacterRecord& row) {
    const CharacterRecord empty;
    return row.Name.empty() && row.Kind.empty() && row.Str == 0 && row.Dex == 0 && row.Int == 0 &&
           row.Karma == 0 && row.Fame == 0 && row.Deaths == 0 && row.Kills == 0 &&
           row.Skills == empty.Skills && row.SkillSum == 0 && row.GmCount == 0;
}

// Reads a whole folder into a map from file name to bytes. Binary mode keeps CRLF as it is on
// Windows too, and the map's ordering makes two snapshots comparable whatever order the directory
// is listed in. Files that are not pages, such as the page list, are included.
std::map<std::string, std::string> Pages(const std::string& where) {
    std::map<std::string, std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(where)) {
        std::ifstream in(entry.path(), std::ios::binary);
        pages[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return pages;
}

TEST_F(RunControl, StartUpFillsTheLabelsAndAreasFromSetup) {
    PutSave({"save line"});
    Start();
    EXPECT_EQ(form->Label(2), "accu.scp");
    EXPECT_EQ(form->Label(3), "chars.scp");
    EXPECT_EQ(form->Label(4), "html.txt");
    EXPECT_EQ(form->Label(5), "1");
    EXPECT_EQ(form->Label(6), "htmlpl.txt");
    EXPECT_EQ(form->Label(7), "free text");
    EXPECT_EQ(form->Memo(Area::Memo2).Bytes(), "[ACCOUNT admin]\r\n");
    // PutSave closes the text with an [EOF] line of its own, which is why the area shows one line
    // more than the test gave.
    EXPECT_EQ(form->Memo(Area::Memo3).Bytes(), "save line\r\n[EOF]\r\n");
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), kTemplate);
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), "<html><body><table>\r\n");
    EXPECT_TRUE(form->TimerArmed());
}

TEST_F(RunControl, ASetupOfSixLinesLeavesTheFreeTextLabelEmpty) {
    Put("setup.txt", "accu.scp\r\nchars.scp\r\nhtml.txt\r\n0\r\nout/\r\nhtmlpl.txt");
    Start();
    EXPECT_EQ(form->Label(5), "0");
    EXPECT_EQ(form->Label(6), "htmlpl.txt");
    EXPECT_EQ(form->Label(7), "");
}

TEST_F(RunControl, WithoutSetupStartUpKeepsTheInitialTexts) {
    std::filesystem::remove("setup.txt");
    // FormCreate is called directly because the failure is what is being tested. Reading setup.txt
    // comes before any caption or area is set, so each keeps the text it was built with.
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot open file setup.txt."}));
    for (int label = 2; label <= 7; ++label) {
        EXPECT_EQ(form->Label(label), label == 4 ? "HTML configs" : Numbered("Label", label));
    }
    EXPECT_EQ(form->Memo(Area::Memo1).Bytes(), "Memo1\r\n");
    EXPECT_EQ(form->Memo(Area::Memo3).Bytes(), "Memo3\r\n");
    EXPECT_EQ(form->Memo(Area::Memo4).Count(), 0u);
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), "Memo5\r\n");

    // The automatic mode does nothing; a run fails on the template's initial caption.
    EXPECT_TRUE(form->Timer1Timer());
    // Label 5 still reads "Label5", which is not the "0" that asks for an automatic run, so the
    // timer handler succeeds without running or closing.
    EXPECT_FALSE(form->CloseRequested());
    reporter.errors.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot open file HTML configs."}));
}

TEST_F(RunControl, AMissingAccountFileStopsStartUpBeforeTheOtherAreas) {
    std::filesystem::remove("accu.scp");
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot open file accu.scp."}));
    // The captions are all set before the first area is loaded, so label 6 already names the
    // character template although no template was read.
    EXPECT_EQ(form->Label(6), "htmlpl.txt");
    EXPECT_EQ(form->Memo(Area::Memo2).Bytes(), "Memo2\r\n");
    EXPECT_EQ(form->Memo(Area::Memo3).Bytes(), "Memo3\r\n");
    EXPECT_EQ(form->Memo(Area::Memo4).Count(), 0u);
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), "Memo5\r\n");
}

TEST_F(RunControl, MenuCommandsLoadAndSaveWholeAreas) {
    Put("html.txt", "<html>\n<table>");
    Start();
    // A failed load leaves the area as it was; a failed save leaves the file.
    std::filesystem::remove("htmlpl.txt");
    // The missing file is reported as the first error of this test, which the count at the end
    // relies on.
    EXPECT_FALSE(form->load2Click());
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), "<html><body><table>\r\n");
    EXPECT_TRUE(form->save3Click());
    EXPECT_EQ(Get("htmlpl.txt"), "<html><body><table>\r\n");

    // After a run the main area holds the page, and saving it writes the page as the template.
    PutSave(Characters(1));
    // The save file was rewritten after start-up, and a run works on the text in the area, so the
    // area has to be reloaded before the run can see the new character.
    EXPECT_TRUE(form->reload1Click());
    ASSERT_TRUE(Run());
    EXPECT_TRUE(form->save2Click());
    EXPECT_EQ(Get("html.txt"), Get("out/TOP.html"));
    Put("html.txt", "restored");
    EXPECT_TRUE(form->load1Click());
    // The text has no closing line break and the area must not add one, or loading and saving a
    // template would change it.
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), "restored");

    // The settings text is saved as edited, without a break the text does not end with.
    form->Memo(Area::Memo1) = LineList::FromBytes("a\nb\nc\nd\ne");
    EXPECT_TRUE(form->save1Click());
    // Bare LF breaks in the edited text are written as CRLF, while the last line, "e", still ends
    // without a break.
    EXPECT_EQ(Get("setup.txt"), "a\r\nb\r\nc\r\nd\r\ne");
    Put("setup.txt", "x\r\ny\r\nother.txt\r\n");
    EXPECT_TRUE(form->open1Click());
    EXPECT_EQ(form->Memo(Area::Memo1).Bytes(), "x\r\ny\r\nother.txt\r\n");
    EXPECT_EQ(form->Label(2), "accu.scp") << "open sets no caption";

    // Reload takes the two save paths again, and leaves the template path as started.
    Put("y", "new save\r\n");
    // The new setup.txt names x as the account file, and x does not exist yet. Both captions
    // change before the load is tried, so after the failure they already show the new paths.
    EXPECT_FALSE(form->reload1Click());
    EXPECT_EQ(reporter.errors.back(), "Cannot open file x.");
    EXPECT_EQ(form->Label(2), "x");
    EXPECT_EQ(form->Label(3), "y");
    // The third line now says other.txt, but the caption keeps html.txt: a run takes its template
    // path from this caption, so a reload does not switch templates.
    EXPECT_EQ(form->Label(4), "html.txt");
    Put("x", "");
    EXPECT_TRUE(form->reload1Click());
    EXPECT_EQ(form->Memo(Area::Memo3).Bytes(), "new save\r\n");
    EXPECT_EQ(form->Label(4), "html.txt");
    // The two errors are the failed template load and the failed reload; none of the other
    // commands may have reported anything.
    EXPECT_EQ(reporter.errors.size(), 2u);
}

// One input file to remove before a run and the exact error its absence must give.
struct MissingInput {
    const char* file;
    const char* error;
};

class MissingRunInputs : public GeneratorTest,
                         public ::testing::WithParamInterface<MissingInput> {};

// The file is removed after start-up, so start-up succeeds and the failure belongs to the run. No
// page may be written and no row taken by then.
TEST_P(MissingRunInputs, StopTheRunInTheOpeningStep) {
    PutSave(Characters(2));
    Start();
    std::filesystem::remove(GetParam().file);
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, std::vector<std::string>{GetParam().error});
    EXPECT_TRUE(Entries("out").empty());
    EXPECT_TRUE(Empty(Row(0)));
    // The missing template is the one case that leaves the main area empty. With one of the three
    // lists missing, the area still holds the template as loaded.
    const bool templateMissing = std::string(GetParam().file) == "html.txt";
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), templateMissing ? "" : kTemplate);
}

INSTANTIATE_TEST_SUITE_P(Files, MissingRunInputs,
                         ::testing::Values(MissingInput{"top.cfg", "Cannot open file top.cfg."},
                                           MissingInput{"skill.cfg", "Cannot open file skill.cfg."},
                                           MissingInput{"ignore.txt",
                                                        "Cannot open file ignore.txt."},
                                           MissingInput{"html.txt", "Cannot open file html.txt."}),
                         [](const ::testing::TestParamInfo<MissingInput>& info) {
                             // Names of parameterized tests may hold only letters, digits and
                             // underscores, so the dot is dropped: top.cfg becomes topcfg.
                             std::string name = info.param.file;
                             name.erase(name.find('.'), 1);
                             return name;
                         });

TEST_F(RunControl, ARunWithoutCharactersWritesNoPage) {
    // The blank after the bracket keeps this line from counting as a character header, so the save
    // holds no section to rank.
    PutSave({"[WORLDCHAR c_man] ", "NAME=nobody"});
    Start();
    EXPECT_FALSE(Run());
    // The bar's maximum is the number of rows less one. With no rows that is -1, which the gauge
    // refuses with this message; the refusal ends the run before a page is written and leaves the
    // maximum at 100.
    EXPECT_EQ(reporter.errors,
              (std::vector<std::string>{"Value must be between 1 and 2147483647."}));
    EXPECT_TRUE(Entries("out").empty());
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), kTemplate);
    EXPECT_EQ(form->Gauge1().Max(), 100);
}

// The names of the character rows of a main page, in their order.
std::vector<std::string> RankedNames(const std::string& page) {
    std::vector<std::string> names;
    // A row is recognised by its opening at the start of a line, so cells further along in the row
    // do not match.
    const std::string opening = "\r\n<tr><td>";
    for (std::size_t at = page.find(opening); at != std::string::npos;
         at = page.find(opening, at + 1)) {
        std::size_t start = at + opening.size();
        // A name may stand inside a link. In that case the text begins after the link's closing
        // '>', and in both cases it ends at the next '<', so this works for names without that
        // character.
        if (page.compare(start, 2, "<a") == 0) start = page.find('>', start) + 1;
        names.push_back(page.substr(start, page.find('<', start) - start));
    }
    // The page must have its header row, since the first entry found is dropped without a check.
    names.erase(names.begin());  // the header row
    return names;
}

// More sections than the table holds: the best 1000 by the sort column are ranked, ties in file
// order, whatever order the best come in; without a sort column, the first 1000.
TEST_F(RunControl, MoreThanAThousandCharactersRankTheBestThousand) {
    // What the test knows of each character apart from the program: the header line goes into the
    // save, while kind is the word the program is expected to derive from it and sort by.
    struct Character {
        std::string name;
        int str;
        int magery;
        const char* header;
        std::string kind;
    };
    std::vector<Character> characters;
    std::vector<std::string> save;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same characters on
    // every run and platform, so a failure can be repeated.
    unsigned seed = 7;
    for (int i = 0; i < 1234; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Few values, so that many ties fall on the edge of the best 1000.
        const int str = static_cast<int>((seed >> 16) % 40);
        // Multiples of 10 from 0 to 490. Magery is the one skill given, so it is also the skill
        // sum, and the expected order for SKILL SUM can be taken from it.
        const int magery = static_cast<int>((seed >> 8) % 50) * 10;
        const char* header = i % 3 == 0 ? kMan : i % 3 == 1 ? kWoman : kGhost;
        const char* kind = i % 3 == 0 ? "man" : i % 3 == 1 ? "woman" : "ghost";
        characters.push_back({Numbered("C", i), str, magery, header, kind});
        const auto section = Join({Section(header, characters.back().name,
                                           {Numbered("STR=", str), Numbered("Magery=", magery)}),
                                   Filler(81)});
        save.insert(save.end(), section.begin(), section.end());
    }
    PutSave(save);
    Start();
    // One save is ranked four ways without restarting the form, so each pass also depends on the
    // run before having cleaned up after itself.
    for (const std::string sortKey : {"STR", "SKILL SUM", "CHAR", ""}) {
        SCOPED_TRACE("sorted by '" + sortKey + "'");
        // "-" switches a column off. Entry 10 names the sort column and is the one that varies;
        // STR and CHAR stay on in entries 0 and 7 throughout.
        std::vector<std::string> columns(12, "-");
        columns[0] = "STR";
        columns[7] = "CHAR";
        columns[10] = sortKey;
        columns[11] = "skill";
        PutColumns(columns);
        reporter.warnings.clear();
        ASSERT_TRUE(Run()) << OnlyError();

        std::vector<Character> expected = characters;
        // The sort must be stable and descending with a strict comparison, so that equal
        // characters stay in file order. By CHAR, the 411 women come first, then the 412 men, and
        // the first 177 of the 411 ghosts fill the places up to 1000.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const Character& a, const Character& b) {
                             if (sortKey == "STR") return a.str > b.str;
                             if (sortKey == "SKILL SUM") return a.magery > b.magery;
                             if (sortKey == "CHAR") return a.kind > b.kind;
                             // With no sort column all characters compare equal, so the stable
                             // sort changes nothing and the cut keeps the first 1000 of the file.
                             return false;
                         });
        expected.resize(1000);
        std::vector<std::string> names;
        for (const Character& c : expected) names.push_back(c.name);
        EXPECT_EQ(RankedNames(Get("out/TOP.html")), names);
        std::set<std::string> pages = {"TOP.html"};
        for (const std::string& name : names) pages.insert(name + ".html");
        // Exactly the ranked characters have pages, so a character who held a row for a while and
        // was then pushed out must leave none. Entries does not count the page list and its lock,
        // which Pages does.
        EXPECT_EQ(Entries("out"), pages);
        // 1000 ranked rows give positions 0 to 999, however many sections were read.
        EXPECT_EQ(form->Gauge1().Max(), 999);
        EXPECT_EQ(reporter.warnings,
                  (std::vector<std::string>{
                      "234 characters were left out: the ranking holds the best 1000."}));
        for (int i = 0; i < kCharacterCapacity; ++i) ASSERT_TRUE(Empty(Row(i))) << "row " << i;
        // Starting the next pass from an empty folder makes each page found there the work of that
        // pass.
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
    }
}

// Checks both sides of the limit: exactly 1000 gives no warning, 1001 gives the singular wording
// and 1002 the plural.
TEST_F(RunControl, TheWarningCountsTheCharactersLeftOutFromTheThousandAndFirst) {
    struct Case {
        int characters;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {1000, {}},
        {1001, {"1 character was left out: the ranking holds the best 1000."}},
        {1002, {"2 characters were left out: the ranking holds the best 1000."}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters);
        PutSave(Characters(c.characters));
        // The form is started once, so each new save reaches it through a reload rather than
        // through start-up.
        form->reload1Click();
        reporter.warnings.clear();
        ASSERT_TRUE(Run()) << OnlyError();
        EXPECT_EQ(reporter.warnings, c.warnings);
        EXPECT_EQ(form->Gauge1().Max(), 999);
    }
}

TEST_F(RunControl, ASectionPastTheThousandthStillStopsTheRunWithABadValue) {
    std::vector<std::string> save;
    for (int i = 0; i < 1001; ++i) {
        // C1000 is the 1001st section. With no sort column in its favour it could have been
        // skipped unread, but its values are still checked.
        const auto section = Section(kMan, Numbered("C", i), {i == 1000 ? "DEX=bad" : "DEX=1"});
        save.insert(save.end(), section.begin(), section.end());
    }
    PutSave(save);
    Start();
    // Put there after start-up, so that an untouched file proves the main page is not written
    // before the whole save has been read.
    Put("out/TOP.html", "former");
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"'bad' is not a valid integer value."}));
    EXPECT_EQ(Get("out/TOP.html"), "former");
    // By the time of the error 1000 rows had been filled, so a failing run has as many to empty as
    // a completed one.
    for (int i = 0; i < kCharacterCapacity; ++i) ASSERT_TRUE(Empty(Row(i))) << "row " << i;
}

TEST_F(RunControl, ACompletedRunEmptiesItsRows) {
    PutSave(Characters(3));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    for (int i = 0; i < kCharacterCapacity; ++i) ASSERT_TRUE(Empty(Row(i))) << "row " << i;
}

TEST_F(RunControl, AFailedRunEmptiesTheRowsItTook) {
    // Ann is complete when Bob's FAME fails, and Bob's own row already holds DEX 7. Both the
    // finished row and the half-filled one must be emptied.
    PutSave(Join({Section(kWoman, "Ann", {"STR=50", "Magery=300"}), Filler(81),
                  Section(kMan, "Bob", {"DEX=7", "FAME=bad"})}));
    Start();
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"'bad' is not a valid integer value."}));
    EXPECT_TRUE(Empty(Row(0)));
    EXPECT_TRUE(Empty(Row(1)));
}

TEST_F(RunControl, ARunAfterACompletedRunStartsFromEmptyRows) {
    // The kind and the skipped fields of the first run must not show in the second.
    PutSave(Join({Section(kWoman, "Ann", {"STR=50", "Magery=300"})}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    auto columns = AllColumns("STR");
    // Entries 0 and 7 are STR and CHAR, as in the ranking test above. Switched off, they are not
    // stored, so a value seen in either field could only be a leftover.
    columns[0] = "-";
    columns[7] = "-";
    PutColumns(columns);
    PutSkills({{25, "-"}});
    // Scan is used because a completed run empties its rows, which would leave nothing to look at.
    // The section still carries STR and Magery, which the switched-off columns and skill must
    // ignore.
    Scan({kWoman, "SERIAL=1", "P=1", "NAME=Ann", "STR=50", "Magery=300"});
    EXPECT_EQ(Row(0).Str, 0);
    EXPECT_EQ(Row(0).Kind, "");
    EXPECT_EQ(Row(0).Skills[25], 0);
}

TEST_F(RunControl, TwoRunsInARowWriteTheSamePages) {
    PutSave(Characters(5));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    const auto first = Pages("out");
    const std::string firstMain = form->Memo(Area::Memo4).Bytes();
    const std::string firstCharacter = form->Memo(Area::Memo5).Bytes();
    // Without this the comparison could pass on files left by the first run. With the folder
    // emptied, the second run must write all of them again.
    std::filesystem::remove_all("out");
    std::filesystem::create_directory("out");
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Pages("out"), first);
    EXPECT_EQ(first.size(), 8u);  // TOP.html, five pages, their list and its lock
    // The main area gained rows in the first run and still has to end the same, so a run must
    // begin from the template and not from the text left in the area.
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), firstMain);
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), firstCharacter);
    EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(RunControl, TheProgressBarEndsOnTheLastRow) {
    EXPECT_EQ(form->Gauge1().Min(), 0);
    EXPECT_EQ(form->Gauge1().Max(), 100);
    EXPECT_EQ(form->Gauge1().Progress(), 0);
    PutSave(Characters(3));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(form->Gauge1().Min(), 0);
    // Three rows are numbered 0 to 2, and the bar ends on the last number, not on the count.
    EXPECT_EQ(form->Gauge1().Max(), 2);
    EXPECT_EQ(form->Gauge1().Progress(), 2);
    EXPECT_EQ(form->Gauge1().Percent(), 100);

    PutSave(Characters(1));
    form->reload1Click();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(form->Gauge1().Min(), 0);
    // A single row makes the range 0 to 0. The percentage is then defined as 0, since there is no
    // range to divide by, and the run must still complete.
    EXPECT_EQ(form->Gauge1().Max(), 0);
    EXPECT_EQ(form->Gauge1().Progress(), 0);
    EXPECT_EQ(form->Gauge1().Percent(), 0);
    EXPECT_TRUE(Exists("out/TOP.html"));
}

TEST_F(RunControl, TheProgressBarRepaintsAsEachRowIsBegun) {
    // At each change: the percentage, and how many lines the main page has then.
    struct Recorder : FormObserver {
        explicit Recorder(GeneratorForm& form) : form(form) {}
        void GaugeChanged() override {
            changes.emplace_back(form.Gauge1().Percent(), form.Memo(Area::Memo4).Count());
        }
        GeneratorForm& form;
        std::vector<std::pair<int, std::size_t>> changes;
    } recorder(*form);
    // With four characters the maximum is 3, and positions 1, 2 and 3 give 33, 66 and 100 percent,
    // rounded down. Position 0 is where the bar already stands, so it brings no repaint. The first
    // repaint comes when the second row is begun: 2 + 12 + 12 = 26 lines, the first row being
    // complete. At 100 percent the last row's own 12 lines are still to come.
    form->SetObserver(&recorder);
    PutSave(Characters(4));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    // Template 2 lines, header row 12, each character row 12.
    EXPECT_EQ(recorder.changes,
              (std::vector<std::pair<int, std::size_t>>{{33, 26}, {66, 38}, {100, 50}}));
    // The recorder is a local of this test while the form belongs to the fixture and outlives it,
    // so the pointer has to be taken back first.
    form->SetObserver(nullptr);
}

// What both window systems see of the core through their one binding.
TEST_F(RunControl, AWindowSeesEachAreaAHandlerChangedOnceWhenItReturns) {
    // Records what a window would be told. For areas it keeps the number and the loaded flag; for
    // the gauge it also notes the page's length at that moment, which shows whether the call came
    // during the run or after it.
    struct View : FormView {
        explicit View(GeneratorForm& form) : form(form) {}
        void ShowArea(Area area, bool loaded) override {
            areas.emplace_back(static_cast<int>(area), loaded);
        }
        void ShowLabel(int number) override { labels.push_back(number); }
        void ShowGauge() override {
            // At once, while the page is still being built.
            gauges.emplace_back(form.Gauge1().Percent(), form.Memo(Area::Memo4).Count());
        }
        GeneratorForm& form;
        std::vector<std::pair<int, bool>> areas;
        std::vector<int> labels;
        std::vector<std::pair<int, std::size_t>> gauges;
    } view(*form);
    using Shown = std::vector<std::pair<int, bool>>;
    PutSave(Characters(4));
    {
        // The inner block sets the binding's lifetime: its end detaches the view from the form,
        // which the last check depends on.
        WindowBinding binding(*form, view);
        ASSERT_TRUE(binding.Run(&GeneratorForm::FormCreate)) << OnlyError();
        EXPECT_EQ(view.areas, (Shown{{1, true}, {2, true}, {3, true}, {4, true}, {5, true}}));
        EXPECT_EQ(view.labels, (std::vector<int>{2, 3, 4, 5, 6, 7}));

        // The page areas change for every row and character, and are shown once each.
        view.areas.clear();
        ASSERT_TRUE(binding.Run(&GeneratorForm::configure1Click)) << OnlyError();
        // A run loads the template into the main area before building on it, so that area is
        // reported as loaded. The character area is changed without a load, hence false. Neither
        // the many changes nor their order show in the report.
        EXPECT_EQ(view.areas, (Shown{{4, true}, {5, false}}));
        // The gauge is not held back like the areas: the same three steps as in the repaint test
        // arrive while the page is growing.
        EXPECT_EQ(view.gauges,
                  (std::vector<std::pair<int, std::size_t>>{{33, 26}, {66, 38}, {100, 50}}));

        // Outside a handler a change is shown at once.
        view.areas.clear();
        // With no handler running there is no return to wait for, so the change goes straight
        // through, and as typed text it is not marked as loaded.
        TypeSave(Characters(1));
        EXPECT_EQ(view.areas, (Shown{{3, false}}));
    }
    // Gone with the binding: the core tells nobody.
    view.areas.clear();
    TypeSave(Characters(2));
    EXPECT_TRUE(view.areas.empty());
}

// A new gauge runs from 0 to 100, which is why 150 stops at 100. Positions out of range are
// clamped quietly, but a maximum below the minimum is an error.
TEST(Gauge, RefusesAMaximumBelowTheMinimumAndClampsThePosition) {
    Gauge gauge;
    gauge.SetProgress(150);
    EXPECT_EQ(gauge.Progress(), 100);
    // Lowering the maximum pulls the position, 100 until now, down with it, so the position stays
    // within the range.
    gauge.SetMax(10);
    EXPECT_EQ(gauge.Progress(), 10);
    gauge.SetProgress(-3);
    EXPECT_EQ(gauge.Progress(), 0);
    EXPECT_THROW_MSG(gauge.SetMax(-1), Failure, "Value must be between 1 and 2147483647");
    // The refused value must leave the old maximum in place.
    EXPECT_EQ(gauge.Max(), 10);
    gauge.SetProgress(3);
    EXPECT_EQ(gauge.Percent(), 30);
    gauge.SetMax(2147483647);
    // The largest position times 100 does not fit in 32 bits, so the percentage has to be worked
    // out in a wider type to reach 100 here.
    gauge.SetProgress(2147483647);
    EXPECT_EQ(gauge.Percent(), 100);
}

class AutomaticMode : public GeneratorTest, public ::testing::WithParamInterface<const char*> {};

// The flag is the fourth line of the setup and is compared as it stands: blanks are not trimmed
// and it is not read as a number, so " 0" and "00" do not start a run.
TEST_P(AutomaticMode, RunsAndClosesOnlyForExactlyZero) {
    const std::string flag = GetParam();
    PutSetup(flag, "out/");
    PutSave(Characters(2));
    Start();
    EXPECT_EQ(form->Label(5), flag);
    EXPECT_TRUE(form->Timer1Timer());
    // The timer is disarmed whether or not the flag asks for a run.
    EXPECT_FALSE(form->TimerArmed());
    const bool runs = flag == "0";
    EXPECT_EQ(form->CloseRequested(), runs);
    EXPECT_EQ(Exists("out/TOP.html"), runs);
    EXPECT_TRUE(reporter.errors.empty());

    // The timer acts once per start.
    std::filesystem::remove_all("out");
    std::filesystem::create_directory("out");
    // The flag may still be "0" here, so the empty folder shows that the second call is stopped by
    // the timer's own state and not by the setting.
    EXPECT_TRUE(form->Timer1Timer());
    EXPECT_TRUE(Entries("out").empty());
}

// The values near "0" cover a blank on either side, an empty line, two zeros and the letter O. No
// name generator is given, so the tests are numbered; most of these values could not serve as test
// names.
INSTANTIATE_TEST_SUITE_P(Flags, AutomaticMode,
                         ::testing::Values("0", "1", " 0", "0 ", "", "00", "O", "-"));

TEST_F(RunControl, AFailedAutomaticRunDoesNotClose) {
    PutSetup("0", "out/");
    Start();  // the save file holds no character
    // The handler passes on the failure of the run, and the form stays open so that the operator
    // can see the error.
    EXPECT_FALSE(form->Timer1Timer());
    EXPECT_FALSE(form->CloseRequested());
    EXPECT_EQ(reporter.errors,
              (std::vector<std::string>{"Value must be between 1 and 2147483647."}));
}

}  // namespace
}  // namespace tally::testing

namespace tally::testing {
namespace {

// The callback given to WatchDiskEvents captures nothing, so the log it fills has to be reachable
// without an object and lives as long as the process. Anyone recording must clear it first.
std::vector<std::pair<DiskEvent, std::string>>& DiskEvents() {
    static std::vector<std::pair<DiskEvent, std::string>> events;
    return events;
}

// The files a step made durable: synced and replaced, their folder synced after.
std::vector<std::string> DurablyWritten() {
    std::vector<std::string> names;
    for (const auto& [event, name] : DiskEvents()) {
        // The folder's sync is the last step of a durable write, so counting that event alone
        // gives each file once, in the order the writes were finished.
        if (event == DiskEvent::kDirectorySynced) names.push_back(name);
    }
    return names;
}

TEST_F(RunControl, WhatTheOperatorSavesIsDurableAndPagesAreNot) {
    PutSave(Characters(2));
    Start();
    // Start-up may have touched the disk, so recording begins from an empty log just before the
    // run.
    DiskEvents().clear();
    WatchDiskEvents(
        [](DiskEvent event, const std::string& name) { DiskEvents().emplace_back(event, name); });
    ASSERT_TRUE(Run());
    // Pages are made again at the next run; the list of them is all that tells the next run
    // which pages are its to remove.
    EXPECT_EQ(DurablyWritten(), (std::vector<std::string>{"out/.tallyhall-pages"}));
    DiskEvents().clear();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(DurablyWritten().empty()) << "the same pages again leave their list alone";
    EXPECT_TRUE(form->save1Click());
    EXPECT_TRUE(form->save2Click());
    EXPECT_TRUE(form->save3Click());
    // Watching stops before the check, so nothing later in the process adds to the shared log.
    WatchDiskEvents(nullptr);
    EXPECT_EQ(DurablyWritten(), (std::vector<std::string>{"setup.txt", "html.txt", "htmlpl.txt"}));
}

// A settings file or template saved in UTF-8, where 1251 is meant, is read as it stands, so that
// a name in the ignore list matches nothing: the run goes on and says which file it is.
TEST_F(RunControl, AFileInUtf8IsNamedInAWarning) {
    const std::string utf8 = "\xD0\x90\xD0\xBD\xD0\xBD\r\n";  // Анн
    const char* const files[] = {"setup.txt",  "top.cfg",  "skill.cfg",
                                 "ignore.txt", "html.txt", "htmlpl.txt"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // Each file gets a fresh reporter and form, so warnings from the pass before cannot be
        // counted in this one. The reporter is assigned in place, as the form is constructed on
        // it.
        reporter = RecordingReporter();
        form = std::make_unique<GeneratorForm>(reporter);
        // All six files are written again in plain text, because the previous pass left its own
        // file with the UTF-8 line in it.
        PutSetup("1", "out/");
        PutColumns(AllColumns("STR"));
        PutSkills();
        Put("ignore.txt", "");
        Put("html.txt", "<html><body>\r\n<table>\r\n");
        Put("htmlpl.txt", "<html><body><table>\r\n");
        PutSave(Section(kMan, "Ann"));
        const std::string name = file;
        // The UTF-8 line goes at the end because setup.txt is read by line position: in front, it
        // would shift the paths and start-up would fail.
        Put(name, Get(name) + utf8);
        const std::string warning =
            name + " looks like UTF-8, not code page 1251: its bytes are taken as they stand.";
        // Start-up loads setup.txt and the templates; a run the settings lists and the main
        // template. Each load says it once.
        const bool loadedAtStart =
            name == "setup.txt" || name == "html.txt" || name == "htmlpl.txt";
        // html.txt is in both groups, since start-up loads it and each run loads it afresh. The
        // three lists belong to runs, setup.txt and htmlpl.txt to start-up.
        const bool loadedByRuns = name != "setup.txt" && name != "htmlpl.txt";
        ASSERT_TRUE(form->FormCreate()) << OnlyError();
        EXPECT_EQ(reporter.warnings.size(), loadedAtStart ? 1u : 0u);
        // The second run shows that the warning belongs to each load and is not given just once
        // per form.
        for (int run = 0; run < 2; ++run) {
            reporter.warnings.clear();
            EXPECT_TRUE(Run()) << OnlyError();
            EXPECT_EQ(reporter.warnings, loadedByRuns ? std::vector<std::string>{warning}
                                                      : std::vector<std::string>{});
        }
    }
    // In 1251, nothing is said.
    reporter = RecordingReporter();
    form = std::make_unique<GeneratorForm>(reporter);
    // The last pass of the loop left its UTF-8 line in this file, so it has to be put right before
    // the check for silence.
    Put("htmlpl.txt", "<html><body><table>\r\n");
    // The same name as above, in 1251. These bytes cannot be UTF-8: 0xC0 never occurs there, and
    // 0xED would need a continuation byte after it.
    Put("ignore.txt", "\xC0\xED\xED\r\n");
    ASSERT_TRUE(form->FormCreate());
    EXPECT_TRUE(Run()) << OnlyError();
    EXPECT_TRUE(reporter.warnings.empty());
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A save file larger than the memory the process may have: the handler reports "Out of memory"
// and the program goes on. Run in a child whose address space is limited.
TEST_F(RunControl, RunningOutOfMemoryIsAnErrorAndTheFormGoesOn) {
    { std::ofstream("chars.scp", std::ios::binary); }
    // The file is 4 GiB and the child may have 1 GiB of address space, so reading it whole must
    // fail however much memory the machine has.
    std::filesystem::resize_file("chars.scp", std::uintmax_t{4} << 30);  // sparse: no disk used
    // The limit holds for a whole process, so setting it here would starve the tests that follow.
    // The child has its own copy of the form and the reporter.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        setrlimit(RLIMIT_AS, &limit);
        const bool started = form->FormCreate();
        // After the failure another command must still work, and the save area must keep its
        // initial text instead of a part of the file.
        const bool goesOn = form->open1Click() && form->Memo(Area::Memo3).Bytes() == "Memo3\r\n";
        const bool reported = reporter.errors == std::vector<std::string>{"Out of memory."};
        // An expectation failing in the child would not be seen by the parent, so the verdict
        // travels as the exit status. _exit also skips the exit handlers and buffered output the
        // child inherited from the test program.
        _exit(!started && goesOn && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// The messages of our own: standard error and the logs keep the English text that scripts read,
// the windows' boxes show the Russian one, with the file and player names as they stand.
TEST_F(RunControl, OurOwnWarningsAndErrorsCarryARussianTextForTheWindows) {
    // One situation with its message in both languages. put makes the situation on top of the
    // usual files, and completes says whether the run goes on, and so whether the message is
    // looked for among the warnings or the errors.
    struct Case {
        const char* what;
        std::function<void()> put;
        bool completes;
        std::string english;
        std::string russian;  // UTF-8 here; code page 1251 in the program
    };
    const std::vector<std::string> man = Section(kMan, "Ann", {"STR=5"});
    // The last case writes chars.scp with Put because PutSave would add the closing [EOF] line,
    // whose absence is the point. It is the one case that stops the run.
    const Case cases[] = {
        {"a character without a name",
         [] {
             PutSave({kMan, "SERIAL=1"});
         },
         true, "No page for : its name is empty.", "Нет страницы для : имя пустое."},
        {"a name with a separator",
         [] {
             PutSave(Join({Section(kMan, "a/b"), Section(kMan, "Ann", {"STR=5"})}));
         },
         true, "No page for a/b: its name holds \"/\"", "Нет страницы для a/b: в имени есть \"/\""},
        {"the thousand and first character", [] { PutSave(Characters(1001)); }, true,
         "1 character was left out: the ranking holds the best 1000.",
         "Не вошли в рейтинг персонажи: 1; в нём только 1000 лучших."},
        {"a list in UTF-8", [] { Put("ignore.txt", "\xD0\x90\r\n"); }, true,
         "ignore.txt looks like UTF-8, not code page 1251: its bytes are taken as they stand.",
         "Файл ignore.txt похож на UTF-8, а не на кодовую страницу 1251: его байты взяты как "
         "есть."},
        {"an unknown setting", [] { Put("extras.cfg", "colour=red\r\n"); }, true,
         "extras.cfg: unknown setting \"colour\"", "extras.cfg: неизвестная настройка \"colour\""},
        {"a switch neither on nor off", [] { Put("extras.cfg", "json=yes\r\n"); }, true,
         "extras.cfg: \"json=yes\" switches nothing on: a switch is \"on\" or \"off\"",
         "extras.cfg: \"json=yes\" ничего не включает: переключатель — \"on\" или \"off\""},
        {"a header setting without its kind", [] { Put("extras.cfg", "header=orc\r\n"); }, true,
         "extras.cfg: header=orc: no header line in brackets and its kind after a blank.",
         "extras.cfg: header=orc: нет строки заголовка в скобках и вида после пробела."},
        {"a header setting of no character header",
         [] { Put("extras.cfg", "header=[ITEM x] orc\r\n"); }, true,
         "extras.cfg: header=[ITEM x] orc: the header must be [WORLDCHAR name] or [WC name], of "
         "64 characters at most.",
         "extras.cfg: header=[ITEM x] orc: заголовок должен быть [WORLDCHAR имя] или [WC имя], не "
         "длиннее 64 символов."},
        {"sections under headers not accepted",
         [&] {
             // Accepting c_elf leaves c_orc unaccepted, so the section is counted and named while
             // Ann is still ranked and the run completes.
             Put("extras.cfg", "header=[WORLDCHAR c_elf] elf\r\n");
             PutSave(Join({man, Section("[WORLDCHAR c_orc]", "Orc")}));
         },
         true,
         "1 character section was not ranked, under headers not accepted: 1 [WORLDCHAR c_orc] "
         "section; extras.cfg accepts them with lines such as header=[WORLDCHAR c_orc] <kind>.",
         "Не вошли в рейтинг разделы персонажей под непринятыми заголовками (1): [WORLDCHAR "
         "c_orc]: 1; extras.cfg примет их, если добавить строки вида header=[WORLDCHAR c_orc] "
         "<вид>."},
        {"a ranking data file of the operator's",
         [&] {
             Put("extras.cfg", "json=on\r\n");
             // A TOP.json is already in the folder when the setting asks for one, and the run must
             // not replace a file it did not write itself.
             Put("out/TOP.json", "{}");
             PutSave(man);
         },
         true, "out/TOP.json is not Tallyhall's: it is left as it is, and no TOP.json is written.",
         "Файл out/TOP.json записан не Tallyhall: он оставлен как есть, и TOP.json не пишется."},
        {"a save without its last line", [] { Put("chars.scp", "[WORLDCHAR c_man]\r\n"); }, false,
         "chars.scp is incomplete.", "Файл chars.scp неполон."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
        // Earlier cases wrote to these two files, so they are emptied, and the save is put back to
        // Ann alone, before put makes the one change of this case.
        Put("extras.cfg", "");
        Put("ignore.txt", "");
        PutSave(man);
        c.put();
        reporter = RecordingReporter();
        form = std::make_unique<GeneratorForm>(reporter);
        // Start-up succeeds in all the cases, even with the incomplete save: loading does not
        // judge the text, the run does.
        ASSERT_TRUE(form->FormCreate()) << OnlyError();
        EXPECT_EQ(Run(), c.completes) << OnlyError();
        const std::vector<std::string>& english = c.completes ? reporter.warnings : reporter.errors;
        const std::vector<std::string>& russian =
            c.completes ? reporter.russianWarnings : reporter.russianErrors;
        ASSERT_FALSE(english.empty());
        // The two lists must stay in step, or the last Russian text would not be the translation
        // of the last English one.
        ASSERT_EQ(russian.size(), english.size());
        EXPECT_EQ(english.back(), c.english);
        EXPECT_EQ(Cp1251ToUtf8(russian.back()), c.russian);
    }
}

// A failure of the system's own words keeps them in both texts: the box shows what it always did.
TEST(Message, APlatformMessageIsTheSameInBothTextsAndTheBoxesCountInTheirOwn) {
    RecordingReporter reporter;
    // The handler reports the failure's message with a full stop added and leaves the second
    // argument out of both texts.
    RunHandler(reporter, [] { throw Failure("Cannot open file setup.txt", "No such file"); });
    EXPECT_EQ(reporter.errors, std::vector<std::string>{"Cannot open file setup.txt."});
    EXPECT_EQ(reporter.russianErrors, std::vector<std::string>{"Cannot open file setup.txt."});
    EXPECT_EQ(ErrorText(OutOfMemory()).english, "Out of memory.");
    EXPECT_EQ(Cp1251ToUtf8(ErrorText(OutOfMemory()).russian), "Недостаточно памяти.");
    // The box of warnings counts those it leaves out in its own language.
    const std::vector<std::string> warnings(kShownWarnings + 2, "w");
    // When there is no line break, rfind gives npos, and adding 1 wraps it to 0, so the whole text
    // is returned.
    const auto lastLine = [](const std::string& text) { return text.substr(text.rfind('\n') + 1); };
    EXPECT_EQ(lastLine(WarningsText(warnings)), "... and 2 more");
    EXPECT_EQ(Cp1251ToUtf8(lastLine(WarningsText(warnings, true))), "... и ещё 2");
}

}  // namespace
}  // namespace tally::testing
