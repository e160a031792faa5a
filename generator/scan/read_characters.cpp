// The scan of a run: accepted character sections of the save file become rows of the table.
#include "generator/scan/read_characters.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/text/numbers.h"
#include "common/text/text_file.h"
#include "generator/pages/page_writer.h"
#include "generator/scan/key_line.h"
#include "generator/scan/skill_scores.h"
#include "generator/table/columns.h"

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

// An empty row that keeps the memory its texts had, for the next section's.
void EmptyKeepingMemory(CharacterRecord& row) {
    std::string name = std::move(row.Name);
    std::string kind = std::move(row.Kind);
    row = CharacterRecord();
    name.clear();
    kind.clear();
    row.Name = std::move(name);
    row.Kind = std::move(kind);
}

}  // namespace

std::size_t ScanSplitPoint(std::string_view bytes, std::optional<std::size_t> at) {
    if (!at) {
        if (bytes.size() < kSplitScanSize) return bytes.size();
        at = bytes.size() / 2;
    }
    for (std::size_t i = std::min(*at, bytes.size()); i < bytes.size(); ++i) {
        if (i == 0) return 0;
        // A line starts after an LF, and after a CR that no LF follows.
        const char before = bytes[i - 1];
        if (before == '\n' || (before == '\r' && bytes[i] != '\n')) return i;
    }
    return bytes.size();
}

std::vector<std::size_t> ScanSplitPoints(std::string_view bytes) {
    if (bytes.size() < kSplitScanSize) return {};
    // A part below this costs its thread more than it saves; past six parts the scan gains little
    // more (it waits on the memory), and each part holds up to two MiB of the file in memory.
    constexpr std::size_t kLeastPart = std::size_t{8} << 20;
    constexpr std::size_t kMostParts = 6;
    const std::size_t cores = std::max(std::thread::hardware_concurrency(), 2U);
    const std::size_t parts =
        std::max<std::size_t>(2, std::min({cores, kMostParts, bytes.size() / kLeastPart}));
    std::vector<std::size_t> splits;
    for (std::size_t k = 1; k < parts; ++k) {
        splits.push_back(ScanSplitPoint(bytes, bytes.size() / parts * k));
    }
    return splits;
}

namespace {

// The scan over the lines of the save file, wherever they are held. Returns how many characters
// the full table left out; on a failure lastRow is the last row taken, for the rows to be emptied
// as any failed run's.
template <typename Read>
std::int64_t Scan(FormStorage window, const RunSettings& settings, CharacterTable& table,
                  std::int32_t& lastRow, ScanFound& found, Read&& read) {
    CharacterReader reader(table, settings, window.Memo(Area::Memo8));
    try {
        read(reader);
    } catch (...) {
        lastRow = reader.LastRow();
        throw;
    }
    lastRow = reader.LastRow();
    found = reader.Found();
    return reader.LeftOut();
}

}  // namespace

Failure Incomplete(const std::string& name) {
    return Failure(name + " is incomplete",
                   "no " + std::string(kEndOfSaveHeader) + " line at the end");
}

AcceptedHeaders::AcceptedHeaders(const Extras& extras,
                                 const std::function<void(const std::string&)>& warn) {
    shortForm_ = extras.On(kShortHeadersKey);
    for (const std::string_view value : extras.Values(kHeaderKey)) {
        const std::optional<HeaderSetting> header = ParseHeaderSetting(value);
        const char* why = nullptr;
        if (!header) {
            why = "no header line in brackets and its kind after a blank";
        } else if (!IsCharacterHeader(header->line)) {
            why = "the header must be [WORLDCHAR name] or [WC name], of 64 characters at most";
        }
        if (why != nullptr) {
            if (warn) {
                warn(std::string(kExtrasFile) + ": header=" + std::string(value) + ": " + why);
            }
            continue;
        }
        headers_.emplace_back(header->line, header->kind);
    }
}

