// The two holders of the save file's lines: a text area and the file read from disk a block at a
// time. The scan must see the same lines through both.
#include "generator/scan/save_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/base/failure.h"
#include "common/system/system.h"
#include "common/text/text_file.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

struct Candidate {
    std::string line;
    std::vector<std::string> window;
    bool operator==(const Candidate&) const = default;
};
void PrintTo(const Candidate& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.line) << " " << ::testing::PrintToString(c.window);
}

// Every candidate line and, for every other one (so that both the window and the search after a
// window are exercised), its window.
std::vector<Candidate> Walk(SaveLines& lines) {
    std::vector<Candidate> walked;
    while (const auto line = lines.NextCandidate()) {
        Candidate candidate{std::string(*line), {}};
        if (walked.size() % 2 == 0) {
            SectionWindow window;
            lines.Window(window);
            for (const std::string_view text : window) candidate.window.emplace_back(text);
        }
        walked.push_back(std::move(candidate));
    }
    return walked;
}

std::vector<Candidate> FromDisk(const std::string& bytes, std::size_t blockSize) {
    std::ofstream("save.scp", std::ios::binary) << bytes;
    SaveFileLines lines(OpenFileForReading("save.scp"), "save.scp", blockSize);
    return Walk(lines);
}

std::vector<Candidate> FromList(const std::string& bytes, bool edited) {
    LineList list = LineList::FromBytes(bytes);
    if (edited && list.Count() > 0) list.Replace(0, std::string(list.Line(0)));
    LineListSaveLines lines(list);
    return Walk(lines);
}

// Save texts built from the pieces that make the splitting and the search hard: every kind of
// line break, headers with a break split between blocks, brackets inside lines, lines longer than
// a block, and a last line with or without a break.
std::string RandomSave(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "[WORLDCHAR c_man]",
        "[WORLDCHAR c_woman]",
        "[WORLDCHAR c_ghost_man]",
        "[WORLDCHAR c_cat]",
        "[WORLDCHAR c_man] ",
        "[WORLDCHAR c_ma",
        "[WORLDITEM i_gold]",
        "[",
        "NAME=Bob",
        "STR=5",
        "Magery=1000",
        "x[WORLDCHAR c_man]",
        "\r\n",
        "\r\n",
        "\r\n",
        "\r",
        "\n",
        "\n\r",
        "\r\r\n",
        std::string(300, 'L'),
        "",
    };
    std::string text;
    const std::size_t count = random() % 400;
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    return text;
}

using SaveLinesTest = GeneratorTest;

TEST_F(SaveLinesTest, TheFileReadInBlocksShowsTheLinesOfTheLoadedText) {
    std::mt19937 random(20261216);
    std::vector<std::string> texts = {
        "",
        "[WORLDCHAR c_man]",
        "[WORLDCHAR c_man]\r\n",
        "[WORLDCHAR c_man]\r",
        "\r\n[WORLDCHAR c_woman]\rNAME=A\n\nSTR=1\r\n\r\n",
        "[WORLDCHAR c_man][WORLDCHAR c_man]\r\n[WORLDCHAR c_man]\r\n" + std::string(90, '\n'),
    };
    for (int i = 0; i < 150; ++i) texts.push_back(RandomSave(random));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const std::vector<Candidate> loaded = FromList(text, false);
        EXPECT_EQ(FromList(text, true), loaded);
        // Blocks of one byte and two split every line and every CR LF; reading so, byte by
        // byte, is slow, so the longer texts are read in larger blocks only.
        std::vector<std::size_t> blockSizes = {5, 24, 64, 4096};
        if (i < 20) blockSizes.insert(blockSizes.end(), {1, 2, 3});
        for (const std::size_t blockSize : blockSizes) {
            ASSERT_EQ(FromDisk(text, blockSize), loaded)
                << "block " << blockSize << ", text of " << text.size() << " bytes";
        }
    }
}

