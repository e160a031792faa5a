// The pages a run leaves in the output folder: this run's, and whatever the program never wrote.
#include "generator/pages/page_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/base/cp1251.h"
#include "common/system/system.h"
#include "common/text/text_file.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

using PageList = GeneratorTest;

const std::string kList = "out/" + std::string(kPageListName);
const std::string kHeading(kPageListHeading);

std::vector<std::string> PagesColumns(const std::string& skillPages) {
    std::vector<std::string> lines(11, "-");
    lines[10] = "STR";
    lines[0] = "read";
    lines.push_back(skillPages);
    return lines;
}

class PageListTest : public GeneratorTest {
  protected:
    void SetUp() override {
        GeneratorTest::SetUp();
        PutColumns(PagesColumns("skill"));
        Start();
    }
    // A run of these characters, the save read again as the scheduled run reads it.
    bool RunWith(const std::vector<std::string>& names) {
        PutSave(Ranked(names));
        form->reload1Click();
        return Run();
    }
};

TEST_F(PageListTest, ACompletedRunRemovesTheListedPagesItNoLongerWritesAndNothingElse) {
    // Written before the program kept a list, and the operator's own files.
    Put("out/Old.html", "a page of a former version");
    Put("out/favicon.ico", "icon");
    Put("out/about.html", "the operator's page");
    ASSERT_TRUE(RunWith({"Ann", "Bob", "Cid"})) << OnlyError();
    const std::set<std::string> others = {"Old.html", "favicon.ico", "about.html"};
    auto expected = others;
    expected.insert({"TOP.html", "Ann.html", "Bob.html", "Cid.html"});
    EXPECT_EQ(Entries("out"), expected) << "the first run with no list removes nothing";

    ASSERT_TRUE(RunWith({"Cid", "Ann"})) << OnlyError();
    expected.erase("Bob.html");
    EXPECT_EQ(Entries("out"), expected);
    EXPECT_EQ(Get(kList), kHeading + "\r\nAnn.html\r\nCid.html\r\n");
    EXPECT_TRUE(reporter.warnings.empty());

    // Without character pages a run writes none, and keeps none.
    PutColumns(PagesColumns("-"));
    ASSERT_TRUE(RunWith({"Cid", "Ann"})) << OnlyError();
    expected = others;
    expected.insert("TOP.html");
    EXPECT_EQ(Entries("out"), expected);
    EXPECT_EQ(Get(kList), kHeading + "\r\n");
}

TEST_F(PageListTest, AFormerPageThatCannotBeRemovedStaysListedForTheNextRun) {
    ASSERT_TRUE(RunWith({"Ann", "Bob"})) << OnlyError();
    // Held open elsewhere, or in a folder that refuses: the page stays, and so must its entry,
    // or no later run would remove it.
    system::PlantFault(system::Call::kRemove, system::Fault::kDenied);
    const bool completed = RunWith({"Ann"});
    system::ClearPlantedFaults();
    ASSERT_TRUE(completed) << OnlyError();
    EXPECT_TRUE(Exists("out/Bob.html"));
    EXPECT_EQ(Get(kList), kHeading + "\r\nAnn.html\r\nBob.html\r\n");

    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_FALSE(Exists("out/Bob.html"));
    EXPECT_EQ(Get(kList), kHeading + "\r\nAnn.html\r\n");
}

TEST_F(PageListTest, AFailedRunRemovesNothingAndItsPagesGoWithTheNextCompletedRun) {
    ASSERT_TRUE(RunWith({"Ann", "Bob", "Zed"})) << OnlyError();
    const std::string former = Get("out/TOP.html");
    // A folder in the way of a page of ours ends the run after Dan's page is written.
    std::filesystem::remove("out/Zed.html");
    std::filesystem::create_directory("out/Zed.html");
    EXPECT_FALSE(RunWith({"Ann", "Dan", "Zed"}));
    EXPECT_EQ(OnlyError(), "Cannot create file out/Zed.html.");
    EXPECT_EQ(Entries("out"),
              (std::set<std::string>{"TOP.html", "Ann.html", "Bob.html", "Dan.html", "Zed.html"}));
    EXPECT_EQ(Get("out/TOP.html"), former);

    reporter.errors.clear();
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html", "Zed.html"}))
        << "Bob's page and the failed run's page of Dan are gone, the folder never written stays";
}