std::optional<std::string_view> AcceptedHeaders::KindOf(std::string_view line) const {
    for (const AcceptedHeader& header : kAcceptedHeaders) {
        if (line == header.line) return header.kind;
    }
    for (const auto& [header, kind] : headers_) {
        if (line == header) return kind;
    }
    if (!shortForm_ || !line.starts_with(kShortHeaderHead)) return std::nullopt;
    // The short form of a long one: the same name after the other head.
    const std::string_view name = line.substr(kShortHeaderHead.size());
    const auto isLongFormOf = [&](std::string_view header) {
        return header.starts_with(kCharacterHeaderHead) &&
               header.substr(kCharacterHeaderHead.size()) == name;
    };
    for (const AcceptedHeader& header : kAcceptedHeaders) {
        if (isLongFormOf(header.line)) return header.kind;
    }
    for (const auto& [header, kind] : headers_) {
        if (isLongFormOf(header)) return kind;
    }
    return std::nullopt;
}

std::uint64_t ScanFound::SkippedCount() const {
    std::uint64_t count = 0;
    for (const auto& [header, sections] : skipped) count += sections;
    return count;
}

namespace {

// The headers passed over most, with their counts: "49 [WC c_man] and 16 [WORLDCHAR c_elf_male]
// sections", or, past four headers, "..., 1 [WC c_orc] and 5 sections under 3 other headers".
std::string MostSkipped(const ScanFound& found) {
    constexpr std::size_t kNamed = 3;
    const std::size_t named = found.skipped.size() <= kNamed + 1 ? found.skipped.size() : kNamed;
    const auto sections = [](std::uint64_t count) {
        return count == 1 ? std::string(" section") : std::string(" sections");
    };
    std::string list;
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) list += i + 1 < named || found.skipped.size() > named ? ", " : " and ";
        list += std::to_string(found.skipped[i].second) + " " + found.skipped[i].first;
    }
    if (found.skipped.size() == named) return list + sections(found.SkippedCount());
    std::uint64_t rest = 0;
    for (std::size_t i = named; i < found.skipped.size(); ++i) rest += found.skipped[i].second;
    return list + " and " + std::to_string(rest) + sections(rest) + " under " +
           std::to_string(found.skipped.size() - named) + " other headers";
}

// The settings of extras.cfg that would accept the headers passed over.
std::string SettingsToAccept(const ScanFound& found, const AcceptedHeaders& headers) {
    bool shortForm = false;
    std::string example;
    for (const auto& [header, count] : found.skipped) {
        std::string longForm = header;
        if (!headers.ShortForm() && header.starts_with(kShortHeaderHead)) {
            shortForm = true;
            longForm = std::string(kCharacterHeaderHead) + header.substr(kShortHeaderHead.size());
            if (headers.KindOf(longForm)) continue;
        }
        if (example.empty()) example = longForm;
    }
    std::string settings = std::string(kExtrasFile) + " accepts them with ";
    if (shortForm) settings += std::string(kShortHeadersKey) + "=" + std::string(kExtrasOn);
    if (shortForm && !example.empty()) settings += " and ";
    if (!example.empty()) {
        settings += "lines such as " + std::string(kHeaderKey) + "=" + example + " <kind>";
    }
    return settings;
}

}  // namespace

std::string SkippedSectionsWarning(const ScanFound& found, const AcceptedHeaders& headers) {
    const std::uint64_t count = found.SkippedCount();
    if (count == 0) return {};
    return (count == 1 ? std::string("1 character section was")
                       : std::to_string(count) + " character sections were") +
           " not ranked, under headers not accepted: " + MostSkipped(found) + "; " +
           SettingsToAccept(found, headers);
}

std::string WhyNobodyRanked(const ScanFound& found, const AcceptedHeaders& headers) {
    if (found.accepted == 0 && !found.skipped.empty()) {
        return "no accepted header; the save has " + MostSkipped(found) + "; " +
               SettingsToAccept(found, headers);
    }
    if (found.accepted == 0) {
        std::string reason = "no character section: no line of the save is";
        for (std::size_t i = 0; i < kAcceptedHeaders.size(); ++i) {
            reason += i == 0 ? " " : i + 1 < kAcceptedHeaders.size() ? ", " : " or ";
            reason += kAcceptedHeaders[i].line;
        }
        if (headers.Extended()) reason += " or a header " + std::string(kExtrasFile) + " accepts";
        return reason;
    }
    return (found.accepted == 1
                ? std::string("1 character section, left out")
                : std::to_string(found.accepted) + " character sections, all left out") +
           " by " + kIgnoreFile;
}