// Where the system gives no view of the save, it is read in blocks: a block the system cannot
// read, the first or a later one, ends the scan with the system's reason.
TEST_F(SaveLinesTest, ABlockThatCannotBeReadSaysWhy) {
    std::ofstream("save.scp", std::ios::binary) << "[WORLDCHAR c_man]\r\n" + std::string(200, 'L');
    for (const int blocksRead : {0, 1}) {
        SCOPED_TRACE(blocksRead);
        SaveFileLines lines(OpenFileForReading("save.scp"), "save.scp", 64);
        system::PlantFault(system::Call::kRead, system::Fault::kDiskError, blocksRead);
        try {
            Walk(lines);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.Message(), "Cannot open file save.scp");
            EXPECT_EQ(failure.Reason(), system::ReasonOf(system::Fault::kDiskError));
        }
        system::ClearPlantedFaults();
    }
}

// The run without a window: start-up only opens the character save file, and the run reads it
// from disk; both must behave as loading it does.
class RunFromDisk : public GeneratorTest {
  protected:
    // A form that reads the save files from disk, started like the fixture's.
    bool StartFromDisk() {
        diskForm = std::make_unique<GeneratorForm>(diskReporter);
        diskForm->ReadSaveFilesFromDisk();
        return diskForm->FormCreate();
    }
    RecordingReporter diskReporter;
    std::unique_ptr<GeneratorForm> diskForm;
};

TEST_F(RunFromDisk, WritesThePagesALoadedRunWrites) {
    PutSave(Join({Section(kMan, "Ann", {"STR=5", "Magery=1000"}), Filler(30),
                  Section(kWoman, "Bob", {"STR=7", "KARMA=-3"}), Filler(100),
                  Section(kGhost, "Cy", {"Tactics=500"})}));
    Start();
    ASSERT_TRUE(Run()) << OnlyError();
    const std::string mainPage = Get("out/TOP.html");
    const std::string annPage = Get("out/Ann.html");
    std::filesystem::remove_all("out");
    std::filesystem::create_directory("out");

    ASSERT_TRUE(StartFromDisk());
    EXPECT_EQ(diskForm->Memo(Area::Memo3).Bytes(), "Memo3\r\n");  // never loaded
    ASSERT_TRUE(diskForm->configure1Click());
    EXPECT_EQ(Get("out/TOP.html"), mainPage);
    EXPECT_EQ(Get("out/Ann.html"), annPage);
    EXPECT_TRUE(diskReporter.errors.empty());
}

TEST_F(RunFromDisk, AMissingCharacterSaveFailsWhereLoadingWould) {
    // Start-up stops at the character save file, and the run then scans Memo3 as it stands: no
    // section, so no page.
    PutSave(Section(kMan, "Ann"));
    std::filesystem::remove("chars.scp");
    EXPECT_FALSE(StartFromDisk());
    EXPECT_FALSE(diskForm->configure1Click());
    EXPECT_EQ(diskReporter.errors,
              (std::vector<std::string>{"Cannot open file chars.scp.",
                                        "Value must be between 1 and 2147483647."}));
}

TEST_F(RunFromDisk, NeverOpensTheAccountSave) {
    // The account save holds the players' passwords and nothing of it reaches a page: a run
    // without a window neither needs it nor stops without it.
    PutSave(Section(kMan, "Ann"));
    std::filesystem::remove("accu.scp");
    EXPECT_TRUE(StartFromDisk());
    EXPECT_EQ(diskForm->Memo(Area::Memo2).Bytes(), "Memo2\r\n");
    EXPECT_TRUE(diskForm->configure1Click());
    EXPECT_TRUE(Exists("out/Ann.html"));
    EXPECT_TRUE(diskReporter.errors.empty());
}

TEST_F(RunFromDisk, ASecondRunReadsTheFileAgain) {
    PutSave(Section(kMan, "Ann", {"STR=1"}));
    ASSERT_TRUE(StartFromDisk());
    for (int run = 0; run < 2; ++run) {
        std::filesystem::remove("out/Ann.html");
        ASSERT_TRUE(diskForm->configure1Click()) << run;
        EXPECT_TRUE(Exists("out/Ann.html")) << run;
    }
}

}  // namespace
}  // namespace tally::testing
