#include "line_list.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TALLY_HAVE_SSE2 1
#endif

namespace tally {

namespace {

inline int LowestSetBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index = 0;
    _BitScanForward(&index, mask);
    return static_cast<int>(index);
#else
    return __builtin_ctz(mask);
#endif
}

// Calls found(position) for every CR and LF in bytes, in order. Save files are mostly short lines,
// so this runs sixteen bytes at a time where the processor allows.
template <typename Found>
void ForEachBreakByte(const char* bytes, std::size_t size, Found&& found) {
    std::size_t i = 0;
#ifdef TALLY_HAVE_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
        while (mask != 0) {
            const int bit = LowestSetBit(mask);
            found(i + static_cast<std::size_t>(bit));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < size; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') found(i);
    }
}

}  // namespace

LineListReader::LineListReader(std::size_t expectedSize) {
    capacity_ = expectedSize + 1;
    buffer_ = AllocateLargeBuffer(capacity_);
    // Save files are mostly short lines. Reserving address space for more entries than such a
    // file needs spares the index any regrowth; pages never written cost no memory.
    list_.entries_.reserve(expectedSize / 6 + 16);
    // Section lines are far fewer; growing their list in small pages would fault page by page.
    list_.bracketLines_.reserve(expectedSize / 64 + 16);
}

LineListReader::~LineListReader() = default;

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
    const std::size_t length = end - lineStart_;
    if (length > 0 && buffer_[lineStart_] == '[') {
        LineList::BracketLine line{list_.entries_.size(), length, {}};
        std::memcpy(line.head, buffer_.get() + lineStart_, std::min(length, sizeof line.head));
        list_.bracketLines_.push_back(line);
    }
    longest_ = std::max(longest_, length);
    if (end > LineList::kOffsetMask) {
        // Past the packed offset range (a terabyte): keep the line apart.
        list_.entries_.push_back(list_.Own(std::string_view(buffer_.get() + lineStart_, length)));
        return;
    }
    const LineList::Entry packedLength =
        length < LineList::kLengthMax ? length : LineList::kLengthMax;
    list_.entries_.push_back(static_cast<LineList::Entry>(lineStart_) |
                             (packedLength << LineList::kOffsetBits));
}

