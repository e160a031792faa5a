// TOP.json and the ranks it measures movement against.
#include "generator/pages/ranking_data.h"

#include <array>
#include <charconv>
#include <unordered_map>

#include "common/base/cp1251.h"
#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "common/system/system.h"
#include "common/text/line_list.h"
#include "common/text/numbers.h"
#include "common/text/text_file.h"
#include "generator/pages/page_names.h"
#include "generator/pages/page_writer.h"
#include "generator/table/columns.h"
#include "generator/table/extras.h"

namespace tally {

void AppendJsonString(std::string& json, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            json += "\\u00";
            json += kHex[byte >> 4];
            json += kHex[byte & 0x0F];
        } else if (byte < 0x80) {
            json += c;
        } else {
            json += Cp1251ToUtf8(std::string_view(&c, 1));
        }
    }
    json += '"';
}

void AppendJsonNumber(std::string& json, double value) {
    char digits[32];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // with a point whatever the locale. That is at most 24 characters, so the buffer is large
    // enough; no NUL is added, hence the append up to result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    json.append(digits, result.ptr);
}

namespace {

// The civil date of a day counted from 1970-01-01, by the proleptic Gregorian calendar.
void CivilDate(std::int64_t days, std::int64_t& year, int& month, int& day) {
    // Counts from 0000-03-01 instead, so that a leap day is the last day of its year and does not
    // shift the months after it.
    days += 719468;
    // An era is 400 years, 146097 days. Division truncates towards zero, so a negative count is
    // lowered first to round down.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365: one in 1460 days, less one in 36524. The
    // last term matters only on day 146096, the era's last, which would otherwise fall into year
    // 400 instead of 399.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and each five of them from there take 153 days. Day 0
    // (1970-01-01) arrives here as day 306 of year 369 in era 4: index 10, so day 1 of month 1.
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February end a year that began in March, so they belong to the next civil year:
    // 369 + 1600 + 1 = 1970.
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Pads with zeros on the left up to width; a longer value is written whole, not cut.
void AppendDigits(std::string& text, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (digits.size() < static_cast<std::size_t>(width)) {
        text.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    text += digits;
}

}  // namespace

std::string UtcTimeText(std::int64_t nanoseconds) {
    std::int64_t seconds = nanoseconds / 1000000000;
    // Rounds down for times before 1970 as well, as the day count below does. One nanosecond
    // before the epoch gives second -1, then day -1 with 86399 seconds left: 1969-12-31T23:59:59Z.
    if (nanoseconds % 1000000000 < 0) --seconds;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilDate(days, year, month, day);
    std::string text;
    AppendDigits(text, year, 4);
    text += '-';
    AppendDigits(text, month, 2);
    text += '-';
    AppendDigits(text, day, 2);
    text += 'T';
    AppendDigits(text, rest / 3600, 2);
    text += ':';
    AppendDigits(text, rest / 60 % 60, 2);
    text += ':';
    AppendDigits(text, rest % 60, 2);
    text += 'Z';
    return text;
}

// The history: its heading, then for each ranking a line "run <stamp> <generated>" followed by
// one line per name in ranking order. A name is a line of the save file, so it holds no break.
std::vector<KeptRanking> ParseRankHistory(std::string_view bytes) {
    std::vector<KeptRanking> rankings;
    const LineList lines = LineList::FromBytes(std::string(bytes));
    // Another heading yields no rankings, which the caller treats like a first run.
    if (lines.Line(0) != kRankHistoryHeading) return rankings;
    for (std::size_t i = 1; i < lines.Count(); ++i) {
        const std::string_view line = lines.Line(i);
        if (line.starts_with("run ")) {
            const std::string_view rest = line.substr(4);
            const std::size_t blank = rest.find(' ');
            KeptRanking ranking;
            const auto parsed =
                std::from_chars(rest.data(), rest.data() + rest.size(), ranking.stamp);
            // The digits must reach exactly to the blank: "run 12x ..." stops at the x. The whole
            // history is then dropped, with the rankings already read, and the missing blank is
            // tested first because the pointer sum needs a real position.
            if (blank == std::string_view::npos || parsed.ptr != rest.data() + blank) return {};
            ranking.generated = std::string(rest.substr(blank + 1));
            // TOP.json gives it as the time of its reference, which must be the run's own.
            if (ranking.generated != UtcTimeText(ranking.stamp)) return {};
            rankings.push_back(std::move(ranking));
        } else if (line.starts_with("  ") && !rankings.empty()) {
            // Only the two blanks of the indent are cut, so further blanks stay part of the name.
            // The indent also keeps a name such as "run 5" from being read as the start of a
            // ranking.
            rankings.back().names.emplace_back(line.substr(2));
        } else {
            return {};  // not a history of ours: nothing to measure against
        }
    }
    return rankings;
}

// Must stay in step with ParseRankHistory: the heading, the "run " prefix, the single blank after
// the stamp and the indent of two are what it looks for.
std::string RankHistoryBytes(const std::vector<KeptRanking>& rankings) {
    std::string bytes(kRankHistoryHeading);
    bytes += "\r\n";
    for (const KeptRanking& ranking : rankings) {
        bytes += "run " + std::to_string(ranking.stamp) + " " + ranking.generated + "\r\n";
        for (const std::string& name : ranking.names) bytes += "  " + name + "\r\n";
    }
    return bytes;
}

// Picks the newest ranking of the latest day before today; days[i] is the day of kept[i]. With
// days 10, 12, 12, 13 and today 13, it is the one of day 12 with the greater stamp, or the later
// in the list if the stamps are equal.
std::optional<std::size_t> ReferenceRanking(const std::vector<KeptRanking>& kept,
                                            const std::vector<std::int64_t>& days,
                                            std::int64_t today) {
    std::optional<std::size_t> reference;
    for (std::size_t i = 0; i < kept.size() && i < days.size(); ++i) {
        // Skipping today's rankings lets every run of one day measure against the same earlier
        // day.
        if (days[i] >= today) continue;
        if (!reference || days[i] > days[*reference] ||
            (days[i] == days[*reference] && kept[i].stamp >= kept[*reference].stamp)) {
            reference = i;
        }
    }
    return reference;
}

namespace {

// One index serves both lists, so switch c must belong to column c.
bool ColumnShown(const RunSettings& settings, std::size_t c) {
    return IsShown(settings.columnSwitches[c], kColumns[c].key);
}

bool SkillShown(const RunSettings& settings, std::size_t k) {
    return IsShown(settings.skillSwitches[k], kSkillList[k]);
}

}  // namespace

namespace {

// A list of the shown names: the columns, or the skills where the pages show them.
template <typename Shown, typename Names>
void AppendShownNames(std::string& json, const Names& names, Shown shown) {
    json += '[';
    // Empty until a name is written, so skipped names leave no stray comma.
    const char* separator = "";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!shown(i)) continue;
        json += separator;
        AppendJsonString(json, names[i]);
        separator = ", ";
    }
    json += ']';
}

// The format tells which of the column's member pointers to read from the row. A new format needs
// a case here, or its key would be left without a value and the JSON broken.
void AppendColumnValue(std::string& json, const Column& column, const CharacterRecord& row) {
    switch (column.format) {
        case ColumnFormat::kInteger:
            json += IntToStr(row.*column.integer);
            break;
        case ColumnFormat::kText:
            AppendJsonString(json, row.*column.text);
            break;
        case ColumnFormat::kGeneral:
            AppendJsonNumber(json, row.*column.general);
            break;
    }
}

// One character: its rank, name, page, shown values and skills, and its rank in the reference.
void AppendCharacter(std::string& json, const RunSettings& settings, bool skillPages, bool hasPage,
                     const CharacterRecord& row, std::int32_t rank,
                     const std::unordered_map<std::string_view, std::size_t>& formerRanks) {
    json += "{\"rank\": " + std::to_string(rank) + ", \"name\": ";
    AppendJsonString(json, row.Name);
    json += ", \"page\": ";
    if (hasPage) {
        // The unescaped link, since HTML entities would be wrong here; AppendJsonString does the
        // escaping JSON needs.
        AppendJsonString(json, PageHref(row.Name));
    } else {
        json += "null";
    }
    json += ", \"values\": {";
    const char* separator = "";
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (!ColumnShown(settings, c)) continue;
        json += separator;
        AppendJsonString(json, kColumns[c].key);
        json += ": ";
        AppendColumnValue(json, kColumns[c], row);
        separator = ", ";
    }
    json += "}, \"skills\": {";
    separator = "";
    // With the skill pages off the object stays empty, in agreement with the empty "skills" list
    // at the top of the JSON.
    for (std::size_t k = 0; skillPages && k < kSkillList.size(); ++k) {
        if (!SkillShown(settings, k)) continue;
        json += separator;
        AppendJsonString(json, kSkillList[k]);
        json += ": ";
        // Skills are stored times ten: 1000 goes out as 100.
        AppendJsonNumber(json, row.Skills[k] / 10);
        separator = ", ";
    }
    json += "}, \"was\": ";
    const auto former = formerRanks.find(row.Name);
    json += former != formerRanks.end() ? std::to_string(former->second) : "null";
    json += "}";
}

}  // namespace

