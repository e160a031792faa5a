#include "generator/scan/save_lines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "common/base/byte_scan.h"
#ifdef TALLY_HAVE_SSE2
#include <immintrin.h>
#endif
#include "common/base/failure.h"

namespace tally {

namespace {

constexpr std::size_t kHeadSize = kCandidateHead.size();
constexpr std::size_t kHeadLast = kHeadSize - 1;
// The byte that tells the short form: "C" of "[WC ", where the long form has "O".
constexpr std::size_t kShortAt = 2;
static_assert(kShortHeaderHead[kShortAt] != kCandidateHead[kShortAt]);

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Whether a line opens at data[at] with "[" and, where the bytes reach that far, holds the last
// byte of kCandidateHead or the telling byte of the short form at its place. before is the byte
// before data[0].
bool OpensAt(const char* data, std::size_t at, std::size_t end, char before) {
    return data[at] == '[' && IsBreak(at == 0 ? before : data[at - 1]) &&
           (at + kHeadLast >= end || data[at + kHeadLast] == kCandidateHead[kHeadLast] ||
            data[at + kShortAt] == kShortHeaderHead[kShortAt]);
}

#if defined(TALLY_HAVE_SSE2) && (defined(__GNUC__) || defined(__clang__))
#define TALLY_HAVE_AVX2_SEARCH 1
// The search below, thirty-two bytes a step, for the processors that have AVX2.
// The place found, or none, with i where the steps stopped.
__attribute__((target("avx2"))) std::optional<std::size_t> NextLineOpeningAvx2(const char* data,
                                                                               std::size_t& i,
                                                                               std::size_t end) {
    const __m256i bracket = _mm256_set1_epi8('[');
    const __m256i last = _mm256_set1_epi8(kCandidateHead[kHeadLast]);
    const __m256i shortForm = _mm256_set1_epi8(kShortHeaderHead[kShortAt]);
    for (; i + 32 + kHeadLast <= end; i += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i ahead =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + kHeadLast));
        const __m256i near =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + kShortAt));
        const __m256i telling =
            _mm256_or_si256(_mm256_cmpeq_epi8(ahead, last), _mm256_cmpeq_epi8(near, shortForm));
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, bracket), telling)));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(LowestSetBit(mask));
            if (IsBreak(data[at - 1])) return at;
            mask &= mask - 1;
        }
    }
    return std::nullopt;
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// The first place in data[from, end) where a line opens as OpensAt says; end when there is
// none. Of the hundreds of thousands of section lines of a save file, the test of that one byte
// leaves only the characters' and a few others. Each step compares a block with the one seven
// bytes on, which the step loaded already but for seven bytes: every byte comes from memory
// once, and only a "[" with that byte seven on is looked at one by one.
std::size_t NextLineOpening(const char* data, std::size_t from, std::size_t end, char before) {
    std::size_t i = from;
    if (i == 0 && i < end) {
        if (OpensAt(data, 0, end, before)) return 0;
        i = 1;
    }
#ifdef TALLY_HAVE_AVX2_SEARCH
    if (HaveAvx2()) {
        if (const std::optional<std::size_t> at = NextLineOpeningAvx2(data, i, end)) return *at;
    }
#endif
#ifdef TALLY_HAVE_SSE2
    const __m128i bracket = _mm_set1_epi8('[');
    const __m128i last = _mm_set1_epi8(kCandidateHead[kHeadLast]);
    const __m128i shortForm = _mm_set1_epi8(kShortHeaderHead[kShortAt]);
    for (; i + 16 + kHeadLast <= end; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i ahead =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + kHeadLast));
        const __m128i near = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + kShortAt));
        const __m128i telling =
            _mm_or_si128(_mm_cmpeq_epi8(ahead, last), _mm_cmpeq_epi8(near, shortForm));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, bracket), telling)));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(LowestSetBit(mask));
            if (IsBreak(data[at - 1])) return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < end; ++i) {
        if (OpensAt(data, i, end, before)) return i;
    }
    return end;
}

// Counts line breaks by the line-list rules (CR LF, a lone CR, a lone LF each end a line) over
// bytes given in pieces.
class LineBreakCounter {
  public:
    void Add(const char* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\r' || (bytes[i] == '\n' && !afterCr_)) ++count_;
            afterCr_ = bytes[i] == '\r';
        }
    }
    std::uint64_t Count() const { return count_; }

  private:
    std::uint64_t count_ = 0;
    bool afterCr_ = false;
};

// Where the last line of bytes that begins with "[" starts, among the lines that start in
// [0, before); npos when none does. The first byte starts a line when firstStartsLine.
std::size_t LastSectionStart(std::string_view bytes, std::size_t before, bool firstStartsLine) {
    for (std::size_t i = std::min(before, bytes.size()); i-- > 0;) {
        if (bytes[i] != kSectionOpening) continue;
        if (i == 0 ? firstStartsLine : IsBreak(bytes[i - 1])) return i;
    }
    return std::string_view::npos;
}

