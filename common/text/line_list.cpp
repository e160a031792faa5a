/*
 * Splits bytes into lines at CR, LF or CR LF and edits them as a sequence of runs, a run being a
 * span of lines in shared loaded bytes or of strings the list owns. The reader fills one buffer
 * through Room and Commit, then Finish hands it to a list. Edits that cut or move runs go through
 * Splice, whose callers look after the longest length and the final-break flag. ReplaceRange works
 * out its joins, copies and lengths before Splice, because Splice invalidates the views they rest
 * on.
 */
#include "common/text/line_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "common/base/byte_scan.h"

namespace tally {

namespace {

#ifdef TALLY_HAVE_SSE2
// One bit for each CR or LF among the sixteen bytes at bytes.
unsigned BreakMask(const char* bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')))));
}
#endif

// Calls found(position) for every CR and LF in bytes, in order. Save files are mostly short lines,
// so this runs sixteen bytes at a time where the processor allows.
template <typename Found>
void ForEachBreakByte(const char* bytes, std::size_t size, Found&& found) {
    std::size_t i = 0;
#ifdef TALLY_HAVE_SSE2
    for (; i + 16 <= size; i += 16) {
        for (unsigned mask = BreakMask(bytes + i); mask != 0;) {
            const int bit = LowestSetBit(mask);
            found(i + static_cast<std::size_t>(bit));
            // Clears the lowest set bit, so the next round finds the next break: mask 10010 in
            // binary gives bit 1, then 10000 gives bit 4.
            mask &= mask - 1;
        }
    }
#endif
    // The fewer than sixteen bytes left over are taken singly, so no load reads past size; without
    // SSE2 this loop does all the work.
    for (; i < size; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') found(i);
    }
}

}  // namespace

// A block is loaded only while its sixteen bytes lie before to, so nothing at or after to is read.
// Split takes a result equal to to as a last line without a break.
std::size_t FindLineBreak(const char* bytes, std::size_t from, std::size_t to) {
    std::size_t i = from;
#ifdef TALLY_HAVE_SSE2
    for (; i + 16 <= to; i += 16) {
        const unsigned mask = BreakMask(bytes + i);
        if (mask != 0) return i + static_cast<std::size_t>(LowestSetBit(mask));
    }
#endif
    for (; i < to; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') return i;
    }
    return to;
}

namespace {

// Starts at 1 because a fresh SplitBlock has serial 0, which must match no source.
std::atomic<std::uint64_t> nextSourceSerial{1};

}  // namespace

LineListReader::LineListReader(std::size_t expectedSize) {
    // The extra byte keeps the capacity above zero for an empty text and leaves room free after
    // exactly expectedSize bytes.
    capacity_ = expectedSize + 1;
    buffer_ = AllocateLargeBuffer(capacity_);
    // Save files are mostly short lines; reserving for more block starts than such a file needs
    // spares the list any regrowth.
    blockStarts_.reserve(expectedSize / (6 * LineList::kBlockLines) + 16);
    blockLongest_.reserve(blockStarts_.capacity());
}

LineListReader::~LineListReader() = default;

// With 101 bytes of capacity and 100 committed, Room(50) finds 1 free and grows to max(202, 150) =
// 202. Growing carries over committed bytes only, so pointers from earlier calls die and
// uncommitted writes are lost.
char* LineListReader::Room(std::size_t size) {
    if (capacity_ - size_ < size) {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + size);
        LargeBuffer grown = AllocateLargeBuffer(capacity);
        std::memcpy(grown.get(), buffer_.get(), size_);
        buffer_ = std::move(grown);
        capacity_ = capacity;
    }
    return buffer_.get() + size_;
}

void LineListReader::AddLine(std::size_t end) {
    if (lines_ % LineList::kBlockLines == 0) {
        blockStarts_.push_back(lineStart_);
        blockLongest_.push_back(0);
    }
    ++lines_;
    const std::size_t length = end - lineStart_;
    blockLongest_.back() = std::max(blockLongest_.back(), length);
    longest_ = std::max(longest_, length);
}