TEST_F(PageListTest, OnlyANameThatCanBeAPageOfOursIsEverRemoved) {
    std::filesystem::create_directories("out/sub");
    for (const char* name : {"outside.html", "out/notes.txt", "out/sub/a.html", "out/Gone.html"}) {
        Put(name, "not written by this run");
    }
    Put(kList, CrLf({kHeading, "../outside.html", "TOP.html", "notes.txt", "sub/a.html", "sub",
                     "Gone.html"}));
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html", "notes.txt", "sub"}));
    EXPECT_TRUE(Exists("outside.html"));
    EXPECT_TRUE(Exists("out/sub/a.html"));

    // A file of that name that is no list of ours names nothing to remove.
    Put("out/Gone.html", "the operator's again");
    Put(kList, CrLf({"Gone.html"}));
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_TRUE(Exists("out/Gone.html"));
    EXPECT_EQ(Get(kList), kHeading + "\r\nAnn.html\r\n");
}

TEST_F(PageListTest, APageJustWrittenIsNeverRemovedUnderAnotherNameOfTheSameFile) {
    ASSERT_TRUE(RunWith({"ann"})) << OnlyError();
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    // On Windows ann.html and Ann.html are one file: the page of this run.
    EXPECT_NE(Get("out/Ann.html").find("all top"), std::string::npos);
#ifndef _WIN32
    EXPECT_FALSE(Exists("out/ann.html"));
    // A link to a page of this run is that page under another name.
    std::filesystem::create_symlink("Ann.html", "out/alias.html");
    Put(kList, CrLf({kHeading, "Ann.html", "alias.html"}));
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_TRUE(std::filesystem::is_symlink("out/alias.html"));
#endif
}

// What stands under a character's page name when a run comes to it, and what the run then leaves:
// a file of the operator's (the list does not name it) keeps its bytes and costs the character its
// page and link; without a list, on the first run, every page is written as before.
void PutFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string FileBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct TakenNameCase {
    const char* what;
    bool listed;               // a completed run of Ann came first, so the folder has a list
    void (*put)();             // what stands under rules.html then
    bool page;                 // whether rules gets its page (and its link)
    const char* operatorFile;  // a file of the operator's that must keep its bytes, if any
};

const TakenNameCase kTakenNameCases[] = {
    {"nothing", true, [] {}, true, nullptr},
    {"the operator's own file", true, [] { PutFile("out/rules.html", "mine"); }, false,
     "out/rules.html"},
    {"the operator's file on the first run", false, [] { PutFile("out/rules.html", "mine"); }, true,
     nullptr},
    {"a folder", true, [] { std::filesystem::create_directory("out/rules.html"); }, false, nullptr},
#ifndef _WIN32
    {"a link to a file of the operator's", true,
     [] {
         PutFile("mine.txt", "mine");
         std::filesystem::create_symlink("../mine.txt", "out/rules.html");
     },
     false, "mine.txt"},
    {"a link that leads nowhere", true,
     [] { std::filesystem::create_symlink("../nowhere.txt", "out/rules.html"); }, false, nullptr},
#endif
};

