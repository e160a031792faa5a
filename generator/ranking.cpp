// The ranking: rows in descending order of the sort column, ties in save-file order.
#include <algorithm>
#include <functional>
#include <string_view>

#include "common/settings_files.h"
#include "generator/form.h"

namespace tally {

namespace {

// True when a ranks strictly above b by the column the sort line names.
using RanksAbove = std::function<bool(const CharacterRecord&, const CharacterRecord&)>;

template <typename Field>
RanksAbove ByField(Field CharacterRecord::*field) {
    return
        [field](const CharacterRecord& a, const CharacterRecord& b) { return a.*field > b.*field; };
}

RanksAbove ComparisonFor(std::string_view sortKey) {
    if (sortKey == "STR") return ByField(&CharacterRecord::Str);
    if (sortKey == "DEX") return ByField(&CharacterRecord::Dex);
    if (sortKey == "INT") return ByField(&CharacterRecord::Int);
    if (sortKey == "KARMA") return ByField(&CharacterRecord::Karma);
    if (sortKey == "FAME") return ByField(&CharacterRecord::Fame);
    if (sortKey == "DEATHS") return ByField(&CharacterRecord::Deaths);
    if (sortKey == "KILLS") return ByField(&CharacterRecord::Kills);
    if (sortKey == "CHAR") {
        // Kind texts compare byte by byte as unsigned values, a shorter start first; that is
        // std::string_view's order, whose char_traits compare as unsigned char.
        return [](const CharacterRecord& a, const CharacterRecord& b) {
            return std::string_view(a.Kind) > std::string_view(b.Kind);
        };
    }
    if (sortKey == "SKILL SUM") return ByField(&CharacterRecord::SkillSum);
    if (sortKey == "SKILL GM") return ByField(&CharacterRecord::GmCount);
    return nullptr;
}

}  // namespace

void GeneratorForm::SortTable() {
    const RanksAbove ranksAbove = ComparisonFor(columnSwitches_[kSortKeyLine]);
    if (!ranksAbove || lastRow_ < 1) return;
    // A stable sort on "ranks above" leaves equal rows in file order, which is exactly the order
    // repeated passes of neighbour exchanges give, at n log n instead of n squared.
    std::stable_sort(table_.begin(), table_.begin() + lastRow_ + 1, ranksAbove);
}

}  // namespace tally
