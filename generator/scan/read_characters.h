#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/base/failure.h"
#include "common/system/system.h"
#include "common/text/line_list.h"
#include "generator/scan/save_lines.h"
#include "generator/table/character_table.h"
#include "generator/table/form_storage.h"
#include "generator/table/load_run_settings.h"
#include "generator/table/ranking.h"

namespace tally {

// The headers a run accepts and the kind each gives: the three of old, then the header lines of
// extras.cfg, and, with its short-headers=on, each of them in the short form ("[WC name]" as
// "[WORLDCHAR name]"). A header of old keeps its kind.
class AcceptedHeaders {
  public:
    // warn is told of each header setting that gives no character header, with why.
    AcceptedHeaders(const Extras& extras, const std::function<void(const Message&)>& warn);
    explicit AcceptedHeaders(const Extras& extras) : AcceptedHeaders(extras, nullptr) {}

    // The kind a line gives, or nothing when it opens no accepted section.
    std::optional<std::string_view> KindOf(std::string_view line) const;
    bool ShortForm() const { return shortForm_; }
    bool Extended() const { return shortForm_ || !headers_.empty(); }

  private:
    std::vector<std::pair<std::string, std::string>> headers_;  // the operator's: line, kind
    bool shortForm_ = false;
};

// What a scan found, for a run that ranks nobody to say why, and for one that ranks, what it
// passed over.
struct ScanFound {
    std::uint64_t accepted = 0;  // sections under an accepted header, those left out included
    std::uint64_t ignored = 0;   // of them, left out by the ignore list
    // Character sections under headers not accepted: each header with its count, most first.
    std::vector<std::pair<std::string, std::uint64_t>> skipped;
    std::uint64_t SkippedCount() const;
};
// The reason line of a run that ranks nobody: no accepted header (and which headers the save
// holds most, with the settings that would accept them), or every section under one left out by
// the ignore list.
std::string WhyNobodyRanked(const ScanFound& found, const AcceptedHeaders& headers);
// The warning of a run that passed over character sections under headers it does not accept;
// empty when it passed over none.
std::string SkippedSectionsWarning(const ScanFound& found, const AcceptedHeaders& headers);
// The same in Russian (code page 1251), for the windows' boxes.
std::string RussianSkippedSectionsWarning(const ScanFound& found, const AcceptedHeaders& headers);

// The failure of a save that stays without its last line, kEndOfSaveHeader: "<name> is
// incomplete", the reason "no [EOF] line at the end".
Failure Incomplete(const std::string& name);

// The scan of a run: the accepted character sections of the save file become rows of the table.
//
// In: the save's lines (from a text area or a file), the run's switches and the ignore list
// (ignore.txt's lines). Out: rows 0 to LastRow() of the table, in save-file order, each with the
// name, kind, stats and skills its section's windows give; the rows must be empty before (a row
// keeps every field its section does not set). Past the table's capacity the best-ranked
// sections by the sort column are kept (LeftOut() tells how many were not), still in file order.
// A value that is no number fails with StrToInt's message, its reason the number of the line that
// holds it and the name of the character read.
class CharacterReader {
  public:
    CharacterReader(CharacterTable& table, const RunSettings& settings, const LineList& ignoreList);

    void Read(SaveLines& save);
    // The same over the bytes of a save in memory, split at the start of a line, split (see
    // ScanSplitPoint; bytes.size() for none): the two parts are scanned at once, on two threads,
    // and put together in file order, so the rows, the error and what is left out are those of
    // one scan. A view the bytes belong to is told of what each part is done with.
    void ReadSplit(std::string_view bytes, std::size_t split,
                   const system::FileView* view = nullptr);
    // The same in as many parts as splits make, each scanned on a thread of its own; splits past
    // the end, or not after the one before, are passed over.
    void ReadSplit(std::string_view bytes, const std::vector<std::size_t>& splits,
                   const system::FileView* view = nullptr);