TEST_F(PageListTest, ANameTakenByAFileTheListDoesNotNameGetsNoPage) {
    for (const TakenNameCase& c : kTakenNameCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("out");
        std::filesystem::remove("mine.txt");
        std::filesystem::create_directory("out");
        reporter.warnings.clear();
        if (c.listed) {
            ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
        }
        c.put();
        ASSERT_TRUE(RunWith({"Ann", "rules"})) << OnlyError();
        const std::string top = Get("out/TOP.html");
        const std::string link = "<tr><td><a href=\"rules.html\">rules</a></td>\r\n";
        EXPECT_EQ(top.find(link) != std::string::npos, c.page);
        EXPECT_EQ(top.find("<tr><td>rules</td>\r\n") != std::string::npos, !c.page);
        if (c.page) {
            EXPECT_NE(Get("out/rules.html").find("all top"), std::string::npos);
            EXPECT_TRUE(reporter.warnings.empty());
        } else {
            EXPECT_EQ(reporter.warnings,
                      (std::vector<std::string>{"No page for rules: the output folder holds a "
                                                "rules.html that this program did not write."}));
            EXPECT_EQ(Get(kList), kHeading + "\r\nAnn.html\r\n");
        }
        if (c.operatorFile != nullptr) {
            EXPECT_EQ(Get(c.operatorFile), "mine");
        }

        // Once the character is gone, what the program did not write stays.
        ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status("out/rules.html")),
                  !c.page);
        if (c.operatorFile != nullptr) {
            EXPECT_EQ(Get(c.operatorFile), "mine");
        }
    }
}

// Whether every page in the folder is listed, each time a run puts a file in place: a run killed
// at that moment leaves no page the next completed run would not remove.
std::vector<std::string>& Unlisted() {
    static std::vector<std::string> unlisted;
    return unlisted;
}

void CheckEveryPageIsListed(DiskEvent event, const std::string& name) {
    if (event != DiskEvent::kReplaced && event != DiskEvent::kNamed) return;
    const std::string list = FileBytes(kList);
    for (const auto& file : std::filesystem::directory_iterator("out")) {
        const std::string entry = file.path().filename().string();
        // The list and the locks, and a file in the making.
        const bool temporary = entry.starts_with(".tallyhall-") &&
                               (entry.ends_with(".dir") || entry.ends_with(".tmp"));
        if (entry.starts_with(".tallyhall-pages") || entry == ".tallyhall.lock" || temporary ||
            !file.is_regular_file()) {
            continue;
        }
        if (entry == "TOP.html" || entry == "about.html") continue;
        if (list.find("\r\n" + entry + "\r\n") == std::string::npos) {
            Unlisted().push_back(entry + ", when " + name + " was put in place");
        }
    }
}

TEST_F(PageListTest, EveryPageIsListedFromTheMomentItStandsInTheFolder) {
    Put("out/about.html", "the operator's page");
    Put("extras.cfg", "json=on\r\n");  // TOP.json and its history are the run's files too
    Unlisted().clear();
    WatchDiskEvents(CheckEveryPageIsListed);
    const bool first = RunWith({"Ann", "Bob"});
    const bool second = RunWith({"Cid", "Ann", "Dee"});
    // A run that fails half-way lists what it wrote, and only that.
    std::filesystem::remove("out/Ann.html");
    std::filesystem::create_directory("out/Ann.html");
    const bool failed = !RunWith({"Eve", "Ann", "Fay"});
    std::filesystem::remove("out/Ann.html");
    WatchDiskEvents(nullptr);
    ASSERT_TRUE(first && second && failed) << OnlyError();
    EXPECT_EQ(Get(kList), kHeading +
                              "\r\n.tallyhall-ranks\r\nAnn.html\r\nCid.html\r\nDee.html\r\nEve.html"
                              "\r\nTOP.json\r\n");
    EXPECT_EQ(Unlisted(), std::vector<std::string>{});
    Put("extras.cfg", "");
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html", "about.html"}));
}

