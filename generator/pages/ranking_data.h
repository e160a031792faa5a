#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/pages/page_list.h"
#include "generator/table/character_table.h"
#include "generator/table/form_storage.h"
#include "generator/table/load_run_settings.h"

namespace tally {

// The ranking as data, for the shard's own site, chat bots and the script of the example
// templates: TOP.json beside TOP.html, written when extras.cfg has "json=on", in UTF-8, with how
// each character's rank moved since the day before. docs/ranking.schema.json describes it.

inline constexpr std::string_view kRankingDataName = "TOP.json";
// The rankings a later run measures movement against, kept beside the pages.
inline constexpr std::string_view kRankHistoryName = ".tallyhall-ranks";
inline constexpr std::string_view kRankHistoryHeading =
    "# Ranks Tallyhall keeps to show how they moved; removed when TOP.json is switched off.";

// A 1251 text as a JSON string in UTF-8, quotes included: every character as the lossless
// mapping gives it, the quote, the back slash and each control character (U+0000 to U+001F)
// escaped, nothing else.
void AppendJsonString(std::string& json, std::string_view text);
// A value the pages print in general format, as a JSON number: the shortest form that reads back
// as the same double, with a point.
void AppendJsonNumber(std::string& json, double value);
// A moment of the system clock in UTC, to the second: "2027-01-02T22:46:33Z".
std::string UtcTimeText(std::int64_t nanoseconds);

// One completed run kept for the movement of a later one: when it ran, and the name of each of its
// rows in ranking order (a name that stands twice counts at its best place).
struct KeptRanking {
    std::int64_t stamp = 0;  // system::Now() of the run
    std::string generated;   // its UtcTimeText
    std::vector<std::string> names;
};
// The rankings the history file holds; none when it is not one.
std::vector<KeptRanking> ParseRankHistory(std::string_view bytes);
std::string RankHistoryBytes(const std::vector<KeptRanking>& rankings);

// The ranking a run on local day today compares with: the last of those kept that ran on the
// latest local day before today; nothing when none ran before today. days[i] is the local day of
// kept[i]. A run on a later moment of a day that already ran keeps comparing with the day before.
std::optional<std::size_t> ReferenceRanking(const std::vector<KeptRanking>& kept,
                                            const std::vector<std::int64_t>& days,
                                            std::int64_t today);

// TOP.json of rows 0 to lastRow in ranking order, generated at generated, measured against
// reference (null without one). hasPage[r]: whether TOP.html links row r to its page.
std::string RankingJson(const RunSettings& settings, const CharacterTable& table,
                        std::int32_t lastRow, const std::vector<bool>& hasPage,
                        std::string_view title, const std::string& generated,
                        const KeptRanking* reference);

// The files WriteRankingData is to write into outputDir, for the run to list before its first
// page: both when extras.cfg switches them on and neither is a file the program did not write;
// else none.
std::vector<std::string> RankingDataFiles(const RunSettings& settings, const PageList& pages,
                                          const std::string& outputDir);

// After TOP.html of a run is in place: when extras.cfg switches it on, writes TOP.json and the
// ranks history into the output folder and tells pages of both. A file of either name that the
// program did not write is left as it is, with a warning, and so is one the list of the run's files
// could not name. Fails as WriteFileBytes fails.
void WriteRankingData(FormStorage form, const RunSettings& settings, const CharacterTable& table,
                      std::int32_t lastRow, const std::vector<bool>& hasPage, PageList& pages);

}  // namespace tally
