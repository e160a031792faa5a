#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally::system {

// What differs between the operating systems, and nothing else. File names are the system's
// 8-bit texts (code page 1251): on POSIX they are written in UTF-8, as current systems and web
// browsers name files; on Windows they reach the wide functions in UTF-16, so that a name means the
// same file whatever code page the machine has. Files are always binary: no line break is
// translated.

// What tells one state of a file from another without reading it: which file it is, its size,
// when its bytes and its entry last changed. Equal stamps taken some time apart mean the file
// was not changed in between, unless it was changed within the clock tick of its last change
// (see ChangedLongAgo).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since 1970, as the system clock counts
    std::int64_t changed = 0;   // nanoseconds since 1970
    bool operator==(const FileStamp&) const = default;
};

class FileView;
class File;
FileView ViewFile(const File& file);

// An open file, closed when it goes out of scope.
class File {
  public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    explicit operator bool() const { return handle_ != kNone; }

    // The size when the file was opened.
    std::uint64_t Size() const { return size_; }
    // The stamp of the open file, where the system gives one.
    std::optional<FileStamp> Stamp() const;
    // Reads up to size bytes into where; returns how many, 0 at the end, or -1 on an error.
    long long Read(char* where, std::size_t size);
    // Reads up to size bytes from offset on, returning as Read does; where Read goes on after it
    // is not told.
    long long ReadAt(std::uint64_t offset, char* where, std::size_t size) const;
    // Writes all of bytes; false when the write falls short.
    bool Write(std::string_view bytes);
    // Brings what was written to the disk itself, so it survives a power cut.
    bool Sync();
    // Gives the file the permission bits of the file it is to replace (where the system has them);
    // false when the file does not have them.
    bool KeepPermissions(unsigned permissions);
    // Its permission bits (0 where the system has none).
    unsigned Permissions() const;
    // Gives a file made by CreateUnnamedBeside a name, which must be free; false when it is taken
    // (taken tells) or the system will not.
    bool LinkAs(const std::string& name, bool& taken);
    // Closes the file; false when what was written could not be kept.
    bool Close();

  private:
    friend FileView ViewFile(const File& file);
    friend File OpenForReading(const std::string& name);
    friend File CreateNew(const std::string& name, bool& exists);
    friend File OpenForRewriting(const std::string& name);
    friend File OpenForAppending(const std::string& name);
    friend File CreateUnnamedBeside(const std::string& name);
    friend File OpenLocked(const std::string& name);

    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
    std::uint64_t size_ = 0;
    bool written_ = false;  // whether Write was called, so that Close may lose what was written
};

// The bytes of an open regular file seen in place, without a copy into the program's memory, as
// long as the view lives. Reads are ordinary memory reads; the system brings the bytes in as
// they are reached, read ahead in file order. A writer that shortens the file meanwhile cannot
// stop the reader: what lay past the new end reads as zero bytes, and Shortened() tells, so that
// the reader takes what it saw as a torn read.
class FileView {
  public:
    FileView() = default;
    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&& other) noexcept;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();

    explicit operator bool() const { return address_ != nullptr; }
    std::string_view Bytes() const { return {address_, size_}; }
    // The bytes in [from, to) will not be read again soon: the system may let go of the memory
    // they take in this process. They stay readable.
    void Release(std::size_t from, std::size_t to) const;
    // Whether the file became shorter than the view while it was read.
    bool Shortened() const;

  private:
    friend FileView ViewFile(const File& file);
    void Close();

    const char* address_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;  // where the view is registered, on POSIX, for a shortened file
};
// A view of the whole of an open file, as large as the file is now; an empty view where the
// system cannot give one (a 32-bit address space, an empty file, a file system that maps
// nothing, a file that is no regular file on a local disk): the caller then reads the file.
FileView ViewFile(const File& file);

// Opens a regular file (links followed) for reading, shared with other readers only. Anything
// else, a directory, a FIFO or a device, is refused at once: an empty File.
File OpenForReading(const std::string& name);
// Creates a file that must not exist yet; exists tells, on failure, whether that was the reason.
File CreateNew(const std::string& name, bool& exists);
// Opens an existing regular file to be emptied and written anew; never through a link, whose
// target may be anyone's file.
File OpenForRewriting(const std::string& name);
// Opens a regular file, making it when it is missing, so that every write goes to its end, also
// when other processes append to it at the same time; never through a link. Size() is its size
// when opened, 0 for a new one. Other processes may read and append to it meanwhile.
File OpenForAppending(const std::string& name);
// A new file, without a name yet, in the folder the name lies in: no reader sees it until
// File::LinkAs puts it in place whole. An empty File where the system or the file system has no
// such files, or the folder takes no new file.
File CreateUnnamedBeside(const std::string& name);

