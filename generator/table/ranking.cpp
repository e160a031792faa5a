// The ranking: rows in descending order of the sort column, ties in save-file order.
#include "generator/table/ranking.h"

#include <algorithm>
#include <utility>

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

BestRanked::BestRanked(CharacterTable& table, std::string_view sortKey,
                       double (*skillSum)(const CharacterRecord&), const KindOrder* kinds)
    : table_(table), sortColumn_(ColumnNamed(sortKey)), skillSum_(skillSum), kinds_(kinds) {}

bool BestRanked::Above(const CharacterRecord& a, std::uint64_t placeA, const CharacterRecord& b,
                       std::uint64_t placeB) const {
    if (RanksAbove(*sortColumn_, a, b, kinds_)) return true;
    if (RanksAbove(*sortColumn_, b, a, kinds_)) return false;
    return placeA < placeB;
}

void BestRanked::Offer(CharacterRecord& candidate, std::uint64_t place) {
    // Unsorted, the ranking is the file's order: the first rows stay.
    if (sortColumn_ == nullptr) return;
    const auto above = [&](int a, int b) {
        const auto rowA = static_cast<std::size_t>(a);
        const auto rowB = static_cast<std::size_t>(b);
        return Above(table_[rowA], places_[rowA], table_[rowB], places_[rowB]);
    };
    if (lowestRankedFirst_.empty()) {
        for (int r = 0; r < kCharacterCapacity; ++r) {
            CharacterRecord& row = table_[static_cast<std::size_t>(r)];
            row.SkillSum = skillSum_(row);
            lowestRankedFirst_.push_back(r);
        }
        std::make_heap(lowestRankedFirst_.begin(), lowestRankedFirst_.end(), above);
    }
    candidate.SkillSum = skillSum_(candidate);
    // The candidate comes last in file order, so only a higher value puts it above a row.
    const int lowest = lowestRankedFirst_.front();
    if (!RanksAbove(*sortColumn_, candidate, table_[static_cast<std::size_t>(lowest)], kinds_))
        return;
    std::pop_heap(lowestRankedFirst_.begin(), lowestRankedFirst_.end(), above);
    std::swap(table_[static_cast<std::size_t>(lowest)], candidate);
    places_[static_cast<std::size_t>(lowest)] = place;
    std::push_heap(lowestRankedFirst_.begin(), lowestRankedFirst_.end(), above);
}

void BestRanked::Merge(std::size_t kept, BestRanked& later, std::size_t count,
                       std::uint64_t placesBefore) {
    constexpr auto kCapacity = static_cast<std::size_t>(kCharacterCapacity);
    // The best-ranked of all sections are among the best-ranked of either part.
    struct Row {
        CharacterRecord* row;
        std::uint64_t place;
    };
    std::vector<Row> rows;
    rows.reserve(kept + count);
    for (std::size_t r = 0; r < kept; ++r) rows.push_back({&table_[r], places_[r]});
    for (std::size_t r = 0; r < count; ++r) {
        rows.push_back({&later.table_[r], placesBefore + later.places_[r]});
    }
    const auto inFileOrder = [](const Row& a, const Row& b) { return a.place < b.place; };
    if (sortColumn_ != nullptr) {
        for (const Row& r : rows) r.row->SkillSum = skillSum_(*r.row);
        std::nth_element(
            rows.begin(), rows.begin() + kCharacterCapacity, rows.end(),
            [&](const Row& a, const Row& b) { return Above(*a.row, a.place, *b.row, b.place); });
    } else {
        std::sort(rows.begin(), rows.end(), inFileOrder);
    }
    rows.resize(kCapacity);
    std::sort(rows.begin(), rows.end(), inFileOrder);
    std::vector<CharacterRecord> best;
    best.reserve(kCapacity);
    for (const Row& r : rows) best.push_back(std::move(*r.row));
    for (std::size_t r = 0; r < kCapacity; ++r) {
        table_[r] = std::move(best[r]);
        places_[r] = rows[r].place;
    }
    lowestRankedFirst_.clear();
}

void BestRanked::RestoreFileOrder() {
    // Rows that took another's place stand where it stood; the ranking keeps ties in file order.
    std::array<int, kCharacterCapacity> byPlace;
    for (int r = 0; r < kCharacterCapacity; ++r) byPlace[static_cast<std::size_t>(r)] = r;
    std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) {
        return places_[static_cast<std::size_t>(a)] < places_[static_cast<std::size_t>(b)];
    });
    std::vector<CharacterRecord> rows(kCharacterCapacity);
    for (int r = 0; r < kCharacterCapacity; ++r) {
        rows[static_cast<std::size_t>(r)] =
            std::move(table_[static_cast<std::size_t>(byPlace[static_cast<std::size_t>(r)])]);
    }
    const std::array<std::uint64_t, kCharacterCapacity> places = places_;
    for (int r = 0; r < kCharacterCapacity; ++r) {
        const auto at = static_cast<std::size_t>(r);
        table_[at] = std::move(rows[at]);
        places_[at] = places[static_cast<std::size_t>(byPlace[at])];
    }
}

}  // namespace tally
