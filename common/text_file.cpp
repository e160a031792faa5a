#include "text_file.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "common/failure.h"
#include "common/system.h"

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
        if (got < 0) throw Failure("Cannot open file " + name);
        commit(static_cast<std::size_t>(got));
        // A regular file gives less than asked only at its end.
        if (static_cast<std::size_t>(got) < want) break;
    }
}

constexpr std::size_t kBlock = std::size_t{1} << 20;

// Temporary files are named the prefix, a decimal number and the suffix: short whatever the name
// of the file they replace, so that any name the file system takes can be written.
constexpr std::string_view kTemporaryPrefix = ".tallyhall-";
constexpr std::string_view kTemporarySuffix = ".tmp";

bool IsTemporaryName(std::string_view entry) {
    if (entry.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
        !entry.starts_with(kTemporaryPrefix) || !entry.ends_with(kTemporarySuffix)) {
        return false;
    }
    entry.remove_prefix(kTemporaryPrefix.size());
    entry.remove_suffix(kTemporarySuffix.size());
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
bool NameTemporaryBeside(const std::string& name, std::string& temporaryName, Give&& give) {
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string directory = DirectoryPartOf(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = directory + std::string(kTemporaryPrefix) +
                        std::to_string((ticks + counter++) % 1000000007ULL) +
                        std::string(kTemporarySuffix);
        bool taken = false;
        if (give(temporaryName, taken)) return true;
        if (!taken) break;
    }
    temporaryName.clear();
    return false;
}

// A new, empty temporary file beside name; an empty file when none can be created.
system::File CreateTemporaryBeside(const std::string& name, std::string& temporaryName) {
    system::File file;
    NameTemporaryBeside(name, temporaryName, [&](const std::string& candidate, bool& taken) {
        file = system::CreateNew(candidate, taken);
        return static_cast<bool>(file);
    });
    return file;
}

// Puts the written temporary file in the place of name; on failure removes it.
void PutInPlace(const std::string& temporaryName, const std::string& name, bool durable,
                const Failure& cannotCreate) {
    if (!system::Replace(temporaryName, name, durable)) {
        system::Remove(temporaryName);
        throw cannotCreate;
    }
    Tell(DiskEvent::kReplaced, name);
    if (!durable) return;
    // The rename itself is only durable once the directory that holds it is: a save that cannot
    // promise to survive a power cut says so.
    if (!system::SyncDirectoryOf(name)) throw Failure("Stream write error");
    Tell(DiskEvent::kDirectorySynced, name);
}

// Writes bytes through a file made by CreateUnnamedBeside: no reader can list it while it is
// written, and it vanishes with the program if that is stopped half-way. It is named only to be
// put in place: under its own name when there is nothing to replace, else under a temporary name
// for the moment of the rename. False, with nothing in place, where the system will not name it.
bool WriteThroughUnnamedFile(system::File& file, const std::string& name, std::string_view bytes,
                             bool durable, const system::WriteTarget& target,
                             const Failure& cannotCreate) {
    // Replacing a file keeps who may read and write it, or does not replace it.
    if (target.exists && !file.KeepPermissions(target.permissions)) throw cannotCreate;
    if (!file.Write(bytes) || (durable && !file.Sync())) throw Failure("Stream write error");
    if (durable) Tell(DiskEvent::kFileSynced, std::string());
    bool nameTaken = false;
    if (!target.exists) {
        if (file.LinkAs(name, nameTaken)) {
            if (!file.Close()) {
                system::Remove(name);
                throw Failure("Stream write error");
            }
            Tell(DiskEvent::kReplaced, name);
            if (durable && system::SyncDirectoryOf(name)) Tell(DiskEvent::kDirectorySynced, name);
            return true;
        }
        // Made by someone else meanwhile: replaced as any file is.
        if (!nameTaken) return false;
    }
    std::string temporaryName;
    if (!NameTemporaryBeside(name, temporaryName, [&](const std::string& candidate, bool& taken) {
            return file.LinkAs(candidate, taken);
        })) {
        return false;
    }
    if (!file.Close()) {
        system::Remove(temporaryName);
        throw Failure("Stream write error");
    }
    PutInPlace(temporaryName, name, durable, cannotCreate);
    return true;
}

// Empties the existing file and writes bytes into it: what the system the programs were made
// for did when the folder itself takes no new file.
void RewriteInPlace(const std::string& name, std::string_view bytes, Durability durability) {
    system::File file = system::OpenForRewriting(name);
    if (!file) throw Failure("Cannot create file " + name);
    const bool written = file.Write(bytes);
    const bool synced = !written || durability != Durability::kDurable || file.Sync();
    if (written && synced && durability == Durability::kDurable) Tell(DiskEvent::kFileSynced, name);
    if (!file.Close() || !written || !synced) throw Failure("Stream write error");
}

}  // namespace

