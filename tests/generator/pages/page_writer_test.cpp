// The page writer: which lines and files a run writes, and where a page cannot be saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/base/cp1251.h"
#include "common/base/vocabulary.h"
#include "common/text/line_list.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

using PageWriter = GeneratorTest;

const std::string kCredit(GeneratorForm::kCredit);
const std::string kTemplate = "<html><body>\r\n<table>\r\n";
const std::string kMainClosing = "</table><p>" + kCredit + "</p>\r\n</body></html>\r\n";
const std::string kPageClosing =
    "</table><p><a href=\"TOP.html\">all top</a></p>\r\n<p>" + kCredit + "</p></body></html>\r\n";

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
    for (const char* line : {"Skill", "SKILL", "skills", "skill ", " skill", "", "-"}) {
        PutColumns(NoColumns(line));
        ASSERT_TRUE(Run()) << OnlyError();
        EXPECT_EQ(Get("out/TOP.html"),
                  kTemplate + "<tr><td>NAME</td>\r\n</tr>\r\n<tr><td>Ann</td>\r\n</tr>\r\n" +
                      kMainClosing)
            << "'" << line << "'";
        EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html"})) << "'" << line << "'";
    }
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
    EXPECT_EQ(Get("out/TOP.html"), kTemplate +
                                       "<tr><td>NAME</td>\r\n<td>STR</td>\r\n</tr>\r\n"
                                       "<tr><td>Ann</td>\r\n<td>1</td>\r\n</tr>\r\n" +
                                       kMainClosing);
}

// What a player's name gives: a page or none, the link to it and the name cell. Names hold
// markup, URL syntax and control bytes; every name that needs none of it keeps its bytes.
struct NameCase {
    std::string name;
    bool page;         // whether the character gets a page (and the name cell a link)
    std::string href;  // the link's bytes, when it has one
    std::string cell;  // the name as the cell shows it
};

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif
// A page's name as the folder's listing gives it, in UTF-8 on every system.
std::string NativeName(const std::string& name) { return Cp1251ToUtf8(name); }

const std::vector<NameCase>& NameCases() {
    static const std::vector<NameCase> cases = {
        {"Old Tom", true, "Old Tom.html", "Old Tom"},
        {"Rook & Raven", true, "Rook &amp; Raven.html", "Rook &amp; Raven"},
        {"\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0", true, "\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0.html",
         "\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0"},
        {"x'y", true, "x'y.html", "x'y"},
        {"A#B", true, "A%23B.html", "A#B"},
        {"%41", true, "%2541.html", "%41"},
        {"50%25", true, "50%2525.html", "50%25"},
        {" lead", true, "%20lead.html", " lead"},
        {"  two", true, "%20 two.html", "  two"},
        {"del\x7F", true, "del%7F.html", "del\x7F"},
        {"x\x98y", true, "x\x98y.html", "x\x98y"},
        {"What?", !kWindows, "What%3F.html", "What?"},
        {"tab\there", !kWindows, "tab%09here.html", "tab\there"},
        {"\x1B[31mred", !kWindows, "%1B[31mred.html", "\x1B[31mred"},
        {"A&<>\"b", !kWindows, "A&amp;&lt;&gt;&quot;b.html", "A&amp;&lt;&gt;&quot;b"},
        {"a*b|c", !kWindows, "a*b|c.html", "a*b|c"},
        {"CON", !kWindows, "CON.html", "CON"},
        {"com9.a.b", !kWindows, "com9.a.b.html", "com9.a.b"},
        {"TOP", false, "", "TOP"},
        // Hidden files, which web servers hand out as downloads.
        {"", false, "", ""},
        {".", false, "", "."},
        {"..", false, "", ".."},
        {".htaccess", false, "", ".htaccess"},
        {"tOp", !kWindows, "tOp.html", "tOp"},
        {"a/b", false, "", "a/b"},
        {"a\\b", false, "", "a\\b"},
        {"..\\up", false, "", "..\\up"},
        {"c:d", false, "", "c:d"},
        {"javascript:x", false, "", "javascript:x"},
        {"</script>", false, "", "&lt;/script&gt;"},
        {"<base href=//x>", false, "", "&lt;base href=//x&gt;"},
        {std::string("nul\0byte", 8), false, "", std::string("nul\0byte", 8)},
    };
    return cases;
}

