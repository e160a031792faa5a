#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/base/vocabulary.h"

namespace tally {

// One character of the ranking. A row is a value: copying it copies every field.
struct CharacterRecord {
    std::string Name;
    std::int32_t Str = 0;
    std::int32_t Dex = 0;
    std::int32_t Int = 0;
    std::int32_t Karma = 0;
    std::int32_t Fame = 0;
    std::int32_t Deaths = 0;
    std::int32_t Kills = 0;
    std::string Kind;                          // "man", "woman", "ghost" or empty
    std::array<double, kSkillCount> Skills{};  // in tenths of a point; 1000 is the GM level
    double SkillSum = 0;
    double GmCount = 0;

    bool operator==(const CharacterRecord&) const = default;
};

// The table holds at most this many characters.
inline constexpr int kCharacterCapacity = 1000;

// The 1000 character rows. The ranking's stable sort needs no spare row to exchange rows through.
using CharacterTable = std::array<CharacterRecord, kCharacterCapacity>;

// Empties rows 0 to lastRow, so that the next run, which sets only the fields it finds, starts
// from empty rows.
inline void ClearTable(CharacterTable& table, std::int32_t lastRow) {
    for (int r = 0; r <= lastRow && r < kCharacterCapacity; ++r) {
        table[static_cast<std::size_t>(r)] = CharacterRecord{};
    }
}

}  // namespace tally
