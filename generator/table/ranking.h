#pragma once

#include <cstdint>
#include <string_view>

#include "generator/table/character_table.h"
#include "generator/table/columns.h"

namespace tally {

// The ranking. In: rows 0 to lastRow in save-file order and the sort key (top.cfg line 10). Out:
// the same rows in descending order of the column the key names, rows of equal value in the
// order they had; unchanged when the key names no column. The CHAR column ranks its kinds in the
// order kinds gives, where it gives one.
void SortTable(CharacterTable& table, std::int32_t lastRow, std::string_view sortKey,
               const KindOrder* kinds = nullptr);

}  // namespace tally