bool IsEndOfSaveLine(std::string_view bytes, std::size_t start) {
    const std::size_t end = FindLineBreak(bytes.data(), start, bytes.size());
    return bytes.substr(start, end - start) == kEndOfSaveHeader;
}

}  // namespace

bool EndsWithEndOfSave(std::string_view bytes) {
    const std::size_t start = LastSectionStart(bytes, bytes.size(), true);
    return start != std::string_view::npos && IsEndOfSaveLine(bytes, start);
}

bool EndsWithEndOfSave(const system::File& file, std::uint64_t size) {
    // Read back from the end a block at a time, each with the byte before it (whether its first
    // line starts there) and the header's length after it (the end of a line that starts in it).
    constexpr std::uint64_t kStep = std::uint64_t{1} << 16;
    constexpr std::uint64_t kAfter = kEndOfSaveHeader.size() + 1;
    std::string block;
    for (std::uint64_t end = size; end > 0;) {
        const std::uint64_t from = end > kStep ? end - kStep : 0;
        const std::uint64_t readFrom = from > 0 ? from - 1 : 0;
        const std::uint64_t readTo = std::min(size, end + kAfter);
        block.resize(static_cast<std::size_t>(readTo - readFrom));
        std::size_t got = 0;
        while (got < block.size()) {
            const long long n = file.ReadAt(readFrom + got, block.data() + got, block.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got < block.size()) return false;  // shorter than it was: no whole version
        const std::size_t skip = from > 0 ? 1 : 0;
        const std::size_t start =
            LastSectionStart(block, static_cast<std::size_t>(end - readFrom), skip == 0);
        if (start != std::string_view::npos && start >= skip) {
            return IsEndOfSaveLine(block, start);
        }
        end = from;
    }
    return false;
}

LineListSaveLines::LineListSaveLines(const LineList& lines) : lines_(lines) {
    if (const std::optional<std::string_view> bytes = lines.LoadedBytes()) bytes_.emplace(*bytes);
}

std::optional<std::string_view> LineListSaveLines::NextCandidate() {
    if (bytes_) return bytes_->NextCandidate();
    std::optional<std::string_view> found;
    next_ = lines_.VisitLinesFrom(next_, [&](std::size_t number, std::string_view line) {
        if (!MayBeCharacterHeader(line.size(), line.substr(0, kHeadSize))) return true;
        candidate_ = number;
        found = line;
        return false;
    });
    if (found) ++next_;
    return found;
}

std::optional<std::uint64_t> LineListSaveLines::CandidateLineNumber() {
    if (bytes_) return bytes_->CandidateLineNumber();
    return candidate_;
}

void LineListSaveLines::Window(SectionWindow& window) {
    if (bytes_) return bytes_->Window(window);
    for (std::size_t d = 0; d < window.size(); ++d) window[d] = lines_.Line(candidate_ + d);
}

SaveFileLines::SaveFileLines(system::File file, std::string name, std::size_t blockSize)
    : file_(std::move(file)),
      name_(std::move(name)),
      blockSize_(std::max<std::size_t>(blockSize, 1)),
      buffer_(AllocateLargeBuffer(blockSize_)),
      data_(buffer_.get()),
      capacity_(blockSize_) {}

SaveFileLines::SaveFileLines(std::string_view bytes)
    : blockSize_(bytes.size()),
      data_(bytes.data()),
      capacity_(bytes.size()),
      end_(bytes.size()),
      eof_(true) {}

SaveFileLines::SaveFileLines(std::string_view bytes, std::size_t from, std::size_t to,
                             const system::FileView* view)
    : SaveFileLines(bytes) {
    search_ = std::min(from, bytes.size());
    searchEnd_ = std::min(to, bytes.size());
    view_ = view;
    released_ = search_;
}

void SaveFileLines::Refill(std::size_t keepFrom) {
    const std::size_t kept = end_ - keepFrom;
    if (keepFrom > 0) before_ = data_[keepFrom - 1];
    // A window that holds a long line needs room for all of it; once it is passed, the buffer
    // goes back to one block.
    const std::size_t room = std::max<std::size_t>(blockSize_ / 2, 1);
    std::size_t capacity = capacity_;
    if (kept + room > capacity) capacity = std::max(capacity * 2, kept + blockSize_);
    if (kept + room <= blockSize_ && capacity_ > blockSize_) capacity = blockSize_;
    if (capacity != capacity_) {
        LargeBuffer buffer = AllocateLargeBuffer(capacity);
        std::memcpy(buffer.get(), buffer_.get() + keepFrom, kept);
        buffer_ = std::move(buffer);
        data_ = buffer_.get();
        capacity_ = capacity;
    } else if (kept > 0 && keepFrom > 0) {
        std::memmove(buffer_.get(), buffer_.get() + keepFrom, kept);
    }
    end_ = kept;
    passed_ += keepFrom;
    search_ = search_ > keepFrom ? search_ - keepFrom : 0;
    candidate_ = candidate_ > keepFrom ? candidate_ - keepFrom : 0;
    const long long got = file_.Read(buffer_.get() + end_, capacity_ - end_);
    if (got < 0) throw Failure("Cannot open file " + name_, system::LastFailureReason());
    if (got == 0) eof_ = true;
    end_ += static_cast<std::size_t>(got);
}

std::optional<std::string_view> SaveFileLines::NextCandidate() {
    if (haveCandidate_) {
        search_ = candidate_ + 1;
        haveCandidate_ = false;
    }
    // What lies behind the search is not read again: the lines handed out before are done with.
    constexpr std::size_t kReleaseStep = std::size_t{2} << 20;
    if (view_ != nullptr && search_ - released_ >= kReleaseStep) {
        view_->Release(released_, search_);
        released_ = search_;
    }
    for (;;) {
        const char* data = data_;
        const std::size_t stop = std::min(end_, searchEnd_);
        const std::size_t start = NextLineOpening(data, search_, stop, before_);
        if (start == stop) {
            if (eof_ || stop < end_) return std::nullopt;
            Refill(end_);
            continue;
        }
        // Most section lines are turned away by their first bytes alone.
        const std::string_view head(data + start, std::min(end_ - start, kHeadSize));
        if (head.size() == kHeadSize && head != kCandidateHead &&
            !head.starts_with(kShortHeaderHead)) {
            search_ = start + 1;
            continue;
        }
        // Only the bytes up to the longest header and one more tell whether the line may be one.
        const std::size_t limit = std::min(end_, start + kLongestHeader + 1);
        const std::size_t end = FindLineBreak(data, start, limit);
        if (end == end_ && !eof_) {
            // The line may go on in the next block: read on, keeping it.
            Refill(start);
            continue;
        }
        const std::size_t length = end - start;
        const std::string_view line(data + start, length);
        if (!MayBeCharacterHeader(length, line.substr(0, kHeadSize))) {
            search_ = start + 1;
            continue;
        }
        candidate_ = start;
        haveCandidate_ = true;
        return line;
    }
}

std::optional<std::uint64_t> SaveFileLines::CandidateLineNumber() {
    LineBreakCounter counter;
    if (passed_ > 0) {
        const std::optional<system::FileStamp> reading = file_.Stamp();
        system::File again = system::OpenForReading(name_);
        if (!reading || !again || again.Stamp() != reading) return std::nullopt;
        std::string block(kBlockSize, '\0');
        for (std::uint64_t left = passed_; left > 0;) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockSize));
            const long long got = again.Read(block.data(), want);
            if (got <= 0) return std::nullopt;
            counter.Add(block.data(), static_cast<std::size_t>(got));
            left -= static_cast<std::uint64_t>(got);
        }
    }
    counter.Add(data_, candidate_);
    return counter.Count();
}

