#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/system/large_buffer.h"

namespace tally {

// The first CR or LF in bytes[from, to), or to.
std::size_t FindLineBreak(const char* bytes, std::size_t from, std::size_t to);

class LineListReader;

// The one text model of the system: a list of 8-bit lines plus whether the text ends in a line
// break. A file is kept as its bytes with one line start noted per block of lines, so a save file
// of millions of lines costs its bytes plus a few bytes per block; the lines of a block are found
// by splitting it when they are first asked for. A line that is replaced, inserted or added is kept
// apart in a run of its own, so editing one line never copies the others' text or moves an index
// of every line after it. Loaded bytes are shared, never changed: lists that take lines from one
// another (an edit and what it removed, a copy) hold the same bytes, and the last list to let go
// of them frees them.
//
// Reading rules: CR LF, a lone CR and a lone LF each end a line; a last line without a break is a
// line; a break at the very end starts no further line; an empty text has no lines. A line past the
// end reads as the empty text.
//
// Writing rule: lines are joined by CR LF, and the text ends in CR LF only when EndsWithBreak() is
// true. A list built line by line starts out ending with a break, so every line is followed by
// CR LF; an edited text keeps what it was loaded or typed with. Added lines keep that flag, so a
// template without a final break gets CR LF before the first added line and none after the last.
//
// Reading a list remembers the last blocks split, so a list is not to be read from two threads at
// once.
class LineList {
  public:
    LineList() = default;
    LineList(const LineList& other);
    LineList& operator=(const LineList& other);
    // A list moved from is left empty, ending with a break, as a new one.
    LineList(LineList&& other) noexcept { *this = std::move(other); }
    LineList& operator=(LineList&& other) noexcept;

    // Splits bytes into lines by the reading rules; the list keeps the bytes.
    static LineList FromBytes(std::string bytes);

    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    // Line i, or the empty text when i is past the end. The view stays valid until the list is
    // next changed.
    std::string_view Line(std::size_t i) const;
    // The length of line i (0 past the end).
    std::size_t LineLength(std::size_t i) const { return Line(i).size(); }
    // The length of the longest line; kept up to date, and after an edit that removed the longest
    // line worked out again from the longest line of each block of loaded lines.
    std::size_t LongestLine() const;

    bool EndsWithBreak() const { return endsWithBreak_; }
    void SetEndsWithBreak(bool value) { endsWithBreak_ = value; }

    void Clear();                                        // no lines, ends with a break
    void Add(std::string_view text);                     // appends one line
    void Replace(std::size_t i, std::string_view text);  // i < Count()
    void Insert(std::size_t i, std::string_view text);   // i <= Count()
    void Remove(std::size_t i);                          // i < Count()

    // A place between two bytes of the text as an editor shows it: a line and a byte within it.
    // Line Count() is the empty line an editor shows after a final break or for an empty text.
    struct Place {
        std::size_t line = 0;
        std::size_t column = 0;
        auto operator<=>(const Place&) const = default;
    };
    // The lines an editor shows: the lines, and the empty one after a final break or of an empty
    // text. The shown lines are the pieces of the text between its line breaks.
    std::size_t ShownCount() const { return count_ + (count_ == 0 || endsWithBreak_ ? 1 : 0); }
    // The place after the last byte.
    Place End() const { return {ShownCount() - 1, LineLength(ShownCount() - 1)}; }

    // The one edit of a text area: the bytes from..to (from <= to, both places of the shown text)
    // become text, whose line breaks split it by the reading rules. The list is left as a load of
    // the edited bytes would leave it, so a last line is empty only when a break follows it.
    // Returns the place just after the inserted text.
    Place ReplaceRange(Place from, Place to, std::string_view text);
    // The same edit with the text as a list, read by its shown lines. Its lines move into this
    // list as they are held: loaded lines stay views of the bytes they were loaded with, so a text
    // of millions of lines moves between lists without a copy; only the two lines the edit's ends
    // cut are made anew. What the edit takes out goes to removed (when given) in the same way, so
    // that putting it back over the inserted text undoes the edit exactly: a list whose every
    // line is back in place gives its loaded bytes again.
    Place ReplaceRange(Place from, Place to, LineList text, LineList* removed);

