#include "common/text/text_file.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "common/base/failure.h"
#include "common/system/system.h"

namespace tally {

namespace {

DiskEventWatcher& Watcher() {
    static DiskEventWatcher watcher = nullptr;
    return watcher;
}

void Tell(DiskEvent event, const std::string& name) {
    if (Watcher() != nullptr) Watcher()(event, name);
}

// Reads the whole file in blocks: room() gives where the next block goes and how much it may
// hold, commit(got) takes what was read. The size found on opening is only a hint: the file may
// change while it is read.
template <typename Room, typename Commit>
void ReadBlocks(const std::string& name, system::File& file, Room&& room, Commit&& commit) {
    for (;;) {
        const auto [where, want] = room();
        const long long got = file.Read(where, want);
        if (got < 0) throw Failure("Cannot open file " + name, system::LastFailureReason());
        commit(static_cast<std::size_t>(got));
        // A regular file gives less than asked only at its end.
        if (static_cast<std::size_t>(got) < want) break;
    }
}

constexpr std::size_t kBlock = std::size_t{1} << 20;

// Temporary files are named the prefix, a decimal number and the suffix: short whatever the name
// of the file they replace, so that any name the file system takes can be written. A file about to
// replace another stands under its temporary name inside a folder of such a name that only this
// user may enter, as kPrivateEntry.
constexpr std::string_view kTemporaryPrefix = ".tallyhall-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kPrivateFolderSuffix = ".dir";
constexpr std::string_view kPrivateEntry = "/page.tmp";

bool IsTemporaryName(std::string_view entry, std::string_view suffix) {
    if (entry.size() <= kTemporaryPrefix.size() + suffix.size() ||
        !entry.starts_with(kTemporaryPrefix) || !entry.ends_with(suffix)) {
        return false;
    }
    entry.remove_prefix(kTemporaryPrefix.size());
    entry.remove_suffix(suffix.size());
    return std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The part of name before the file's own name: empty, or ending in a separator.
std::string DirectoryPartOf(const std::string& name) {
    const std::size_t separator = system::LastSeparator(name);
    return separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
}

// Tries fresh temporary names in the directory of name, so that renaming over name replaces the
// file in one step, until give(candidate, taken) gives a file one; stops at a failure for another
// reason than a taken name. temporaryName is the name given, or empty.
template <typename Give>
bool NameTemporaryBeside(const std::string& name, std::string& temporaryName, Give&& give,
                         std::string_view suffix = kTemporarySuffix) {
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string directory = DirectoryPartOf(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = directory + std::string(kTemporaryPrefix) +
                        std::to_string((ticks + counter++) % 1000000007ULL) + std::string(suffix);
        bool taken = false;
        if (give(temporaryName, taken)) return true;
        if (!taken) break;
    }
    temporaryName.clear();
    return false;
}

// The private folder beside a file to be replaced, in which the new file stands under its temporary
// name until its rename: a file there keeps the permissions it is to have, and no other user can
// read it, so that a program stopped before the rename leaves nothing another may read. Removed
// with what is left in it when it goes out of scope; held only with the folder's lock.
class PrivateFolder {
  public:
    explicit PrivateFolder(const std::string& name) {
        if (!NameTemporaryBeside(
                name, folder_,
                [](const std::string& candidate, bool& taken) {
                    return system::CreatePrivateFolder(candidate, taken);
                },
                kPrivateFolderSuffix)) {
            folder_.clear();
        }
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder() { Remove(); }
    void Remove() {
        if (folder_.empty()) return;
        system::Remove(Entry());
        system::RemoveFolder(folder_);
        folder_.clear();
    }
    explicit operator bool() const { return !folder_.empty(); }
    // The temporary name of the file in it.
    std::string Entry() const { return folder_ + std::string(kPrivateEntry); }

  private:
    std::string folder_;
};

Failure CannotCreate(const std::string& name) {
    return Failure("Cannot create file " + name, system::LastFailureReason());
}

// A write that did not reach the file or the disk: which file, and what stands in the way, as the
// system says it.
Failure StreamWriteError(const std::string& name, std::string_view step = {}) {
    return Failure("Stream write error",
                   name + ": " + std::string(step) + system::LastFailureReason());
}
constexpr std::string_view kSyncingTheFile = "bringing the file to the disk: ";
constexpr std::string_view kSyncingTheFolder = "bringing the folder's entry to the disk: ";

// A durable file is saved only once the folder's entry of it is on the disk: a save that cannot
// promise to survive a power cut says so, whether it made the file or replaced one.
void SyncFolderOfDurable(const std::string& name) {
    if (!system::SyncDirectoryOf(name)) throw StreamWriteError(name, kSyncingTheFolder);
    Tell(DiskEvent::kDirectorySynced, name);
}

// Puts the file written in folder in the place of name; on failure the folder goes with it.
void PutInPlace(PrivateFolder& folder, const std::string& name, bool durable) {
    if (!system::Replace(folder.Entry(), name, durable)) throw CannotCreate(name);
    folder.Remove();
    Tell(DiskEvent::kReplaced, name);
    if (durable) SyncFolderOfDurable(name);
}

// Closes a written file, to be put in place as name; on failure removes it under its own name and
// says why.
void CloseWritten(system::File& file, const std::string& fileName, const std::string& name) {
    if (file.Close()) return;
    const Failure failure = StreamWriteError(name);
    system::Remove(fileName);
    throw failure;
}

// Writes bytes through a file made by CreateUnnamedBeside: no reader can list it while it is
// written, and it vanishes with the program if that is stopped half-way. It is named only to be
// put in place: under its own name when there is nothing to replace, else in a private folder
// for the moment of the rename. False, with nothing in place, where the system will not name it.
bool WriteThroughUnnamedFile(system::File& file, const std::string& name, std::string_view bytes,
                             bool durable, const system::WriteTarget& target) {
    if (!file.Write(bytes)) throw StreamWriteError(name);
    if (durable && !file.Sync()) throw StreamWriteError(name, kSyncingTheFile);
    if (durable) Tell(DiskEvent::kFileSynced, std::string());
    bool nameTaken = false;
    if (!target.exists) {
        if (file.LinkAs(name, nameTaken)) {
            CloseWritten(file, name, name);
            Tell(DiskEvent::kReplaced, name);
            if (durable) SyncFolderOfDurable(name);
            return true;
        }
        // Made by someone else meanwhile: replaced as any file is.
        if (!nameTaken) return false;
    }
    // Replacing a file keeps who may read and write it, or does not replace it. Where the system
    // has no rights of its own (FAT), the temporary name is readable for its moment all the same.
    if (target.exists && !file.KeepPermissions(target.permissions)) throw CannotCreate(name);
    const system::FolderLock lock = system::LockFolderOf(name, false);
    PrivateFolder folder(name);
    if (!folder || !file.LinkAs(folder.Entry(), nameTaken)) return false;
    Tell(DiskEvent::kNamed, folder.Entry());
    CloseWritten(file, folder.Entry(), name);
    PutInPlace(folder, name, durable);
    return true;
}

// Writes bytes through a temporary file named from the start, in a private folder, where the
// system has no unnamed ones; this program's lock of the folder keeps it from being taken for a
// leftover while it stands there. False when no file can be created there.
bool WriteThroughTemporaryFile(const std::string& name, std::string_view bytes, bool durable,
                               const system::WriteTarget& target) {
    const system::FolderLock lock = system::LockFolderOf(name, false);
    PrivateFolder folder(name);
    if (!folder) return false;
    bool taken = false;
    system::File file = system::CreateNew(folder.Entry(), taken);
    if (!file) return false;
    const auto fail = [&](const Failure& failure) {
        file.Close();
        throw failure;
    };
    if (!file.Write(bytes)) fail(StreamWriteError(name));
    if (durable && !file.Sync()) fail(StreamWriteError(name, kSyncingTheFile));
    if (target.exists && !file.KeepPermissions(target.permissions)) fail(CannotCreate(name));
    CloseWritten(file, folder.Entry(), name);
    if (durable) Tell(DiskEvent::kFileSynced, folder.Entry());
    PutInPlace(folder, name, durable);
    return true;
}

// Empties the existing file and writes bytes into it: what the system the programs were made
// for did when the folder itself takes no new file.
void RewriteInPlace(const std::string& name, std::string_view bytes, Durability durability) {
    system::File file = system::OpenForRewriting(name);
    if (!file) throw CannotCreate(name);
    if (!file.Write(bytes)) throw StreamWriteError(name);
    if (durability == Durability::kDurable) {
        if (!file.Sync()) throw StreamWriteError(name, kSyncingTheFile);
        Tell(DiskEvent::kFileSynced, name);
    }
    if (!file.Close()) throw StreamWriteError(name);
}

}  // namespace

system::File OpenFileForReading(const std::string& name) {
    system::File file = system::OpenForReading(name);
    if (!file) throw Failure("Cannot open file " + name, system::LastFailureReason());
    return file;
}

std::string ReadFileBytes(const std::string& name) {
    system::File file = OpenFileForReading(name);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file.Size()) + 1);
    std::size_t before = 0;
    ReadBlocks(
        name, file,
        [&] {
            before = bytes.size();
            const std::size_t room = bytes.capacity() - before;
            bytes.resize(before + (room > 0 ? room : kBlock));
            return std::pair<char*, std::size_t>(bytes.data() + before, bytes.size() - before);
        },
        [&](std::size_t got) { bytes.resize(before + got); });
    return bytes;
}

namespace {

LineList ReadLines(const std::string& name, system::File& file) {
    // The reader's buffer holds the file's size and one byte more, so the read that finds the
    // end fits without regrowing; blocks are kept small so each is split while still in the cache.
    LineListReader reader(static_cast<std::size_t>(file.Size()));
    ReadBlocks(
        name, file,
        [&] {
            const std::size_t room = reader.Available() > 0 ? reader.Available() : kBlock;
            const std::size_t want = room < kBlock ? room : kBlock;
            return std::pair<char*, std::size_t>(reader.Room(want), want);
        },
        [&](std::size_t got) { reader.Commit(got); });
    return reader.Finish();
}

}  // namespace

LineList ReadLineFile(const std::string& name) {
    system::File file = OpenFileForReading(name);
    return ReadLines(name, file);
}

namespace {

// Longer than any pause of a writer in the middle of a file, and than the clock tick of the
// common file systems' times.
constexpr std::chrono::milliseconds kSettleTime(1000);

}  // namespace

bool StillAsRead(const system::File& file, const std::optional<system::FileStamp>& before) {
    if (!before) return true;
    const std::optional<system::FileStamp> after = file.Stamp();
    if (!after || *after != *before) return false;
    const std::chrono::nanoseconds age(system::Now() - after->modified);
    // A file being emptied shows its new size before its new time: an empty file may be one that
    // a writer is about to fill.
    if (age >= kSettleTime && after->size > 0) return true;
    // A time in the future (another machine's clock) waits no longer than a recent one.
    system::Pause(age > decltype(age)::zero() && age < kSettleTime
                      ? std::chrono::nanoseconds(kSettleTime) - age
                      : std::chrono::nanoseconds(kSettleTime));
    const std::optional<system::FileStamp> later = file.Stamp();
    return later && *later == *after;
}

void PauseBeforeReadingAgain() { system::Pause(kSettleTime); }

Failure ChangedWhileRead(const std::string& name) {
    return Failure(Message{name + " changed while it was read",
                           Russian("Файл ") + name + Russian(" изменился, пока его читали")});
}

LineList ReadSettledLineFile(const std::string& name) {
    for (int attempt = 1;; ++attempt) {
        system::File file = OpenFileForReading(name);
        const std::optional<system::FileStamp> before = file.Stamp();
        LineList lines = ReadLines(name, file);
        if (StillAsRead(file, before)) return lines;
        if (attempt == kReadAttempts) throw ChangedWhileRead(name);
        PauseBeforeReadingAgain();
    }
}

LineList LineFileCache::Read(const std::string& name) {
    if (stamp_ && name == name_) {
        const std::optional<system::FileStamp> now = system::StampOf(name);
        if (now && *now == *stamp_) return lines_;
    }
    stamp_.reset();
    lines_.Clear();
    system::File file = OpenFileForReading(name);
    const std::optional<system::FileStamp> stamp = file.Stamp();
    LineList lines = ReadLines(name, file);
    if (stamp && system::ChangedLongAgo(*stamp)) {
        name_ = name;
        stamp_ = stamp;
        lines_ = lines;
    }
    return lines;
}

void WriteFileBytes(const std::string& name, std::string_view bytes, Durability durability) {
    const bool page = durability == Durability::kWhole;
    const bool durable = !page;
    if (name.empty()) throw Failure("Cannot create file ", "a file needs a name");
    const system::WriteTarget target =
        system::ProbeWriteTarget(name, page ? std::optional(bytes) : std::nullopt);
    if (target.refuses) throw CannotCreate(name);
    // A page that already reads so stays as it is: a run that changes nothing writes nothing.
    if (page && target.holds) return;
    if (system::File file = system::CreateUnnamedBeside(name)) {
        if (WriteThroughUnnamedFile(file, name, bytes, durable, target)) return;
    }
    if (WriteThroughTemporaryFile(name, bytes, durable, target)) return;
    if (!target.exists) throw CannotCreate(name);
    RewriteInPlace(name, bytes, durability);
}

void RemoveLeftoverTemporaryFiles(const std::string& name) {
    // While another writer of this program holds the folder, a temporary file there may be its
    // file in the making; once none does, every one is the leftover of a program stopped
    // half-way, however young.
    const system::FolderLock alone = system::LockFolderOf(name, true);
    if (!alone) return;
    const std::string directory = DirectoryPartOf(name);
    for (const std::string& entry : system::ListDirectoryOf(name, kTemporaryPrefix)) {
        const std::string temporaryName = directory + entry;
        if (IsTemporaryName(entry, kTemporarySuffix)) {
            if (system::IsRegularFileItself(temporaryName)) system::Remove(temporaryName);
        } else if (IsTemporaryName(entry, kPrivateFolderSuffix)) {
            // A folder holding anything else, or a link, stays.
            const std::string file = temporaryName + std::string(kPrivateEntry);
            if (system::IsRegularFileItself(file)) system::Remove(file);
            system::RemoveFolder(temporaryName);
        }
    }
}

void WriteLineFile(const std::string& name, const LineList& lines, Durability durability) {
    WriteFileBytes(name, lines.Bytes(), durability);
}

void WatchDiskEvents(DiskEventWatcher watcher) { Watcher() = watcher; }

}  // namespace tally