void SaveFileLines::Window(SectionWindow& window) {
    // Lines as offsets from the candidate, which stay right when a refill moves the bytes; the
    // search for a break goes on where it stopped, so a long line is searched once.
    struct Span {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::array<Span, kWindowReach + 1> spans;
    std::size_t filled = 0;
    std::size_t at = 0;        // where the next line starts
    std::size_t searched = 0;  // how far that line is known to hold no break
    for (;;) {
        const char* data = data_ + candidate_;
        const std::size_t size = end_ - candidate_;
        bool needMore = false;
        while (filled < spans.size()) {
            if (at >= size) {
                needMore = !eof_;  // a break at the very end starts no further line
                break;
            }
            const std::size_t end = FindLineBreak(data, std::max(at, searched), size);
            if (end == size) {
                searched = size;
                if (!eof_) {
                    needMore = true;
                    break;
                }
                spans[filled++] = {at, end - at};  // a last line without a break
                at = end;
                break;
            }
            if (data[end] == '\r' && end + 1 == size && !eof_ && filled + 1 < spans.size()) {
                // Whether an LF follows the CR, and so where the next line starts, is in the next
                // block.
                searched = end;
                needMore = true;
                break;
            }
            spans[filled++] = {at, end - at};
            at = end + 1;
            if (data[end] == '\r' && at < size && data[at] == '\n') ++at;  // CR LF is one break
        }
        if (needMore) {
            Refill(candidate_);
            continue;
        }
        break;
    }
    const char* data = data_ + candidate_;
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] = i < filled ? std::string_view(data + spans[i].start, spans[i].length)
                               : std::string_view();
    }
}

}  // namespace tally
