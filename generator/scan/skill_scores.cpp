// Skill values, the GM count and the skill sum of every row.
#include "generator/scan/skill_scores.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "common/text/numbers.h"
#include "generator/scan/key_line.h"

namespace tally {

namespace {

// The skills' window is the header line and the 80 lines after it.
constexpr std::size_t kSkillWindow = 81;
static_assert(kSkillWindow == kWindowReach + 1);
constexpr double kGmLevel = 1000;

// No skill's key starts another's, so a line is the key line of one skill at most.
static_assert([] {
    for (const std::string_view a : kSkillList) {
        for (const std::string_view b : kSkillList) {
            if (a != b && b.starts_with(a)) return false;
        }
    }
    return true;
}());

// The most characters a skill's key line may carry after its key text, by skill number.
constexpr std::size_t LongestSkillTail(int skill) {
    if (skill <= 1) return 12;
    if (skill <= 6) return 15;
    if (skill <= 13) return 18;
    return 20;
}

}  // namespace

void ReadSkills(const std::array<std::string, kSkillCount>& skillSwitches,
                const SectionWindow& window, CharacterRecord& row, std::size_t* badValueLine) {
    // The skills read, grouped by the first byte of their key (a counting sort, so each group
    // keeps the skills' order): a line is compared only with the keys it may start. Most lines of
    // a window start with no key's first byte at all.
    std::array<std::size_t, 257> groupStart{};
    for (int k = 0; k < kSkillCount; ++k) {
        if (!IsRead(skillSwitches[static_cast<std::size_t>(k)])) continue;
        ++groupStart[static_cast<unsigned char>(kSkillList[static_cast<std::size_t>(k)][0]) + 1];
    }
    for (std::size_t b = 1; b < groupStart.size(); ++b) groupStart[b] += groupStart[b - 1];
    std::array<int, kSkillCount> grouped{};
    std::array<std::size_t, 256> filled{};
    for (int k = 0; k < kSkillCount; ++k) {
        if (!IsRead(skillSwitches[static_cast<std::size_t>(k)])) continue;
        const auto first = static_cast<unsigned char>(kSkillList[static_cast<std::size_t>(k)][0]);
        grouped[groupStart[first] + filled[first]++] = k;
    }

    // Every key line of the window, found line by line, each the key line of one skill at most,
    // kept on the stack: nothing is allocated per row...
    struct KeyLine {
        int skill;
        std::string_view value;
        std::size_t offset;
    };
    std::array<KeyLine, kSkillWindow> found;
    std::size_t count = 0;
    for (std::size_t d = 0; d < kSkillWindow; ++d) {
        const std::string_view line = window[d];
        if (line.empty()) continue;
        const auto first = static_cast<unsigned char>(line[0]);
        for (std::size_t g = groupStart[first]; g < groupStart[first + 1]; ++g) {
            const int k = grouped[g];
            if (const auto value = KeyLineValue(line, kSkillList[static_cast<std::size_t>(k)],
                                                LongestSkillTail(k))) {
                found[count++] = {k, *value, d};
                break;
            }
        }
    }
    // ...then taken skill by skill, each in the order of its lines (a stable insertion sort of a
    // few dozen): the last line of a skill gives its value, and the first value that is no
    // number stops the run, as reading every skill's window in turn would.
    for (std::size_t i = 1; i < count; ++i) {
        const KeyLine line = found[i];
        std::size_t j = i;
        for (; j > 0 && found[j - 1].skill > line.skill; --j) found[j] = found[j - 1];
        found[j] = line;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const KeyLine& line = found[i];
        if (badValueLine != nullptr) *badValueLine = line.offset;
        const double number = StrToInt(line.value);
        row.Skills[static_cast<std::size_t>(line.skill)] = number;
        if (number == kGmLevel) row.GmCount += 1;
    }
}

double SkillSumOf(const CharacterRecord& row) {
    double sum = 0;
    for (const double value : row.Skills) sum += value;
    return sum;
}

void SumSkills(CharacterTable& table, std::int32_t lastRow) {
    for (std::int32_t r = 0; r <= lastRow; ++r) {
        CharacterRecord& row = table[static_cast<std::size_t>(r)];
        row.SkillSum = SkillSumOf(row);
    }
}

}  // namespace tally