// The state kept between calls lets a line or a CR LF pair straddle two pieces. After "a\r" the
// line ends at 1 and lineStart_ is 2; when "\nb" follows, the LF at 2 only moves lineStart_ to 3,
// and "b" stays open.
void LineListReader::Commit(std::size_t size) {
    const char* data = buffer_.get();
    const std::size_t from = size_;
    size_ += size;
    ForEachBreakByte(data + from, size, [&](std::size_t at) {
        at += from;
        if (skipLf_) {
            skipLf_ = false;
            // The next break found may lie far past the CR, so an LF is its partner only directly
            // after it. In "\r\r\n" the second CR ends an empty line and sets the flag again for
            // the LF.
            if (at == lineStart_ && data[at] == '\n') {
                lineStart_ = at + 1;
                return;
            }
        }
        AddLine(at);
        lineStart_ = at + 1;
        skipLf_ = data[at] == '\r';
    });
}

// Bytes after the last break become a line of their own: "a\r\nb" gives two lines and no final
// break. An empty text gets no source and equals a new list. The buffer and block tables are moved
// out, so the reader is spent afterwards.
LineList LineListReader::Finish() {
    LineList list;
    if (lineStart_ < size_) {
        AddLine(size_);
        list.endsWithBreak_ = false;
    }
    if (lines_ > 0) {
        auto source = std::make_shared<LineList::Source>();
        source->bytes = std::move(buffer_);
        source->size = size_;
        source->lines = lines_;
        source->blockStarts = std::move(blockStarts_);
        source->blockLongest = std::move(blockLongest_);
        // Relaxed order is enough: the addition is atomic, so serials differ across threads, and
        // no other data is published through it.
        source->serial = nextSourceSerial.fetch_add(1, std::memory_order_relaxed);
        list.runs_.push_back({std::move(source), 0, lines_});
        list.runStarts_.push_back(0);
    }
    list.count_ = lines_;
    list.longest_ = longest_;
    list.longestKnown_ = true;
    return list;
}

LineList LineList::FromBytes(std::string bytes) {
    LineListReader reader(bytes.size());
    std::memcpy(reader.Room(bytes.size()), bytes.data(), bytes.size());
    reader.Commit(bytes.size());
    return reader.Finish();
}

// Leaves split_ empty, so the copy splits its own blocks when read. Loaded bytes are shared
// through the runs; owned strings are duplicated.
LineList::LineList(const LineList& other)
    : runs_(other.runs_),
      runStarts_(other.runStarts_),
      count_(other.count_),
      owned_(other.owned_),
      ownedInRuns_(other.ownedInRuns_),
      endsWithBreak_(other.endsWithBreak_),
      longest_(other.longest_),
      longestKnown_(other.longestKnown_) {}

LineList& LineList::operator=(const LineList& other) {
    // Copying into a temporary first leaves this list unchanged if the copy throws.
    if (this != &other) *this = LineList(other);
    return *this;
}

LineList& LineList::operator=(LineList&& other) noexcept {
    if (this == &other) return *this;
    // Split blocks can move along, as they are keyed by source serial and hold offsets rather than
    // pointers.
    split_ = std::move(other.split_);
    runs_ = std::move(other.runs_);
    runStarts_ = std::move(other.runStarts_);
    count_ = std::exchange(other.count_, 0);
    owned_ = std::move(other.owned_);
    ownedInRuns_ = std::exchange(other.ownedInRuns_, 0);
    endsWithBreak_ = std::exchange(other.endsWithBreak_, true);
    longest_ = std::exchange(other.longest_, 0);
    longestKnown_ = std::exchange(other.longestKnown_, true);
    // A moved-from vector is only promised to be valid, not empty, so these calls make it agree
    // with the zero count.
    other.runs_.clear();
    other.runStarts_.clear();
    other.owned_.clear();
    return *this;
}