// Opens the file, making it when it is missing, and waits until this process holds it alone
// against every other that opens it so; the hold ends when the File is closed or the process ends.
// An empty File when the file can be neither made nor opened, or is no regular file.
File OpenLocked(const std::string& name);

// What stands in the place of a file about to be written, found in one look.
struct WriteTarget {
    bool exists = false;   // something of that name is there
    bool refuses = false;  // and it may not be written: a directory, a FIFO, no write permission
    unsigned permissions = 0;  // its permission bits, where the system has them
    bool holds = false;        // a regular file holding exactly the bytes asked about (see below)
};
// bytes: also whether the file there already holds exactly these bytes, where the system can tell
// in the same look (on POSIX, when the file may be read as well as written).
WriteTarget ProbeWriteTarget(const std::string& name,
                             std::optional<std::string_view> bytes = std::nullopt);
// Whether the regular file of that name, itself and no link, which this user may write, holds
// exactly bytes: a page that ProbeWriteTarget would find holding them. Changes nothing, opens no
// FIFO or device and never waits, so it may be asked on any thread ahead of the write. Always
// false where the system does not compare pages (Windows: every page is written).
bool HoldsExactly(const std::string& name, std::string_view bytes);
// Gives the calling thread a table of open files of its own where the system can (Linux), so
// that opening and closing files on it never waits on another thread doing the same; the files
// open now stay open for it too, until it ends. A thread that calls this opens no file that must
// outlive it.
void UseOwnFileTable();
// Puts source in the place of target in one step: a reader sees either file whole. Fails when
// target is held open by another program, which keeps it whole: on Windows, where a file open
// without sharing cannot be replaced, only once it has been held for about two seconds.
// durable: the new entry reaches the disk before this returns, where the system can say so.
bool Replace(const std::string& source, const std::string& target, bool durable);
bool Remove(const std::string& name);
// Brings the directory entry of a file name to the disk (a no-op where the system does it).
bool SyncDirectoryOf(const std::string& name);
// The names in the directory a file name lies in (the working directory when the name has no
// separator) that begin with prefix, without their directory; none when it cannot be listed. A
// name code page 1251 cannot hold comes back with "?" for what it lacks.
std::vector<std::string> ListDirectoryOf(const std::string& name, std::string_view prefix);
// Whether name is itself a regular file, not a link to one.
bool IsRegularFileItself(const std::string& name);
// Makes a folder that only this user may enter (where the system has such rights), which must not
// exist yet; taken tells, on failure, whether that was the reason. Counts as a kCreate call.
bool CreatePrivateFolder(const std::string& name, bool& taken);
// Removes an empty folder, never through a link.
bool RemoveFolder(const std::string& name);
// Whether anything stands under name itself: a file, a folder, a link, even one leading nowhere.
bool EntryExists(const std::string& name);

// The stamp of the regular file a name reaches (links followed), in one call; nothing when there
// is none or the system gives no stamp (then every file must be read again).
std::optional<FileStamp> StampOf(const std::string& name);
// Whether the last change of a stamped file lies far enough in the past that any later change
// gives another stamp, whatever the file system's clock tick.
bool ChangedLongAgo(const FileStamp& stamp);

// The separator between a directory and a file name, as the system takes it in a name: "/" on
// POSIX, also "\\" and ":" on Windows.
std::size_t LastSeparator(std::string_view name);
// The text by which the system tells file names (without their folder) apart: two names of one
// key reach one file. The name itself on POSIX; on Windows, whose file systems take names that
// differ only in letter case for one file, the name in upper case.
std::string FileNameKey(std::string_view name);
// Whether name, used as a file name, would reach a device instead of a file (CON, NUL, COM1...
// on Windows, whatever the extension and the case). Never on POSIX.
bool IsDeviceName(std::string_view name);
// Why the system cannot give a file this name (the name alone, without its folder), as the end of
// a sentence ("its name holds \"?\""), or nothing when it can: on Windows the characters its
// file names cannot hold, control bytes and device names; everywhere a name longer than a file
// system takes.
std::optional<std::string> PageNameRefusal(std::string_view fileName);

// The decimal separator of the user's regional settings: on POSIX the locale the C library takes
// from LC_ALL, LC_NUMERIC and LANG, on Windows the user's own setting.
char UserDecimalSeparator();

// Memory for a large block (many megabytes) in large pages where the system has them: the
// block's address and the size to give back to ReleaseLargeBlock, or nothing where the system has
// no such blocks (the caller then takes ordinary memory).
struct LargeBlock {
    void* address = nullptr;
    std::size_t size = 0;
};
std::optional<LargeBlock> MapLargeBlock(std::size_t size);
void ReleaseLargeBlock(const LargeBlock& block);

