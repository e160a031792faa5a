// Pages compared with the files in place ahead of a run, on other threads: the run must end
// exactly as one that compares each page as it comes to it: the same files written and left, the
// same errors and warnings, the same list of pages, the same Memo5 and the same window events.
#include "generator/pages/page_lookahead.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/text/line_list.h"
#include "generator/pages/page_builder.h"
#include "generator/pages/page_writer.h"
#include "tests/support/run_fixture.h"
#include "tests/support/scratch_directory.h"

namespace tally::testing {
namespace {

namespace fs = std::filesystem;

// out/ entry: its bytes, "<folder>", or "<link>" and what the link names.
using Files = std::map<std::string, std::string>;
const std::string kFolder = "<folder>";
const std::string kLink = "<link>";

struct Outcome {
    bool completed = false;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    Files files;
    std::set<std::string> replaced;  // entries whose time moved: written by the run
    std::string memo5;
    std::vector<std::string> events;
};

struct Recorder : FormObserver {
    void AreaChanged(Area area) override {
        events.push_back("area " + std::to_string(static_cast<int>(area)));
    }
    void GaugeChanged() override { events.push_back("gauge"); }
    std::vector<std::string> events;
};

struct AheadCase {
    const char* name;
    std::vector<std::string> names;  // ranked in this order
    // Changes the pages of the run before (baseline) into what the run finds in out/.
    std::function<void(Files& files)> change;
    std::string characterTemplate = "<html><body><table>\r\n";
    // The character template's path in setup.txt.
    std::string templatePath = "htmlpl.txt";
};

void PrintTo(const AheadCase& c, std::ostream* out) { *out << c.name; }

std::string Page(const std::string& name) { return name + ".html"; }

class PageLookaheadRun : public GeneratorTest, public ::testing::WithParamInterface<AheadCase> {
  protected:
    void TearDown() override {
        PageLookahead::SetThreadsForTesting(std::nullopt);
        GeneratorTest::TearDown();
    }

