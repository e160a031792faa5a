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
std::int64_t Scan(FormStorage form, const RunSettings& settings, CharacterTable& table,
                  std::int32_t& lastRow, ScanFound& found, Read&& read) {
    CharacterReader reader(table, settings, form.Memo(Area::Memo8));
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

// One read of the save on disk, seen in place where the system allows, else a block at a time.
// Returns whether it read one whole version the server had finished writing (complete says
// whether it had); a failure counts only then.
template <typename ScanSave, typename ScanBytes>
bool ReadVersion(system::File file, const std::string& name, ScanSave& scanSave,
                 ScanBytes& scanBytes, std::int64_t& leftOut, bool& complete) {
    const std::optional<system::FileStamp> before = file.Stamp();
    if (const system::FileView view = system::ViewFile(file)) {
        const auto settled = [&] {
            complete = EndsWithEndOfSave(view.Bytes());
            return complete && !view.Shortened() && StillAsRead(file, before);
        };
        try {
            leftOut = scanBytes(view.Bytes(), &view);
            return settled();
        } catch (const Failure&) {
            // A value that a writer has only begun ("STR=" before its digits), or what a writer
            // cut off and the view reads as zeros, is no fault of the save: only one met in a
            // whole file that stays as it was read is reported.
            if (settled()) throw;
            return false;
        }
    }
    SaveFileLines lines(std::move(file), name);
    const auto settled = [&] {
        complete = EndsWithEndOfSave(lines.Source(), lines.Source().Size());
        return complete && StillAsRead(lines.Source(), before);
    };
    try {
        leftOut = scanSave(lines);
        return settled();
    } catch (const Failure&) {
        if (settled()) throw;
        return false;
    }
}

}  // namespace

Failure Incomplete(const std::string& name) {
    return Failure(Message{name + " is incomplete", Russian("Файл ") + name + Russian(" неполон")},
                   "no " + std::string(kEndOfSaveHeader) + " line at the end");
}