system::File OpenFileForReading(const std::string& name) {
    system::File file = system::OpenForReading(name);
    if (!file) throw Failure("Cannot open file " + name);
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
    const auto age = std::chrono::system_clock::now().time_since_epoch() -
                     std::chrono::nanoseconds(after->modified);
    // A file being emptied shows its new size before its new time: an empty file may be one that
    // a writer is about to fill.
    if (age >= kSettleTime && after->size > 0) return true;
    // A time in the future (another machine's clock) waits no longer than a recent one.
    std::this_thread::sleep_for(age > decltype(age)::zero() ? kSettleTime - age : kSettleTime);
    const std::optional<system::FileStamp> later = file.Stamp();
    return later && *later == *after;
}

void PauseBeforeReadingAgain() { std::this_thread::sleep_for(kSettleTime); }

Failure ChangedWhileRead(const std::string& name) {
    return Failure(name + " changed while it was read");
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
    const Failure cannotCreate("Cannot create file " + name);
    const bool page = durability == Durability::kWhole;
    const bool durable = !page;
    const system::WriteTarget target =
        system::ProbeWriteTarget(name, page ? std::optional(bytes) : std::nullopt);
    if (name.empty() || target.refuses) throw cannotCreate;
    // A page that already reads so stays as it is: a run that changes nothing writes nothing.
    if (page && target.holds) return;
    if (system::File file = system::CreateUnnamedBeside(name)) {
        if (WriteThroughUnnamedFile(file, name, bytes, durable, target, cannotCreate)) return;
    }
    std::string temporaryName;
    system::File file = CreateTemporaryBeside(name, temporaryName);
    if (!file) {
        if (target.exists) return RewriteInPlace(name, bytes, durability);
        throw cannotCreate;
    }
    if (target.exists && !file.KeepPermissions(target.permissions)) {
        file.Close();
        system::Remove(temporaryName);
        throw cannotCreate;
    }
    const bool written = file.Write(bytes);
    const bool synced = written && (!durable || file.Sync());
    const bool closed = file.Close();
    if (!written || !synced || !closed) {
        system::Remove(temporaryName);
        throw Failure("Stream write error");
    }
    if (durable) Tell(DiskEvent::kFileSynced, temporaryName);
    PutInPlace(temporaryName, name, durable, cannotCreate);
}

void RemoveStaleTemporaryFiles(const std::string& name) {
    // Far longer than any write takes: the temporary file of a run still writing is younger.
    constexpr std::chrono::minutes kStale{5};
    const std::string directory = DirectoryPartOf(name);
    for (const std::string& entry : system::ListDirectoryOf(name, kTemporaryPrefix)) {
        if (!IsTemporaryName(entry)) continue;
        const std::string temporaryName = directory + entry;
        if (system::IsRegularFileUnchangedFor(temporaryName, kStale)) system::Remove(temporaryName);
    }
}

void WriteLineFile(const std::string& name, const LineList& lines, Durability durability) {
    WriteFileBytes(name, lines.Bytes(), durability);
}

void WatchDiskEvents(DiskEventWatcher watcher) { Watcher() = watcher; }

}  // namespace tally