    std::int32_t LastRow() const { return lastRow_; }
    std::int64_t LeftOut() const { return leftOut_; }
    ScanFound Found() const;

  private:
    // The sections of a part of the save, after those read before; Finish ends the scan.
    void ReadPart(SaveLines& save);
    void Finish();
    // Takes the rows of a reader that read the part of the save after this one's, as if this one
    // had read on: the best-ranked past the capacity, ties in file order.
    void TakeRowsOf(CharacterReader& later);
    void ReadSection(SaveLines& save, const SectionWindow& window,
                     std::optional<std::string_view> kind);
    // The kind, the keys and the skills of an accepted section; on a bad value, the place of its
    // line in the window in badValueLine.
    void ReadRow(CharacterRecord& row, const SectionWindow& window,
                 std::optional<std::string_view> kind, std::size_t& badValueLine) const;
    // ReadRow, a bad value's failure saying where in the save it stands.
    void ReadRowSayingWhere(SaveLines& save, CharacterRecord& row, const SectionWindow& window,
                            std::optional<std::string_view> kind) const;
    CharacterTable& table_;
    const RunSettings& settings_;
    std::unordered_set<std::string_view> ignored_;
    bool takeKind_;
    std::int32_t lastRow_ = -1;
    // Accepted sections so far, how many sections the full table could not take, and which rows
    // it keeps of them, each with its place among them.
    std::uint64_t accepted_ = 0;
    std::int64_t leftOut_ = 0;
    std::uint64_t ignoredSections_ = 0;
    AcceptedHeaders headers_;
    // Looked up by the line itself: most sections of a world are creatures, counted here.
    struct HeaderHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, std::uint64_t, HeaderHash, std::equal_to<>> skipped_;
    BestRanked best_;
    // The row a section past the capacity is read into, kept so its memory serves the next one.
    CharacterRecord spare_;
};

// Saves in memory of at least this many bytes are scanned in two parts at once: below it the
// second thread costs more than it gains.
inline constexpr std::size_t kSplitScanSize = std::size_t{16} << 20;

// Where a scan splits the bytes of a save: at the start of the first line at or after at, or,
// without at, after the middle of bytes of at least kSplitScanSize; bytes.size() for no split.
std::size_t ScanSplitPoint(std::string_view bytes, std::optional<std::size_t> at = std::nullopt);
// Where a scan of the bytes of a save is split to use the cores there are: none below
// kSplitScanSize, else at the first line start after each of two to six equal shares.
std::vector<std::size_t> ScanSplitPoints(std::string_view bytes);

// The character save file as a run without a window reads it: held open since start-up or "reload
// all" opened it, and opened again for every later read.
struct SaveFileOnDisk {
    system::File held;  // empty once it was read
    std::string name;
};

// The scan step. In: the lines of Memo3, or the file fromDisk when one is given, the switches and
// the ignore list (Memo8). Out: rows 0 to lastRow, as CharacterReader gives them, and what the
// scan found. Each section's windows end at the next line that begins with "[". A save held in
// memory is scanned in two parts at once where ScanSplitPoint splits it at scanSplit, or, without
// it, in the parts ScanSplitPoints gives. A file the
// game server rewrites while it is read is read again, from empty rows, until one whole version
// was read, at most kReadAttempts times; then it fails with "<name> changed while it was read"; a
// bad value met in a file that changed meanwhile counts as such a read. So does a file whose last
// section is not kEndOfSaveHeader, which the server is still writing: when the last read still
// lacks it, the run fails with Incomplete. Tells the reporter, as a
// warning, how many characters a full table left out. On a failure lastRow is the last row taken,
// for the rows to be emptied.
void ReadCharacters(FormStorage form, const RunSettings& settings, CharacterTable& table,
                    std::int32_t& lastRow, ScanFound& found, SaveFileOnDisk* fromDisk,
                    std::optional<std::size_t> scanSplit);

}  // namespace tally
