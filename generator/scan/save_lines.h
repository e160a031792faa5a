#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/system/large_buffer.h"
#include "common/system/system.h"
#include "common/text/line_list.h"
#include "generator/table/extras.h"

namespace tally {

// A header's windows reach this many lines past it: the skills' window, the longer of the two.
inline constexpr std::size_t kWindowReach = 80;
// The lines of an accepted section's windows: the header line and the lines after it, each the
// empty text past the end of the save file.
using SectionWindow = std::array<std::string_view, kWindowReach + 1>;

// A section ends at the next line that begins with this: the lines of a window past it belong to
// other sections and read as the empty text, as lines past the end of the save do.
inline constexpr char kSectionOpening = '[';
// Cuts the window at the first section header after its own line.
inline void EndWindowAtNextSection(SectionWindow& window) {
    for (std::size_t d = 1; d < window.size(); ++d) {
        if (window[d].empty() || window[d][0] != kSectionOpening) continue;
        for (; d < window.size(); ++d) window[d] = std::string_view();
        return;
    }
}

// A save the game server has finished writing ends with this section; one that is being written
// does not have it yet.
inline constexpr std::string_view kEndOfSaveHeader = "[EOF]";
// Whether the last line of the save that begins with "[" is kEndOfSaveHeader.
bool EndsWithEndOfSave(std::string_view bytes);
// The same for an open file of this size, read from its end.
bool EndsWithEndOfSave(const system::File& file, std::uint64_t size);

// The header lines that open a player character's section, and the kind each gives.
struct AcceptedHeader {
    std::string_view line;
    std::string_view kind;
};
inline constexpr std::array<AcceptedHeader, 3> kAcceptedHeaders = {{
    {"[WORLDCHAR c_man]", "man"},
    {"[WORLDCHAR c_woman]", "woman"},
    {"[WORLDCHAR c_ghost_man]", "ghost"},
}};

static_assert([] {
    for (const AcceptedHeader& header : kAcceptedHeaders) {
        if (!IsCharacterHeader(header.line)) return false;
    }
    return true;
}());

// What the candidates for a character header start with: the long form's first eight bytes, or
// the short form.
inline constexpr std::string_view kCandidateHead = kCharacterHeaderHead.substr(0, 8);
// Whether a line of this length, starting with these bytes (its first eight, fewer when it is
// shorter), may be a character header. Lines it turns away need not reach the scan.
constexpr bool MayBeCharacterHeader(std::size_t length, std::string_view head) {
    return length <= kLongestHeader &&
           (head == kCandidateHead || head.starts_with(kShortHeaderHead));
}

// The lines of a save file as the scan reads them, in file order: each line that may open an
// accepted section, and, for one that does, the lines of its windows. The scan itself and every
// rule of it stay in one place (CharacterReader, read_characters.h) whatever holds the lines.
class SaveLines {
  public:
    virtual ~SaveLines() = default;
    // The next line, after the one returned before, of which MayBeCharacterHeader holds; every
    // such line of the text is returned in turn. Nothing once the text is done. The view stays
    // valid until the next call of either function.
    virtual std::optional<std::string_view> NextCandidate() = 0;
    // The window of the line NextCandidate returned last; the views stay valid until the next
    // call of NextCandidate.
    virtual void Window(SectionWindow& window) = 0;
    // The number of the line NextCandidate returned last, counted from 0: worked out only when
    // asked, for a failure that must say where it stands; nothing when it cannot be told.
    virtual std::optional<std::uint64_t> CandidateLineNumber() = 0;
};

// The lines of a save file read from disk a block at a time, so that a run holds only what lies
// within a window's reach of the line it reads: the block being searched and the lines of the
// current window (all of them, a long line included). Splits lines by the line-list rules, so it
// reads exactly the lines a loaded text area would hold. A read error fails with
// "Cannot open file <name>".
class SaveFileLines : public SaveLines {
  public:
    SaveFileLines(system::File file, std::string name, std::size_t blockSize = kBlockSize);
    // The same over bytes already in memory, which must outlive the reader.
    explicit SaveFileLines(std::string_view bytes);
    // Over a part of such bytes: the candidates that start in [from, to), where from is the
    // start of a line; their windows reach on past to as far as the bytes go. Where the bytes are
    // a view of a file, the view is told of what lies behind the search, so that the memory it
    // takes stays small.
    SaveFileLines(std::string_view bytes, std::size_t from, std::size_t to,
                  const system::FileView* view = nullptr);
    std::optional<std::string_view> NextCandidate() override;
    void Window(SectionWindow& window) override;
    // Counts the line breaks before the candidate; the bytes of the blocks already passed are read
    // again from the file, when it is still the version being read.
    std::optional<std::uint64_t> CandidateLineNumber() override;
    // The file being read.
    const system::File& Source() const { return file_; }

    // Small enough that a block is searched while it is still in the processor's cache.
    static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

  private:
    // Keeps the bytes from keepFrom on, moved to the front, and reads more after them; sets eof_
    // when the file has no more.
    void Refill(std::size_t keepFrom);

    system::File file_;
    std::string name_;
    std::size_t blockSize_;
    LargeBuffer buffer_;  // large pages once a long line makes it large; none over memory
    const char* data_;    // the bytes being searched: buffer_'s, or the ones in memory
    std::size_t capacity_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    char before_ = '\n';         // the byte before data_[0]; the file's start begins a line
    std::size_t search_ = 0;     // where the search for the next candidate goes on
    std::size_t candidate_ = 0;  // where the candidate returned last begins
    bool haveCandidate_ = false;
    std::size_t searchEnd_ = static_cast<std::size_t>(-1);  // candidates start before it
    std::uint64_t passed_ = 0;  // bytes of the file moved out of the buffer before data_[0]
    const system::FileView* view_ = nullptr;
    std::size_t released_ = 0;  // the view's bytes before it were released
};

// The lines of a text area. A list as it was loaded is searched in its bytes, as a file is; after
// the operator's edits every line is visited.
class LineListSaveLines : public SaveLines {
  public:
    explicit LineListSaveLines(const LineList& lines);
    std::optional<std::string_view> NextCandidate() override;
    void Window(SectionWindow& window) override;
    std::optional<std::uint64_t> CandidateLineNumber() override;

  private:
    const LineList& lines_;
    std::optional<SaveFileLines> bytes_;  // the loaded bytes, while the lines are theirs
    std::size_t next_ = 0;                // the next line number
    std::size_t candidate_ = 0;
};

}  // namespace tally
