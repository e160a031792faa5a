// Skill values, the GM count and the skill sum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/failure.h"
#include "common/base/vocabulary.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

// Checks how lines such as Magery=1000 become a character's skill values, GM count and skill sum.
// SkillWindow builds a save of one header with lines at chosen offsets below it; Read takes a save
// through Start, Scan and SumSkills in that order and hands back the first row. SumSkills comes
// last because it adds up what the scan stored. The tests cover tail lengths, the window's end,
// switched-off skills, bad values and a save without a character.
constexpr int kMagery = 25;
constexpr int kTactics = 27;

// A header and skill lines at the given offsets, filler between them.
std::vector<std::string> SkillWindow(const std::vector<std::pair<std::size_t, std::string>>& at) {
    std::vector<std::string> lines = {kMan};
    // The header has index 0, so an offset is the distance below it. Offsets must ascend: for 10
    // and 70, fillers take 1 to 9 and 11 to 69. An offset already passed would not be honoured,
    // its line would simply come next.
    for (const auto& [offset, line] : at) {
        while (lines.size() < offset) lines.push_back("COLOR=0");
        lines.push_back(line);
    }
    return lines;
}

class Skills : public GeneratorTest {
  protected:
    // Scans, sums, and returns the first row.
    const CharacterRecord& Read(const std::vector<std::string>& save) {
        Start();
        Scan(save);
        form->SumSkills();
        // This is a reference, not a copy, so callers check the row before they scan again.
        return Row(0);
    }
};

TEST_F(Skills, EachSkillAcceptsATailUpToItsOwnLimit) {
    // Lines with exactly the longest tail are read; one character more makes no key line.
    std::vector<std::string> longest = {kMan};
    std::vector<std::string> tooLong = {kMan};
    for (int k = 0; k < kSkillCount; ++k) {
        const std::string key = kSkillKeys[k].name;
        const std::size_t tail = kSkillKeys[k].longestTail;
        // The tail includes the separator: "=", tail - 4 zeros and three digits make exactly tail
        // characters, as in =0000125 for a tail of 8. A longestTail below 4 would wrap the
        // unsigned subtraction. Values differ by skill, so one stored in the wrong slot shows.
        longest.push_back(key + "=" + std::string(tail - 4, '0') + std::to_string(100 + k));
        tooLong.push_back(key + "=" + std::string(tail - 3, '0') + std::to_string(100 + k));
    }
    const CharacterRecord& row = Read(longest);
    for (int k = 0; k < kSkillCount; ++k) {
        EXPECT_EQ(row.Skills[static_cast<std::size_t>(k)], 100 + k) << kSkillKeys[k].name;
    }
    // A new form keeps the values of the first scan from being taken for results of the second.
    form = std::make_unique<GeneratorForm>(reporter);
    const CharacterRecord& unread = Read(tooLong);
    for (int k = 0; k < kSkillCount; ++k) {
        EXPECT_EQ(unread.Skills[static_cast<std::size_t>(k)], 0) << kSkillKeys[k].name;
    }
}

TEST_F(Skills, EverySkillAtTheGmLevel) {
    std::vector<std::string> save = {kMan};
    for (const SkillKey& skill : kSkillKeys) save.push_back(std::string(skill.name) + "=1000");
    const CharacterRecord& row = Read(save);
    EXPECT_EQ(row.SkillSum, 50000);
    EXPECT_EQ(row.GmCount, 50);
}

