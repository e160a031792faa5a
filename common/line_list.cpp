/*
 * Holds a text as one buffer of loaded bytes and an ordered sequence of runs, each a stretch of
 * lines taken either from that buffer or from strings kept apart. A LineListReader fills the
 * buffer through Room and Commit, notes where each block of lines begins, and hands the result
 * over in Finish. Reading a line goes from the run that covers it to its string, or to a block of
 * the buffer that is split on demand and cached. Splice does the structural edits by cutting and
 * exchanging runs, so the loaded bytes stay as they were read.
 */
#include "line_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "byte_scan.h"

namespace tally {

namespace {

#ifdef TALLY_HAVE_SSE2
// One bit for each CR or LF among the sixteen bytes at bytes.
unsigned BreakMask(const char* bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // Bit k stands for bytes[k]: a block whose only breaks are in "ab\r\n" at its start gives bits
    // 2 and 3, so 12.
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
            // Clears the lowest set bit, so 12 becomes 8 and then 0, and positions are reported in
            // ascending order.
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') found(i);
    }
}

}  // namespace

// Gives to itself when no break is found, so a last line without one ends where the bytes end. A
// CR LF pair is reported at its CR.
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

LineListReader::LineListReader(std::size_t expectedSize) {
    capacity_ = expectedSize + 1;
    buffer_ = AllocateLargeBuffer(capacity_);
    // Save files are mostly short lines; reserving for more block starts than such a file needs
    // spares the list any regrowth.
    list_.blockStarts_.reserve(expectedSize / (6 * LineList::kBlockLines) + 16);
}

LineListReader::~LineListReader() = default;

// Only the committed bytes move to a grown buffer, and pointers from earlier calls go stale then.
// With a capacity of 101, 90 bytes held and 20 wanted, only 11 are free, so the new capacity is
// max(202, 110) = 202.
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
    if (list_.sourceLines_ % LineList::kBlockLines == 0) list_.blockStarts_.push_back(lineStart_);
    ++list_.sourceLines_;
    longest_ = std::max(longest_, end - lineStart_);
}

