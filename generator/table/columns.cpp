/*
 * Prints a row's cell and ranks two rows by one column, both reading the field through the member
 * pointer that the column's format selects. Format and pointer must therefore agree, since a null
 * member pointer may not be dereferenced.
 */
#include "generator/table/columns.h"

#include "common/text/numbers.h"

namespace tally {

std::string ColumnContent(const Column& column, const CharacterRecord& row) {
    switch (column.format) {
        case ColumnFormat::kInteger:
            return IntToStr(row.*column.integer);
        case ColumnFormat::kText:
            return row.*column.text;
        case ColumnFormat::kGeneral:
            break;
    }
    return FloatToStr(row.*column.general);
}

std::size_t KindOrder::PlaceOf(std::string_view kind) const {
    constexpr std::string_view kKnown[] = {"woman", "man", "ghost"};
    for (std::size_t i = 0; i < std::size(kKnown); ++i) {
        if (kind == kKnown[i]) return i;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kind == kinds[i]) return std::size(kKnown) + i;
    }
    // The empty kind and an unlisted one share the last place: with "elf" as the one extra kind,
    // woman is 0, man 1, ghost 2, elf 3 and these 4.
    return std::size(kKnown) + kinds.size();
}

// Equal values give false both ways round, as a sort's strict ordering needs.
bool RanksAbove(const Column& column, const CharacterRecord& a, const CharacterRecord& b,
                const KindOrder* kinds) {
    switch (column.format) {
        case ColumnFormat::kInteger:
            return a.*column.integer > b.*column.integer;
        case ColumnFormat::kText:
            // The lower place ranks above, but the greater bytes do; both put woman over man over
            // ghost.
            if (kinds != nullptr && !kinds->kinds.empty()) {
                return kinds->PlaceOf(a.*column.text) < kinds->PlaceOf(b.*column.text);
            }
            // std::string_view's char_traits compare as unsigned char, a shorter start first.
            return std::string_view(a.*column.text) > std::string_view(b.*column.text);
        case ColumnFormat::kGeneral:
            break;
    }
    return a.*column.general > b.*column.general;
}

const Column* ColumnNamed(std::string_view text) {
    for (const Column& column : kColumns) {
        if (column.key == text) return &column;
    }
    return nullptr;
}

}  // namespace tally