struct SkillCase {
    const char* name;
    std::vector<std::pair<std::size_t, std::string>> lines;
    double magery;
    double gmCount;
    double sum;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name when a
// test fails.
void PrintTo(const SkillCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds the parameter to a fixture that already has its own base class.
class SkillCases : public Skills, public ::testing::WithParamInterface<SkillCase> {};

TEST_P(SkillCases, ReadCountAndSum) {
    const SkillCase& c = GetParam();
    const CharacterRecord& row = Read(SkillWindow(c.lines));
    EXPECT_EQ(row.Skills[kMagery], c.magery);
    EXPECT_EQ(row.GmCount, c.gmCount);
    EXPECT_EQ(row.SkillSum, c.sum);
}

// A GM line is one whose value is exactly 1000, and the count goes by lines while the sum goes by
// final values. So 1000 followed by 500 gives count 1 and sum 500, and two Tactics lines of 1000
// give count 2 but sum 1000. $3E8 is 3 * 256 + 14 * 16 + 8 = 1000. The window is the header and 80
// lines below it, hence the pair at offsets 80 and 81.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkillCases,
    ::testing::Values(
        SkillCase{"GM level", {{1, "Magery=1000"}}, 1000, 1, 1000},
        SkillCase{"999 is no GM", {{1, "Magery=999"}}, 999, 0, 999},
        SkillCase{"1001 is no GM", {{1, "Magery=1001"}}, 1001, 0, 1001},
        SkillCase{"1200 is no GM", {{1, "Magery=1200"}}, 1200, 0, 1200},
        SkillCase{"hexadecimal 1000 is GM", {{1, "Magery=$3E8"}}, 1000, 1, 1000},
        SkillCase{"the later line gives the value, the earlier GM still counts",
                  {{10, "Magery=1000"}, {70, "Magery=500"}},
                  500,
                  1,
                  500},
        SkillCase{"the later GM line gives the value",
                  {{10, "Magery=500"}, {70, "Magery=1000"}},
                  1000,
                  1,
                  1000},
        SkillCase{"a repeated GM line counts twice",
                  {{3, "Tactics=1000"}, {40, "Tactics=1000"}},
                  0,
                  2,
                  1000},
        SkillCase{"offset 80 is read", {{80, "Magery=700"}}, 700, 0, 700},
        SkillCase{"offset 81 is not", {{81, "Magery=700"}}, 0, 0, 0},
        SkillCase{"lower case is no key line", {{1, "magery=1000"}}, 0, 0, 0},
        SkillCase{"a leading blank is no key line", {{1, " Magery=1000"}}, 0, 0, 0},
        SkillCase{"any separator", {{1, "Magery 1000"}}, 1000, 1, 1000},
        SkillCase{
            "negative values lower the sum", {{1, "Magery=-50"}, {2, "Tactics=1000"}}, -50, 1, 950},
        SkillCase{"a window past the end reads empty lines", {{1, "Magery=3"}}, 3, 0, 3}));

TEST_F(Skills, AWindowEndsAtTheNextSection) {
    // The next section's skill lines, within the window's 81 lines, are that section's alone.
    Start();
    Scan(Join({Section(kMan, "Ann", {"Magery=100"}), Filler(20),
               Section(kWoman, "Bob", {"Magery=1000", "Tactics=1000"})}));
    form->SumSkills();
    EXPECT_EQ(Row(0).Skills[kMagery], 100);
    // Had Ann's window run on into Bob's section, his two lines of 1000 would have been counted
    // here.
    EXPECT_EQ(Row(0).GmCount, 0);
    EXPECT_EQ(Row(1).Skills[kMagery], 1000);
    EXPECT_EQ(Row(1).SkillSum, 2000);
}

TEST_F(Skills, ASkillSwitchedOffIsNeitherReadNorCounted) {
    PutSkills({{kMagery, "-"}});
    // Magery=abc would end the scan if it were parsed, so getting a row at all shows that the
    // switch is checked before the value is converted.
    const CharacterRecord& row =
        Read(SkillWindow({{1, "Magery=1000"}, {2, "Magery=abc"}, {3, "Tactics=1000"}}));
    EXPECT_EQ(row.Skills[kMagery], 0);
    EXPECT_EQ(row.GmCount, 1);
    EXPECT_EQ(row.SkillSum, 1000);
}

TEST_F(Skills, AnySwitchLineButAMinusReadsTheSkill) {
    // Lower case, empty, and missing lines of a short skill.cfg.
    Put("skill.cfg", CrLf({"alchemy", ""}));
    // Alchemy has the lower-case line, Anatomy the empty one, and Necromancy in slot 49 has none;
    // the sum is 10 + 20 + 1000.
    const CharacterRecord& row =
        Read(SkillWindow({{1, "Alchemy=10"}, {2, "Anatomy=20"}, {3, "Necromancy=1000"}}));
    EXPECT_EQ(row.Skills[0], 10);
    EXPECT_EQ(row.Skills[1], 20);
    EXPECT_EQ(row.Skills[49], 1000);
    EXPECT_EQ(row.GmCount, 1);
    EXPECT_EQ(row.SkillSum, 1030);
}

TEST_F(Skills, BadValuesEndTheScan) {
    Start();
    EXPECT_THROW_MSG(Scan(SkillWindow({{1, "Magery"}})), Failure,
                     "'' is not a valid integer value");
    EXPECT_THROW_MSG(Scan(SkillWindow({{1, "Magery="}})), Failure,
                     "'' is not a valid integer value");
    EXPECT_THROW_MSG(Scan(SkillWindow({{1, "Magery=12a"}})), Failure,
                     "'12a' is not a valid integer value");
    // The key matches as a prefix and one character after it is dropped as the separator, here the
    // X, which leaves "=5" as the value.
    EXPECT_THROW_MSG(Scan(SkillWindow({{1, "MageryX=5"}})), Failure,
                     "'=5' is not a valid integer value");
    // One more than the largest 32-bit signed integer, 2147483647.
    EXPECT_THROW_MSG(Scan(SkillWindow({{1, "Magery=2147483648"}})), Failure,
                     "'2147483648' is not a valid integer value");
    // Skills in slot order, whatever their lines' order.
    EXPECT_THROW_MSG(Scan(SkillWindow({{1, "Necromancy=n"}, {2, "Tactics=t"}, {3, "Magery=m"}})),
                     Failure, "'m' is not a valid integer value");
}

TEST_F(Skills, NoRowLeavesNothingToSum) {
    Start();
    // Without a header no row is begun, so LastRow stays at -1 and SumSkills must cope with an
    // empty ranking.
    Scan({"COLOR=0"});
    EXPECT_NO_THROW(form->SumSkills());
    EXPECT_EQ(form->LastRow(), -1);
    EXPECT_EQ(Row(0).SkillSum, 0);
}

}  // namespace
}  // namespace tally::testing