TEST_F(PageWriter, ANameGivesItsPageLinkAndCellOrNoPageWithoutStoppingTheRanking) {
    std::vector<std::string> names;
    for (const NameCase& c : NameCases()) names.push_back(c.name);
    PutColumns(NoColumns("skill"));
    PutSave(Ranked(names));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();

    std::string rows;
    std::set<std::string> pages = {"TOP.html"};
    std::vector<std::string> warnings;
    for (const NameCase& c : NameCases()) {
        if (c.page) {
            rows += "<tr><td><a href=\"" + c.href + "\">" + c.cell + "</a></td>\r\n</tr>\r\n";
            pages.insert(NativeName(c.name + ".html"));
        } else {
            rows += "<tr><td>" + c.cell + "</td>\r\n</tr>\r\n";
            warnings.push_back("No page for " + c.name + ": its name ");
        }
    }
    EXPECT_EQ(Get("out/TOP.html"),
              kTemplate + "<tr><td>NAME</td>\r\n</tr>\r\n" + rows + kMainClosing);
    EXPECT_EQ(Entries("out"), pages);
    ASSERT_EQ(reporter.warnings.size(), warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_TRUE(reporter.warnings[i].starts_with(warnings[i])) << reporter.warnings[i];
    }
    EXPECT_NE(std::find(reporter.warnings.begin(), reporter.warnings.end(),
                        "No page for a/b: its name holds \"/\""),
              reporter.warnings.end());

    // Without the character pages no name is looked at.
    reporter.warnings.clear();
    PutColumns(NoColumns("-"));
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_TRUE(reporter.warnings.empty());
    EXPECT_NE(Get("out/TOP.html").find("\r\n<tr><td>&lt;/script&gt;</td>\r\n"), std::string::npos);
}

TEST_F(PageWriter, ANameRefusedAPageKeepsTheFormerPagesAndTheFolderClean) {
    PutColumns(NoColumns("skill"));
    PutSave(Ranked({"First", "../up", "Last"}));
    Start();
    Put("out/TOP.html", "former main page");
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "First.html", "Last.html"}));
    EXPECT_EQ(Entries("."),
              (std::set<std::string>{"setup.txt", "top.cfg", "skill.cfg", "ignore.txt", "html.txt",
                                     "htmlpl.txt", "accu.scp", "chars.scp", "out"}));
    EXPECT_NE(Get("out/TOP.html"), "former main page");
    // The last page written is the character area's.
    EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), Get("out/Last.html"));
}

