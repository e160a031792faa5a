#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "large_buffer.h"

namespace tally {

// The one text model of the system: a list of 8-bit lines plus whether the text ends in a line
// break. A file is split once into lines that point into its bytes; a line that is replaced,
// inserted or added is kept apart, so a save file of millions of lines costs its bytes plus one
// machine word per line, and editing one line never copies the others' text.
//
// Reading rules: CR LF, a lone CR and a lone LF each end a line; a last line without a break is a
// line; a break at the very end starts no further line; an empty text has no lines. A line past the
// end reads as the empty text.
//
// Writing rule: lines are joined by CR LF, and the text ends in CR LF only when EndsWithBreak() is
// true. A list built line by line starts out ending with a break, so every line is followed by
// CR LF; an edited text keeps what it was loaded or typed with. Added lines keep that flag, so a
// template without a final break gets CR LF before the first added line and none after the last.
class LineListReader;

class LineList {
  public:
    LineList() = default;
    LineList(const LineList&) = default;
    LineList& operator=(const LineList&) = default;
    LineList(LineList&&) noexcept = default;
    LineList& operator=(LineList&&) noexcept = default;

    // Splits bytes into lines by the reading rules; the list keeps the bytes.
    static LineList FromBytes(std::string bytes);

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Line i, or the empty text when i is past the end. The view stays valid until the list is
    // next changed.
    std::string_view Line(std::size_t i) const;
    // The length of line i (0 past the end), without touching its bytes.
    std::size_t LineLength(std::size_t i) const;
    // The length of the longest line; worked out once after loading and kept up to date.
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
    // The one edit of a text area: the bytes from..to (from <= to, both places of the shown text)
    // become text, whose line breaks split it by the reading rules. The list is left as a load of
    // the edited bytes would leave it, so a last line is empty only when a break follows it.
    // Returns the place just after the inserted text.
    Place ReplaceRange(Place from, Place to, std::string_view text);

    // The lines that start with "[", the lines that open a section in a save file, in order, each
    // with its length and its first eight bytes; noted while the text is split, so a reader looking
    // for sections need neither visit millions of other lines nor fetch the text of most section
    // lines. Null once the list has been changed after loading: the caller then visits every line.
    struct BracketLine {
        std::size_t number;
        std::size_t length;
        char head[8];  // the line's first bytes, zero past its end
    };
    using BracketLineList = std::vector<BracketLine, LargeAllocator<BracketLine>>;
    const BracketLineList* BracketLines() const {
        return bracketLinesValid_ ? &bracketLines_ : nullptr;
    }

    // The text as it is written to a file (see the writing rule above).
    std::string Bytes() const;
    // Appends Bytes() to out, reserving once.
    void AppendBytesTo(std::string& out) const;

  private:
    friend class LineListReader;

    // An entry is either a slice of source_ (offset and length packed) or the index of an owned
    // line. Lengths too long for the packed field are marked and measured when read.
    using Entry = std::uint64_t;
    static constexpr Entry kOwnedBit = Entry{1} << 63;
    static constexpr int kOffsetBits = 40;
    static constexpr Entry kOffsetMask = (Entry{1} << kOffsetBits) - 1;
    static constexpr Entry kLengthMax = (Entry{1} << 23) - 1;

    Entry Own(std::string_view text);
    void ForgetBracketLines();
    std::string_view View(Entry entry) const;

    std::shared_ptr<const char[]> source_;
    std::size_t sourceSize_ = 0;
    std::vector<Entry, LargeAllocator<Entry>> entries_;
    std::vector<std::string> owned_;
    BracketLineList bracketLines_;
    bool bracketLinesValid_ = false;
    bool endsWithBreak_ = true;
    mutable std::size_t longest_ = 0;
    mutable bool longestKnown_ = true;
};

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
    LineList list_;
};

}  // namespace tally
