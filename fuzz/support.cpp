/*
 * Checks what the programs under fuzzing do and aborts the process at the first property found
 * broken. Slow models that split and join text byte by byte give the lines a LineList must hold,
 * and matchers hold a reporter's messages to known wordings. Checks go through Require to
 * PropertyBroken, which does not return, so code after a check may rely on what it established.
 * Input files live in one process-wide ScratchFolder, made on first use: Reset empties it, Lay and
 * Write fill it, and InWorkingDirectory runs code inside it.
 */
#include "fuzz/support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/system/system.h"
#include "generator/table/form_storage.h"

namespace tally::fuzz {

void PropertyBroken(std::string_view property, std::string_view detail) {
    // A string_view need not end in a NUL, so the length goes along as the precision, which printf
    // takes as an int.
    std::fprintf(stderr, "\nProperty broken: %.*s\n", static_cast<int>(property.size()),
                 property.data());
    if (!detail.empty()) {
        const std::string shown = Printable(detail);
        std::fprintf(stderr, "  %s\n", shown.c_str());
    }
    std::fflush(stderr);
    // The input reproduces the files; the scratch folder need not outlive the process.
    ScratchFolder::RemoveIfMade();
    // abort runs no destructors of static objects, so ~ScratchFolder would not get its turn; the
    // removal has to come before this.
    std::abort();
}

std::string Printable(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xD4 would be negative, and its shifted value would
        // index before the start of kHex.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a text holding the four characters \x1E is not
        // mistaken in a report for the single byte 0x1E.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown;
}

// CR, LF and CR LF each end one line. "a\r\nb" gives {a, b} with endsWithBreak false, "a\n" gives
// {a} with true, and "\n\r" gives two empty lines, since that pair is not one break.
SplitText SplitReference(std::string_view bytes) {
    SplitText text;
    std::string line;
    bool lineOpen = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            text.lines.push_back(line);
            line.clear();
            lineOpen = false;
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line after
            // every such break.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            lineOpen = true;
        }
    }
    if (lineOpen) text.lines.push_back(line);
    // True for empty input as well, which has no lines. A last line without a break is therefore
    // never an empty one.
    text.endsWithBreak = !lineOpen;
    return text;
}

// Writes CR LF whatever break the text was split at, so only a text whose breaks are all CR LF
// comes back byte for byte from SplitReference. No lines give no bytes, even with endsWithBreak
// true.
std::string JoinReference(const std::vector<std::string>& lines, bool endsWithBreak) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        if (i + 1 < lines.size() || endsWithBreak) bytes += "\r\n";
    }
    return bytes;
}

// The view points into lines and is good only while that vector and its string stay unchanged.
std::string_view LineOf(const std::vector<std::string>& lines, std::size_t i) {
    return i < lines.size() ? std::string_view(lines[i]) : std::string_view();
}

void RequireSameLines(const LineList& list, const std::vector<std::string>& lines,
                      bool endsWithBreak, std::string_view property) {
    // Comes first because the loop below walks the expected lines: a longer list would otherwise
    // pass with its extra lines unseen.
    Require(list.Count() == lines.size(), property,
            "line count " + std::to_string(list.Count()) + ", expected " +
                std::to_string(lines.size()));
    Require(list.EndsWithBreak() == endsWithBreak, property, "final line break differs");
    std::size_t longest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Require(list.Line(i) == lines[i], property,
                "line " + std::to_string(i) + " is '" + std::string(list.Line(i)) +
                    "', expected '" + lines[i] + "'");
        Require(list.LineLength(i) == lines[i].size(), property,
                "length of line " + std::to_string(i));
        longest = std::max(longest, lines[i].size());
    }
    // The index one past the last line is a permitted question with an empty answer, the same rule
    // LineOf follows.
    Require(list.Line(lines.size()).empty() && list.LineLength(lines.size()) == 0, property,
            "the line past the end is not empty");
    Require(list.LongestLine() == longest, property,
            "longest line " + std::to_string(list.LongestLine()) + ", expected " +
                std::to_string(longest));
}

// Gives exactly count parts. With count 2, the bytes a 1E b 1E c give "a" and "b 1E c"; with count
// 3, a lone "a" gives "a" and two empty parts.
std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string> parts(count);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    // from may equal the size, after a separator that ends the input, and substr then gives an
    // empty part. Without a separator from becomes size + 1, where substr would throw, so the loop
    // stops.
    for (std::size_t part = 0; part < count && from <= input.size(); ++part) {
        // The last part takes the rest, separators included.
        std::size_t end = part + 1 < count ? input.find(kPartSeparator, from) : input.npos;
        if (end == input.npos) end = input.size();
        parts[part] = std::string(input.substr(from, end - from));
        from = end + 1;
    }
    return parts;
}

