#include "text_file.h"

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

// Creates a new, empty temporary file in the directory of name, so that renaming it over name
// replaces the file in one step. The temporary name is short whatever name is, so that any name
// the file system takes can be written. Returns an empty file when none can be created.
system::File CreateTemporaryBeside(const std::string& name, std::string& temporaryName) {
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::size_t separator = system::LastSeparator(name);
    const std::string directory =
        separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = directory + ".tallyhall-" +
                        std::to_string((ticks + counter++) % 1000000007ULL) + ".tmp";
        bool exists = false;
        system::File file = system::CreateNew(temporaryName, exists);
        if (file) return file;
        if (!exists) break;
    }
    temporaryName.clear();
    return {};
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
    const system::WriteTarget target =
        system::ProbeWriteTarget(name, page ? std::optional(bytes) : std::nullopt);
    if (name.empty() || target.refuses) throw cannotCreate;
    // A page that already reads so stays as it is: a run that changes nothing writes nothing.
    if (page && target.holds) return;
    if (page && !target.exists) {
        // A new page: written without a name and then given its own, in one step, where the
        // system allows; else through a temporary name as below.
        if (system::File file = system::CreateUnnamedBeside(name)) {
            if (!file.Write(bytes)) throw Failure("Stream write error");
            if (file.LinkAs(name)) {
                if (!file.Close()) {
                    system::Remove(name);
                    throw Failure("Stream write error");
                }
                Tell(DiskEvent::kReplaced, name);
                return;
            }
        }
    }
    std::string temporaryName;
    system::File file = CreateTemporaryBeside(name, temporaryName);
    if (!file) {
        if (target.exists) return RewriteInPlace(name, bytes, durability);
        throw cannotCreate;
    }
    // Replacing a file keeps who may read and write it.
    if (target.exists) file.KeepPermissions(target.permissions);
    const bool durable = durability == Durability::kDurable;
    const bool written = file.Write(bytes);
    const bool synced = written && (!durable || file.Sync());
    const bool closed = file.Close();
    if (!written || !synced || !closed) {
        system::Remove(temporaryName);
        throw Failure("Stream write error");
    }
    if (durable) Tell(DiskEvent::kFileSynced, temporaryName);
    if (!system::Replace(temporaryName, name, durable)) {
        system::Remove(temporaryName);
        throw cannotCreate;
    }
    Tell(DiskEvent::kReplaced, name);
    // The rename itself is only durable once the directory that holds it is.
    if (durable && system::SyncDirectoryOf(name)) Tell(DiskEvent::kDirectorySynced, name);
}

void WriteLineFile(const std::string& name, const LineList& lines, Durability durability) {
    WriteFileBytes(name, lines.Bytes(), durability);
}

void WatchDiskEvents(DiskEventWatcher watcher) { Watcher() = watcher; }

}  // namespace tally