// Works as a small cache with one possible slot per block: serial 1, block 6 goes to slot 7 % 4 =
// 3. Neighbouring blocks get different slots. The reference holds until another block takes the
// slot, but views made from it point into the source's bytes and outlast that.
const LineList::SplitBlock& LineList::Split(const Source& source, std::size_t block) const {
    if (!split_) split_ = std::make_unique<std::array<SplitBlock, kSplitBlocksKept>>();
    SplitBlock& split = (*split_)[(block + source.serial) % kSplitBlocksKept];
    if (split.serial == source.serial && split.block == block) return split;
    const char* data = source.bytes.get();
    const std::size_t first = block * kBlockLines;
    split.lines = std::min(kBlockLines, source.lines - first);
    std::size_t at = source.blockStarts[block];
    for (std::size_t k = 0; k < split.lines; ++k) {
        const std::size_t end = FindLineBreak(data, at, source.size);
        split.start[k] = at;
        split.length[k] = end - at;
        at = source.AfterBreak(end);
    }
    split.serial = source.serial;
    split.block = block;
    return split;
}

std::string_view LineList::LoadedLine(const Source& source, std::size_t number) const {
    const SplitBlock& split = Split(source, number / kBlockLines);
    const std::size_t k = number % kBlockLines;
    return std::string_view(source.bytes.get() + split.start[k], split.length[k]);
}

std::size_t LineList::RunOf(std::size_t i) const {
    if (runs_.size() == 1) return 0;
    return static_cast<std::size_t>(std::upper_bound(runStarts_.begin(), runStarts_.end(), i) -
                                    runStarts_.begin()) -
           1;
}

std::string_view LineList::Line(std::size_t i) const {
    if (i >= count_) return {};
    const std::size_t r = RunOf(i);
    const Run& run = runs_[r];
    const std::size_t k = run.first + (i - runStarts_[r]);
    return run.source ? LoadedLine(*run.source, k) : std::string_view(owned_[k]);
}

std::size_t LineList::LongestLine() const {
    if (longestKnown_) return longest_;
    // Whole blocks of loaded lines by the longest line noted for each when they were loaded; only
    // the lines of blocks a run cuts, and the lines kept apart, are measured.
    std::size_t longest = 0;
    for (const Run& run : runs_) {
        if (!run.source) {
            for (std::size_t k = 0; k < run.count; ++k) {
                longest = std::max(longest, owned_[run.first + k].size());
            }
            continue;
        }
        const Source& source = *run.source;
        const std::size_t end = run.first + run.count;
        for (std::size_t line = run.first; line < end;) {
            if (line % kBlockLines == 0 && line + kBlockLines <= end) {
                longest = std::max(longest, source.blockLongest[line / kBlockLines]);
                line += kBlockLines;
            } else {
                longest = std::max(longest, LoadedLine(source, line).size());
                ++line;
            }
        }
    }
    longest_ = longest;
    longestKnown_ = true;
    return longest_;
}

std::optional<std::string_view> LineList::LoadedBytes() const {
    if (count_ == 0) return std::string_view();
    if (runs_.size() != 1 || !runs_.front().source) return std::nullopt;
    const Run& run = runs_.front();
    // Undoing an edit can satisfy this again, because MergeRuns joins the pieces back into one run
    // over the whole source.
    if (run.first != 0 || run.count != run.source->lines) return std::nullopt;
    return std::string_view(run.source->bytes.get(), run.source->size);
}

std::size_t LineList::CutAt(std::size_t i) {
    if (i >= count_) return runs_.size();
    const std::size_t r = RunOf(i);
    if (runStarts_[r] == i) return r;
    const std::size_t head = i - runStarts_[r];
    Run tail{runs_[r].source, runs_[r].first + head, runs_[r].count - head};
    runs_[r].count = head;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(tail));
    runStarts_.insert(runStarts_.begin() + static_cast<std::ptrdiff_t>(r + 1), i);
    return r + 1;
}