// Pieces may be cut anywhere, even inside a CR LF pair, because lineStart_ and skipLf_ carry over.
// After "ab\r" the next line starts at 3; if the next piece is "\ncd", its LF is found at 3 and
// only moves the start to 4.
void LineListReader::Commit(std::size_t size) {
    const char* data = buffer_.get();
    const std::size_t from = size_;
    size_ += size;
    ForEachBreakByte(data + from, size, [&](std::size_t at) {
        at += from;
        if (skipLf_) {
            skipLf_ = false;
            // The LF must directly follow the CR to belong to it. In "a\rb\n" the LF at 3 is past
            // the line start at 2, so it ends the line "b".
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

// The buffer and the list are moved out, so one reader makes one list. Without bytes, lineStart_
// and size_ are both 0, which gives no lines and a final break.
LineList LineListReader::Finish() {
    if (lineStart_ < size_) {
        AddLine(size_);
        list_.endsWithBreak_ = false;
    } else {
        list_.endsWithBreak_ = true;
    }
    list_.sourceSize_ = size_;
    list_.source_ = std::shared_ptr<const char[]>(std::move(buffer_));
    list_.count_ = list_.sourceLines_;
    if (list_.count_ > 0) {
        list_.runs_.push_back({0, list_.count_, false});
        list_.runStarts_.push_back(0);
    }
    list_.longest_ = longest_;
    list_.longestKnown_ = true;
    return std::move(list_);
}

LineList LineList::FromBytes(std::string bytes) {
    LineListReader reader(bytes.size());
    std::memcpy(reader.Room(bytes.size()), bytes.data(), bytes.size());
    reader.Commit(bytes.size());
    return reader.Finish();
}

// Leaves other as an empty list that ends with a break. Moving the members alone would leave its
// counts describing lines whose buffer is gone, and without the self test the clears at the end
// would empty this very list.
LineList& LineList::operator=(LineList&& other) noexcept {
    if (this == &other) return *this;
    source_ = std::move(other.source_);
    sourceSize_ = std::exchange(other.sourceSize_, 0);
    sourceLines_ = std::exchange(other.sourceLines_, 0);
    blockStarts_ = std::move(other.blockStarts_);
    split_ = std::exchange(other.split_, {});
    runs_ = std::move(other.runs_);
    runStarts_ = std::move(other.runStarts_);
    count_ = std::exchange(other.count_, 0);
    owned_ = std::move(other.owned_);
    endsWithBreak_ = std::exchange(other.endsWithBreak_, true);
    longest_ = std::exchange(other.longest_, 0);
    longestKnown_ = std::exchange(other.longestKnown_, true);
    other.blockStarts_.clear();
    other.runs_.clear();
    other.runStarts_.clear();
    other.owned_.clear();
    return *this;
}

// Blocks that are a multiple of kSplitBlocksKept apart share a slot, so the returned reference is
// good only until another block takes it. Edits need not reset the slots, since they describe the
// loaded bytes. This const method writes to split_, so reads of one list from several threads are
// not independent.
const LineList::SplitBlock& LineList::Split(std::size_t block) const {
    SplitBlock& split = split_[block % kSplitBlocksKept];
    if (split.block == block) return split;
    const char* data = source_.get();
    const std::size_t first = block * kBlockLines;
    split.lines = std::min(kBlockLines, sourceLines_ - first);
    std::size_t at = blockStarts_[block];
    for (std::size_t k = 0; k < split.lines; ++k) {
        const std::size_t end = FindLineBreak(data, at, sourceSize_);
        split.start[k] = at;
        split.length[k] = end - at;
        at = AfterBreak(data, end);
    }
    split.block = block;
    return split;
}

// number counts lines of the loaded text, not of the edited list. The view points into source_, so
// it outlives the reuse of the cache slot.
std::string_view LineList::LoadedLine(std::size_t number) const {
    const SplitBlock& split = Split(number / kBlockLines);
    const std::size_t k = number % kBlockLines;
    return std::string_view(source_.get() + split.start[k], split.length[k]);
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
    return run.owned ? std::string_view(owned_[k]) : LoadedLine(k);
}

std::size_t LineList::LongestLine() const {
    if (!longestKnown_) {
        std::size_t longest = 0;
        ForEachLine([&](std::string_view line) { longest = std::max(longest, line.size()); });
        longest_ = longest;
        longestKnown_ = true;
    }
    return longest_;
}

// An equal count alone proves nothing, since replacing a line keeps it; the lines must also still
// be a single loaded run. Breaks appear here as they were read, not as CR LF.
std::optional<std::string_view> LineList::LoadedBytes() const {
    if (!source_ || count_ != sourceLines_) return std::nullopt;
    if (!runs_.empty() && (runs_.size() > 1 || runs_.front().owned)) return std::nullopt;
    return std::string_view(source_.get(), sourceSize_);
}

// Makes a run begin at line i without changing the text. One run of 10 lines cut at 4 becomes runs
// of 4 and 6 with starts 0 and 4, and the result is 1.
std::size_t LineList::CutAt(std::size_t i) {
    if (i >= count_) return runs_.size();
    const std::size_t r = RunOf(i);
    if (runStarts_[r] == i) return r;
    const std::size_t head = i - runStarts_[r];
    const Run tail{runs_[r].first + head, runs_[r].count - head, runs_[r].owned};
    runs_[r].count = head;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1), tail);
    runStarts_.insert(runStarts_.begin() + static_cast<std::ptrdiff_t>(r + 1), i);
    return r + 1;
}

// Starts before fromRun are taken as right, so it must not lie after the first changed run. Counts
// 4, 1 and 5 give starts 0, 4 and 5.
void LineList::Renumber(std::size_t fromRun) {
    runStarts_.resize(runs_.size());
    for (std::size_t r = fromRun; r < runs_.size(); ++r) {
        runStarts_[r] = r == 0 ? 0 : runStarts_[r - 1] + runs_[r - 1].count;
    }
}

void LineList::Splice(std::size_t at, std::size_t removed, std::vector<std::string> copies) {
    const std::size_t from = CutAt(at);
    const std::size_t to = CutAt(at + removed);
    for (std::size_t r = to; r-- > from;) {
        const Run& run = runs_[r];
        if (!run.owned) continue;
        if (run.first + run.count == owned_.size()) {
            owned_.resize(run.first);  // the last lines kept apart: their slots are reused
        } else {
            // Other runs hold indexes into owned_, so slots in the middle cannot be erased; the
            // swap gives up their text and keeps the slots.
            for (std::size_t k = 0; k < run.count; ++k) std::string().swap(owned_[run.first + k]);
        }
    }
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(from),
                runs_.begin() + static_cast<std::ptrdiff_t>(to));
    count_ = count_ - removed + copies.size();
    if (!copies.empty()) {
        const std::size_t first = owned_.size();
        for (std::string& line : copies) owned_.push_back(std::move(line));
        if (from > 0 && runs_[from - 1].owned &&
            runs_[from - 1].first + runs_[from - 1].count == first) {
            runs_[from - 1].count += copies.size();  // typing on at the end of the last edit
        } else {
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(from),
                         Run{first, copies.size(), true});
        }
    }
    Renumber(from > 0 ? from - 1 : 0);
}

