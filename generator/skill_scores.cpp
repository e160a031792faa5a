// Skill values, the GM count and the skill sum of every row.
#include <array>

#include "common/numbers.h"
#include "common/settings_files.h"
#include "common/vocabulary.h"
#include "generator/form.h"
#include "generator/key_line.h"

namespace tally {

namespace {

// The skills' window is the header line and the 80 lines after it.
constexpr std::size_t kSkillWindow = 81;
static_assert(kSkillWindow == kWindowReach + 1);
constexpr double kGmLevel = 1000;

// The most characters a skill's key line may carry after its key text, by skill number.
constexpr std::size_t LongestSkillTail(int skill) {
    if (skill <= 1) return 12;
    if (skill <= 6) return 15;
    if (skill <= 13) return 18;
    return 20;
}

}  // namespace

void GeneratorForm::ReadSkills(int row, const SectionWindow& window) {
    CharacterRecord& record = table_[static_cast<std::size_t>(row)];
    for (int k = 0; k < kSkillCount; ++k) {
        if (!IsRead(skillSwitches_[static_cast<std::size_t>(k)])) continue;
        const std::string_view key = kSkillList[static_cast<std::size_t>(k)];
        for (std::size_t d = 0; d < kSkillWindow; ++d) {
            const std::string_view line = window[d];
            // Every key line of a skill starts with the key's first byte; most lines do not.
            if (line.empty() || line[0] != key[0]) continue;
            if (const auto value = KeyLineValue(line, key, LongestSkillTail(k))) {
                const double number = StrToInt(*value);
                record.Skills[static_cast<std::size_t>(k)] = number;
                if (number == kGmLevel) record.GmCount += 1;
            }
        }
    }
}

void GeneratorForm::SumSkills() {
    for (int r = 0; r <= lastRow_; ++r) {
        CharacterRecord& record = table_[static_cast<std::size_t>(r)];
        double sum = 0;
        for (const double value : record.Skills) sum += value;
        record.SkillSum = sum;
    }
}

}  // namespace tally
