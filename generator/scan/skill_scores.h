#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/base/vocabulary.h"
#include "generator/scan/save_lines.h"
#include "generator/table/character_table.h"

namespace tally {

// Skill values, the GM count and the skill sum.

// In: the window of an accepted section (its header line and the 80 after it) and the run's skill
// switches. Out: into row, slot k of Skills for every skill read (its switch anything but "-")
// whose key line the window holds, the last such line giving the value; GmCount raised by one
// for every value at the GM level. Fails with StrToInt's message on a value that is no number,
// with the place of its line in the window in badValueLine, where one is given.
void ReadSkills(const std::array<std::string, kSkillCount>& skillSwitches,
                const SectionWindow& window, CharacterRecord& row,
                std::size_t* badValueLine = nullptr);

// The sum of a row's 50 skill slots, in tenths of a point.
double SkillSumOf(const CharacterRecord& row);

// Out: SkillSum of rows 0 to lastRow.
void SumSkills(CharacterTable& table, std::int32_t lastRow);

}  // namespace tally