// The starts before fromRun must already be right, since each new start builds on the one before.
void LineList::Renumber(std::size_t fromRun) {
    runStarts_.resize(runs_.size());
    for (std::size_t r = fromRun; r < runs_.size(); ++r) {
        runStarts_[r] = r == 0 ? 0 : runStarts_[r - 1] + runs_[r - 1].count;
    }
}

// Two owned runs both have a null source, so they merge by the same test as loaded ones. After a
// merge r stays put, to try the run that moved up. The starts are left stale for the caller to
// mend.
void LineList::MergeRuns(std::size_t first, std::size_t last) {
    last = std::min(last, runs_.size() == 0 ? 0 : runs_.size() - 1);
    for (std::size_t r = first; r < last;) {
        Run& run = runs_[r];
        const Run& next = runs_[r + 1];
        if (run.source == next.source && run.first + run.count == next.first) {
            run.count += next.count;
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1));
            --last;
        } else {
            ++r;
        }
    }
}

// Moves the strings still in use together in run order and drops the freed slots. Views of owned
// lines do not survive this.
void LineList::CompactOwned() {
    std::vector<std::string> compact;
    compact.reserve(ownedInRuns_);
    for (Run& run : runs_) {
        if (run.source) continue;
        const std::size_t first = compact.size();
        for (std::size_t k = 0; k < run.count; ++k) {
            compact.push_back(std::move(owned_[run.first + k]));
        }
        run.first = first;
    }
    owned_ = std::move(compact);
}

// A loaded run is shared, while owned strings are moved out, leaving hollow slots in from for
// Splice to free. Only the newest pair can merge, so trimming runStarts_ to the run count is
// enough to keep it right.
void LineList::TakeRun(LineList& from, std::size_t r) {
    Run run = from.runs_[r];
    if (!run.source) {
        const std::size_t first = owned_.size();
        for (std::size_t k = 0; k < run.count; ++k) {
            owned_.push_back(std::move(from.owned_[run.first + k]));
        }
        ownedInRuns_ += run.count;
        run.first = first;
    }
    runStarts_.push_back(count_);
    count_ += run.count;
    runs_.push_back(std::move(run));
    if (runs_.size() > 1) {
        MergeRuns(runs_.size() - 2, runs_.size() - 1);
        runStarts_.resize(runs_.size());
    }
    longestKnown_ = false;  // worked out when asked
}

void LineList::Splice(std::size_t at, std::size_t removed, LineList inserted,
                      LineList* removedInto) {
    const std::size_t from = CutAt(at);
    // The second cut falls at or after the first, so the index in from stays correct.
    const std::size_t to = CutAt(at + removed);
    for (std::size_t r = from; r < to; ++r) {
        if (removedInto) removedInto->TakeRun(*this, r);
    }
    // Going backwards lets neighbouring runs at the end of owned_ be trimmed one after another;
    // going forwards would leave the earlier one as a hole.
    for (std::size_t r = to; r-- > from;) {
        const Run& run = runs_[r];
        if (run.source) continue;
        ownedInRuns_ -= run.count;
        if (run.first + run.count == owned_.size()) {
            owned_.resize(run.first);  // the last lines kept apart: their slots are reused
        } else {
            for (std::size_t k = 0; k < run.count; ++k) std::string().swap(owned_[run.first + k]);
        }
    }
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(from),
                runs_.begin() + static_cast<std::ptrdiff_t>(to));
    count_ -= removed;

    std::vector<Run> added;
    added.reserve(inserted.runs_.size());
    for (Run& run : inserted.runs_) {
        if (run.source) {
            added.push_back(std::move(run));
            continue;
        }
        // Owned lines get new indices at the end of owned_, as their old ones refer to the
        // inserted list's own storage.
        const std::size_t first = owned_.size();
        for (std::size_t k = 0; k < run.count; ++k) {
            owned_.push_back(std::move(inserted.owned_[run.first + k]));
        }
        ownedInRuns_ += run.count;
        added.push_back({nullptr, first, run.count});
    }
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(from),
                 std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    count_ += inserted.count_;
    // Typing on at the end of the last edit, or lines put back beside the ones they were loaded
    // with, continue the run before them.
    const std::size_t first = from > 0 ? from - 1 : 0;
    // Covers the seams on both sides of the added runs; runs further away did not change
    // neighbours.
    MergeRuns(first, from + added.size());
    Renumber(first);
    // Holes must outnumber the lines in use by more than 64 before compacting, which spreads its
    // cost over many edits: with 10 lines in use it waits for 85 slots.
    if (owned_.size() > 2 * ownedInRuns_ + 64) CompactOwned();
}

