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
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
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

LineList LineList::FromBytes(std::string bytes) {
    LineList list;
    if (bytes.size() > kOffsetMask) {
        // Beyond the packed offset range (a terabyte): keep every line apart instead.
        LineList owned;
        std::size_t start = 0;
        const std::size_t size = bytes.size();
        while (start < size) {
            std::size_t end = start;
            while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
            owned.Add(std::string_view(bytes).substr(start, end - start));
            if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n') ++end;
            start = end + 1;
        }
        owned.endsWithBreak_ = true;
        if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
            owned.endsWithBreak_ = false;
        }
        return owned;
    }
    auto source = std::make_shared<std::string>(std::move(bytes));
    const char* data = source->data();
    const std::size_t size = source->size();
    // Short lines dominate save files; a rough guess spares most regrowth of the index.
    list.entries_.reserve(size / 24 + 16);
    std::size_t start = 0;
    std::size_t longest = 0;
    bool skipLf = false;  // the LF of a CR LF pair ends no line of its own
    auto addLine = [&](std::size_t end) {
        const std::size_t length = end - start;
        longest = std::max(longest, length);
        const Entry packedLength = length < kLengthMax ? length : kLengthMax;
        list.entries_.push_back(static_cast<Entry>(start) | (packedLength << kOffsetBits));
    };
    ForEachBreakByte(data, size, [&](std::size_t at) {
        if (skipLf) {
            skipLf = false;
            if (at == start && data[at] == '\n') {
                start = at + 1;
                return;
            }
        }
        addLine(at);
        start = at + 1;
        skipLf = data[at] == '\r';
    });
    if (start < size) {
        addLine(size);
        list.endsWithBreak_ = false;
    } else {
        list.endsWithBreak_ = true;
    }
    list.source_ = std::move(source);
    list.longest_ = longest;
    list.longestKnown_ = true;
    return list;
}

std::string_view LineList::View(Entry entry) const {
    if (entry & kOwnedBit) return owned_[static_cast<std::size_t>(entry & ~kOwnedBit)];
    const std::size_t offset = static_cast<std::size_t>(entry & kOffsetMask);
    std::size_t length = static_cast<std::size_t>(entry >> kOffsetBits);
    const char* begin = source_->data() + offset;
    if (length == kLengthMax) {
        const char* end = begin + length;
        const char* limit = source_->data() + source_->size();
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

void LineList::Clear() {
    source_.reset();
    entries_.clear();
    entries_.shrink_to_fit();
    owned_.clear();
    owned_.shrink_to_fit();
    endsWithBreak_ = true;
    longest_ = 0;
    longestKnown_ = true;
}

void LineList::Add(std::string_view text) {
    entries_.push_back(Own(text));
    if (longestKnown_) longest_ = std::max(longest_, text.size());
}

void LineList::Replace(std::size_t i, std::string_view text) {
    const Entry old = entries_[i];
    if (old & kOwnedBit) {
        owned_[static_cast<std::size_t>(old & ~kOwnedBit)].assign(text);
    } else {
        entries_[i] = Own(text);
    }
    longestKnown_ = false;
}

void LineList::Insert(std::size_t i, std::string_view text) {
    const Entry entry = Own(text);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), entry);
    if (longestKnown_) longest_ = std::max(longest_, text.size());
}

void LineList::Remove(std::size_t i) {
    const Entry old = entries_[i];
    if (old & kOwnedBit) owned_[static_cast<std::size_t>(old & ~kOwnedBit)].clear();
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    longestKnown_ = false;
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
