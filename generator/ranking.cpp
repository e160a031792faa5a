// The ranking: rows in descending order of the sort column, ties in save-file order.
#include <algorithm>

#include "common/settings_files.h"
#include "generator/columns.h"
#include "generator/form.h"

namespace tally {

void GeneratorForm::SortTable() {
    const Column* sortColumn = ColumnNamed(columnSwitches_[kSortKeyLine]);
    if (sortColumn == nullptr || lastRow_ < 1) return;
    // A stable sort on "ranks above" leaves equal rows in file order, which is exactly the order
    // repeated passes of neighbour exchanges give, at n log n instead of n squared.
    std::stable_sort(table_.begin(), table_.begin() + lastRow_ + 1,
                     [sortColumn](const CharacterRecord& a, const CharacterRecord& b) {
                         return RanksAbove(*sortColumn, a, b);
                     });
}

}  // namespace tally