// Builds the whole text in memory and writes no file. A null reference makes "reference" null and
// leaves formerRanks empty, so every "was" is null too.
std::string RankingJson(const RunSettings& settings, const CharacterTable& table,
                        std::int32_t lastRow, const std::vector<bool>& hasPage,
                        std::string_view title, const std::string& generated,
                        const KeptRanking* reference) {
    const bool skillPages = SkillPagesOn(settings);
    std::string json = "{\"format\": \"tallyhall-ranking\", \"version\": 1, \"generated\": ";
    AppendJsonString(json, generated);
    json += ",\n \"title\": ";
    if (title.empty()) {
        json += "null";
    } else {
        AppendJsonString(json, title);
    }
    json += ", \"sortKey\": ";
    const std::string& sortKey = settings.columnSwitches[kSortKeyLine];
    // The line may hold text that names no column; null is written then instead of that text.
    if (ColumnNamed(sortKey) != nullptr) {
        AppendJsonString(json, sortKey);
    } else {
        json += "null";
    }
    json += ",\n \"columns\": ";
    std::array<std::string_view, kColumns.size()> columnKeys;
    for (std::size_t c = 0; c < kColumns.size(); ++c) columnKeys[c] = kColumns[c].key;
    AppendShownNames(json, columnKeys, [&](std::size_t c) { return ColumnShown(settings, c); });
    json += ",\n \"skills\": ";
    AppendShownNames(json, kSkillList,
                     [&](std::size_t k) { return skillPages && SkillShown(settings, k); });
    json += ",\n \"reference\": ";
    // The keys only view the names inside reference, which must stay in place until the last
    // character is appended.
    std::unordered_map<std::string_view, std::size_t> formerRanks;
    if (reference != nullptr) {
        AppendJsonString(json, reference->generated);
        for (std::size_t r = 0; r < reference->names.size(); ++r) {
            // emplace keeps the first entry, so a name at ranks 2 and 5 counts as 2.
            formerRanks.emplace(reference->names[r], r + 1);
        }
    } else {
        json += "null";
    }
    json += ",\n \"characters\": [";
    for (std::int32_t i = 0; i <= lastRow; ++i) {
        json += i == 0 ? "\n  " : ",\n  ";
        const auto r = static_cast<std::size_t>(i);
        // The size test lets hasPage be shorter than the table: rows beyond its end count as
        // having no page.
        AppendCharacter(json, settings, skillPages, r < hasPage.size() && hasPage[r], table[r],
                        i + 1, formerRanks);
    }
    // With lastRow -1 the loop adds nothing and the list closes at once as "[]".
    json += lastRow >= 0 ? "\n ]}\n" : "]}\n";
    return json;
}