TEST_F(PageWriter, ACharacterNamedAfterTheMainPageNeverLeavesItsPageThereWhenTheRunFails) {
    PutColumns(NoColumns("skill"));
    PutSave(Ranked({"Ann", "Zed"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    const std::string former = Get("out/TOP.html");
    // A folder in the way of a page of ours after TOP's ends the run.
    std::filesystem::remove("out/Zed.html");
    std::filesystem::create_directory("out/Zed.html");
    PutSave(Ranked({"TOP", "Ann", "Zed"}));
    form->reload1Click();
    EXPECT_FALSE(Run());
    EXPECT_EQ(OnlyError(), "Cannot create file out/Zed.html.");
    EXPECT_EQ(Get("out/TOP.html"), former);
    EXPECT_EQ(reporter.warnings,
              (std::vector<std::string>{"No page for TOP: its name is that of the main page."}));
}

#ifdef _WIN32
TEST_F(PageWriter, WindowsSaysWhyANameGetsNoPage) {
    PutColumns(NoColumns("skill"));
    PutSave(Ranked({"CON", "a?b", "tab\there"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(reporter.warnings,
              (std::vector<std::string>{"No page for CON: its name is that of a device.",
                                        "No page for a?b: its name holds \"?\"",
                                        "No page for tab\there: its name holds \"\t\""}));
}
#endif

TEST_F(PageWriter, ACharacterWithoutANameGetsNoPage) {
    PutColumns(NoColumns("skill"));
    PutSave({kMan, "SERIAL=1"});
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_NE(Get("out/TOP.html").find("\r\n<tr><td></td>\r\n"), std::string::npos);
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html"}));
    EXPECT_EQ(reporter.warnings, (std::vector<std::string>{"No page for : its name is empty."}));
}

TEST_F(PageWriter, WithNoSkillShownACharacterPageIsTheTemplateAndTheClosingLines) {
    Put("skill.cfg", CrLf(std::vector<std::string>(kSkillCount, "-")));
    PutSave(Ranked({"Ann"}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Get("out/Ann.html"), "<html><body><table>\r\n" + kPageClosing);
}

TEST_F(PageWriter, EveryShownSkillHasItsRowInListOrder) {
    PutSave(Join({Section(kMan, "Ann", {"Necromancy=10", "Alchemy=20"})}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    std::string expected = "<html><body><table>\r\n";
    for (const SkillKey& skill : kSkillKeys) {
        const std::string name = skill.name;
        const std::string value = name == "Alchemy" ? "2" : name == "Necromancy" ? "1" : "0";
        expected += "<tr><td>" + name + " </td><td>" + value + "</td></tr>\r\n";
    }
    EXPECT_EQ(Get("out/Ann.html"), expected + kPageClosing);
}

TEST_F(PageWriter, TwoRowsOfOneNameShareAPageThatTheLowerRankedWrites) {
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
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(top.find(link, first + 1), std::string::npos);
    EXPECT_LT(top.find("<td>9</td>"), top.find("<td>1</td>"));
}

TEST_F(PageWriter, ARunRemovesTheTemporaryFilesAKilledRunLeftAmongThePagesUnlessOneIsWriting) {
    PutSave(Ranked({"Ann"}));
    Start();
    Put("out/.tallyhall-41.tmp", "killed long ago");  // written an hour ago
    std::ofstream("out/.tallyhall-42.tmp") << "killed a moment ago";
    {
        // Another run writing into the same folder holds its lock: its files may be in the making.
        const system::FolderLock anotherRun = system::LockFolderOf("out/TOP.html", false);
        ASSERT_TRUE(Run()) << OnlyError();
        std::set<std::string> entries = Entries("out");
        entries.erase(".tallyhall.lock");  // where the lock of a folder is a file, while held
        EXPECT_EQ(entries, (std::set<std::string>{"TOP.html", "Ann.html", ".tallyhall-41.tmp",
                                                  ".tallyhall-42.tmp"}));
    }
    ASSERT_TRUE(Run()) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html"}));
}

TEST_F(PageWriter, TheOutputDirIsPutBeforeTheFileNameUnchanged) {
    PutSave(Ranked({"Ann"}));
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
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot create file missing/Ann.html."}));

    PutColumns(NoColumns("-"));
    reporter.errors.clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot create file missing/TOP.html."}));
    EXPECT_FALSE(Exists("missing"));
}

TEST_F(PageWriter, AMissingCharacterTemplateStopsTheRunAfterTheFirstRowsMainLines) {
    PutColumns(NoColumns("skill"));
    PutSave(Ranked({"Ann", "Bob"}));
    Start();
    std::filesystem::remove("htmlpl.txt");
    EXPECT_FALSE(Run());
    EXPECT_EQ(reporter.errors, (std::vector<std::string>{"Cannot open file htmlpl.txt."}));
    EXPECT_EQ(form->Memo(Area::Memo4).Bytes(),
              kTemplate +
                  "<tr><td>NAME</td>\r\n</tr>\r\n"
                  "<tr><td><a href=\"Ann.html\">Ann</a></td>\r\n</tr>\r\n");
    EXPECT_EQ(form->Memo(Area::Memo5).Count(), 0u);
    EXPECT_TRUE(Entries("out").empty());
}

// What Memo4 and Memo5 hold after a run that fails, whether a window watches them or not: the
// main page's lines appended so far, and the last character page made, the one that could not be
// saved when that ended the run.
TEST_F(PageWriter, AFailedRunLeavesTheAreasAsFarAsItCame) {
    PutColumns(NoColumns("skill"));
    std::vector<std::string> skills(kSkillCount, "-");
    skills[25] = "Magery";
    Put("skill.cfg", CrLf(skills));
    PutSave(Join({Section(kMan, "Ann", {"STR=3", "Magery=10"}), Filler(81),
                  Section(kMan, "Bob", {"STR=2", "Magery=20"}), Filler(81),
                  Section(kMan, "Cid", {"STR=1", "Magery=30"}), Filler(81)}));
    const auto page = [](const std::string& magery) {
        return "<html><body><table>\r\n<tr><td>Magery </td><td>" + magery + "</td></tr>\r\n" +
               kPageClosing;
    };
    const auto row = [](const std::string& name) {
        return "<tr><td><a href=\"" + name + ".html\">" + name + "</a></td>\r\n</tr>\r\n";
    };
    struct Case {
        const char* what;
        std::string inTheWay;  // a folder put in place of a page of the run
        std::string memo4;
        std::string memo5;
    };
    const std::string header = kTemplate + "<tr><td>NAME</td>\r\n</tr>\r\n";
    const Case cases[] = {
        {"Bob's page", "out/Bob.html", header + row("Ann") + row("Bob"), page("2")},
        {"the main page", "out/TOP.html",
         header + row("Ann") + row("Bob") + row("Cid") + kMainClosing, page("3")},
    };
    struct Watching : FormObserver {
    } window;
    Start();
    for (const bool watched : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (watched ? ", watched" : ""));
            std::filesystem::remove_all("out");
            std::filesystem::create_directory("out");
            ASSERT_TRUE(Run()) << OnlyError();
            std::filesystem::remove(c.inTheWay);
            std::filesystem::create_directory(c.inTheWay);
            form->SetObserver(watched ? &window : nullptr);
            reporter.errors.clear();
            EXPECT_FALSE(Run());
            form->SetObserver(nullptr);
            EXPECT_EQ(OnlyError(), "Cannot create file " + c.inTheWay + ".");
            EXPECT_EQ(form->Memo(Area::Memo4).Bytes(), c.memo4);
            EXPECT_EQ(form->Memo(Area::Memo5).Bytes(), c.memo5);
        }
    }
}

TEST_F(PageWriter, TheCharacterTemplateIsReadAgainForEveryPage) {
    PutColumns(NoColumns("skill"));
    Put("skill.cfg", CrLf(std::vector<std::string>(kSkillCount, "-")));
    PutSave(Ranked({"Ann"}));
    Start();
    Put("htmlpl.txt", "changed on disk");
    ASSERT_TRUE(Run()) << OnlyError();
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
        Put("setup.txt",
            CrLf({"accu.scp", "chars.scp", "html.txt", "1", "out/", kTemplateName, "free text"}));
        PutColumns(NoColumns("skill"));
        Put("skill.cfg", CrLf(std::vector<std::string>(kSkillCount, "-")));
        PutSave(Ranked({"Ann", "Bob", "Cy", "Dee"}));
        Put(kTemplateName, kFirstTemplate);
        // Aged by the clock the files' ages are told by, not by waiting.
        system::UseTestClock(nullptr);
        if (aged) system::AdvanceTestClock(std::chrono::milliseconds(2200));
        form = std::make_unique<GeneratorForm>(reporter);
        Start();
        const bool completed = Run();
        system::UseSystemClock();
        ASSERT_TRUE(completed) << OnlyError();
        const std::string bobPage = kFirstTemplate + kPageClosing;
        EXPECT_EQ(Get("out/Ann.html"), bobPage);
        EXPECT_EQ(Get("out/Bob.html"), bobPage);
        EXPECT_EQ(Get("out/Cy.html"), bobPage + kPageClosing);
        EXPECT_EQ(Get("out/Dee.html"), bobPage + kPageClosing);
    }
}

}  // namespace
}  // namespace tally::testing
