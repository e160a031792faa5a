#pragma once

// What the fuzz targets share: a plain model of the line list's rules to check the fast code
// against, a scratch working directory, reporters that record what they are shown, and the
// split of one input into the parts of several files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/failure.h"
#include "common/text/line_list.h"
#include "tests/support/recording_reporter.h"

namespace tally::fuzz {

// Stops the run with a readable report when a property that must always hold is broken; libFuzzer
// then keeps the input as a crash.
[[noreturn]] void PropertyBroken(std::string_view property, std::string_view detail = {});
inline void Require(bool holds, std::string_view property, std::string_view detail = {}) {
    if (!holds) PropertyBroken(property, detail);
}

// The bytes with every byte outside printable ASCII written as \xNN, for reports.
std::string Printable(std::string_view bytes);

// A text as the reading rules split it, worked out the slow and obvious way.
struct SplitText {
    std::vector<std::string> lines;
    bool endsWithBreak = true;
};
SplitText SplitReference(std::string_view bytes);
// Lines joined by the writing rule.
std::string JoinReference(const std::vector<std::string>& lines, bool endsWithBreak);
// Line i of the lines, or the empty text past the end.
std::string_view LineOf(const std::vector<std::string>& lines, std::size_t i);

// Requires list to hold exactly lines and endsWithBreak.
void RequireSameLines(const LineList& list, const std::vector<std::string>& lines,
                      bool endsWithBreak, std::string_view property);

// The input of a target that lays out several files: parts separated by the byte 0x1E (the
// record separator, which no file of the system needs). Missing parts are empty.
inline constexpr char kPartSeparator = '\x1e';
std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size, std::size_t count);

// What a target lays out at an input file's name, chosen by a control byte: "1" nothing, "2" a
// directory, "3" a FIFO, "4" a symbolic link to a file beside it holding the part, anything else
// the part as a regular file. Only regular files, linked or not, can be read.
enum class FileKind { kRegular, kMissing, kDirectory, kFifo, kLink };
FileKind KindOf(char control);
inline bool IsReadable(FileKind kind) {
    return kind == FileKind::kRegular || kind == FileKind::kLink;
}

// A private folder, made on first use in shared memory (or under TMPDIR) and removed at exit,
// holding the working directory the programs run in. Everything a target writes goes below it.
class ScratchFolder {
  public:
    static ScratchFolder& Instance();

    const std::filesystem::path& WorkingDirectory() const { return work_; }
    // Empties the working directory.
    void Reset();
    // Writes a file, or makes a directory with makeDirectory, at a relative name of ours.
    void Write(const std::string& name, std::string_view bytes);
    void MakeDirectory(const std::string& name);
    // Lays out kind at name; a link points to name + ".linked", which holds bytes.
    void Lay(const std::string& name, FileKind kind, std::string_view bytes);
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Every entry below the working directory by its relative name ('/' separated), directories
    // ending in '/', each with its bytes; a directory, a FIFO and a link are told by their kind.
    std::map<std::string, std::string> Entries() const;
    // Requires that nothing was written beside the working directory.
    void RequireNothingOutside() const;
    // Removes the folder if it was made, as a broken property stops the process.
    static void RemoveIfMade();

    ~ScratchFolder();

  private:
    ScratchFolder();
    std::filesystem::path startDirectory_;
    std::filesystem::path root_;
    std::filesystem::path work_;
};

// Makes the scratch working directory the process's own while it lives, and gives back the former
// one after, so libFuzzer's own files (corpus, crash inputs) land where it was told.
class InWorkingDirectory {
  public:
    InWorkingDirectory();
    ~InWorkingDirectory();
    InWorkingDirectory(const InWorkingDirectory&) = delete;
    InWorkingDirectory& operator=(const InWorkingDirectory&) = delete;

  private:
    std::filesystem::path former_;
};

// Both programs' reporters, recording every text they are shown, as the tests use them.
using RecordingReporter = tally::testing::RecordingReporter;

// The warning of a settings file or template in UTF-8, which the program gives once in its life.
bool IsUtf8Warning(std::string_view text);
// Every warning shown is one of the generator's: a character without a page, characters left out,
// former pages kept, a settings file in UTF-8.
void RequireKnownWarnings(const RecordingReporter& reporter);
// Requires a handler's outcome and its messages to agree: a completed handler shows nothing, a
// failed one exactly one error, and that error is one of the programs' own messages.
void RequireHandlerOutcome(std::string_view handler, bool completed, std::size_t errorsBefore,
                           const RecordingReporter& reporter);

}  // namespace tally::fuzz
