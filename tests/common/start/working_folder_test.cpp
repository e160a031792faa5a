/*
 * Checks which folder a start should work in, and how the user's own ranking folder is made from a
 * packaged example. WorkingFolder returns a folder when the window should move there and nothing
 * when it should stay; in the second case the error text tells a failure from a plain stay. The
 * fixture lays out a home, a data home and an example in a scratch directory, and each test bends
 * that layout or a copy of the places before it asks. EnterWorkingFolder is checked apart, since
 * it changes the directory of the whole process.
 */
#include "common/start/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first and replaces a file that is already there. The stream is a
// temporary, so the file is closed when the statement ends and can be read at once.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads in binary so that CR LF compares byte for byte. A missing file reads as "", just like an
// empty one, so ignore.txt is checked with fs::exists instead.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A home folder, a data home inside it and a packaged example with its empty output folder.
class WorkingFolderTest : public ::testing::Test {
  protected:
    WorkingFolderTest() {
        // Home and working directory are the same folder here, which is the state of a start from
        // the home folder. The data home is named but not made, so a first start has to make the
        // folders on the way.
        const fs::path root = scratch_.Path();
        places_ = {root / "home", root / "home", root / "home" / ".local" / "share",
                   root / "usr" / "share" / "tallyhall" / "examples", false};
        fs::create_directories(places_.home);
        WriteFile(places_.example / "setup.txt", "sphereaccu.scp\r\n");
        WriteFile(places_.example / "top.cfg", "STR\r\n");
        WriteFile(places_.example / "ignore.txt", "");
        WriteFile(places_.example / "sphereaccu.scp", "[EOF]\r\n");
        fs::create_directories(places_.example / "output");
    }

    testing::ScratchDirectory scratch_;
    WorkingFolderPlaces places_;
    std::string error_;
};

TEST_F(WorkingFolderTest, TheFirstStartInTheHomeFolderMakesTheUserFolderFromTheExample) {
    const std::optional<fs::path> folder = WorkingFolder(places_, error_);
    ASSERT_TRUE(folder) << error_;
    EXPECT_EQ(*folder, UserRankingFolder(places_));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadFile(*folder / "setup.txt"), "sphereaccu.scp\r\n");
    EXPECT_EQ(ReadFile(*folder / "top.cfg"), "STR\r\n");
    EXPECT_TRUE(fs::exists(*folder / "ignore.txt"));
    EXPECT_TRUE(fs::is_directory(*folder / "output"));
    // No half-made copy may be left beside the finished folder.
    EXPECT_FALSE(fs::exists(folder->string() + ".partial"));
    // The package's example is readable by all; the user's copy of its account save is not.
    EXPECT_EQ(ReadFile(*folder / "sphereaccu.scp"), "[EOF]\r\n");
#ifndef _WIN32
    // Compared for equality, so an extra bit for group or others fails the test as surely as a
    // missing one for the owner.
    EXPECT_EQ(fs::status(*folder / "sphereaccu.scp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST_F(WorkingFolderTest, LaterStartsKeepWhatTheUserChanged) {
    ASSERT_TRUE(WorkingFolder(places_, error_));
    // Differs from the example's "STR", so copying the example a second time would show.
    WriteFile(UserRankingFolder(places_) / "top.cfg", "DEX\r\n");
    const std::optional<fs::path> folder = WorkingFolder(places_, error_);
    ASSERT_TRUE(folder) << error_;
    EXPECT_EQ(ReadFile(*folder / "top.cfg"), "DEX\r\n");
}

TEST_F(WorkingFolderTest, AStartElsewhereOrBesideASetupFileStaysWhereItIs) {
    struct Case {
        const char* what;
        bool elsewhere;
        bool homeHoldsSetup;
    };
    for (const Case& c : {Case{"started in another folder", true, false},
                          Case{"the home folder holds setup.txt", false, true}}) {
        SCOPED_TRACE(c.what);
        // Works on a copy, so that the working directory set for one case does not reach the next.
        WorkingFolderPlaces places = places_;
        if (c.elsewhere) {
            places.workingDirectory = scratch_.Path() / "elsewhere";
            fs::create_directories(places.workingDirectory);
        }
        if (c.homeHoldsSetup) WriteFile(places.home / "setup.txt", "");
        EXPECT_FALSE(WorkingFolder(places, error_));
        // Staying put is a normal answer, told from a failure by the empty error.
        EXPECT_EQ(error_, "");
        EXPECT_FALSE(fs::exists(UserRankingFolder(places)));
        // The cases share one home on disk, so the file must go before the next one. Removing a
        // file that is not there is no error.
        fs::remove(places.home / "setup.txt");
    }
}

// As on Windows, where a double click starts a program in its own folder: any folder without a
// setup.txt moves the window, and one with a setup.txt keeps it.
TEST_F(WorkingFolderTest, FromAnyFolderOnlyAFolderWithoutSetupMovesTheWindow) {
    WorkingFolderPlaces places = places_;
    // With no home to compare against, the flag below has to be what lets the window move.
    places.home.clear();
    places.fromAnyFolder = true;
    places.workingDirectory = scratch_.Path() / "unpacked";
    fs::create_directories(places.workingDirectory);
    // An empty file is enough, as its presence counts and not what it holds.
    WriteFile(places.workingDirectory / "setup.txt", "");
    EXPECT_FALSE(WorkingFolder(places, error_));
    EXPECT_FALSE(fs::exists(UserRankingFolder(places)));

    fs::remove(places.workingDirectory / "setup.txt");
    const std::optional<fs::path> folder = WorkingFolder(places, error_);
    ASSERT_TRUE(folder) << error_;
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadFile(*folder / "setup.txt"), "sphereaccu.scp\r\n");
}

