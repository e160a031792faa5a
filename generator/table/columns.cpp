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

bool RanksAbove(const Column& column, const CharacterRecord& a, const CharacterRecord& b) {
    switch (column.format) {
        case ColumnFormat::kInteger:
            return a.*column.integer > b.*column.integer;
        case ColumnFormat::kText:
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
