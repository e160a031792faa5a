// The scan of a run: accepted character sections of the save file become rows of the table.
#include "generator/read_characters.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/numbers.h"
#include "common/settings_files.h"
#include "common/text_file.h"
#include "generator/columns.h"
#include "generator/key_line.h"
#include "generator/page_writer.h"
#include "generator/skill_scores.h"

namespace tally {

namespace {

// The keys of a section are read in the header line and the 50 lines after it.
constexpr std::size_t kScalarWindow = 51;
constexpr std::string_view kNameKey = "NAME";
constexpr std::size_t kNameTail = 20;
constexpr std::size_t kNumberTail = 10;

// The line whose text, past its first five characters ("NAME="), the ignore list is matched
// against.
constexpr std::size_t kIgnoreNameOffset = 3;
constexpr std::size_t kIgnoreNameSkip = 5;

// The accepted header a line is, or nothing.
const AcceptedHeader* AcceptedHeaderOf(std::string_view line) {
    for (const AcceptedHeader& header : kAcceptedHeaders) {
        if (line == header.line) return &header;
    }
    return nullptr;
}

}  // namespace

namespace {

// The scan over the lines of the save file, wherever they are held. Returns how many characters
// the full table left out.
std::int64_t ScanSave(RunWindow window, const RunSettings& settings, CharacterTable& table,
                      std::int32_t& lastRow, SaveLines& save) {
    CharacterReader reader(table, settings, window.Memo(Area::Memo8));
    try {
        reader.Read(save);
    } catch (...) {
        // The rows taken so far are the run's, to be emptied as any failed run's.
        lastRow = reader.LastRow();
        throw;
    }
    lastRow = reader.LastRow();
    return reader.LeftOut();
}

}  // namespace

void ReadCharacters(RunWindow window, const RunSettings& settings, CharacterTable& table,
                    std::int32_t& lastRow, SaveFileOnDisk* fromDisk) {
    std::int64_t leftOut = 0;
    if (fromDisk == nullptr) {
        LineListSaveLines lines(window.Memo(Area::Memo3));
        leftOut = ScanSave(window, settings, table, lastRow, lines);
    } else {
        // The game server may rewrite the file in place while it is read: a scan counts only when
        // it read one whole version of it.
        for (int attempt = 1;; ++attempt) {
            // The file held open since start-up is read first; a later read opens it again.
            system::File file =
                fromDisk->held ? std::move(fromDisk->held) : OpenFileForReading(fromDisk->name);
            const std::optional<system::FileStamp> before = file.Stamp();
            SaveFileLines lines(std::move(file), fromDisk->name);
            leftOut = ScanSave(window, settings, table, lastRow, lines);
            if (StillAsRead(lines.Source(), before)) break;
            if (attempt == kReadAttempts) throw ChangedWhileRead(fromDisk->name);
            PauseBeforeReadingAgain();
            ClearTable(table, lastRow);
        }
    }
    if (leftOut > 0) {
        const std::string count =
            leftOut == 1 ? "1 character was" : std::to_string(leftOut) + " characters were";
        window.reporter.ShowWarning(ErrorText(count + " left out: the ranking holds the best " +
                                              std::to_string(kCharacterCapacity)));
    }
}

CharacterReader::CharacterReader(CharacterTable& table, const RunSettings& settings,
                                 const LineList& ignoreList)
    : table_(table),
      settings_(settings),
      takeKind_(IsShown(settings.columnSwitches[kKindColumn], kColumns[kKindColumn].key)) {
    for (std::size_t i = 0; i < ignoreList.Count(); ++i) ignored_.insert(ignoreList.Line(i));
}

void CharacterReader::Read(SaveLines& save) {
    SectionWindow window;
    while (const std::optional<std::string_view> line = save.NextCandidate()) {
        const AcceptedHeader* header = AcceptedHeaderOf(*line);
        if (header == nullptr) continue;
        save.Window(window);
        ReadSection(save, window, takeKind_ ? header->kind : std::optional<std::string_view>());
    }
    if (leftOut_ > 0) RestoreFileOrder();
}

namespace {

// Where a bad value stands, for a save of many megabytes: its line, counted from 1 as editors
// count, and whose section it is in.
std::string BadValueReason(std::optional<std::uint64_t> headerLine, std::size_t offset,
                           const std::string& name) {
    std::string reason =
        headerLine ? "line " + std::to_string(*headerLine + offset + 1) + " of the save file, "
                   : std::string("in the save file, ");
    reason += name.empty() ? "a character without a name" : "character " + name;
    return reason;
}

}  // namespace

void CharacterReader::ReadSection(SaveLines& save, const SectionWindow& window,
                                  std::optional<std::string_view> kind) {
    const std::string_view nameLine = window[kIgnoreNameOffset];
    const std::string_view nameText =
        nameLine.size() > kIgnoreNameSkip ? nameLine.substr(kIgnoreNameSkip) : std::string_view();
    if (!ignored_.empty() && ignored_.count(nameText) != 0) return;

    const std::uint64_t place = accepted_++;
    if (lastRow_ + 1 < kCharacterCapacity) {
        ++lastRow_;
        CharacterRecord& row = table_[static_cast<std::size_t>(lastRow_)];
        row.GmCount = 0;
        fileOrder_[static_cast<std::size_t>(lastRow_)] = place;
        ReadRowSayingWhere(save, row, window, kind);
        return;
    }
    // A full table: the section is read all the same (its values are checked as any other's),
    // into a row of its own, which takes the place of the lowest-ranked row when it ranks above.
    CharacterRecord candidate;
    ReadRowSayingWhere(save, candidate, window, kind);
    KeepBestRanked(std::move(candidate), place);
}

void CharacterReader::ReadRowSayingWhere(SaveLines& save, CharacterRecord& row,
                                         const SectionWindow& window,
                                         std::optional<std::string_view> kind) const {
    std::size_t badValueLine = 0;
    try {
        ReadRow(row, window, kind, badValueLine);
    } catch (Failure& failure) {
        failure.SetReason(BadValueReason(save.CandidateLineNumber(), badValueLine, row.Name));
        throw;
    }
}

void CharacterReader::ReadRow(CharacterRecord& row, const SectionWindow& window,
                              std::optional<std::string_view> kind,
                              std::size_t& badValueLine) const {
    if (kind) row.Kind = std::string(*kind);

    for (std::size_t d = 0; d < kScalarWindow; ++d) {
        if (const auto value = KeyLineValue(window[d], kNameKey, kNameTail)) {
            row.Name = std::string(*value);
        }
    }
    for (const int c : kScannedColumns) {
        if (!IsRead(settings_.columnSwitches[static_cast<std::size_t>(c)])) continue;
        const Column& column = kColumns[static_cast<std::size_t>(c)];
        for (std::size_t d = 0; d < kScalarWindow; ++d) {
            if (const auto value = KeyLineValue(window[d], column.key, kNumberTail)) {
                badValueLine = d;
                row.*column.integer = StrToInt(*value);
            }
        }
    }
    ReadSkills(settings_.skillSwitches, window, row, &badValueLine);
}

void CharacterReader::KeepBestRanked(CharacterRecord&& candidate, std::uint64_t place) {
    ++leftOut_;
    const Column* sortColumn = ColumnNamed(settings_.columnSwitches[kSortKeyLine]);
    // Unsorted, the ranking is the file's order: the first rows stay.
    if (sortColumn == nullptr) return;
    // Whether row a ranks above row b in the final order: by the sort column, ties in file order.
    const auto above = [&](int a, int b) {
        const CharacterRecord& rowA = table_[static_cast<std::size_t>(a)];
        const CharacterRecord& rowB = table_[static_cast<std::size_t>(b)];
        if (RanksAbove(*sortColumn, rowA, rowB)) return true;
        if (RanksAbove(*sortColumn, rowB, rowA)) return false;
        return fileOrder_[static_cast<std::size_t>(a)] < fileOrder_[static_cast<std::size_t>(b)];
    };
    if (lowestRankedFirst_.empty()) {
        // The sums the ranking may compare are made as the run makes them later.
        for (int r = 0; r < kCharacterCapacity; ++r) {
            CharacterRecord& row = table_[static_cast<std::size_t>(r)];
            row.SkillSum = SkillSumOf(row);
            lowestRankedFirst_.push_back(r);
        }
        std::make_heap(lowestRankedFirst_.begin(), lowestRankedFirst_.end(), above);
    }
    candidate.SkillSum = SkillSumOf(candidate);
    // The candidate comes last in file order, so only a higher value puts it above a row.
    const int lowest = lowestRankedFirst_.front();
    if (!RanksAbove(*sortColumn, candidate, table_[static_cast<std::size_t>(lowest)])) return;
    std::pop_heap(lowestRankedFirst_.begin(), lowestRankedFirst_.end(), above);
    table_[static_cast<std::size_t>(lowest)] = std::move(candidate);
    fileOrder_[static_cast<std::size_t>(lowest)] = place;
    std::push_heap(lowestRankedFirst_.begin(), lowestRankedFirst_.end(), above);
}

void CharacterReader::RestoreFileOrder() {
    // Rows that took another's place stand where it stood; the ranking keeps ties in file order.
    std::array<int, kCharacterCapacity> byPlace;
    for (int r = 0; r < kCharacterCapacity; ++r) byPlace[static_cast<std::size_t>(r)] = r;
    std::sort(byPlace.begin(), byPlace.end(), [&](int a, int b) {
        return fileOrder_[static_cast<std::size_t>(a)] < fileOrder_[static_cast<std::size_t>(b)];
    });
    std::vector<CharacterRecord> rows(kCharacterCapacity);
    for (int r = 0; r < kCharacterCapacity; ++r) {
        rows[static_cast<std::size_t>(r)] =
            std::move(table_[static_cast<std::size_t>(byPlace[static_cast<std::size_t>(r)])]);
    }
    for (int r = 0; r < kCharacterCapacity; ++r) {
        table_[static_cast<std::size_t>(r)] = std::move(rows[static_cast<std::size_t>(r)]);
        fileOrder_[static_cast<std::size_t>(r)] = static_cast<std::uint64_t>(r);
    }
}

}  // namespace tally