void LineList::Splice(std::size_t at, std::size_t removed, std::vector<std::string> copies) {
    LineList inserted;
    inserted.count_ = copies.size();
    inserted.ownedInRuns_ = copies.size();
    // An empty run would break RunOf, so no copies means no run. The run starts can stay unset
    // because Splice does not read them from the inserted list.
    if (!copies.empty()) inserted.runs_.push_back({nullptr, 0, copies.size()});
    inserted.owned_ = std::move(copies);
    Splice(at, removed, std::move(inserted), nullptr);
}

void LineList::Clear() { *this = LineList(); }

void LineList::Add(std::string_view text) {
    if (longestKnown_) longest_ = std::max(longest_, text.size());
    // When the last run ends exactly at the end of owned_, the line extends it in place and no run
    // start changes.
    if (!runs_.empty() && !runs_.back().source &&
        runs_.back().first + runs_.back().count == owned_.size()) {
        owned_.emplace_back(text);
        ++runs_.back().count;
        ++ownedInRuns_;
        ++count_;
        return;
    }
    Splice(count_, 0, {std::string(text)});
}

void LineList::Replace(std::size_t i, std::string_view text) {
    const std::size_t old = LineLength(i);
    if (longestKnown_) {
        if (text.size() >= longest_) {
            longest_ = text.size();
        } else if (old == longest_) {
            longestKnown_ = false;
        }
    }
    const std::size_t r = RunOf(i);
    // An owned line is overwritten in its slot. A loaded line cannot be, as its bytes are shared,
    // so an owned copy takes its place and the run around it is cut.
    if (!runs_[r].source) {
        owned_[runs_[r].first + (i - runStarts_[r])].assign(text);
    } else {
        Splice(i, 1, {std::string(text)});
    }
}

void LineList::Insert(std::size_t i, std::string_view text) {
    if (longestKnown_) longest_ = std::max(longest_, text.size());
    Splice(i, 0, {std::string(text)});
}

void LineList::Remove(std::size_t i) {
    // The length must be read before Splice takes the line out.
    if (longestKnown_ && LineLength(i) == longest_) longestKnown_ = false;
    Splice(i, 1, {});
}

void LineList::ForgetLongestOf(std::size_t first, std::size_t count) {
    if (!longestKnown_) return;
    if (count > kBlockLines) {
        longestKnown_ = false;  // worked out again when asked, not line by line here
        return;
    }
    for (std::size_t line = first; longestKnown_ && line < first + count; ++line) {
        if (LineLength(line) == longest_) longestKnown_ = false;
    }
}

LineList::Place LineList::ReplaceRange(Place from, Place to, std::string_view text) {
    if (from == to && text.empty()) return from;
    // Copied before anything changes: the text may be a view into this list's own lines.
    return ReplaceRange(from, to, FromBytes(std::string(text)), nullptr);
}

// A single empty line that ends with a break does insert something: the break itself.
bool LineList::InsertsNothing() const {
    return count_ == 0 || (count_ == 1 && !endsWithBreak_ && LineLength(0) == 0);
}

