// A save in memory scanned in parts at once must give exactly what one scan in file order gives,
// wherever the splits fall: the rows, the first error, the sections left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/base/failure.h"
#include "generator/scan/read_characters.h"
#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

struct Outcome {
    std::unique_ptr<CharacterTable> table = std::make_unique<CharacterTable>();
    std::int32_t lastRow = -1;
    std::int64_t leftOut = 0;
    std::string error;
    ScanFound found;
};

struct SplitCase {
    const char* name;
    std::string save;
    std::string sortKey = "STR";
    std::vector<std::string> ignored{};
    // Every line start is tried as the split when empty, else these offsets.
    std::vector<std::size_t> splits{};
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

RunSettings SettingsFor(const SplitCase& c) {
    RunSettings settings;
    const std::vector<std::string> columns = {"STR",       "DEX",      "INT",     "KARMA",
                                              "FAME",      "DEATHS",   "KILLS",   "CHAR",
                                              "SKILL SUM", "SKILL GM", c.sortKey, "skill"};
    for (std::size_t i = 0; i < columns.size(); ++i) settings.columnSwitches[i] = columns[i];
    for (std::size_t k = 0; k < settings.skillSwitches.size(); ++k) {
        settings.skillSwitches[k] = kSkillKeys[k].name;
    }
    return settings;
}

// splits: where the scan is split, or nothing for one scan.
Outcome Scan(const SplitCase& c, std::optional<std::vector<std::size_t>> splits) {
    const RunSettings settings = SettingsFor(c);
    LineList ignore;
    for (const std::string& name : c.ignored) ignore.Add(name);
    Outcome outcome;
    CharacterReader reader(*outcome.table, settings, ignore);
    try {
        if (splits && splits->size() == 1) {
            reader.ReadSplit(c.save, splits->front());
        } else if (splits) {
            reader.ReadSplit(c.save, *splits);
        } else {
            SaveFileLines lines(c.save);
            reader.Read(lines);
        }
    } catch (const Failure& failure) {
        outcome.error = failure.Message();
    }
    outcome.lastRow = reader.LastRow();
    outcome.leftOut = reader.LeftOut();
    if (outcome.error.empty()) outcome.found = reader.Found();
    return outcome;
}

// Sections of a man with the given STR, NAME on the line the ignore test reads, close enough
// that each window reaches into the next few sections.
std::vector<std::string> Crowd(int count, int firstNumber, int strModulo, std::size_t gap) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const int number = firstNumber + i;
        const auto section = Section(
            i % 3 == 0   ? kMan
            : i % 3 == 1 ? kWoman
                         : kGhost,
            Numbered("P", number),
            {Numbered("STR=", number % strModulo), "Magery=1000", Numbered("Tactics=", number)});
        lines.insert(lines.end(), section.begin(), section.end());
        const auto filler = Filler(gap);
        lines.insert(lines.end(), filler.begin(), filler.end());
    }
    return lines;
}

std::string Lines(const std::vector<std::string>& lines) { return CrLf(lines); }

std::vector<SplitCase> Cases() {
    std::vector<SplitCase> cases;
    cases.push_back({"windows reaching across the split", Lines(Crowd(12, 0, 7, 9))});
    cases.push_back(
        {"no trailing break, a header last", Lines(Crowd(4, 0, 5, 20)) + "NAME=Tail\r\n" + kMan});
    {
        // Every kind of line break, and a CR at a block's end before its LF.
        std::string save;
        int i = 0;
        for (const char* line_break : {"\r\n", "\n", "\r", "\n\r"}) {
            for (const std::string& line : Crowd(3, i, 4, 6)) save += line + line_break;
            i += 3;
        }
        cases.push_back({"breaks of every kind", save});
    }
    {
        // A bad value before the split and one after: the one before wins; the one after alone
        // ends the scan after the rows before it.
        std::vector<std::string> lines = Crowd(6, 0, 9, 12);
        lines.push_back(kWoman);
        lines.push_back("SERIAL=1");
        lines.push_back("P=1");
        lines.push_back("NAME=Late");
        lines.push_back("DEX=late");
        const auto more = Crowd(6, 6, 9, 12);
        lines.insert(lines.end(), more.begin(), more.end());
        cases.push_back({"an error in the later part", Lines(lines)});
        std::vector<std::string> early = Crowd(2, 100, 9, 3);
        early.push_back("INT=early");
        early.insert(early.end(), lines.begin(), lines.end());
        cases.push_back({"errors in both parts", Lines(early)});
    }
    {
        // Sections under headers the run does not accept, counted in whichever part they stand.
        std::vector<std::string> lines;
        for (int i = 0; i < 12; ++i) {
            const char* header = i % 3 == 0   ? "[WC c_man]"
                                 : i % 3 == 1 ? "[WORLDCHAR c_elf]"
                                              : kMan;
            const auto section = Join({Section(header, Numbered("P", i)), Filler(3)});
            lines.insert(lines.end(), section.begin(), section.end());
        }
        cases.push_back({"headers passed over around the split", Lines(lines), "STR", {"P5"}});
    }
    cases.push_back({"ignored names around the split",
                     Lines(Crowd(12, 0, 6, 7)),
                     "STR",
                     {"P3", "P6", "P7", "P11", ""}});
    // Past the table's capacity: the best 1000 and their ties as one scan keeps them.
    const auto manySplits = [](std::size_t size) {
        std::vector<std::size_t> splits;
        for (int k = 0; k <= 24; ++k) splits.push_back(size * static_cast<std::size_t>(k) / 24);
        return splits;
    };
    const std::string many = Lines(Crowd(1300, 0, 13, 2));
    cases.push_back(
        {"1300 sections ranked by STR, ties", many, "STR", {}, manySplits(many.size())});
    cases.push_back({"1300 sections by skill sum", many, "SKILL SUM", {}, manySplits(many.size())});
    cases.push_back({"1300 sections unsorted", many, "-", {"P0"}, manySplits(many.size())});
    std::vector<std::string> bad = Crowd(1200, 0, 13, 2);
    bad.push_back("STR=bad");
    const std::string late = Lines(bad);
    cases.push_back({"1200 sections, then an error", late, "STR", {}, manySplits(late.size())});
    return cases;
}