namespace {

// Whether the run may write the file of this name: nothing stands there (not even a link that
// leads nowhere), or the program wrote it.
bool Ours(const PageList& pages, const std::string& outputDir, std::string_view name) {
    // A listed name is accepted without asking the file system.
    return pages.Listed(name) || !system::EntryExists(outputDir + std::string(name));
}

}  // namespace

// Both names or none: one foreign file keeps the other out of the plan as well, since the JSON and
// its history are written together. PlanPages takes the answer before the first page is written.
std::vector<std::string> RankingDataFiles(const RunSettings& settings, const PageList& pages,
                                          const std::string& outputDir) {
    if (!settings.extras.On(kJsonKey)) return {};
    for (const std::string_view name : {kRankingDataName, kRankHistoryName}) {
        if (!Ours(pages, outputDir, name)) return {};
    }
    return {std::string(kRankingDataName), std::string(kRankHistoryName)};
}

void WriteRankingData(FormStorage form, const RunSettings& settings, const CharacterTable& table,
                      std::int32_t lastRow, const std::vector<bool>& hasPage, PageList& pages) {
    if (!settings.extras.On(kJsonKey)) return;
    const std::string outputDir(form.Memo(Area::Memo1).Line(kOutputDirLine));
    // The same test as in RankingDataFiles, which gives no reason for its empty answer; here the
    // operator is told. It comes before the test of the plan, so that a foreign file is named as
    // the cause.
    for (const std::string_view name : {kRankingDataName, kRankHistoryName}) {
        if (!Ours(pages, outputDir, name)) {
            const std::string file = outputDir + std::string(name);
            form.reporter.Warn(ErrorText(Message{
                file + " is not Tallyhall's: it is left as it is, and no TOP.json is written",
                Russian("Файл ") + file +
                    Russian(
                        " записан не Tallyhall: он оставлен как есть, и TOP.json не пишется")}));
            return;
        }
    }
    for (const std::string_view name : {kRankingDataName, kRankHistoryName}) {
        if (!pages.Planned(name)) {
            const Message why = PageList::UnplannedReason();
            form.reporter.Warn(ErrorText(
                Message{"No TOP.json: " + why.english, Russian("Нет TOP.json: ") + why.russian}));
            return;
        }
    }
    const std::string historyName = outputDir + std::string(kRankHistoryName);
    std::vector<KeptRanking> kept;
    try {
        // An unlisted history is not read: kept stays empty and the run has no reference.
        if (pages.Listed(kRankHistoryName)) kept = ParseRankHistory(ReadFileBytes(historyName));
    } catch (const Failure&) {
        // A history that cannot be read measures nothing; this run starts it again.
    }
    // Read once, so that the stamp, the "generated" text and the day all describe the same moment.
    const std::int64_t now = system::Now();
    const std::int64_t today = system::LocalDay(now);
    std::vector<std::int64_t> days;
    // One day for each ranking in the same order, as ReferenceRanking pairs them by index.
    for (const KeptRanking& ranking : kept) days.push_back(system::LocalDay(ranking.stamp));
    const std::optional<std::size_t> reference = ReferenceRanking(kept, days, today);

    // Every row, so that a name's place is its rank even after a name that stands twice.
    KeptRanking current{now, UtcTimeText(now), {}};
    for (std::int32_t i = 0; i <= lastRow; ++i) {
        current.names.push_back(table[static_cast<std::size_t>(i)].Name);
    }
    const std::string title(form.Memo(Area::Memo1).Line(kFreeTextLine));
    const std::string json =
        RankingJson(settings, table, lastRow, hasPage, title, current.generated,
                    reference ? &kept[*reference] : nullptr);
    // Written before the history: if this fails, the old history is still there for the next run
    // to measure against.
    WriteFileBytes(outputDir + std::string(kRankingDataName), json);
    pages.Wrote(std::string(kRankingDataName));

    // What a later run may measure against: the reference of this one, for the rest of today,
    // and this run, for the days after.
    std::vector<KeptRanking> keep;
    // Moves the names out of kept, so it has to come after RankingJson, which reads them. After a
    // run on Monday and two on Tuesday the file holds Monday's and the second of Tuesday's; a run
    // on Wednesday then measures against the latter.
    if (reference) keep.push_back(std::move(kept[*reference]));
    keep.push_back(std::move(current));
    WriteFileBytes(historyName, RankHistoryBytes(keep));
    pages.Wrote(std::string(kRankHistoryName));
}

}  // namespace tally