AcceptedHeaders::AcceptedHeaders(const Extras& extras,
                                 const std::function<void(const Message&)>& warn) {
    shortForm_ = extras.On(kShortHeadersKey);
    for (const std::string_view value : extras.Values(kHeaderKey)) {
        const std::optional<HeaderSetting> header = ParseHeaderSetting(value);
        const char* why = nullptr;
        const char* russianWhy = nullptr;
        if (!header) {
            why = "no header line in brackets and its kind after a blank";
            russianWhy = "нет строки заголовка в скобках и вида после пробела";
        } else if (!IsCharacterHeader(header->line)) {
            why = "the header must be [WORLDCHAR name] or [WC name], of 64 characters at most";
            russianWhy =
                "заголовок должен быть [WORLDCHAR имя] или [WC имя], не длиннее 64 символов";
        }
        if (why != nullptr) {
            if (warn) {
                const std::string setting =
                    std::string(kExtrasFile) + ": header=" + std::string(value) + ": ";
                warn({setting + why, setting + Russian(russianWhy)});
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

// What extras.cfg needs to accept the headers passed over: the short form switched on, and a
// header line such as example (none when the short form is all they need).
struct ToAccept {
    bool shortForm = false;
    std::string example;
};

ToAccept NeededToAccept(const ScanFound& found, const AcceptedHeaders& headers) {
    ToAccept needed;
    for (const auto& [header, count] : found.skipped) {
        std::string longForm = header;
        if (!headers.ShortForm() && header.starts_with(kShortHeaderHead)) {
            needed.shortForm = true;
            longForm = std::string(kCharacterHeaderHead) + header.substr(kShortHeaderHead.size());
            if (headers.KindOf(longForm)) continue;
        }
        if (needed.example.empty()) needed.example = longForm;
    }
    return needed;
}

// The settings of extras.cfg that would accept the headers passed over.
std::string SettingsToAccept(const ScanFound& found, const AcceptedHeaders& headers) {
    const auto [shortForm, example] = NeededToAccept(found, headers);
    std::string settings = std::string(kExtrasFile) + " accepts them with ";
    if (shortForm) settings += std::string(kShortHeadersKey) + "=" + std::string(kExtrasOn);
    if (shortForm && !example.empty()) settings += " and ";
    if (!example.empty()) {
        settings += "lines such as " + std::string(kHeaderKey) + "=" + example + " <kind>";
    }
    return settings;
}

// The same two in Russian, the counts after the headers so that no noun needs its plural.
std::string RussianMostSkipped(const ScanFound& found) {
    constexpr std::size_t kNamed = 3;
    const std::size_t named = found.skipped.size() <= kNamed + 1 ? found.skipped.size() : kNamed;
    std::string list;
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) list += ", ";
        list += found.skipped[i].first + ": " + std::to_string(found.skipped[i].second);
    }
    if (found.skipped.size() == named) return list;
    std::uint64_t rest = 0;
    for (std::size_t i = named; i < found.skipped.size(); ++i) rest += found.skipped[i].second;
    return list + Russian(", прочие заголовки (") + std::to_string(found.skipped.size() - named) +
           "): " + std::to_string(rest);
}

std::string RussianSettingsToAccept(const ScanFound& found, const AcceptedHeaders& headers) {
    const auto [shortForm, example] = NeededToAccept(found, headers);
    std::string settings = std::string(kExtrasFile) + Russian(" примет их, если добавить ");
    if (shortForm) settings += std::string(kShortHeadersKey) + "=" + std::string(kExtrasOn);
    if (shortForm && !example.empty()) settings += Russian(" и ");
    if (!example.empty()) {
        settings +=
            Russian("строки вида ") + std::string(kHeaderKey) + "=" + example + Russian(" <вид>");
    }
    return settings;
}

}  // namespace

std::string RussianSkippedSectionsWarning(const ScanFound& found, const AcceptedHeaders& headers) {
    const std::uint64_t count = found.SkippedCount();
    if (count == 0) return {};
    return Russian("Не вошли в рейтинг разделы персонажей под непринятыми заголовками (") +
           std::to_string(count) + "): " + RussianMostSkipped(found) + "; " +
           RussianSettingsToAccept(found, headers);
}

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

void ReadCharacters(FormStorage form, const RunSettings& settings, CharacterTable& table,
                    std::int32_t& lastRow, ScanFound& found, SaveFileOnDisk* fromDisk,
                    std::optional<std::size_t> scanSplit) {
    found = ScanFound();
    // The header settings no run can take, said once a run.
    AcceptedHeaders(settings.extras,
                    [&](const Message& why) { form.reporter.Warn(ErrorText(why)); });
    const auto scanSave = [&](SaveLines& save) {
        return Scan(form, settings, table, lastRow, found,
                    [&](CharacterReader& reader) { reader.Read(save); });
    };
    const auto scanBytes = [&](std::string_view bytes, const system::FileView* view) {
        return Scan(form, settings, table, lastRow, found, [&](CharacterReader& reader) {
            if (scanSplit) {
                reader.ReadSplit(bytes, ScanSplitPoint(bytes, scanSplit), view);
            } else {
                reader.ReadSplit(bytes, ScanSplitPoints(bytes), view);
            }
        });
    };
    std::int64_t leftOut = 0;
    if (fromDisk == nullptr) {
        const LineList& area = form.Memo(Area::Memo3);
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
            if (ReadVersion(std::move(file), fromDisk->name, scanSave, scanBytes, leftOut,
                            complete)) {
                break;
            }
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
        form.reporter.Warn(ErrorText(Message{
            count + " left out: the ranking holds the best " + std::to_string(kCharacterCapacity),
            Russian("Не вошли в рейтинг персонажи: ") + std::to_string(leftOut) +
                Russian("; в нём только ") + std::to_string(kCharacterCapacity) +
                Russian(" лучших")}));
    }
}

CharacterReader::CharacterReader(CharacterTable& table, const RunSettings& settings,
                                 const LineList& ignoreList)
    : table_(table),
      settings_(settings),
      takeKind_(IsShown(settings.columnSwitches[kKindColumn], kColumns[kKindColumn].key)),
      headers_(settings.extras),
      best_(table, settings.columnSwitches[kSortKeyLine], &SkillSumOf, &settings.kindOrder) {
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
    if (leftOut_ > 0) best_.RestoreFileOrder();
}

void CharacterReader::ReadSplit(std::string_view bytes, std::size_t split,
                                const system::FileView* view) {
    ReadSplit(bytes, std::vector<std::size_t>{split}, view);
}

namespace {

// Where each part after the first starts: the splits within the bytes, each after the one before.
std::vector<std::size_t> PartStarts(std::size_t size, const std::vector<std::size_t>& splits) {
    std::vector<std::size_t> starts;
    for (const std::size_t split : splits) {
        if (split < size && (starts.empty() || split > starts.back())) starts.push_back(split);
    }
    return starts;
}

// A part of the save after the first, read on a thread of its own into a table of its own.
struct LaterPart {
    std::unique_ptr<CharacterTable> table = std::make_unique<CharacterTable>();
    std::unique_ptr<CharacterReader> reader;
    std::unique_ptr<SaveFileLines> lines;
    std::exception_ptr failure;
};

// Runs read(k) for each of count parts on a thread of its own, each thread with a copy of read,
// which may outlive the call. Returns false when not every thread could be had; those started are
// in threads all the same, to be joined.
template <typename Read>
bool StartThreads(std::size_t count, std::vector<std::thread>& threads, const Read& read) {
    try {
        for (std::size_t k = 0; k < count; ++k) threads.emplace_back([read, k] { read(k); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace

void CharacterReader::ReadSplit(std::string_view bytes, const std::vector<std::size_t>& splits,
                                const system::FileView* view) {
    const std::vector<std::size_t> starts = PartStarts(bytes.size(), splits);
    const auto readWhole = [&] {
        SaveFileLines all(bytes, 0, bytes.size(), view);
        Read(all);
    };
    if (starts.empty()) return readWhole();
    std::vector<LaterPart> later(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        LaterPart& part = later[k];
        part.reader = std::make_unique<CharacterReader>(*part.table, settings_, LineList());
        part.reader->ignored_ = ignored_;
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : bytes.size();
        part.lines = std::make_unique<SaveFileLines>(bytes, starts[k], end, view);
    }
    std::vector<std::thread> threads;
    const auto joinAll = [&] {
        for (std::thread& thread : threads) thread.join();
    };
    const bool started = StartThreads(later.size(), threads, [&later](std::size_t k) {
        try {
            later[k].reader->ReadPart(*later[k].lines);
        } catch (...) {
            later[k].failure = std::current_exception();
        }
    });
    if (!started) {
        // Not every thread to be had: one scan does it all.
        joinAll();
        return readWhole();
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
        std::any_of(later.begin(), later.end(), [](const LaterPart& part) { return part.failure; });
    if (failed) {
        // The rows and the error of one scan: this part's reader reads on through the other parts
        // and meets the first of their errors, after the same rows.
        SaveFileLines again(bytes, starts.front(), bytes.size(), view);
        ReadPart(again);
    } else {
        for (LaterPart& part : later) TakeRowsOf(*part.reader);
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
    if (leftOut_ == 0 && later.leftOut_ == 0 && before + after <= kCharacterCapacity) {
        for (std::size_t r = 0; r < after; ++r) {
            table_[before + r] = std::move(later.table_[r]);
            best_.Place(before + r) = placesBefore + later.best_.Place(r);
        }
        lastRow_ += static_cast<std::int32_t>(after);
        return;
    }
    leftOut_ = static_cast<std::int64_t>(accepted_) - kCharacterCapacity;
    best_.Merge(before, later.best_, after, placesBefore);
    lastRow_ = kCharacterCapacity - 1;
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
        best_.Place(static_cast<std::size_t>(lastRow_)) = place;
        ReadRowSayingWhere(save, row, window, kind);
        return;
    }
    // A full table: the section is read all the same (its values are checked as any other's),
    // into a row of its own, which takes the place of the lowest-ranked row when it ranks above.
    EmptyKeepingMemory(spare_);
    ReadRowSayingWhere(save, spare_, window, kind);
    ++leftOut_;
    best_.Offer(spare_, place);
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

}  // namespace tally
