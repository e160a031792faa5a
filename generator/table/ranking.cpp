// The ranking: rows in descending order of the sort column, ties in save-file order.
#include "generator/table/ranking.h"

#include <algorithm>

#include "generator/table/columns.h"

namespace tally {

void SortTable(CharacterTable& table, std::int32_t lastRow, std::string_view sortKey,
               const KindOrder* kinds) {
    const Column* sortColumn = ColumnNamed(sortKey);
    if (sortColumn == nullptr || lastRow < 1) return;
    // A stable sort on "ranks above" leaves equal rows in file order, which is exactly the order
    // repeated passes of neighbour exchanges give, at n log n instead of n squared.
    std::stable_sort(table.begin(), table.begin() + lastRow + 1,
                     [sortColumn, kinds](const CharacterRecord& a, const CharacterRecord& b) {
                         return RanksAbove(*sortColumn, a, b, kinds);
                     });
}

}  // namespace tally
