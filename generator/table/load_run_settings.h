#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "common/text/line_list.h"
#include "generator/table/columns.h"
#include "generator/table/extras.h"
#include "generator/table/form_storage.h"

namespace tally {

// The opening step of a run: the settings lists are loaded into the hidden areas Memo6 to Memo8
// and the main template into Memo4; the switches below are taken from the first two lists and kept
// until the next run.

// The switches a run works by.
struct RunSettings {
    // top.cfg lines 0 to 11: the ten columns (shown when a line is its column's key, read unless
    // it is "-"), the sort key (line 10) and the character pages switch (line 11).
    std::array<std::string, kColumnSwitchCount> columnSwitches;
    // skill.cfg lines 0 to 49, one per skill of kSkillList in its order.
    std::array<std::string, kSkillCount> skillSwitches;
    // extras.cfg: what the run does beyond the pages of old.
    Extras extras;
    // The CHAR column's order, with the kinds extras.cfg's headers give.
    KindOrder kindOrder;
};

// The kinds that the header lines of extras.cfg give beyond "man", "woman" and "ghost", in their
// order, for the CHAR column's ranking.
KindOrder KindOrderOf(const Extras& extras);

// In: the lines of a settings file as loaded. Out: its first N lines, a line the file lacks as
// the empty text.
template <std::size_t N>
std::array<std::string, N> FirstLines(const LineList& lines) {
    std::array<std::string, N> first;
    for (std::size_t i = 0; i < N; ++i) first[i] = std::string(lines.Line(i));
    return first;
}

// In: top.cfg, skill.cfg, ignore.txt and extras.cfg of the working directory and the main template
// named by Label4. Out: the lines of the first three and of the template in Memo6, Memo7, Memo8
// and Memo4, the switches in settings, lastRow -1.
// Fails with "Cannot open file <name>" on the first file that cannot be read; the areas emptied
// before it stay empty, and each list's switches are taken as soon as it is loaded.
void LoadRunSettings(FormStorage form, RunSettings& settings, std::int32_t& lastRow);

}  // namespace tally