// Afterwards the list has at least one line and no final-break flag: "a" with a final break
// becomes "a" and "". JoinEnds needs this, as it subtracts 1 from both counts.
void LineList::MakeLastShownLineReal() {
    if (count_ == 0 || endsWithBreak_) Add("");
    endsWithBreak_ = false;
}

void LineList::EndWithBreakWhenLastLineEmpty() {
    if (count_ > 0 && LineLength(count_ - 1) == 0) {
        Remove(count_ - 1);
        endsWithBreak_ = true;
    }
    if (count_ == 0) endsWithBreak_ = true;
}

// Changes only text; this list is still whole when it returns, and the views in the result point
// into it. Columns and the end line are clamped to the text first.
LineList::RangeEdit LineList::JoinEnds(Place from, Place to, LineList& text) const {
    RangeEdit edit;
    to.line = std::min(to.line, count_ - 1);
    edit.fromLine = Line(from.line);
    edit.toLine = Line(to.line);
    from.column = std::min(from.column, edit.fromLine.size());
    to.column = std::min(to.column, edit.toLine.size());
    edit.from = from;
    edit.to = to;
    edit.sameLine = from.line == to.line;
    const std::string_view head = edit.fromLine.substr(0, from.column);
    edit.tailEmpty = to.column == edit.toLine.size();
    const std::string_view tail = edit.toLine.substr(to.column);
    const std::size_t last = text.count_ - 1;
    edit.end = {from.line + last, (last == 0 ? from.column : 0) + text.LineLength(last)};

    // Lines first..end are replaced by the lines of text, joined to what stays at the edit's
    // ends. A line the edit leaves as it was stays, and a line of text joined to nothing moves in
    // as it is held: an edit of whole lines, and its undoing, copy no line.
    edit.first = from.line;
    edit.afterLast = to.line + 1;
    const bool textStartsEmpty = text.LineLength(0) == 0;
    const bool textEndsEmpty = text.LineLength(last) == 0;
    const bool fromAtLineEnd = from.column == edit.fromLine.size();
    if (last == 0) {
        if (textStartsEmpty && tail.empty() && fromAtLineEnd) {
            // Deleting from the end of "ab" to the end of the next line "cd" keeps "ab" untouched
            // and takes out only "cd".
            edit.first = from.line + 1;
            text.Remove(0);
        } else if (textStartsEmpty && head.empty() && to.column == 0) {
            // Deleting from column 0 to column 0 of a later line takes out whole lines and leaves
            // the later one as it is.
            edit.afterLast = to.line;
            text.Remove(0);
        } else if (!head.empty() || !tail.empty()) {
            text.Replace(0, std::string(head) + std::string(text.Line(0)) + std::string(tail));
        }
        return edit;
    }
    if (textEndsEmpty && to.column == 0) {
        edit.afterLast = to.line;
        text.Remove(last);
    } else if (!tail.empty()) {
        text.Replace(last, std::string(text.Line(last)) + std::string(tail));
    }
    // On a single line, the line can stay as the head or as the tail, not both. A break typed on
    // an empty line has already kept it as the tail; moving first too would put it past afterLast,
    // and their difference would wrap around.
    if (textStartsEmpty && fromAtLineEnd && (!edit.sameLine || edit.afterLast > to.line)) {
        edit.first = from.line + 1;
        text.Remove(0);
    } else if (!head.empty()) {
        text.Replace(0, std::string(head) + std::string(text.Line(0)));
    }
    return edit;
}