TEST_F(PageListTest, ARunWaitsWhileAnotherRunHasTheFolder) {
    ASSERT_TRUE(RunWith({"Ann", "Bob"})) << OnlyError();
    PutSave(Ranked({"Ann"}));
    form->reload1Click();
    system::File otherRun = system::OpenLocked("out/" + std::string(kPageLockName));
    ASSERT_TRUE(otherRun);
    std::atomic<bool> done = false;
    bool completed = false;
    std::thread run([&] {
        completed = form->configure1Click();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "a run went on while another had the folder";
    EXPECT_TRUE(Exists("out/Bob.html"));
    otherRun.Close();
    run.join();
    EXPECT_TRUE(completed) << OnlyError();
    EXPECT_FALSE(Exists("out/Bob.html"));
}

TEST_F(PageListTest, AListThatCannotBeSavedKeepsThePagesAndWarns) {
    std::filesystem::create_directories(kList);
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    // The system says why, in its own words.
    const std::string english =
        "Pages no longer ranked are kept: Cannot create file " + kList + ": ";
    ASSERT_EQ(reporter.warnings.size(), 1u);
    EXPECT_TRUE(reporter.warnings[0].starts_with(english)) << reporter.warnings[0];
    EXPECT_GT(reporter.warnings[0].size(), english.size() + 1);
    ASSERT_EQ(reporter.russianWarnings.size(), 1u);
    // The system's own message inside stays as the boxes always showed it.
    EXPECT_EQ(Cp1251ToUtf8(reporter.russianWarnings[0]),
              "Страницы выбывших из рейтинга оставлены: " +
                  reporter.warnings[0].substr(english.find("Cannot")));
    EXPECT_TRUE(Exists("out/Ann.html"));

    // Which file a write that falls short was for, and why.
    std::filesystem::remove(kList);
    // The last write of a run that drops Bob is the list's.
    ASSERT_TRUE(RunWith({"Ann", "Bob"})) << OnlyError();
    system::CountCalls();
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    const int writes = system::CallsMade(system::Call::kWrite);
    system::ClearPlantedFaults();
    ASSERT_TRUE(RunWith({"Ann", "Bob"})) << OnlyError();
    reporter.warnings.clear();
    system::PlantFault(system::Call::kWrite, system::Fault::kDiskFull, writes - 1, 1);
    const bool completed = RunWith({"Ann"});
    system::ClearPlantedFaults();
    ASSERT_TRUE(completed) << OnlyError();
    EXPECT_EQ(
        reporter.warnings,
        (std::vector<std::string>{"Pages no longer ranked are kept: Stream write error: " + kList +
                                  ": " + system::ReasonOf(system::Fault::kDiskFull) + "."}));
}

TEST_F(PageListTest, AListThatCannotBeSavedAgainWritesNoFileItDoesNotName) {
    ASSERT_TRUE(RunWith({"Ann"})) << OnlyError();
    // The list cannot replace its former self (a full disk; or held open elsewhere for longer than
    // Windows waits): a file written now, and not named by the list, would pass for the operator's
    // from the next run on.
    Put("extras.cfg", "json=on\r\n");
    system::PlantFault(system::Call::kReplace, system::Fault::kDiskFull, 0, 1);
    const bool completed = RunWith({"Ann", "Bob"});
    system::ClearPlantedFaults();
    ASSERT_TRUE(completed) << OnlyError();
    EXPECT_EQ(Entries("out"), (std::set<std::string>{"TOP.html", "Ann.html"}));
    EXPECT_NE(Get("out/TOP.html").find("<tr><td>Bob</td>"), std::string::npos);
    const std::string unlisted = "the list of the files this program wrote there cannot be saved.";
    EXPECT_EQ(
        reporter.warnings,
        (std::vector<std::string>{"Pages no longer ranked are kept: Cannot create file " + kList +
                                      ": " + system::ReasonOf(system::Fault::kDiskFull) + ".",
                                  "No page for Bob: " + unlisted, "No TOP.json: " + unlisted}));

    reporter.warnings.clear();
    ASSERT_TRUE(RunWith({"Ann", "Bob"})) << OnlyError();
    EXPECT_NE(Get("out/Bob.html").find("all top"), std::string::npos);
    EXPECT_TRUE(Exists("out/TOP.json"));
    EXPECT_TRUE(reporter.warnings.empty());
}

}  // namespace
}  // namespace tally::testing
