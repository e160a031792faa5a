// The pages a run leaves in the output folder: this run's, and whatever the program never wrote.
#include "generator/pages/page_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/system/system.h"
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
    ASSERT_TRUE(RunWith({"Ann", "Bob"})) << OnlyError();
    const std::string former = Get("out/TOP.html");
    // A folder in the way of the last page ends the run after Dan's page is written.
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
    EXPECT_EQ(reporter.warnings,
              (std::vector<std::string>{"Pages no longer ranked are kept: Cannot create file " +
                                        kList + "."}));
    EXPECT_TRUE(Exists("out/Ann.html"));
}

}  // namespace
}  // namespace tally::testing