    // The bytes the lines were split from, while the lines are still exactly theirs (no line
    // changed, added or removed since, or every change undone): a reader looking for a few lines
    // among millions can then search the bytes themselves. Nothing for a list built or edited line
    // by line.
    std::optional<std::string_view> LoadedBytes() const;

    // Calls visit(line) for every line in order; faster than Line(i) for each i.
    template <typename Visit>
    void ForEachLine(Visit&& visit) const {
        VisitLinesFrom(0, [&](std::size_t, std::string_view line) {
            visit(line);
            return true;
        });
    }
    // Calls visit(number, line) for the lines from number from on, in order, until visit returns
    // false; returns the number of the line it stopped at, or Count().
    template <typename Visit>
    std::size_t VisitLinesFrom(std::size_t from, Visit&& visit) const;

    // The text as it is written to a file (see the writing rule above).
    std::string Bytes() const;
    // Appends Bytes() to out, reserving once.
    void AppendBytesTo(std::string& out) const;

  private:
    friend class LineListReader;

    // Lines of the loaded bytes are noted one in kBlockLines: the start of every block.
    static constexpr std::size_t kBlockLines = 64;

    // Bytes as they were loaded, never changed once read.
    struct Source {
        LargeBuffer bytes;
        std::size_t size = 0;
        std::size_t lines = 0;
        std::vector<std::size_t> blockStarts;   // where line k * kBlockLines starts
        std::vector<std::size_t> blockLongest;  // the longest line of each block
        std::uint64_t serial = 0;               // tells sources apart in the cache of split blocks
        // Where the line after a break at end starts: a CR LF pair is one break.
        std::size_t AfterBreak(std::size_t end) const {
            const char* data = bytes.get();
            return end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
        }
    };

    // The lines of one block, split when first asked for.
    struct SplitBlock {
        std::uint64_t serial = 0;
        std::size_t block = 0;
        std::size_t lines = 0;
        std::size_t start[kBlockLines];
        std::size_t length[kBlockLines];
    };
    static constexpr std::size_t kSplitBlocksKept = 4;

    // A run of consecutive lines: loaded lines first..first+count of source, or, without a
    // source, owned lines at those indices.
    struct Run {
        std::shared_ptr<const Source> source;
        std::size_t first;
        std::size_t count;
    };

    // The steps of ReplaceRange. An edit worked out before anything changes: the places clamped
    // to the text, the lines it cuts (views, valid until the splice), and lines first..afterLast
    // that the text's lines replace.
    struct RangeEdit {
        Place from;
        Place to;
        Place end;  // just after the inserted text
        std::string_view fromLine;
        std::string_view toLine;
        bool sameLine = false;
        bool tailEmpty = false;  // nothing of the last line stays after the edit
        std::size_t first = 0;
        std::size_t afterLast = 0;
    };
    // What the edit takes out of the lines at its two ends, and whether those lines go whole.
    struct CutEnds {
        bool fromTaken = false;
        bool toTaken = false;
        bool firstWhole = false;
        bool lastWhole = false;
        std::string first;
        std::string last;
    };
    bool InsertsNothing() const;
    // The empty line an editor shows after a final break (or for an empty text) made a real one,
    // and back.
    void MakeLastShownLineReal();
    void EndWithBreakWhenLastLineEmpty();
    // Joins what stays of the edit's first and last lines to the ends of text, or drops an empty
    // end of text where the line it would join stays as it is.
    RangeEdit JoinEnds(Place from, Place to, LineList& text) const;
    static CutEnds CutEndsOf(const RangeEdit& edit, bool copy);
    void NoteLongestOfEdit(const RangeEdit& edit, const LineList& text);
    // Makes the lines the splice took out what the edit removed, by the reading rules.
    static void PutBackCutEnds(LineList& taken, const RangeEdit& edit, const CutEnds& cut);