namespace {
// Tells RemoveIfMade whether there is a folder without calling Instance, which would make one. It
// is set at the end of the constructor, so a property broken while the folder is being made finds
// null here and does not enter Instance again.
ScratchFolder* madeFolder = nullptr;
}  // namespace

ScratchFolder& ScratchFolder::Instance() {
    static ScratchFolder folder;
    return folder;
}

void ScratchFolder::RemoveIfMade() {
    if (madeFolder == nullptr) return;
    std::error_code ignored;
    // Back where the process started, where libFuzzer writes what it was not told to put elsewhere.
    std::filesystem::current_path(madeFolder->startDirectory_, ignored);
    // The error_code overloads keep a failed removal from throwing, as this also runs from a
    // destructor and on the way to abort.
    std::filesystem::remove_all(madeFolder->root_, ignored);
}

ScratchFolder::ScratchFolder() : startDirectory_(std::filesystem::current_path()) {
    // Shared memory when there is some: tens of files are made and removed for every input.
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    // temp_directory_path sets error when it finds no usable directory; the next line then falls
    // back to /tmp.
    if (access(base.c_str(), W_OK) != 0) base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "tally-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X in place with a unique ending, so pattern holds the real folder
    // name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) PropertyBroken("a scratch folder can be made", pattern);
    root_ = pattern;
    // The working directory lies one level below the root so that a file written to its parent
    // still lands in the private folder, where RequireNothingOutside finds it.
    work_ = root_ / "work";
    std::filesystem::create_directory(work_);
    madeFolder = this;
}

ScratchFolder::~ScratchFolder() {
    RemoveIfMade();
    madeFolder = nullptr;
}

void ScratchFolder::Reset() {
    // The inputs settled long ago (Write), yet a run waits out a save that is empty or holds a
    // torn value as one a writer may still be filling: a test clock lets such a pause pass at
    // once, so that every input costs what its work costs.
    tally::system::UseTestClock(nullptr);
    std::error_code error;
    // Removes the entries but keeps work_ itself, which may be the process's current directory at
    // this moment.
    for (const auto& entry : std::filesystem::directory_iterator(work_, error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
}

void ScratchFolder::Write(const std::string& name, std::string_view bytes) {
    {
        // The block closes the file before its time is set back; bytes flushed at a later close
        // would make the file look new again.
        std::ofstream file(work_ / name, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Require(file.good(), "the target can write its input files", name);
    }
    // Finished long ago, as a game server's save: a file changed a moment before a run reads it
    // makes the run wait for a writer that may go on with it.
    std::error_code ignored;
    std::filesystem::last_write_time(
        work_ / name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1),
        ignored);
}

void ScratchFolder::MakeDirectory(const std::string& name) {
    std::filesystem::create_directories(work_ / name);
}

FileKind KindOf(char control) {
    switch (control) {
        case '1':
            return FileKind::kMissing;
        case '2':
            return FileKind::kDirectory;
        case '3':
            return FileKind::kFifo;
        case '4':
            return FileKind::kLink;
        default:
            return FileKind::kRegular;
    }
}

// Expects the name to be free, as after Reset: mkfifo and create_symlink fail on an existing
// entry, and kMissing removes nothing.
void ScratchFolder::Lay(const std::string& name, FileKind kind, std::string_view bytes) {
    switch (kind) {
        case FileKind::kRegular:
            Write(name, bytes);
            break;
        case FileKind::kMissing:
            break;
        case FileKind::kDirectory:
            MakeDirectory(name);
            break;
        case FileKind::kFifo:
            Require(mkfifo((work_ / name).c_str(), 0600) == 0, "the target can make a FIFO", name);
            break;
        case FileKind::kLink:
            Write(name + ".linked", bytes);
            // The link's target is relative, and the system resolves it from the folder the link
            // is in, so the pair fits a name without a slash.
            std::filesystem::create_symlink(name + ".linked", work_ / name);
            break;
    }
}

// A file that cannot be opened reads as empty; Exists tells a missing file from an empty one.
std::string ScratchFolder::Read(const std::string& name) const {
    std::ifstream file(work_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool ScratchFolder::Exists(const std::string& name) const {
    std::error_code ignored;
    // Follows links, so a link whose target is gone counts as not existing, as does a name that
    // cannot be looked up.
    return std::filesystem::exists(work_ / name, ignored);
}

std::map<std::string, std::string> ScratchFolder::Entries() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work_)) {
        std::string name = entry.path().lexically_relative(work_).generic_string();
        // symlink_status looks at the entry itself; status would follow a link and report the kind
        // of its target.
        const std::filesystem::file_type type = entry.symlink_status().type();
        if (type == std::filesystem::file_type::directory) {
            entries[name + "/"] = {};
        } else if (type == std::filesystem::file_type::regular) {
            entries[name] = Read(name);
        } else if (type == std::filesystem::file_type::symlink) {
            entries[name] =
                "(link to " + std::filesystem::read_symlink(entry.path()).string() + ")";
        } else {
            // Reading a FIFO would wait for a writer.
            entries[name] = "(not a regular file)";
        }
    }
    return entries;
}

void ScratchFolder::RequireNothingOutside() const {
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        Require(entry.path() == work_, "nothing is written beside the working directory",
                entry.path().string());
    }
}