void ReadCharacters(FormStorage window, const RunSettings& settings, CharacterTable& table,
                    std::int32_t& lastRow, ScanFound& found, SaveFileOnDisk* fromDisk,
                    std::optional<std::size_t> scanSplit) {
    found = ScanFound();
    // The header settings no run can take, said once a run.
    AcceptedHeaders(settings.extras,
                    [&](const std::string& why) { window.reporter.ShowWarning(ErrorText(why)); });
    const auto scanSave = [&](SaveLines& save) {
        return Scan(window, settings, table, lastRow, found,
                    [&](CharacterReader& reader) { reader.Read(save); });
    };
    const auto scanBytes = [&](std::string_view bytes, const system::FileView* view) {
        return Scan(window, settings, table, lastRow, found, [&](CharacterReader& reader) {
            if (scanSplit) {
                reader.ReadSplit(bytes, ScanSplitPoint(bytes, scanSplit), view);
            } else {
                reader.ReadSplit(bytes, ScanSplitPoints(bytes), view);
            }
        });
    };
    std::int64_t leftOut = 0;
    if (fromDisk == nullptr) {
        const LineList& area = window.Memo(Area::Memo3);
        if (const std::optional<std::string_view> bytes = area.LoadedBytes()) {
            leftOut = scanBytes(*bytes, nullptr);
        } else {
            LineListSaveLines lines(area);
            leftOut = scanSave(lines);
        }
    } else {
        // The game server may rewrite the file in place while it is read: a scan counts only when
        // it read one whole version of it, and one the server had finished writing.
        bool complete = true;
        for (int attempt = 1;; ++attempt) {
            // The file held open since start-up is read first; a later read opens it again.
            system::File file =
                fromDisk->held ? std::move(fromDisk->held) : OpenFileForReading(fromDisk->name);
            const std::optional<system::FileStamp> before = file.Stamp();
            bool whole = false;
            // Seen in place where the system allows, else read a block at a time.
            if (const system::FileView view = system::ViewFile(file)) {
                const auto settled = [&] {
                    complete = EndsWithEndOfSave(view.Bytes());
                    return complete && !view.Shortened() && StillAsRead(file, before);
                };
                try {
                    leftOut = scanBytes(view.Bytes(), &view);
                    whole = settled();
                } catch (const Failure&) {
                    // A value that a writer has only begun ("STR=" before its digits), or what a
                    // writer cut off and the view reads as zeros, is no fault of the save: only
                    // one met in a whole file that stays as it was read is reported.
                    if (settled()) throw;
                }
            } else {
                SaveFileLines lines(std::move(file), fromDisk->name);
                const auto settled = [&] {
                    complete = EndsWithEndOfSave(lines.Source(), lines.Source().Size());
                    return complete && StillAsRead(lines.Source(), before);
                };
                try {
                    leftOut = scanSave(lines);
                    whole = settled();
                } catch (const Failure&) {
                    if (settled()) throw;
                }
            }
            if (whole) break;
            if (attempt == kReadAttempts) {
                throw complete ? ChangedWhileRead(fromDisk->name) : Incomplete(fromDisk->name);
            }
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
      takeKind_(IsShown(settings.columnSwitches[kKindColumn], kColumns[kKindColumn].key)),
      headers_(settings.extras) {
    for (std::size_t i = 0; i < ignoreList.Count(); ++i) ignored_.insert(ignoreList.Line(i));
}

ScanFound CharacterReader::Found() const {
    ScanFound found{accepted_ + ignoredSections_, ignoredSections_, {}};
    found.skipped.assign(skipped_.begin(), skipped_.end());
    std::sort(found.skipped.begin(), found.skipped.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return found;
}

void CharacterReader::Read(SaveLines& save) {
    ReadPart(save);
    Finish();
}

void CharacterReader::ReadPart(SaveLines& save) {
    SectionWindow window;
    while (const std::optional<std::string_view> line = save.NextCandidate()) {
        const std::optional<std::string_view> kind = headers_.KindOf(*line);
        if (!kind) {
            if (IsCharacterHeader(*line)) {
                const auto known = skipped_.find(*line);
                if (known != skipped_.end()) {
                    ++known->second;
                } else {
                    skipped_.emplace(*line, 1);
                }
            }
            continue;
        }
        save.Window(window);
        // What follows the next header is another section's: a player's mount or pet.
        EndWindowAtNextSection(window);
        ReadSection(save, window, takeKind_ ? kind : std::optional<std::string_view>());
    }
}

void CharacterReader::Finish() {
    if (leftOut_ > 0) RestoreFileOrder();
}

void CharacterReader::ReadSplit(std::string_view bytes, std::size_t split,
                                const system::FileView* view) {
    ReadSplit(bytes, std::vector<std::size_t>{split}, view);
}

void CharacterReader::ReadSplit(std::string_view bytes, const std::vector<std::size_t>& splits,
                                const system::FileView* view) {
    // Where each part after the first starts.
    std::vector<std::size_t> starts;
    for (const std::size_t split : splits) {
        if (split < bytes.size() && (starts.empty() || split > starts.back())) {
            starts.push_back(split);
        }
    }
    if (starts.empty()) {
        SaveFileLines all(bytes, 0, bytes.size(), view);
        return Read(all);
    }
    struct Part {
        std::unique_ptr<CharacterTable> table = std::make_unique<CharacterTable>();
        std::unique_ptr<CharacterReader> reader;
        std::unique_ptr<SaveFileLines> lines;
        std::exception_ptr failure;
    };
    std::vector<Part> later(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        Part& part = later[k];
        part.reader = std::make_unique<CharacterReader>(*part.table, settings_, LineList());
        part.reader->ignored_ = ignored_;
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : bytes.size();
        part.lines = std::make_unique<SaveFileLines>(bytes, starts[k], end, view);
    }
    std::vector<std::thread> threads;
    const auto joinAll = [&] {
        for (std::thread& thread : threads) thread.join();
    };
    try {
        for (Part& part : later) {
            threads.emplace_back([&part] {
                try {
                    part.reader->ReadPart(*part.lines);
                } catch (...) {
                    part.failure = std::current_exception();
                }
            });
        }
    } catch (const std::system_error&) {
        // Not every thread to be had: one scan does it all.
        joinAll();
        SaveFileLines all(bytes, 0, bytes.size(), view);
        return Read(all);
    }
    SaveFileLines first(bytes, 0, starts.front(), view);
    try {
        ReadPart(first);
    } catch (...) {
        // The first error in file order is this part's, whatever the other parts met.
        joinAll();
        throw;
    }
    joinAll();
    const bool failed =
        std::any_of(later.begin(), later.end(), [](const Part& part) { return part.failure; });
    if (failed) {
        // The rows and the error of one scan: this part's reader reads on through the other parts
        // and meets the first of their errors, after the same rows.
        SaveFileLines again(bytes, starts.front(), bytes.size(), view);
        ReadPart(again);
    } else {
        for (Part& part : later) TakeRowsOf(*part.reader);
    }
    Finish();
}

void CharacterReader::TakeRowsOf(CharacterReader& later) {
    const std::uint64_t placesBefore = accepted_;
    accepted_ += later.accepted_;
    ignoredSections_ += later.ignoredSections_;
    for (const auto& [header, count] : later.skipped_) skipped_[header] += count;
    const auto before = static_cast<std::size_t>(lastRow_ + 1);
    const auto after = static_cast<std::size_t>(later.lastRow_ + 1);
    constexpr auto kCapacity = static_cast<std::size_t>(kCharacterCapacity);
    if (leftOut_ == 0 && later.leftOut_ == 0 && before + after <= kCapacity) {
        for (std::size_t r = 0; r < after; ++r) {
            table_[before + r] = std::move(later.table_[r]);
            fileOrder_[before + r] = placesBefore + later.fileOrder_[r];
        }
        lastRow_ += static_cast<std::int32_t>(after);
        return;
    }
    // Past the capacity the table keeps the best-ranked of all sections, which are among the
    // best-ranked of either part; unsorted, the first ones.
    leftOut_ = static_cast<std::int64_t>(accepted_) - kCharacterCapacity;
    struct Kept {
        CharacterRecord* row;
        std::uint64_t place;
    };
    std::vector<Kept> kept;
    kept.reserve(before + after);
    for (std::size_t r = 0; r < before; ++r) kept.push_back({&table_[r], fileOrder_[r]});
    for (std::size_t r = 0; r < after; ++r) {
        kept.push_back({&later.table_[r], placesBefore + later.fileOrder_[r]});
    }
    const auto inFileOrder = [](const Kept& a, const Kept& b) { return a.place < b.place; };
    if (const Column* sortColumn = ColumnNamed(settings_.columnSwitches[kSortKeyLine])) {
        // The sums the ranking may compare, made as one scan makes them for every row it ranks.
        for (const Kept& k : kept) k.row->SkillSum = SkillSumOf(*k.row);
        std::nth_element(kept.begin(), kept.begin() + kCharacterCapacity, kept.end(),
                         [&](const Kept& a, const Kept& b) {
                             if (RanksAbove(*sortColumn, *a.row, *b.row, &settings_.kindOrder))
                                 return true;
                             if (RanksAbove(*sortColumn, *b.row, *a.row, &settings_.kindOrder))
                                 return false;
                             return a.place < b.place;
                         });
    } else {
        std::sort(kept.begin(), kept.end(), inFileOrder);
    }
    kept.resize(kCapacity);
    std::sort(kept.begin(), kept.end(), inFileOrder);
    std::vector<CharacterRecord> rows;
    rows.reserve(kCapacity);
    for (const Kept& k : kept) rows.push_back(std::move(*k.row));
    for (std::size_t r = 0; r < kCapacity; ++r) {
        table_[r] = std::move(rows[r]);
        fileOrder_[r] = kept[r].place;
    }
    lastRow_ = kCharacterCapacity - 1;
    lowestRankedFirst_.clear();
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
    if (!ignored_.empty() && ignored_.count(nameText) != 0) {
        ++ignoredSections_;
        return;
    }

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
    EmptyKeepingMemory(spare_);
    ReadRowSayingWhere(save, spare_, window, kind);
    KeepBestRanked(place);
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
    if (kind) row.Kind.assign(*kind);

    for (std::size_t d = 0; d < kScalarWindow; ++d) {
        if (const auto value = KeyLineValue(window[d], kNameKey, kNameTail)) {
            row.Name.assign(*value);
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

void CharacterReader::KeepBestRanked(std::uint64_t place) {
    CharacterRecord& candidate = spare_;
    ++leftOut_;
    const Column* sortColumn = ColumnNamed(settings_.columnSwitches[kSortKeyLine]);
    // Unsorted, the ranking is the file's order: the first rows stay.
    if (sortColumn == nullptr) return;
    // Whether row a ranks above row b in the final order: by the sort column, ties in file order.
    const auto above = [&](int a, int b) {
        const CharacterRecord& rowA = table_[static_cast<std::size_t>(a)];
        const CharacterRecord& rowB = table_[static_cast<std::size_t>(b)];
        if (RanksAbove(*sortColumn, rowA, rowB, &settings_.kindOrder)) return true;
        if (RanksAbove(*sortColumn, rowB, rowA, &settings_.kindOrder)) return false;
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
    if (!RanksAbove(*sortColumn, candidate, table_[static_cast<std::size_t>(lowest)],
                    &settings_.kindOrder)) {
        return;
    }
    std::pop_heap(lowestRankedFirst_.begin(), lowestRankedFirst_.end(), above);
    std::swap(table_[static_cast<std::size_t>(lowest)], candidate);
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
    const std::array<std::uint64_t, kCharacterCapacity> places = fileOrder_;
    for (int r = 0; r < kCharacterCapacity; ++r) {
        const auto at = static_cast<std::size_t>(r);
        table_[at] = std::move(rows[at]);
        fileOrder_[at] = places[static_cast<std::size_t>(byPlace[at])];
    }
}

}  // namespace tally