class SplitScan : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitScan, GivesWhatOneScanGivesWhereverItSplits) {
    const SplitCase& c = GetParam();
    const Outcome whole = Scan(c, std::nullopt);
    std::set<std::size_t> splits;
    if (c.splits.empty()) {
        for (std::size_t at = 0; at <= c.save.size(); ++at)
            splits.insert(ScanSplitPoint(c.save, at));
    } else {
        for (const std::size_t at : c.splits) splits.insert(ScanSplitPoint(c.save, at));
    }
    // Each split alone, and with others before and after it: parts of every size down to one
    // line, in twos, threes and fours.
    const std::vector<std::size_t> all(splits.begin(), splits.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::size_t last = all.size() - 1;
        for (const std::vector<std::size_t>& at :
             {std::vector<std::size_t>{all[i]},
              std::vector<std::size_t>{all[i / 2], all[i], all[std::min(i + 1, last)]},
              std::vector<std::size_t>{all[i / 3], all[i / 2], all[i], all[(i + last) / 2]}}) {
            std::string where = "split at";
            for (const std::size_t split : at) where += " " + std::to_string(split);
            const Outcome parts = Scan(c, at);
            ASSERT_EQ(parts.error, whole.error) << where;
            ASSERT_EQ(parts.lastRow, whole.lastRow) << where;
            ASSERT_EQ(parts.leftOut, whole.leftOut) << where;
            ASSERT_EQ(parts.found.accepted, whole.found.accepted) << where;
            ASSERT_EQ(parts.found.ignored, whole.found.ignored) << where;
            ASSERT_EQ(parts.found.skipped, whole.found.skipped) << where;
            for (std::size_t r = 0; r < parts.table->size(); ++r) {
                ASSERT_EQ((*parts.table)[r], (*whole.table)[r]) << "row " << r << ", " << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SplitScan, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
});

TEST(SplitScanPoint, FallsOnALineStart) {
    const std::string save = "ab\r\ncd\ref\ngh";
    EXPECT_EQ(ScanSplitPoint(save, 0), 0u);
    EXPECT_EQ(ScanSplitPoint(save, 1), 4u);
    EXPECT_EQ(ScanSplitPoint(save, 3), 4u);  // not between the CR and its LF
    EXPECT_EQ(ScanSplitPoint(save, 5), 7u);  // after a lone CR
    EXPECT_EQ(ScanSplitPoint(save, 8), 10u);
    EXPECT_EQ(ScanSplitPoint(save, 11), save.size());
    // Without an offset only a large save is split, after its middle.
    EXPECT_EQ(ScanSplitPoint(save), save.size());
    const std::string large(kSplitScanSize, '\n');
    EXPECT_EQ(ScanSplitPoint(large), large.size() / 2);
    // Split to use the cores: only a large save, each part starting a line, in file order.
    EXPECT_TRUE(ScanSplitPoints(save).empty());
    const std::string lines = std::string(3, 'x') + std::string(kSplitScanSize * 4, '\n');
    const std::vector<std::size_t> points = ScanSplitPoints(lines);
    ASSERT_FALSE(points.empty());
    EXPECT_LE(points.size(), 5u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(points[k], ScanSplitPoint(lines, points[k]));
        if (k > 0) {
            EXPECT_LT(points[k - 1], points[k]);
        }
    }
}

}  // namespace
}  // namespace tally::testing