// The program's arguments, argv[0] first. POSIX gives them as they are. Windows reads them from
// its UTF-16 command line and gives them in code page 1251, whatever the machine's code page, a
// character 1251 lacks as "?".
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes directory, as ProgramArguments gave it, the working directory. On failure says on standard
// error "<program>: cannot change to directory <directory>: <the system's reason>" (on Windows
// also when 1251 could not hold the name) and returns false.
bool ChangeDirectory(std::string_view program, const std::string& directory);

// The user who owns the pages' folder, where it is not root and this process runs as root: a
// run as root would leave there pages that user's own runs cannot replace. outputPrefix is the
// fifth line of setup.txt, which the page names are put after; the folder is the part before its
// last separator, the working directory without one. Nothing when not root, for a folder of
// root's or one that cannot be looked at, and always on Windows. Texts in code page 1251.
struct OtherOwner {
    std::string user;  // its name, or its number where it has none
    std::string folder;
    std::string workingDirectory;  // absolute
};
std::optional<OtherOwner> OtherOwnerOfOutputForRoot(const std::string& outputPrefix);

// The value of an environment variable, nothing when it is unset.
std::optional<std::string> EnvironmentValue(const char* name);

// Why the call of this layer that failed last on this thread failed, in the system's own words
// ("No such file or directory", "Permission denied", "No space left on device"), or what this
// layer itself refused ("it is not a regular file"); empty before any failure.
std::string LastFailureReason();

// A seam for tests: a chosen call of this layer fails as the system would fail it, with the
// system's own error for the fault, so that what a user meets on a full disk, a closed folder or a
// failing disk can be tested on any machine. The fault is planted for the calls of one kind after
// the first skip of them have gone through, and stays for times calls (kEveryCall: until
// ClearPlantedFaults). CallsMade counts the calls of a kind from the first PlantFault or CountCalls
// to ClearPlantedFaults.
enum class Call {
    kOpenForReading,  // OpenForReading
    kCreate,          // CreateNew, CreateUnnamedBeside, OpenForRewriting, OpenForAppending
    kRead,            // File::Read
    kWrite,           // File::Write
    kSync,            // File::Sync
    kClose,           // File::Close of a file that was written
    kLink,            // File::LinkAs
    kReplace,         // Replace
    kSyncDirectory,   // SyncDirectoryOf
    kRemove,          // Remove
};
// kSharingViolation and kLockViolation are what Windows reports of a file another program holds
// open without sharing it, or holds a lock on (a virus scanner, an indexer); POSIX has no such
// hold and reports them as a busy file.
enum class Fault { kDiskFull, kDenied, kMissing, kDiskError, kSharingViolation, kLockViolation };
inline constexpr int kEveryCall = -1;
void PlantFault(Call call, Fault fault, int skip = 0, int times = kEveryCall);
void ClearPlantedFaults();
// Counts calls without planting a fault.
void CountCalls();
int CallsMade(Call call);
// The words the system gives for a fault, as LastFailureReason gives them after it.
std::string ReasonOf(Fault fault);

// A seam for tests: the clock by which this layer and the files above it tell how old a file is
// and wait for a writer, so that a test ages a file or lets a pause pass without sleeping. A test
// clock stands ahead of the system's by the time it was advanced; a pause advances it instead of
// waiting, and first calls duringPause, in which a test plays the writer that a pause waits for.
// Nanoseconds since 1970.
std::int64_t Now();
void Pause(std::chrono::nanoseconds duration);
void UseTestClock(void (*duringPause)());
void AdvanceTestClock(std::chrono::nanoseconds by);
void UseSystemClock();
// A moment of Now() as the system's own clock on the wall shows it: "2027-01-03 00:10:00".
std::string LocalTimeText(std::int64_t nanoseconds);
// The day of the system's own calendar (its time zone and summer time) on which a moment of Now()
// falls, counted from 1970-01-01.
std::int64_t LocalDay(std::int64_t nanoseconds);

// A message for people on standard error: the 8-bit text in the console's encoding (UTF-8 on
// POSIX), its control bytes escaped (EscapeControlBytes), followed by a line break.
void WriteErrorLine(std::string_view text);
// The same for a text that holds the program's arguments as ProgramArguments gives them (UTF-8 on
// POSIX, 1251 on Windows): control characters, and bytes that are no UTF-8 on POSIX, as \xNN.
void WriteArgumentsErrorLine(std::string_view text);

// Holds the lock of a folder, which every writer of this program holds (shared) while a temporary
// file of its stands there; whoever holds it alone may take every temporary file there for the
// leftover of a program that was stopped. Released when it goes out of scope.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    explicit operator bool() const { return handle_ != kNone; }

  private:
    friend FolderLock LockFolderOf(const std::string& name, bool alone);
    void Release();
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};
// The lock of the folder name lies in: alone, only when no other holds it (an empty lock when one
// does); shared, waiting while one holds it alone. Empty when the folder cannot be locked.
FolderLock LockFolderOf(const std::string& name, bool alone);

}  // namespace tally::system
