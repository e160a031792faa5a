// The ranking: descending by the sort column, ties in file order, as repeated neighbour passes
// give it.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_fixture.h"

namespace tally::testing {
namespace {

// Kind texts compare byte by byte as unsigned values, a text that starts another first.
bool KindLess(const std::string& a, const std::string& b) {
    // Covers the part both texts share. For "man" against "manx" the three shared bytes match, the
    // loop ends and the lengths decide: 3 < 4, so "man" is the lesser.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Plain char may be signed, which would make "\xE0" negative and put it below "m"; as
        // unsigned it is 224 against 109.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Whether the upper row's sort field is less than the lower row's; false for no sort column.
bool UpperLess(const std::string& key, const CharacterRecord& upper, const CharacterRecord& lower) {
    // The comparisons are strict, so equal values give false and a tied pair is not exchanged. The
    // key must match exactly; "str" falls through to the final false.
    if (key == "STR") return upper.Str < lower.Str;
    if (key == "DEX") return upper.Dex < lower.Dex;
    if (key == "INT") return upper.Int < lower.Int;
    if (key == "KARMA") return upper.Karma < lower.Karma;
    if (key == "FAME") return upper.Fame < lower.Fame;
    if (key == "DEATHS") return upper.Deaths < lower.Deaths;
    if (key == "KILLS") return upper.Kills < lower.Kills;
    if (key == "CHAR") return KindLess(upper.Kind, lower.Kind);
    if (key == "SKILL SUM") return upper.SkillSum < lower.SkillSum;
    if (key == "SKILL GM") return upper.GmCount < lower.GmCount;
    return false;
}

// The ranking written out plainly: LastRow + 1 passes over every neighbour pair, exchanging a pair
// whose upper value is less.
void BubblePasses(const std::string& key, std::vector<CharacterRecord>& rows) {
    // The size is cast before 1 is subtracted, so an empty table gives -1 rather than a huge
    // unsigned number, and neither loop runs.
    const int last = static_cast<int>(rows.size()) - 1;
    for (int pass = 0; pass <= last; ++pass) {
        // A pass carries the least value down to the bottom. With 50, 80, 80, 20 the 50 is
        // exchanged twice in the first pass, giving 80, 80, 50, 20, and the two 80s never pass
        // each other.
        for (int j = 0; j < last; ++j) {
            if (UpperLess(key, rows[static_cast<std::size_t>(j)],
                          rows[static_cast<std::size_t>(j) + 1])) {
                std::swap(rows[static_cast<std::size_t>(j)], rows[static_cast<std::size_t>(j) + 1]);
            }
        }
    }
}

class Ranking : public GeneratorTest {
  protected:
    // Takes count rows through a scan sorted by key, then puts the given rows in their place.
    void Load(const std::string& sortKey, const std::vector<CharacterRecord>& rows) {
        PutColumns(AllColumns(sortKey));
        // A new form for each Load keeps the rows and sort key of an earlier Load in the same test
        // out of the next one.
        form = std::make_unique<GeneratorForm>(reporter);
        // A save file that settled long ago: start-up waits out an empty one, and these tables
        // start a form for every trial.
        Put("chars.scp", "[EOF]\r\n");
        Start();
        std::vector<std::string> save;
        // The scanned text matters just for its number of sections, one per row, because the loop
        // below overwrites the records.
        for (std::size_t i = 0; i < rows.size(); ++i) save.push_back(kMan);
        Scan(save);
        // Stops before the loop below could index the table with a row count the scan did not
        // produce. An empty list expects 0 - 1 = -1.
        ASSERT_EQ(form->LastRow(), static_cast<int>(rows.size()) - 1);
        for (std::size_t i = 0; i < rows.size(); ++i) form->Table()[i] = rows[i];
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i <= form->LastRow(); ++i) names.push_back(Row(i).Name);
        return names;
    }
};

CharacterRecord Named(const std::string& name) {
    CharacterRecord row;
    row.Name = name;
    return row;
}

// Rows in file order, each a name and the value of the sort column, and the order they rank in.
struct OrderCase {
    const char* title;
    std::string sortKey;
    // Values are text so that one table can hold both numbers and kinds; the test converts them by
    // sortKey.
    std::vector<std::pair<std::string, std::string>> rows;  // name, value
    std::vector<std::string> ranked;
};

TEST_F(Ranking, RanksDescendingByTheSortColumnTiesInFileOrder) {
    const OrderCase cases[] = {
        {"equal values keep file order",
         "STR",
         {{"D", "50"}, {"A", "80"}, {"B", "80"}, {"E", "20"}},
         {"A", "B", "D", "E"}},
        {"negative values rank last",
         "KARMA",
         {{"minus", "-100"}, {"zero", "0"}, {"plus", "5"}},
         {"plus", "zero", "minus"}},
        {"kinds rank woman, man, ghost, then none",
         "CHAR",
         {{"m1", "man"}, {"g", "ghost"}, {"none", ""}, {"w", "woman"}, {"m2", "man"}},
         {"w", "m1", "m2", "g", "none"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<CharacterRecord> rows;
        for (const auto& [name, value] : c.rows) {
            rows.push_back(Named(name));
            // A case with another sort key needs its own line here, or its values never reach the
            // records.
            if (c.sortKey == "STR") rows.back().Str = std::stoi(value);
            if (c.sortKey == "KARMA") rows.back().Karma = std::stoi(value);
            if (c.sortKey == "CHAR") rows.back().Kind = value;
        }
        Load(c.sortKey, rows);
        form->SortTable();
        EXPECT_EQ(Names(), c.ranked);
    }
}

TEST_F(Ranking, SortLinesThatNameNoColumnLeaveFileOrder) {
    std::vector<CharacterRecord> rows;
    // All three fields vary with i, so a key wrongly taken for STR, SKILL SUM or CHAR would move
    // rows: by Str, C4 would come first.
    for (int i = 0; i < 5; ++i) {
        rows.push_back(Named(Numbered("C", i)));
        rows.back().Str = i;
        rows.back().SkillSum = i;
        rows.back().Kind = i % 2 ? "woman" : "man";
    }
    for (const char* key :
         {"NAME", "str", "STR ", " STR", "", "SKILL  SUM", "skill sum", "Char", "SKILL", "-"}) {
        Load(key, rows);
        form->SortTable();
        EXPECT_EQ(Names(), (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4"})) << key;
    }
}

TEST_F(Ranking, ASortColumnThatWasNotReadLeavesFileOrder) {
    auto columns = AllColumns("KARMA");
    // Index 3 is KARMA's place, so the sort line still names a column that is switched off.
    // Ranking by the values in the file would give B, C, A.
    columns[3] = "-";
    PutColumns(columns);
    Start();
    Scan(Join({Section(kMan, "A", {"KARMA=1"}), Filler(60), Section(kMan, "B", {"KARMA=9"}),
               Filler(60), Section(kMan, "C", {"KARMA=5"})}));
    form->SortTable();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Ranking, TheSkillColumnsSortByTheWorkedOutValues) {
    // Sorting needs no shown column: SKILL GM is off here.
    auto columns = AllColumns("SKILL GM");
    columns[9] = "-";
    PutColumns(columns);
    Start();
    Scan(Join({Section(kMan, "one", {"Magery=1000"}), Filler(81),
               Section(kMan, "two", {"Magery=1000", "Tactics=1000"}), Filler(81),
               Section(kMan, "none", {"Magery=999"}), Filler(81),
               Section(kMan, "one too", {"Tactics=1000", "Magery=5"})}));
    // SKILL GM ranks by a count worked out from the skills, so the sums come before the sort. The
    // counts are 1, 2, 0 and 1 in file order, 999 falling short, and "one" stays ahead of "one
    // too" as a tie.
    form->SumSkills();
    form->SortTable();
    EXPECT_EQ(Names(), (std::vector<std::string>{"two", "one", "one too", "none"}));
}

TEST_F(Ranking, EmptyAndOneRowTablesStayAsTheyAre) {
    Load("STR", {});
    form->SortTable();
    EXPECT_EQ(form->LastRow(), -1);
    Load("STR", {Named("only")});
    form->SortTable();
    EXPECT_EQ(Names(), (std::vector<std::string>{"only"}));
}

TEST_F(Ranking, AgreesWithNeighbourPassesOnRandomTables) {
    // The fixed seed makes a failure repeatable with the same standard library; the distribution's
    // results may differ between libraries.
    std::mt19937 random(20240611);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // "m", "man" and "manx" test the prefix rule and "\xE0" the unsigned one. The pick below must
    // stay within these seven entries.
    const std::string kinds[] = {"", "man", "woman", "ghost", "m", "\xE0", "manx"};
    // INT_MIN and INT_MAX would expose a comparison done by subtraction, which overflows.
    const std::int32_t extremes[] = {INT_MIN, INT_MAX, -1, 0, 1};
    for (const std::string_view key : {"STR", "DEX", "INT", "KARMA", "FAME", "DEATHS", "KILLS",
                                       "CHAR", "SKILL SUM", "SKILL GM"}) {
        for (int trial = 0; trial < 12; ++trial) {
            // Trials 0 and 1 use tables of that many rows; the others take 2 to 40.
            const int count = trial < 2 ? trial : pick(2, 40);
            std::vector<CharacterRecord> rows;
            for (int i = 0; i < count; ++i) {
                CharacterRecord row = Named(Numbered("C", i));
                // About one value in ten is an extreme. The rest span just seven numbers, so
                // larger tables are full of ties and test the file order among them.
                for (std::int32_t* field : {&row.Str, &row.Dex, &row.Int, &row.Karma, &row.Fame,
                                            &row.Deaths, &row.Kills}) {
                    *field = pick(0, 9) == 0 ? extremes[pick(0, 4)] : pick(-3, 3);
                }
                row.Kind = kinds[pick(0, 6)];
                for (double& skill : row.Skills) skill = pick(-2, 2) * 500;
                row.SkillSum = pick(-2, 3) * 1000.0;
                row.GmCount = pick(0, 3);
                rows.push_back(row);
            }
            Load(std::string(key), rows);
            form->SortTable();
            // Both rankings start from the same unsorted rows, and the numbered names make a
            // wrongly ordered tie visible.
            std::vector<CharacterRecord> expected = rows;
            BubblePasses(std::string(key), expected);
            for (int i = 0; i < count; ++i) {
                EXPECT_TRUE(Row(i) == expected[static_cast<std::size_t>(i)])
                    << key << " trial " << trial << " row " << i << ": " << Row(i).Name
                    << " instead of " << expected[static_cast<std::size_t>(i)].Name;
            }
        }
    }
}

}  // namespace
}  // namespace tally::testing