void LineListReader::Commit(std::size_t size) {
    const char* data = buffer_.get();
    const std::size_t from = size_;
    size_ += size;
    ForEachBreakByte(data + from, size, [&](std::size_t at) {
        at += from;
        if (skipLf_) {
            skipLf_ = false;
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

LineList LineListReader::Finish() {
    if (lineStart_ < size_) {
        AddLine(size_);
        list_.endsWithBreak_ = false;
    } else {
        list_.endsWithBreak_ = true;
    }
    list_.bracketLinesValid_ = true;
    list_.sourceSize_ = size_;
    list_.source_ = std::shared_ptr<const char[]>(std::move(buffer_));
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

std::string_view LineList::View(Entry entry) const {
    if (entry & kOwnedBit) return owned_[static_cast<std::size_t>(entry & ~kOwnedBit)];
    const std::size_t offset = static_cast<std::size_t>(entry & kOffsetMask);
    std::size_t length = static_cast<std::size_t>(entry >> kOffsetBits);
    const char* begin = source_.get() + offset;
    if (length == kLengthMax) {
        const char* end = begin + length;
        const char* limit = source_.get() + sourceSize_;
        while (end < limit && *end != '\n' && *end != '\r') ++end;
        length = static_cast<std::size_t>(end - begin);
    }
    return std::string_view(begin, length);
}

std::string_view LineList::Line(std::size_t i) const {
    if (i >= entries_.size()) return {};
    return View(entries_[i]);
}

std::size_t LineList::LineLength(std::size_t i) const {
    if (i >= entries_.size()) return 0;
    const Entry entry = entries_[i];
    if (entry & kOwnedBit) return owned_[static_cast<std::size_t>(entry & ~kOwnedBit)].size();
    const std::size_t length = static_cast<std::size_t>(entry >> kOffsetBits);
    return length == kLengthMax ? View(entry).size() : length;
}

std::size_t LineList::LongestLine() const {
    if (!longestKnown_) {
        std::size_t longest = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            longest = std::max(longest, LineLength(i));
        }
        longest_ = longest;
        longestKnown_ = true;
    }
    return longest_;
}

LineList::Entry LineList::Own(std::string_view text) {
    owned_.emplace_back(text);
    return kOwnedBit | static_cast<Entry>(owned_.size() - 1);
}

void LineList::ForgetBracketLines() {
    if (!bracketLinesValid_ && bracketLines_.empty()) return;
    bracketLinesValid_ = false;
    bracketLines_.clear();
    bracketLines_.shrink_to_fit();
}

void LineList::Clear() {
    ForgetBracketLines();
    source_.reset();
    sourceSize_ = 0;
    entries_.clear();
    entries_.shrink_to_fit();
    owned_.clear();
    owned_.shrink_to_fit();
    endsWithBreak_ = true;
    longest_ = 0;
    longestKnown_ = true;
}

void LineList::Add(std::string_view text) {
    ForgetBracketLines();
    entries_.push_back(Own(text));
    if (longestKnown_) longest_ = std::max(longest_, text.size());
}

void LineList::Replace(std::size_t i, std::string_view text) {
    ForgetBracketLines();
    const Entry old = entries_[i];
    if (old & kOwnedBit) {
        owned_[static_cast<std::size_t>(old & ~kOwnedBit)].assign(text);
    } else {
        entries_[i] = Own(text);
    }
    longestKnown_ = false;
}

void LineList::Insert(std::size_t i, std::string_view text) {
    ForgetBracketLines();
    const Entry entry = Own(text);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), entry);
    if (longestKnown_) longest_ = std::max(longest_, text.size());
}

void LineList::Remove(std::size_t i) {
    ForgetBracketLines();
    const Entry old = entries_[i];
    if (old & kOwnedBit) owned_[static_cast<std::size_t>(old & ~kOwnedBit)].clear();
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    longestKnown_ = false;
}

namespace {

// Beyond this many entry moves per line, an edit rebuilds the list from its bytes in one pass
// instead of shifting the line index once per line removed or inserted.
constexpr std::size_t kShiftsBeforeRebuild = 16;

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
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

LineList::Place LineList::ReplaceRange(Place from, Place to, std::string_view text) {
    if (from == to && text.empty()) return from;
    // The text may be a view into this list's own lines, which the edit moves.
    const std::string inserted(text);
    const std::vector<std::string_view> pieces = SplitAtBreaks(inserted);
    const Place end{from.line + pieces.size() - 1,
                    (pieces.size() == 1 ? from.column : 0) + pieces.back().size()};

    const std::size_t shifts = (to.line - from.line) + (pieces.size() - 1);
    const std::size_t entriesAfter = Count() > from.line ? Count() - from.line : 0;
    if (shifts > 1 && shifts * entriesAfter > kShiftsBeforeRebuild * Count()) {
        std::string bytes;
        for (std::size_t line = 0; line < from.line; ++line) {
            bytes.append(Line(line));
            bytes.append("\r\n");
        }
        bytes.append(Line(from.line).substr(0, from.column));
        bytes.append(inserted);
        bytes.append(Line(to.line).substr(to.column));
        for (std::size_t line = to.line + 1; line < Count(); ++line) {
            bytes.append("\r\n");
            bytes.append(Line(line));
        }
        if (to.line < Count() && endsWithBreak_) bytes.append("\r\n");
        *this = FromBytes(std::move(bytes));
        return end;
    }

    // The empty line after a final break becomes a real one for the edit; the last step below
    // turns an empty last line back into a final break.
    if (to.line >= Count()) {
        Add("");
        endsWithBreak_ = false;
    }
    const std::string head(Line(from.line).substr(0, from.column));
    const std::string tail(Line(to.line).substr(to.column));
    for (std::size_t removed = from.line; removed < to.line; ++removed) Remove(from.line + 1);
    if (pieces.size() == 1) {
        Replace(from.line, head + std::string(pieces.front()) + tail);
    } else {
        Replace(from.line, head + std::string(pieces.front()));
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) Insert(from.line + i, pieces[i]);
        Insert(from.line + pieces.size() - 1, std::string(pieces.back()) + tail);
    }
    if (!endsWithBreak_ && LineLength(Count() - 1) == 0) {
        Remove(Count() - 1);
        endsWithBreak_ = true;
    }
    if (Empty()) endsWithBreak_ = true;
    return end;
}

void LineList::AppendBytesTo(std::string& out) const {
    std::size_t total = out.size();
    for (std::size_t i = 0; i < entries_.size(); ++i) total += LineLength(i) + 2;
    out.reserve(total);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        out.append(Line(i));
        if (i + 1 < entries_.size() || endsWithBreak_) out.append("\r\n", 2);
    }
}

std::string LineList::Bytes() const {
    std::string out;
    AppendBytesTo(out);
    return out;
}

}  // namespace tally
