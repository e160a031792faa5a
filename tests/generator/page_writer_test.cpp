// The page writer: which lines and files a run writes, and where a page cannot be saved.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/line_list.h"
#include "common/vocabulary.h"
#include "run_fixture.h"

namespace tally::testing {
namespace {

using PageWriter = GeneratorTest;

// The two closings below are built from this string, so it must stay above them: constants of one
// file are initialised in the order of their definitions.
const std::string kCredit(GeneratorForm::kCredit);
const std::string kTemplate = "<html><body>\r\n<table>\r\n";
const std::string kMainClosing = "</table><p>" + kCredit + "</p>\r\n</body></html>\r\n";
// The closing differs from the main page's: it links back to TOP.html and puts the credit and the
// end tags on one line.
const std::string kPageClosing =
    "</table><p><a href=\"TOP.html\">all top</a></p>\r\n<p>" + kCredit + "</p></body></html>\r\n";

// Three characters ranked by STR in the order given, far enough apart not to share windows.
std::vector<std::string> Ranked(const std::vector<std::string>& names) {
    std::vector<std::string> save;
    // The first name gets the highest STR and the last gets 1: for Ann and Bob, Ann has 2 and Bob
    // has 1. Reordering the names therefore reorders the expected rows.
    int str = static_cast<int>(names.size());
    for (const std::string& name : names) {
        const auto section = Join({Section(kMan, name, {Numbered("STR=", str--)}), Filler(81)});
        save.insert(save.end(), section.begin(), section.end());
    }
    return save;
}

std::vector<std::string> NoColumns(const std::string& skillPages) {
    std::vector<std::string> lines(10, "-");
    lines.push_back("-");
    lines.push_back(skillPages);
    return lines;
}

TEST_F(PageWriter, WithNoColumnShownARowIsItsNameCell) {
    auto columns = NoColumns("");
    columns.pop_back();  // the editor writes no line 11 when the skill pages are off
    PutColumns(columns);
    PutSave(Ranked({"Ann", "Bob"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    // The comparison covers the whole file, so the heading row and both character rows must
    // consist of the name cell and the closing tag, with no link around the name.
    EXPECT_EQ(Get("out/TOP.html"), kTemplate +
                                       "<tr><td>NAME</td>\r\n</tr>\r\n"
                                       "<tr><td>Ann</td>\r\n</tr>\r\n"
                                       "<tr><td>Bob</td>\r\n</tr>\r\n" +
                                       kMainClosing);
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html"}));
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), "<html><body><table>\r\n")
        << "the character area keeps what it showed";
}

TEST_F(PageWriter, OnlyTheExactSkillLineSwitchesOnTheCharacterPages) {
    PutSave(Ranked({"Ann"}));
    Start();
    // The near misses cover another case, a plural, a blank on either side, an empty line and the
    // "-" that hides a column. The form is started once, so each new column file must take effect
    // at the next run.
    for (const char* line : {"Skill", "SKILL", "skills", "skill ", " skill", "", "-"}) {
        PutColumns(NoColumns(line));
        ASSERT_TRUE(Run()) << OnlyError();
        EXPECT_EQ(Get("out/TOP.html"),
                  kTemplate + "<tr><td>NAME</td>\r\n</tr>\r\n<tr><td>Ann</td>\r\n</tr>\r\n" +
                      kMainClosing)
            << "'" << line << "'";
        EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html"})) << "'" << line << "'";
    }
    // The exact word is the control: with the same save and the same form, the page of Ann now
    // appears.
    PutColumns(NoColumns("skill"));
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html"}));
}

TEST_F(PageWriter, OnlyTheExactKeyShowsAColumn) {
    // Every column line but STR's in another case or with a blank; the values are still read.
    PutColumns({"STR", "dex", "Int", "KARMA ", " FAME", "-", "", "char", "SKILL  SUM", "skill gm",
                "-", ""});
    PutSave(Ranked({"Ann"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    // STR is 1 because Ranked gives a single name that value. "SKILL  SUM" fails to match through
    // its doubled blank alone.
    EXPECT_EQ(Get("out/TOP.html"), kTemplate +
                                       "<tr><td>NAME</td>\r\n<td>STR</td>\r\n</tr>\r\n"
                                       "<tr><td>Ann</td>\r\n<td>1</td>\r\n</tr>\r\n" +
                                       kMainClosing);
}

#ifndef _WIN32
TEST_F(PageWriter, TheNameCellEscapesMarkupButThePageFileKeepsTheRawName) {
    PutColumns(NoColumns("skill"));
    // The first name holds the four characters that the cell must escape. The blank and the
    // apostrophe in the others must come through unchanged, in the link as well as in the text.
    PutSave(Ranked({"A&<>\"b", "Old Tom", "x'y"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(
        Get("out/TOP.html"),
        kTemplate +
            "<tr><td>NAME</td>\r\n</tr>\r\n"
            "<tr><td><a href=\"A&amp;&lt;&gt;&quot;b.html\">A&amp;&lt;&gt;&quot;b</a></td>\r\n"
            "</tr>\r\n"
            "<tr><td><a href=\"Old Tom.html\">Old Tom</a></td>\r\n</tr>\r\n"
            "<tr><td><a href=\"x'y.html\">x'y</a></td>\r\n</tr>\r\n" +
            kMainClosing);
    // The link carries the escaped name and the file the raw one; a browser undoes the escapes in
    // the link, so the two still meet.
    EXPECT_EQ(Entries("out"),
              (std::set<std::string>{"TOP.html", "A&<>\"b.html", "Old Tom.html", "x'y.html"}));

    PutColumns(NoColumns("-"));
    ASSERT_TRUE(Run()) << OnlyError();
    // With the pages off there is no link, yet the text must still be escaped. The leading line
    // break ties the match to a cell that begins its row.
    EXPECT_NE(Get("out/TOP.html").find("\r\n<tr><td>A&amp;&lt;&gt;&quot;b</td>\r\n"),
              std::string::npos);
}
#else
TEST_F(PageWriter, TheNameCellEscapesMarkupButThePageFileKeepsTheRawName) {
    // Windows takes & and ' in a file name, but no < > or ".
    PutColumns(NoColumns("skill"));
    // The & is escaped here and the apostrophe is not, as in the test for the other systems.
    PutSave(Ranked({"A&'b", "Old Tom"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Get("out/TOP.html"),
              kTemplate +
                  "<tr><td>NAME</td>\r\n</tr>\r\n"
                  "<tr><td><a href=\"A&amp;'b.html\">A&amp;'b</a></td>\r\n"
                  "</tr>\r\n"
                  "<tr><td><a href=\"Old Tom.html\">Old Tom</a></td>\r\n</tr>\r\n" +
                  kMainClosing);
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "A&'b.html", "Old Tom.html"}));

    // A name Windows cannot give a file stops the run as any page that cannot be created; without
    // the character pages its cell is written all the same.
    TypeSave(Ranked({"A&<>\"b"}));
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot create file out/A&<>\"b.html."}));
    PutColumns(NoColumns("-"));
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_NE(Get("out/TOP.html").find("\r\n<tr><td>A&amp;&lt;&gt;&quot;b</td>\r\n"),
              std::string::npos);
}
#endif

TEST_F(PageWriter, AnEmptyNameWritesTheDotHtmlPage) {
    PutColumns(NoColumns("skill"));
    // The section has a SERIAL line but no name, so the page name is nothing but the extension and
    // the link has no text to show.
    PutSave({kMan, "SERIAL=1"});
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_NE(Get("out/TOP.html").find("\r\n<tr><td><a href=\".html\"></a></td>\r\n"),
              std::string::npos);
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", ".html"}));
}

TEST_F(PageWriter, WithNoSkillShownACharacterPageIsTheTemplateAndTheClosingLines) {
    // Every skill line is "-", so no skill row may stand between the template and the closing
    // lines.
    Put("skill.cfg", CrLf(std::vector<std::string>(kSkillCount, "-")));
    PutSave(Ranked({"Ann"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Get("out/Ann.html"), "<html><body><table>\r\n" + kPageClosing);
}

TEST_F(PageWriter, EveryShownSkillHasItsRowInListOrder) {
    // The save names Necromancy before Alchemy, while the rows must follow kSkillKeys, so an
    // implementation that kept the save's order would fail here.
    PutSave(Join({Section(kMan, "Ann", {"Necromancy=10", "Alchemy=20"})}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    std::string expected = "<html><body><table>\r\n";
    for (const SkillKey& skill : kSkillKeys) {
        const std::string name = skill.name;
        // Values in the save are tenths of a point: 20 prints as 2 and 10 as 1. A skill the
        // character lacks still gets a row, with 0.
        const std::string value = name == "Alchemy" ? "2" : name == "Necromancy" ? "1" : "0";
        expected += "<tr><td>" + name + " </td><td>" + value + "</td></tr>\r\n";
    }
    EXPECT_EQ(Get("out/Ann.html"), expected + kPageClosing);
}

TEST_F(PageWriter, TwoRowsOfOneNameShareAPageThatTheLowerRankedWrites) {
    // The twin with STR 9 ranks first and writes its Magery 100 as 10; the one with STR 1 comes
    // later and writes its 200 as 20 over the same file. The higher rank stands second in the
    // save, so save order would leave 10.
    PutSave(Join({Section(kMan, "Twin", {"STR=1", "Magery=200"}), Filler(81),
                  Section(kMan, "Twin", {"STR=9", "Magery=100"})}));
    Put("skill.cfg", CrLf([] {
            std::vector<std::string> lines(kSkillCount, "-");
            lines[25] = "Magery";
            return lines;
        }()));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Get("out/Twin.html"),
              "<html><body><table>\r\n<tr><td>Magery </td><td>20</td></tr>\r\n" + kPageClosing);
    const std::string top = Get("out/TOP.html");
    const std::string link = "<tr><td><a href=\"Twin.html\">Twin</a></td>\r\n";
    const auto first = top.find(link);
    // The test must end here if the link is missing: npos + 1 is 0, and the next search would then
    // start from the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(top.find(link, first + 1), std::string::npos);
    EXPECT_LT(top.find("<td>9</td>"), top.find("<td>1</td>"));
}

// Each parameter is a character name that cannot become a page file in the output folder.
class RefusedNames : public GeneratorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedNames, StopTheRunBeforeTheMainPageAfterTheHigherRankedPages) {
    const std::string bad = GetParam();
    // The refused name stands in the middle: First shows that pages already written stay, and Last
    // that the run goes no further.
    PutSave(Ranked({"First", bad, "Last"}));
    Start();
    // The old main page is put there before the run and must survive it, because TOP.html is
    // written only after the character pages.
    Put("out/TOP.html", "former main page");
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors,
              (std::vector<std::string>{"Cannot create file out/" + bad + ".html."}));
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "First.html"}));
    EXPECT_EQ(Get("out/TOP.html"), "former main page");
    EXPECT_EQ(Entries("."),
              (std::set<std::string>{"setup.txt", "top.cfg", "skill.cfg", "ignore.txt", "html.txt",
                                     "htmlpl.txt", "accu.scp", "chars.scp", "out"}));
    // The main page was built up to the refused row.
    const std::string memo4 = form->Memo(Area::Memo4).Bytes();
    // The row enters the main page's text before its page is created, so the refused link is there
    // although the file is not. These names hold no character that would be escaped, so the raw
    // name can be searched for.
    EXPECT_NE(memo4.find("<a href=\"" + bad + ".html\">"), std::string::npos);
    EXPECT_EQ(memo4.find("Last"), std::string::npos);
}

// These names are refused on every system, including the backslash and the colon where a file name
// could hold them.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNames,
                         ::testing::Values("a/b", "a\\b", "c:d", "/", "..\\up", "x:"));

// Names Windows would take for a device, in any case and with any extension.
const char* const kDeviceNames[] = {"CON", "nul", "Com1", "LPT9.x", "aux.html", "Prn", "com9.a.b"};

#ifdef _WIN32
// On Windows the same test runs for the device names, which must stop the run just like the names
// with separators.
INSTANTIATE_TEST_SUITE_P(Devices, RefusedNames, ::testing::ValuesIn(kDeviceNames));
#else
TEST_F(PageWriter, ANameOfAWindowsDeviceIsAnOrdinaryPageHere) {
    const std::vector<std::string> names(std::begin(kDeviceNames), std::end(kDeviceNames));
    PutSave(Ranked(names));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    std::set<std::string> pages = {"TOP.html"};
    for (const std::string& name : names) pages.insert(name + ".html");
    EXPECT_EQ(Entries("out"), pages);
}
#endif

TEST_F(PageWriter, TheOutputDirIsPutBeforeTheFileNameUnchanged) {
    PutSave(Ranked({"Ann"}));
    // The folder is given without a final slash, so "out" and "TOP.html" join to "outTOP.html"
    // beside the folder, which stays empty.
    PutSetup("1", "out");
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_TRUE(Exists("outTOP.html"));
    EXPECT_TRUE(Exists("outAnn.html"));
    EXPECT_TRUE(Entries("out").empty());

    // An empty line 4 writes into the working directory.
    form->Memo(Area::Memo1).Replace(4, "");
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_TRUE(Exists("TOP.html"));
    EXPECT_TRUE(Exists("Ann.html"));

    // A directory typed into the settings text counts without being saved.
    std::filesystem::create_directory("typed");
    form->Memo(Area::Memo1).Replace(4, "typed/");
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Entries("typed"), (std::set<std::string>{"TOP.html", "Ann.html"}));
}

TEST_F(PageWriter, ASettingsTextWithoutLineFourWritesIntoTheWorkingDirectory) {
    PutSave(Ranked({"Ann"}));
    Start();
    form->Memo(Area::Memo1) = LineList::FromBytes("accu.scp\r\nchars.scp\r\nhtml.txt\r\n1");
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_TRUE(Exists("TOP.html"));
    EXPECT_TRUE(Exists("Ann.html"));
}

TEST_F(PageWriter, APageThatCannotBeCreatedStopsTheRun) {
    PutSave(Ranked({"Ann", "Bob"}));
    PutSetup("1", "missing/");
    Start();
    EXPECT_FALSE(Run());
    // The character pages are written first, so Ann's page is the first to fail, and the single
    // error shows that neither Bob's page nor the main page was tried.
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot create file missing/Ann.html."}));

    // With the pages off, TOP.html is the first file the run creates, so the error now names it.
    PutColumns(NoColumns("-"));
    // The reporter collects errors over several runs, so the first one must be cleared before the
    // next comparison.
    reporter.errors.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot create file missing/TOP.html."}));
    EXPECT_FALSE(Exists("missing"));
}

TEST_F(PageWriter, AMissingCharacterTemplateStopsTheRunAfterTheFirstRowsMainLines) {
    PutColumns(NoColumns("skill"));
    PutSave(Ranked({"Ann", "Bob"}));
    Start();
    // The template is removed after Start, so the failure comes from the run's own reading of the
    // file.
    std::filesystem::remove("htmlpl.txt");
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot open file htmlpl.txt."}));
    // The area holds the heading and Ann's complete row, but neither Bob's row nor the closing
    // lines, because the run stopped at Ann's page.
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(),
              kTemplate +
                  "<tr><td>NAME</td>\r\n</tr>\r\n"
                  "<tr><td><a href=\"Ann.html\">Ann</a></td>\r\n</tr>\r\n");
    EXPECT_EQ(form->Memo(Area::Memo5).Count(), 0u);
    EXPECT_TRUE(Entries("out").empty());
}