TEST_F(WorkingFolderTest, WithoutTheExampleTheWindowStaysAndSaysWhy) {
    fs::remove_all(places_.example);
    EXPECT_FALSE(WorkingFolder(places_, error_));
    // The message has to name the missing path, so that the user can tell what to put back.
    EXPECT_NE(error_.find(places_.example.string() + " is missing"), std::string::npos) << error_;
    EXPECT_FALSE(fs::exists(UserRankingFolder(places_)));
}

TEST_F(WorkingFolderTest, AFolderThatCannotBeMadeIsSaidAndLeavesNothing) {
    // A file where the data home should be.
    WriteFile(places_.home / ".local", "");
    EXPECT_FALSE(WorkingFolder(places_, error_));
    EXPECT_NE(error_.find("cannot make " + UserRankingFolder(places_).string()), std::string::npos)
        << error_;
}

// What the window tells of its start: the folder made once, or why it could not be made.
TEST_F(WorkingFolderTest, TheStartTellsWhetherItMadeTheFolderOrWhyNot) {
    FirstStart start;
    ASSERT_TRUE(WorkingFolder(places_, start)) << start.error;
    EXPECT_EQ(start.outcome, FirstStart::Outcome::kMade);
    EXPECT_EQ(start.folder, UserRankingFolder(places_));
    FirstStart again;
    ASSERT_TRUE(WorkingFolder(places_, again));
    // The call returns the folder again, yet the outcome is kStayed: it tells whether this start
    // made the folder, not whether the window moves.
    EXPECT_EQ(again.outcome, FirstStart::Outcome::kStayed);

    fs::remove_all(UserRankingFolder(places_));
    WriteFile(UserRankingFolder(places_), "");  // a file where the folder goes
    FirstStart blocked;
    EXPECT_FALSE(WorkingFolder(places_, blocked));
    EXPECT_EQ(blocked.outcome, FirstStart::Outcome::kCannotMake);
    EXPECT_FALSE(blocked.reason.empty());
    // The reason stands alone for the window to show and is also part of the whole error text.
    EXPECT_NE(blocked.error.find(blocked.reason), std::string::npos) << blocked.error;

    // Clears the blocking file first, so that the missing example is the one obstacle left.
    fs::remove(UserRankingFolder(places_));
    fs::remove_all(places_.example);
    FirstStart bare;
    EXPECT_FALSE(WorkingFolder(places_, bare));
    EXPECT_EQ(bare.outcome, FirstStart::Outcome::kNoExample);
    EXPECT_EQ(bare.example, places_.example);
}

TEST(EnterWorkingFolder, AFolderGivenWithDashCIsEnteredOrRefused) {
    testing::ScratchDirectory scratch;
    fs::create_directories(scratch.Path() / "ranking");
    EXPECT_TRUE(EnterWorkingFolder("Tallyhall", (scratch.Path() / "ranking").string()));
    // Compares the folders themselves and not their spelling, which can differ when the scratch
    // path runs through a symbolic link.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), scratch.Path() / "ranking"));
    EXPECT_FALSE(EnterWorkingFolder("Tallyhall", (scratch.Path() / "missing").string()));
}

}  // namespace
}  // namespace tally
