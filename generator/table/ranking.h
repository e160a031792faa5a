#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "generator/table/character_table.h"
#include "generator/table/columns.h"

namespace tally {

// The ranking. In: rows 0 to lastRow in save-file order and the sort key (top.cfg line 10). Out:
// the same rows in descending order of the column the key names, rows of equal value in the
// order they had; unchanged when the key names no column. The CHAR column ranks its kinds in the
// order kinds gives, where it gives one.
void SortTable(CharacterTable& table, std::int32_t lastRow, std::string_view sortKey,
               const KindOrder* kinds = nullptr);

// The ranking of a save that holds more characters than the table: the table keeps the
// kCharacterCapacity rows SortTable would rank first of all of them (by the column the sort key
// names, ties in file order; without one, the first in file order), in file order. The scan fills
// the table and then offers every further row. skillSum makes a row's SkillSum as the run makes it
// later, for a sort by that column; kinds, where given, the CHAR column's order.
class BestRanked {
  public:
    BestRanked(CharacterTable& table, std::string_view sortKey,
               double (*skillSum)(const CharacterRecord&), const KindOrder* kinds = nullptr);

    // The place in file order of row r of the table.
    std::uint64_t& Place(std::size_t r) { return places_[r]; }
    // A row past the capacity, at place in file order after every row of the table: takes the
    // place of the lowest-ranked row when it ranks above it (the two rows are swapped).
    void Offer(CharacterRecord& candidate, std::uint64_t place);
    // Rows 0 to count - 1 of later's table, whose places come after placesBefore, with the first
    // kept of this table's: the best-ranked of both, the table then full.
    void Merge(std::size_t kept, BestRanked& later, std::size_t count, std::uint64_t placesBefore);
    // Puts the rows of a full table back in file order, after the offers moved them.
    void RestoreFileOrder();

  private:
    // Whether row a ranks above row b in the final order.
    bool Above(const CharacterRecord& a, std::uint64_t placeA, const CharacterRecord& b,
               std::uint64_t placeB) const;

    CharacterTable& table_;
    const Column* sortColumn_;
    double (*skillSum_)(const CharacterRecord&);
    const KindOrder* kinds_;
    std::array<std::uint64_t, kCharacterCapacity> places_{};
    // Once offers begin, the table's rows as a heap, the lowest-ranked on top.
    std::vector<int> lowestRankedFirst_;
};

}  // namespace tally