    // Empties out/, lays files there, all last changed long ago, and runs.
    // threads 0: no lookahead; allFirst: every row looked at before the run writes.
    Outcome RunOver(const Files& files, int threads, bool watched, bool allFirst = false) {
        fs::remove_all("out");
        fs::create_directory("out");
        const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
        for (const auto& [name, bytes] : files) {
            const std::string path = "out/" + name;
            if (bytes == kFolder) {
                fs::create_directories(path + "/inside");
            } else if (bytes.starts_with(kLink)) {
                fs::create_symlink(bytes.substr(kLink.size()), path);
            } else {
                Put(path, bytes);
                fs::last_write_time(path, longAgo);
            }
        }
        reporter.errors.clear();
        reporter.warnings.clear();
        Recorder recorder;
        form->SetObserver(watched ? &recorder : nullptr);
        PageLookahead::SetThreadsForTesting(threads, allFirst);
        Outcome outcome;
        outcome.completed = Run();
        form->SetObserver(nullptr);
        outcome.errors = reporter.errors;
        outcome.warnings = reporter.warnings;
        for (const auto& entry : fs::directory_iterator("out")) {
            const std::string name = entry.path().filename().string();
            if (entry.is_symlink()) {
                outcome.files[name] = kLink + fs::read_symlink(entry.path()).string();
                continue;
            }
            if (entry.is_directory()) {
                outcome.files[name] = kFolder;
                continue;
            }
            outcome.files[name] = Get("out/" + name);
            if (fs::last_write_time(entry.path()) != longAgo) {
                outcome.replaced.insert(name);
            }
        }
        outcome.memo5 = form->Memo(Area::Memo5).Bytes();
        outcome.events = recorder.events;
        return outcome;
    }
};

TEST_P(PageLookaheadRun, EndsAsARunThatComparesEachPageInTurn) {
    const AheadCase& c = GetParam();
    std::vector<std::string> save;
    int str = static_cast<int>(c.names.size()) + 10;
    for (const std::string& name : c.names) {
        // Each page of its own: the skill differs where the rank does.
        const auto section =
            Join({Section(kMan, name, {Numbered("STR=", str), Numbered("Magery=", str * 7)}),
                  Filler(81)});
        --str;
        save.insert(save.end(), section.begin(), section.end());
    }
    PutSave(save);
    Put("htmlpl.txt", c.characterTemplate);
    Put("setup.txt",
        CrLf({"accu.scp", "chars.scp", "html.txt", "1", "out/", c.templatePath, "free text"}));
    // A template among the pages is there from the start.
    Files laid;
    if (c.templatePath.starts_with("out/")) {
        laid[c.templatePath.substr(4)] = c.characterTemplate;
        fs::create_directory("out");
        Put(c.templatePath, c.characterTemplate);
    }
    Start();
    Files before = RunOver(laid, 0, false).files;
    c.change(before);
    for (const bool watched : {false, true}) {
        const Outcome alone = RunOver(before, 0, watched);
        for (const auto& [threads, allFirst] : {std::pair(1, true), std::pair(3, false)}) {
            const Outcome ahead = RunOver(before, threads, watched, allFirst);
            const std::string how = std::to_string(threads) + " threads" +
                                    (allFirst ? " done before the run goes on" : "") +
                                    (watched ? ", the window watching" : "");
            EXPECT_EQ(ahead.completed, alone.completed) << how;
            EXPECT_EQ(ahead.errors, alone.errors) << how;
            EXPECT_EQ(ahead.warnings, alone.warnings) << how;
            EXPECT_EQ(ahead.files, alone.files) << how;
            EXPECT_EQ(ahead.replaced, alone.replaced) << how;
            EXPECT_EQ(ahead.memo5, alone.memo5) << how;
            EXPECT_EQ(ahead.events, alone.events) << how;
        }
    }
}

std::vector<std::string> Crowd(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(Numbered("Player", 100 + i));
    return names;
}

std::vector<AheadCase> Cases() {
    std::vector<AheadCase> cases;
    cases.push_back({"the pages of the run before, a few changed", Crowd(40), [](Files& files) {
                         files[Page("Player103")][30] ^= 1;  // the same size
                         files[Page("Player105")] += "x";
                         files[Page("Player107")].pop_back();
                         files.erase(Page("Player109"));
                         files[Page("Player111")] = files[Page("Player112")];
                         files[Page("Player139")][5] ^= 1;
                     }});
    cases.push_back({"every page as the run before left it", Crowd(40), [](Files&) {}});
    cases.push_back({"no page in place", Crowd(40), [](Files& files) { files.clear(); }});
    // The later row's page is the file: the earlier one must be written over it first.
    std::vector<std::string> twice = Crowd(30);
    twice[20] = twice[3];
    cases.push_back({"two characters of one name", twice, [](Files&) {}});
    cases.push_back({"two characters of one name, its page gone", twice,
                     [twice](Files& files) { files.erase(Page(twice[3])); }});
    // One file on Windows, three on POSIX.
    std::vector<std::string> cased = Crowd(30);
    cased[2] = "Ann";
    cased[12] = "ANN";
    cased[25] = "ann";
    cases.push_back({"names that differ only in letter case", cased, [](Files&) {}});
    cases.push_back(
        {"names that differ only in letter case, one page changed", cased, [](Files& files) {
             // Where the names are one file, the folder lists it in one of its cases.
             auto page = files.find(Page("ANN"));
             for (auto entry = files.begin(); page == files.end() && entry != files.end();
                  ++entry) {
                 std::string upper = entry->first;
                 for (char& c : upper) c = static_cast<char>(std::toupper(c));
                 if (upper == "ANN.HTML") page = entry;
             }
             if (page != files.end()) page->second[40] ^= 1;
         }});
    cases.push_back({"a page that cannot be written in the middle", Crowd(40), [](Files& files) {
                         files[Page("Player101")][30] ^= 1;
                         files[Page("Player120")] = kFolder;
                         files[Page("Player130")][30] ^= 1;
                     }});
    cases.push_back({"the first page cannot be written", Crowd(20),
                     [](Files& files) { files[Page("Player100")] = kFolder; }});
    // A page of the run is the character template: the pages after it take the new template.
    AheadCase replacesTemplate{
        "a page of the run is the character template", Crowd(30),
        [](Files& files) { files[Page("Player105")] = "<html><body><table>\r\n"; }};
    replacesTemplate.templatePath = "out/Player105.html";
    cases.push_back(replacesTemplate);
    // The pages after it as the template before would make them: each must be made anew.
    AheadCase madeBefore = replacesTemplate;
    madeBefore.name = "a page of the run is the character template, later pages made before it";
    madeBefore.change = [](Files& files) {
        const std::string before = "<html><body><table>\r\n";
        const std::string after = files[Page("Player105")];
        for (int number = 106; number < 130; ++number) {
            std::string& page = files[Page(Numbered("Player", number))];
            page = before + page.substr(after.size());
        }
        files[Page("Player105")] = before;
    };
    cases.push_back(madeBefore);
    AheadCase noBreak{"a character template without a final line break", Crowd(30),
                      [](Files& files) { files[Page("Player110")][20] ^= 1; }};
    noBreak.characterTemplate = "<html><body>\r\n<table>";
    cases.push_back(noBreak);
    AheadCase empty{"an empty character template", Crowd(30),
                    [](Files& files) { files.erase(Page("Player110")); }};
    empty.characterTemplate = "";
    cases.push_back(empty);
#ifndef _WIN32
    // The threads never follow a link; the run opens the page itself.
    cases.push_back({"pages that are links", Crowd(30), [](Files& files) {
                         files["kept.txt"] = files[Page("Player104")];
                         files[Page("Player104")] = kLink + "kept.txt";
                         files[Page("Player106")] = kLink + "nowhere.txt";
                         files["other.txt"] = files[Page("Player108")];
                         files[Page("Player109")] = kLink + "other.txt";
                     }});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, PageLookaheadRun, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// On a folder that ignores letter case, ann.html and Ann.html are one file, whose two names the
// lookahead cannot tell for one (on POSIX every name is its own key). Two names of one file stand
// in for it: Ann's page, found holding its bytes ahead of the run, must be written all the same
// once the run wrote ann's page over that file.
TEST(PageLookaheadVerdict, ALookBeforeAWriteToTheSameFileUnderAnotherNameCountsForNothing) {
    namespace fs = std::filesystem;
    const ScratchDirectory scratch;
    RunSettings settings;
    settings.skillSwitches[25] = "Magery";
    auto table = std::make_unique<CharacterTable>();
    (*table)[0].Name = "ann";
    (*table)[0].Skills[25] = 100;
    (*table)[1].Name = "Ann";
    (*table)[1].Skills[25] = 200;
    const CharacterPageBuilder builder(settings, LineList::FromBytes("<table>\r\n"));
    std::string annPage;
    std::string line;
    builder.Build((*table)[1], annPage, line);
    fs::create_directory("out");
    std::ofstream("out/Ann.html", std::ios::binary) << annPage;
    // A folder that ignores case (Windows) has the one file under both names already.
    if (!fs::exists("out/ann.html")) fs::create_hard_link("out/Ann.html", "out/ann.html");

    PageLookahead::SetThreadsForTesting(2, true);  // every look before the first write
    PageLookahead lookahead(builder, *table, 1, {true, true}, "out/", 2);
    PageLookahead::SetThreadsForTesting(std::nullopt);
    EXPECT_FALSE(lookahead.Holds(0, builder, "out/"));
    // The run writes ann's page; the file of both names then holds it.
    std::string page;
    builder.Build((*table)[0], page, line);
    std::ofstream("out/ann.html", std::ios::binary | std::ios::trunc) << page;
    lookahead.Wrote();
    EXPECT_FALSE(lookahead.Holds(1, builder, "out/")) << "Ann's page was left as ann's";
}

// A page as Memo5 holds it is the template's lines followed by the page's, and holds the bytes of
// the file, whatever way the template ends.
TEST(CharacterPageBuilder, GivesTheTextAreaTheTemplatesLinesThenThePagesInTheFilesBytes) {
    RunSettings settings;
    int shown = 0;
    for (std::size_t k = 0; k < settings.skillSwitches.size(); ++k) {
        settings.skillSwitches[k] = k % 3 == 0 ? std::string(kSkillKeys[k].name) : "-";
        shown += k % 3 == 0 ? 1 : 0;
    }
    CharacterRecord row;
    row.Name = "Ann";
    for (std::size_t k = 0; k < row.Skills.size(); ++k) row.Skills[k] = 7.0 * k;
    for (const char* text : {"", "a", "a\r\n", "a\r\nb", "a\rb\n", "\r\n", "\r\n\r\n", "a\n\n"}) {
        SCOPED_TRACE(std::string("template '") + text + "'");
        const LineList characterTemplate = LineList::FromBytes(text);
        const CharacterPageBuilder builder(settings, characterTemplate);
        std::string bytes;
        std::string line;
        builder.Build(row, bytes, line);
        const LineList page = builder.Lines(row);
        EXPECT_EQ(page.Bytes(), bytes);
        ASSERT_EQ(page.Count(), characterTemplate.Count() + static_cast<std::size_t>(shown) + 2);
        for (std::size_t i = 0; i < characterTemplate.Count(); ++i) {
            EXPECT_EQ(page.Line(i), characterTemplate.Line(i)) << i;
        }
        EXPECT_EQ(page.Line(characterTemplate.Count()), "<tr><td>Alchemy </td><td>0</td></tr>");
        EXPECT_EQ(page.EndsWithBreak(), characterTemplate.EndsWithBreak());
    }
}

}  // namespace
}  // namespace tally::testing