void LineList::Clear() { *this = LineList(); }

void LineList::Add(std::string_view text) {
    if (longestKnown_) longest_ = std::max(longest_, text.size());
    // When the last run ends where owned_ ends, the line joins it with no cutting or renumbering,
    // which keeps building a list line by line cheap.
    if (!runs_.empty() && runs_.back().owned &&
        runs_.back().first + runs_.back().count == owned_.size()) {
        owned_.emplace_back(text);
        ++runs_.back().count;
        ++count_;
        return;
    }
    Splice(count_, 0, {std::string(text)});
}

void LineList::Replace(std::size_t i, std::string_view text) {
    const std::size_t old = LineLength(i);
    // Settled while the old line can still be measured. With a longest length of 9, putting 4
    // bytes in place of 9 makes it unknown, as another line may or may not have 9 as well; in
    // place of 5 it stays 9.
    if (longestKnown_) {
        if (text.size() >= longest_) {
            longest_ = text.size();
        } else if (old == longest_) {
            longestKnown_ = false;
        }
    }
    const std::size_t r = RunOf(i);
    if (runs_[r].owned) {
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
    if (longestKnown_ && LineLength(i) == longest_) longestKnown_ = false;
    Splice(i, 1, {});
}

namespace {

// text split at its line breaks by the reading rules; a break at the end leaves an empty piece.
std::vector<std::string_view> SplitAtBreaks(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        pieces.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Also runs for an empty text, so there is at least one piece and the caller may use front()
    // and back().
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

LineList::Place LineList::ReplaceRange(Place from, Place to, std::string_view text) {
    if (from == to && text.empty()) return from;
    // Copied before anything changes: the text may be a view into this list's own lines.
    const std::vector<std::string_view> pieces = SplitAtBreaks(text);
    std::vector<std::string> lines(pieces.begin(), pieces.end());
    const Place end{from.line + lines.size() - 1,
                    (lines.size() == 1 ? from.column : 0) + lines.back().size()};

    // The empty line after a final break becomes a real one for the edit; the last step below
    // turns an empty last line back into a final break.
    if (to.line >= Count()) {
        Add("");
        endsWithBreak_ = false;
    }
    // Both views are taken after Add, which may move the strings, and copied into lines before the
    // list changes again.
    const std::string_view head = Line(from.line).substr(0, from.column);
    const std::string_view tail = Line(to.line).substr(to.column);
    lines.front().insert(0, head);
    lines.back().append(tail);
    if (lines.size() == 1 && from.line == to.line) {
        Replace(from.line, lines.front());
    } else {
        if (to.line - from.line > kBlockLines) {
            longestKnown_ = false;  // worked out again when asked, not line by line here
        }
        for (std::size_t line = from.line; longestKnown_ && line <= to.line; ++line) {
            if (LineLength(line) == longest_) longestKnown_ = false;
        }
        // None of the lines going out had the longest length, so only the new ones can raise it.
        if (longestKnown_) {
            for (const std::string& line : lines) longest_ = std::max(longest_, line.size());
        }
        Splice(from.line, to.line - from.line + 1, std::move(lines));
    }
    // With "ab" and no final break, typing a break at the end first gives "ab" and an empty line,
    // then "ab" alone with the flag set. The returned place may thus be line Count().
    if (!endsWithBreak_ && LineLength(Count() - 1) == 0) {
        Remove(Count() - 1);
        endsWithBreak_ = true;
    }
    if (Empty()) endsWithBreak_ = true;
    return end;
}

void LineList::AppendBytesTo(std::string& out) const {
    std::size_t total = out.size();
    ForEachLine([&](std::string_view line) { total += line.size() + 2; });
    out.reserve(total);
    std::size_t written = 0;
    ForEachLine([&](std::string_view line) {
        out.append(line);
        // written already counts this line, so the break is left out only after the last line of a
        // text without a final one.
        if (++written < count_ || endsWithBreak_) out.append("\r\n", 2);
    });
}

std::string LineList::Bytes() const {
    std::string out;
    AppendBytesTo(out);
    return out;
}

}  // namespace tally