    std::string_view LoadedLine(const Source& source, std::size_t number) const;
    const SplitBlock& Split(const Source& source, std::size_t block) const;
    std::size_t RunOf(std::size_t i) const;  // the run that holds line i < Count()
    std::size_t CutAt(std::size_t i);        // a run starts at line i <= Count(); its index
    // Lines at..at+removed become the lines of inserted, moved as they are held; the lines taken
    // out go to the end of removedInto, or are freed. Views of lines taken out must be copied
    // before.
    void Splice(std::size_t at, std::size_t removed, LineList inserted, LineList* removedInto);
    // Lines at..at+removed become copies, kept apart. They are copies already, taken before the
    // splice frees or moves any line of the list, which they may have been views of.
    void Splice(std::size_t at, std::size_t removed, std::vector<std::string> copies);
    // Moves run r of from to the end of this list.
    void TakeRun(LineList& from, std::size_t r);
    // Joins neighbouring runs first..last that continue one another.
    void MergeRuns(std::size_t first, std::size_t last);
    void Renumber(std::size_t fromRun);
    void ForgetLongestOf(std::size_t first, std::size_t count);
    void CompactOwned();

    // Made when a loaded line is first read: most lists (an edit's few lines, a step of undo)
    // never split a block.
    mutable std::unique_ptr<std::array<SplitBlock, kSplitBlocksKept>> split_;

    std::vector<Run> runs_;
    std::vector<std::size_t> runStarts_;  // the number of each run's first line
    std::size_t count_ = 0;
    std::vector<std::string> owned_;
    std::size_t ownedInRuns_ = 0;  // owned_ holds the lines of runs and freed slots

    bool endsWithBreak_ = true;
    mutable std::size_t longest_ = 0;
    mutable bool longestKnown_ = true;
};

template <typename Visit>
std::size_t LineList::VisitLinesFrom(std::size_t from, Visit&& visit) const {
    if (from >= count_) return count_;
    std::size_t number = from;
    for (std::size_t r = RunOf(from); r < runs_.size(); ++r) {
        const Run& run = runs_[r];
        std::size_t k = number - runStarts_[r];
        if (!run.source) {
            for (; k < run.count; ++k, ++number) {
                if (!visit(number, std::string_view(owned_[run.first + k]))) return number;
            }
            continue;
        }
        // Loaded lines follow one another in the bytes: split them on the way.
        const Source& source = *run.source;
        const char* bytes = source.bytes.get();
        std::size_t at = LoadedLine(source, run.first + k).data() - bytes;
        for (; k < run.count; ++k, ++number) {
            const std::size_t end = FindLineBreak(bytes, at, source.size);
            if (!visit(number, std::string_view(bytes + at, end - at))) return number;
            at = source.AfterBreak(end);
        }
    }
    return count_;
}

// Builds a line list from bytes that arrive in pieces, splitting each piece while it is still in
// the processor's cache. The bytes are written straight into the list's own buffer, so a file is
// copied once, from the operating system into its final place.
class LineListReader {
  public:
    explicit LineListReader(std::size_t expectedSize);
    LineListReader(const LineListReader&) = delete;
    LineListReader& operator=(const LineListReader&) = delete;
    ~LineListReader();

    // Room for at least size more bytes; write them there, then Commit how many were written.
    char* Room(std::size_t size);
    // How many bytes fit before the buffer must grow.
    std::size_t Available() const { return capacity_ - size_; }
    void Commit(std::size_t size);
    LineList Finish();

  private:
    void AddLine(std::size_t end);

    LargeBuffer buffer_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t lineStart_ = 0;
    bool skipLf_ = false;  // the LF of a CR LF pair ends no line of its own
    std::size_t longest_ = 0;
    std::size_t lines_ = 0;
    std::vector<std::size_t> blockStarts_;
    std::vector<std::size_t> blockLongest_;
};

}  // namespace tally