TEST_F(PageWriter, TheCharacterTemplateIsReadAgainForEveryPage) {
    PutColumns(NoColumns("skill"));
    Put("skill.cfg", CrLf(std::vector<std::string>(kSkillCount, "-")));
    PutSave(Ranked({"Ann"}));
    Start();
    Put("htmlpl.txt", "changed on disk");
    ASSERT_TRUE(Run()) << OnlyError();
    // The changed template has no final line break, and the page then ends without one as well, so
    // the last CR LF is cut from the expected closing.
    EXPECT_EQ(Get("out/Ann.html"),
              "changed on disk\r\n" + kPageClosing.substr(0, kPageClosing.size() - 2));
}

// The template is read for every page, also when a page of the same run replaces it: the pages
// after that one start from the page. The run may keep the template's bytes between pages only
// while the file is unchanged; a template older than the file system's clock tick is the one the
// run may keep, a fresh one it reads every time, so both are checked.
TEST_F(PageWriter, APageThatReplacesTheCharacterTemplateIsTheTemplateOfThePagesAfterIt) {
    const std::string kTemplateName = "out/Bob.html";
    const std::string kFirstTemplate = "<html><body><table>\r\n";
    for (const bool aged : {false, true}) {
        SCOPED_TRACE(aged ? "template older than the clock tick" : "template just written");
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
        // The sixth settings line names the character template, here the very file that Bob's page
        // is written to.
        Put("setup.txt",
            CrLf({"accu.scp", "chars.scp", "html.txt", "1", "out/", kTemplateName, "free text"}));
        PutColumns(NoColumns("skill"));
        Put("skill.cfg", CrLf(std::vector<std::string>(kSkillCount, "-")));
        PutSave(Ranked({"Ann", "Bob", "Cy", "Dee"}));
        Put(kTemplateName, kFirstTemplate);
        // The pause must stand between writing the template and the run, or the aged pass would
        // check the same case as the first.
        if (aged) std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        // A new form keeps anything the first pass held in memory out of the second.
        form = std::make_unique<GeneratorForm>(reporter);
        Start();
        ASSERT_TRUE(Run()) << OnlyError();
        const std::string bobPage = kFirstTemplate + kPageClosing;
        EXPECT_EQ(Get("out/Ann.html"), bobPage);
        EXPECT_EQ(Get("out/Bob.html"), bobPage);
        // Bob's page has replaced the template, so Cy's page starts from it and carries the
        // closing lines twice. Dee's does the same and not three times, because Cy's page goes to
        // a file of its own.
        EXPECT_EQ(Get("out/Cy.html"), bobPage + kPageClosing);
        EXPECT_EQ(Get("out/Dee.html"), bobPage + kPageClosing);
    }
}

}  // namespace
}  // namespace tally::testing
