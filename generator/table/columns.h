#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/vocabulary.h"
#include "generator/table/character_table.h"

namespace tally {

// The ten columns of the main page, one row each, indexed by their top.cfg line. A column's key
// text is what top.cfg holds for it, its heading, what the sort line names and, for the seven
// stats, the key of its line in the save file. Exactly one of the three fields is set; it decides
// how the page prints the column and how the ranking compares it.
enum class ColumnFormat {
    kInteger,  // a signed 32-bit field in integer format
    kText,     // a text field unchanged, compared byte by byte as unsigned values
    kGeneral,  // a double in general format
};
struct Column {
    std::string_view key;
    ColumnFormat format;
    std::int32_t CharacterRecord::*integer = nullptr;
    std::string CharacterRecord::*text = nullptr;
    double CharacterRecord::*general = nullptr;
};

inline constexpr std::array<Column, kColumnCount> kColumns = {{
    {kColumnKeys[0], ColumnFormat::kInteger, &CharacterRecord::Str},
    {kColumnKeys[1], ColumnFormat::kInteger, &CharacterRecord::Dex},
    {kColumnKeys[2], ColumnFormat::kInteger, &CharacterRecord::Int},
    {kColumnKeys[3], ColumnFormat::kInteger, &CharacterRecord::Karma},
    {kColumnKeys[4], ColumnFormat::kInteger, &CharacterRecord::Fame},
    {kColumnKeys[5], ColumnFormat::kInteger, &CharacterRecord::Deaths},
    {kColumnKeys[6], ColumnFormat::kInteger, &CharacterRecord::Kills},
    {kColumnKeys[7], ColumnFormat::kText, nullptr, &CharacterRecord::Kind},
    {kColumnKeys[8], ColumnFormat::kGeneral, nullptr, nullptr, &CharacterRecord::SkillSum},
    {kColumnKeys[9], ColumnFormat::kGeneral, nullptr, nullptr, &CharacterRecord::GmCount},
}};

// The column whose switch line also decides whether the scan sets a section's kind.
inline constexpr int kKindColumn = 7;

// The stat columns the scan reads from the save file, in the order it reads them (NAME, which is
// no column, comes before them). Each key is read unless its column's line is "-".
inline constexpr std::array<int, 7> kScannedColumns = {5, 6, 0, 2, 1, 3, 4};

// The order of the kinds by which the CHAR column ranks, when extras.cfg gives kinds of its own:
// "woman", "man", "ghost", then the operator's in the order the setting lists them, then the
// empty kind. Without them (kinds empty) kinds rank by their bytes, as always.
struct KindOrder {
    std::vector<std::string> kinds;  // the operator's, none of them one of the three
    // Where a kind stands: 0 first.
    std::size_t PlaceOf(std::string_view kind) const;
};

// The cell content of a column of a row, as the main page prints it.
std::string ColumnContent(const Column& column, const CharacterRecord& row);
// True when a ranks strictly above b by the column.
bool RanksAbove(const Column& column, const CharacterRecord& a, const CharacterRecord& b,
                const KindOrder* kinds = nullptr);
// The column whose key text is exactly text, or null.
const Column* ColumnNamed(std::string_view text);

}  // namespace tally