// The former directory is saved before the body changes it, so nested objects restore their
// directories in reverse order.
InWorkingDirectory::InWorkingDirectory() : former_(std::filesystem::current_path()) {
    std::filesystem::current_path(ScratchFolder::Instance().WorkingDirectory());
}

InWorkingDirectory::~InWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(former_, ignored);
}

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test must come first: with a shorter text the unsigned subtraction would wrap and
    // substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsKnownError(std::string_view text) {
    constexpr std::string_view kStarts[] = {
        "Cannot open file ",      "Cannot create file ", "Stream write error",
        "Value must be between ", "Out of memory",
    };
    for (const std::string_view start : kStarts) {
        if (StartsWith(text, start)) return true;
    }
    // A save without its [EOF] line is one the server is still writing.
    if (EndsWith(text, " is incomplete.")) return true;
    // A value text may itself hold anything, quotes and line breaks included.
    constexpr std::string_view kIntegerEnd = "' is not a valid integer value.";
    // The extra 1 makes the opening quote a different character from the closing one that begins
    // kIntegerEnd. "'' is not a valid integer value." passes with an empty value; the same text
    // with a single quote does not.
    return StartsWith(text, "'") && text.size() >= 1 + kIntegerEnd.size() &&
           text.substr(text.size() - kIntegerEnd.size()) == kIntegerEnd;
}

}  // namespace

bool IsUtf8Warning(std::string_view text) {
    return EndsWith(text, std::string(tally::FormStorage::kSavedInUtf8) + ".");
}

namespace {

bool IsKnownWarning(std::string_view text) {
    constexpr std::string_view kLeftOut = " left out: the ranking holds the best 1000.";
    // The wordings with a variable beginning are matched by their end or middle, and the left-out
    // warning must have something before its fixed text.
    return StartsWith(text, "No page for ") ||
           StartsWith(text, "Pages no longer ranked are kept: ") || IsUtf8Warning(text) ||
           (text.size() > kLeftOut.size() && EndsWith(text, kLeftOut)) ||
           StartsWith(text, "extras.cfg: ") ||
           text.find(" not ranked, under headers not accepted: ") != std::string_view::npos;
}

}  // namespace

void RequireKnownWarnings(const RecordingReporter& reporter) {
    for (const std::string& warning : reporter.warnings) {
        Require(IsKnownWarning(warning), "a warning is one of the programs' warnings", warning);
    }
}

void RequireHandlerOutcome(std::string_view handler, bool completed, std::size_t errorsBefore,
                           const RecordingReporter& reporter) {
    // errorsBefore is the number of errors recorded before the handler ran and must not exceed the
    // present number, or the difference wraps. With 2 before and 3 now, the handler showed 1.
    const std::size_t shown = reporter.errors.size() - errorsBefore;
    const std::string name(handler);
    if (completed) {
        // The detail is built even when the property holds, so back() is guarded against an empty
        // list.
        Require(shown == 0, "a completed handler shows no error",
                name + ": " + (shown > 0 ? reporter.errors.back() : std::string()));
        return;
    }
    Require(shown == 1, "a failed handler shows exactly one error",
            name + " showed " + std::to_string(shown));
    // The check above has established one new error, so back() exists and is this handler's own.
    Require(IsKnownError(reporter.errors.back()), "an error is one of the programs' messages",
            name + ": " + reporter.errors.back());
}

}  // namespace tally::fuzz