// A line counts as taken when it lies within first..afterLast, and as whole when the edit removes
// all of its text. Whole lines move as they are held, so text is copied just for the others.
LineList::CutEnds LineList::CutEndsOf(const RangeEdit& edit, bool copy) {
    CutEnds cut;
    cut.fromTaken = edit.first == edit.from.line && edit.afterLast > edit.from.line;
    cut.toTaken = edit.afterLast == edit.to.line + 1 && edit.first <= edit.to.line;
    cut.firstWhole = cut.fromTaken && edit.from.column == 0 && (!edit.sameLine || edit.tailEmpty);
    cut.lastWhole = cut.toTaken && edit.tailEmpty;
    if (!copy) return cut;
    if (!cut.firstWhole) {
        cut.first =
            std::string(edit.sameLine ? edit.fromLine.substr(edit.from.column,
                                                             edit.to.column - edit.from.column)
                                      : edit.fromLine.substr(edit.from.column));
    }
    if (!edit.sameLine && !cut.lastWhole) {
        cut.last = std::string(edit.toLine.substr(0, edit.to.column));
    }
    return cut;
}

// Must run before Splice, while the leaving lines can still be measured and text still has its
// lines, already joined to the head and tail. A long text of unknown longest line is not measured
// here.
void LineList::NoteLongestOfEdit(const RangeEdit& edit, const LineList& text) {
    ForgetLongestOf(edit.first, edit.afterLast - edit.first);
    if (!longestKnown_) return;
    if (text.longestKnown_ || text.count_ <= kBlockLines) {
        longest_ = std::max(longest_, text.LongestLine());
    } else {
        longestKnown_ = false;
    }
}

// Turns the whole lines taken out into exactly the removed text. Deleting the break and "cd" after
// "ab" takes out only "cd", so an empty first line is put in front to stand for that break.
void LineList::PutBackCutEnds(LineList& taken, const RangeEdit& edit, const CutEnds& cut) {
    if (!cut.fromTaken) {
        if (edit.sameLine) {
            taken.Add(cut.first);
        } else {
            taken.Insert(0, cut.first);
        }
    } else if (!cut.firstWhole) {
        taken.Replace(0, cut.first);
    }
    if (!edit.sameLine) {
        if (!cut.toTaken) {
            taken.Add(cut.last);
        } else if (!cut.lastWhole) {
            taken.Replace(taken.count_ - 1, cut.last);
        }
    }
    taken.endsWithBreak_ = false;
    taken.EndWithBreakWhenLastLineEmpty();
}

LineList::Place LineList::ReplaceRange(Place from, Place to, LineList text, LineList* removed) {
    if (from == to && text.InsertsNothing()) {
        if (removed) *removed = LineList();
        return from;
    }
    // Both texts as the lines an editor shows, the empty last one made a real line for the edit;
    // the last step turns an empty last line back into a final break.
    MakeLastShownLineReal();
    text.MakeLastShownLineReal();
    const RangeEdit edit = JoinEnds(from, to, text);
    // What the edit takes out where it cuts a line is copied now, while the views are valid.
    const CutEnds cut = CutEndsOf(edit, removed != nullptr);
    NoteLongestOfEdit(edit, text);
    LineList taken;
    Splice(edit.first, edit.afterLast - edit.first, std::move(text), removed ? &taken : nullptr);
    if (removed) {
        PutBackCutEnds(taken, edit, cut);
        *removed = std::move(taken);
    }
    // The returned place stays right even if the last line is dropped here, because line Count()
    // still names the empty line shown after a final break.
    EndWithBreakWhenLastLineEmpty();
    return edit.end;
}

void LineList::AppendBytesTo(std::string& out) const {
    // Counts two break bytes per line, which is at most 2 too many when the last line has no
    // break.
    std::size_t total = out.size();
    ForEachLine([&](std::string_view line) { total += line.size() + 2; });
    out.reserve(total);
    std::size_t written = 0;
    ForEachLine([&](std::string_view line) {
        out.append(line);
        if (++written < count_ || endsWithBreak_) out.append("\r\n", 2);
    });
}

std::string LineList::Bytes() const {
    std::string out;
    AppendBytesTo(out);
    return out;
}

}  // namespace tally
