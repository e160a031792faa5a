// The system layer on POSIX: file names written in UTF-8.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/base/cp1251.h"
#include "common/system/system.h"
#include "common/system/system_internal.h"

namespace tally::system {

using internal::HasNul;
using internal::kLongestFileName;

namespace {

std::string Native(const std::string& name) { return Cp1251ToUtf8(name); }

int FileDescriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// A failed call keeps the system's reason; returns what the call returns on failure.
template <typename Result>
Result Failed(Result result) {
    internal::NoteFailure(std::strerror(errno));
    return result;
}

int ErrorOf(Fault fault) {
    switch (fault) {
        case Fault::kDiskFull:
            return ENOSPC;
        case Fault::kDenied:
            return EACCES;
        case Fault::kMissing:
            return ENOENT;
        case Fault::kSharingViolation:
        case Fault::kLockViolation:
            return EBUSY;
        case Fault::kDiskError:
            break;
    }
    return EIO;
}

// Whether a test planted a fault for this call; if so, the system's error for it is set.
bool Planted(Call call) {
    const std::optional<Fault> fault = internal::TakePlantedFault(call);
    if (!fault) return false;
    errno = ErrorOf(*fault);
    internal::NoteFailure(std::strerror(errno));
    return true;
}

// The folder a file name lies in, as the system names it.
std::string NativeDirectoryOf(const std::string& name) {
    const std::size_t slash = LastSeparator(name);
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : Native(name.substr(0, slash));
}

// Whether the open regular file of that size holds exactly bytes.
bool Holds(int descriptor, std::uint64_t size, std::string_view bytes) {
    if (size != bytes.size()) return false;
    // A piece at a time, through a buffer of the stack: no allocation per page, and the first
    // difference ends the reading.
    std::array<char, 16384> held;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t want = std::min(held.size(), bytes.size() - got);
        const ssize_t read = ::pread(descriptor, held.data(), want, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        const auto count = static_cast<std::size_t>(read);
        if (std::memcmp(held.data(), bytes.data() + got, count) != 0) return false;
        got += count;
    }
    return true;
}

// Opens without waiting (a FIFO without a writer would block for ever) and keeps the descriptor
// only when it names a regular file.
int OpenRegular(const std::string& name, int flags, std::uint64_t& size, mode_t mode = 0) {
    if (HasNul(name)) {
        internal::NoteFailure("its name holds a NUL byte");
        return -1;
    }
    int descriptor;
    do {
        descriptor = ::open(Native(name).c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return Failed(-1);
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        Failed(0);
        ::close(descriptor);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        internal::NoteFailure(S_ISDIR(status.st_mode) ? std::strerror(EISDIR)
                                                      : "it is not a regular file");
        return -1;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    // The flag may stay: reads and writes of a regular file never wait on it.
    return descriptor;
}

}  // namespace

long long File::Read(char* where, std::size_t size) {
    if (Planted(Call::kRead)) return -1;
    for (;;) {
        const ssize_t got = ::read(FileDescriptor(handle_), where, size);
        if (got >= 0) return got;
        if (errno != EINTR) return Failed(-1);
    }
}

long long File::ReadAt(std::uint64_t offset, char* where, std::size_t size) const {
    if (Planted(Call::kRead)) return -1;
    for (;;) {
        const ssize_t got =
            ::pread(FileDescriptor(handle_), where, size, static_cast<off_t>(offset));
        if (got >= 0) return got;
        if (errno != EINTR) return Failed(-1);
    }
}

bool File::Write(std::string_view bytes) {
    written_ = true;
    if (Planted(Call::kWrite)) return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(FileDescriptor(handle_), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write that gives nothing and no error has met the end of the disk.
        if (written == 0) errno = ENOSPC;
        if (written <= 0) return Failed(false);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool File::Sync() {
    if (Planted(Call::kSync)) return false;
    return ::fsync(FileDescriptor(handle_)) == 0 || Failed(false);
}

bool File::Close() {
    if (handle_ == kNone) return true;
    const bool planted = written_ && Planted(Call::kClose);
    const bool closed = ::close(FileDescriptor(handle_)) == 0 || errno == EINTR || Failed(false);
    handle_ = kNone;
    written_ = false;
    return closed && !planted;
}

File OpenForReading(const std::string& name) {
    File file;
    if (Planted(Call::kOpenForReading)) return file;
    const int descriptor = OpenRegular(name, O_RDONLY, file.size_);
    if (descriptor >= 0) file.handle_ = descriptor;
    return file;
}

File CreateNew(const std::string& name, bool& exists) {
    File file;
    exists = false;
    if (HasNul(name) || Planted(Call::kCreate)) return file;
    const int descriptor =
        ::open(Native(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        exists = errno == EEXIST;
        return Failed(std::move(file));
    }
    file.handle_ = descriptor;
    return file;
}

File OpenForRewriting(const std::string& name) {
    File file;
    if (Planted(Call::kCreate)) return file;
    const int descriptor = OpenRegular(name, O_WRONLY | O_NOFOLLOW, file.size_);
    if (descriptor < 0) return file;
    file.handle_ = descriptor;
    file.size_ = 0;
    if (::ftruncate(descriptor, 0) != 0) {
        Failed(0);
        const int error = errno;
        file.Close();
        errno = error;
    }
    return file;
}

File OpenForAppending(const std::string& name) {
    File file;
    if (Planted(Call::kCreate)) return file;
    constexpr mode_t kReadWriteForAll = 0666;  // as the umask allows
    const int descriptor =
        OpenRegular(name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, file.size_, kReadWriteForAll);
    if (descriptor >= 0) file.handle_ = descriptor;
    return file;
}

WriteTarget ProbeWriteTarget(const std::string& name, std::optional<std::string_view> bytes) {
    WriteTarget target;
    // Opening for writing, without waiting, asks at once whether the file is there and whether
    // this user may write it; a missing name (or folder) is the one answer that lets it be made.
    // Asked about its bytes, the probe also opens it for reading, unless that alone is refused.
    bool readable = bytes.has_value();
    int descriptor = -1;
    if (!HasNul(name)) {
        descriptor =
            ::open(Native(name).c_str(), (readable ? O_RDWR : O_WRONLY) | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0 && readable && errno == EACCES) {
            readable = false;
            descriptor = ::open(Native(name).c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        }
    }
    if (descriptor < 0) {
        target.exists = target.refuses = HasNul(name) || errno != ENOENT;
        if (HasNul(name)) {
            internal::NoteFailure("its name holds a NUL byte");
        } else if (target.refuses) {
            Failed(0);
        }
        return target;
    }
    struct stat status;
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular) internal::NoteFailure("it is not a regular file");
    target.exists = true;
    target.refuses = !regular;
    target.permissions = regular ? status.st_mode & 07777 : 0;
    target.holds = regular && readable &&
                   Holds(descriptor, static_cast<std::uint64_t>(status.st_size), *bytes);
    ::close(descriptor);
    return target;
}

bool HoldsExactly(const std::string& name, std::string_view bytes) {
    if (HasNul(name)) return false;
    const std::string native = Native(name);
    // Only a regular file is opened: whoever holds the other end of a FIFO or a device would
    // notice even an open that reads nothing.
    struct stat status;
    if (::fstatat(AT_FDCWD, native.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) != bytes.size()) {
        return false;
    }
    int descriptor;
    do {
        descriptor = ::open(native.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    // Read to the end, one byte further than the bytes go: the file may have been replaced or
    // have grown since the look at its size. A regular file reads short only at its end.
    std::array<char, 16384> held;
    std::size_t got = 0;
    bool holds = false;
    for (;;) {
        const std::size_t want = std::min(held.size(), bytes.size() - got + 1);
        const ssize_t read = ::pread(descriptor, held.data(), want, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) break;
        const auto count = static_cast<std::size_t>(read);
        if (count > bytes.size() - got ||
            std::memcmp(held.data(), bytes.data() + got, count) != 0) {
            break;
        }
        got += count;
        if (count < want) {
            holds = got == bytes.size();
            break;
        }
    }
    ::close(descriptor);
    return holds;
}

void UseOwnFileTable() {
    // ThreadSanitizer tells descriptors apart by their numbers alone, which two tables share.
#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
    // Only a gain: where it is refused, the thread goes on sharing the process's table.
    ::unshare(CLONE_FILES);
#endif
}

File OpenLocked(const std::string& name) {
    File file;
    if (HasNul(name)) return file;
    const std::string native = Native(name);
    const auto open = [&](int flags) {
        int descriptor;
        do {
            descriptor = ::open(native.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        } while (descriptor < 0 && errno == EINTR);
        return descriptor;
    };
    int descriptor = open(O_RDWR | O_CREAT);
    // Made by another user, it may be read only; a lock needs no more.
    if (descriptor < 0 && errno == EACCES) descriptor = open(O_RDONLY);
    if (descriptor < 0) return file;
    file.handle_ = descriptor;
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        file.Close();
        return file;
    }
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            file.Close();
            return file;
        }
    }
    return file;
}

bool Replace(const std::string& source, const std::string& target, bool) {
    if (Planted(Call::kReplace)) return false;
    return ::rename(Native(source).c_str(), Native(target).c_str()) == 0 || Failed(false);
}

bool File::KeepPermissions(unsigned permissions) {
    const int descriptor = FileDescriptor(handle_);
    if (::fchmod(descriptor, static_cast<mode_t>(permissions)) == 0) return true;
    const int error = errno;
    // A file system without permissions of its own (FAT, say) gives every file the same ones,
    // which may be those asked for.
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && (status.st_mode & 07777) == permissions) return true;
    errno = error;
    return Failed(false);
}

unsigned File::Permissions() const {
    struct stat status;
    if (handle_ == kNone || ::fstat(FileDescriptor(handle_), &status) != 0) return 0;
    return status.st_mode & 07777;
}

File CreateUnnamedBeside(const std::string& name) {
    File file;
#ifdef O_TMPFILE
    if (HasNul(name) || Planted(Call::kCreate)) return file;
    const int descriptor =
        ::open(NativeDirectoryOf(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0) file.handle_ = descriptor;
    if (descriptor < 0) Failed(0);
#else
    (void)name;
#endif
    return file;
}

bool File::LinkAs(const std::string& name, bool& taken) {
    taken = false;
#ifdef O_TMPFILE
    if (!*this || HasNul(name) || Planted(Call::kLink)) return false;
    // Linking the descriptor itself (AT_EMPTY_PATH) needs a privilege; its entry in /proc does not.
    const std::string path = "/proc/self/fd/" + std::to_string(FileDescriptor(handle_));
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, Native(name).c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    taken = errno == EEXIST;
    return Failed(false);
#else
    (void)name;
    return false;
#endif
}

bool Remove(const std::string& name) {
    return !Planted(Call::kRemove) && ::unlink(Native(name).c_str()) == 0;
}

bool SyncDirectoryOf(const std::string& name) {
    if (Planted(Call::kSyncDirectory)) return false;
    const int descriptor =
        ::open(NativeDirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return Failed(false);
    // A file system that cannot sync a directory (EINVAL) keeps its entries by its own rules.
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL || Failed(false);
    ::close(descriptor);
    return synced;
}

FolderLock LockFolderOf(const std::string& name, bool alone) {
    FolderLock lock;
    if (HasNul(name)) return lock;
    // The folder itself is locked: no file of the lock stands among the pages.
    const int descriptor =
        ::open(NativeDirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return lock;
    int locked;
    do {
        locked = ::flock(descriptor, alone ? LOCK_EX | LOCK_NB : LOCK_SH);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(descriptor);
        return lock;
    }
    lock.handle_ = descriptor;
    return lock;
}

void FolderLock::Release() {
    if (handle_ == kNone) return;
    ::close(FileDescriptor(handle_));
    handle_ = kNone;
}

std::vector<std::string> ListDirectoryOf(const std::string& name, std::string_view prefix) {
    std::vector<std::string> names;
    if (HasNul(name)) return names;
    DIR* directory = ::opendir(NativeDirectoryOf(name).c_str());
    if (directory == nullptr) return names;
    // UTF-8 keeps a 1251 prefix a prefix, so names are compared as the disk has them and only
    // those that match are converted.
    const std::string nativePrefix = Native(std::string(prefix));
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view found = entry->d_name;
        if (found.starts_with(nativePrefix) && found != "." && found != "..") {
            names.push_back(Utf8ToCp1251(found));
        }
    }
    ::closedir(directory);
    return names;
}

bool IsRegularFileItself(const std::string& name) {
    struct stat status;
    return !HasNul(name) && ::lstat(Native(name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool CreatePrivateFolder(const std::string& name, bool& taken) {
    taken = false;
    if (HasNul(name) || Planted(Call::kCreate)) return false;
    if (::mkdir(Native(name).c_str(), 0700) == 0) return true;
    taken = errno == EEXIST;
    return Failed(false);
}

bool RemoveFolder(const std::string& name) {
    return !HasNul(name) && ::rmdir(Native(name).c_str()) == 0;
}

bool EntryExists(const std::string& name) {
    struct stat status;
    return !HasNul(name) && ::lstat(Native(name).c_str(), &status) == 0;
}

std::size_t LastSeparator(std::string_view name) { return name.rfind('/'); }

std::string FileNameKey(std::string_view name) { return std::string(name); }

bool IsDeviceName(std::string_view) { return false; }

std::optional<std::string> PageNameRefusal(std::string_view fileName) {
    if (Cp1251ToUtf8(fileName).size() > kLongestFileName) {
        return "its name is too long for a file name";
    }
    return std::nullopt;
}

char UserDecimalSeparator() {
    // Asks the C library for the user's numeric locale, then puts back whatever the program had,
    // so that nothing else changes how it prints numbers.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    const std::string before = current != nullptr ? current : "C";
    char separator = '.';
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        if (point != nullptr && point[0] != '\0' && point[1] == '\0' &&
            static_cast<unsigned char>(point[0]) < 0x80) {
            separator = point[0];
        }
    }
    std::setlocale(LC_NUMERIC, before.c_str());
    return separator;
}

namespace {

void WriteLine(std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The length of the UTF-8 character at the start of text that is no control character, or 0.
std::size_t PrintableUtf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are no UTF-8; C1 controls are
    // controls.
    const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < shortest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    if (code <= 0x9F) return 0;
    return length;
}

}  // namespace

void WriteErrorLine(std::string_view text) { WriteLine(Cp1251ToUtf8(EscapeControlBytes(text))); }

void WriteArgumentsErrorLine(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string line;
    while (!text.empty()) {
        const std::size_t length = PrintableUtf8Length(text);
        if (length > 0) {
            line += text.substr(0, length);
            text.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[0]);
        line += "\\x";
        line += kHexDigits[byte >> 4];
        line += kHexDigits[byte & 0xF];
        text.remove_prefix(1);
    }
    WriteLine(std::move(line));
}

namespace {

std::optional<FileStamp> StampFrom(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    constexpr std::int64_t kBillion = 1000000000;
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.file = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::uint64_t>(status.st_size);
    stamp.modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * kBillion + status.st_mtim.tv_nsec;
    stamp.changed =
        static_cast<std::int64_t>(status.st_ctim.tv_sec) * kBillion + status.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace

std::optional<FileStamp> File::Stamp() const {
    struct stat status;
    if (handle_ == kNone || ::fstat(FileDescriptor(handle_), &status) != 0) return std::nullopt;
    return StampFrom(status);
}

std::optional<FileStamp> StampOf(const std::string& name) {
    struct stat status;
    if (HasNul(name) || ::stat(Native(name).c_str(), &status) != 0) return std::nullopt;
    return StampFrom(status);
}

bool ChangedLongAgo(const FileStamp& stamp) {
    // File systems take their times from a coarse clock; two seconds is well past any tick.
    constexpr std::int64_t kMargin = std::int64_t{2} * 1000000000;
    const std::int64_t now = Now();
    return stamp.changed < now - kMargin && stamp.modified < now - kMargin;
}

namespace internal {

std::int64_t SystemNow() {
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SystemPause(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

bool LocalTimeOf(std::int64_t seconds, LocalTime& time) {
    const time_t moment = static_cast<time_t>(seconds);
    struct tm local;
    if (::localtime_r(&moment, &local) == nullptr) return false;
    time = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
    return true;
}

}  // namespace internal

std::string ReasonOf(Fault fault) { return std::strerror(ErrorOf(fault)); }

std::optional<OtherOwner> OtherOwnerOfOutputForRoot(const std::string& outputPrefix) {
    if (::geteuid() != 0) return std::nullopt;
    const std::size_t separator = LastSeparator(outputPrefix);
    const std::string folder = separator == std::string::npos ? std::string(".")
                               : separator == 0               ? std::string("/")
                                                              : outputPrefix.substr(0, separator);
    struct stat status;
    if (::stat(Native(folder).c_str(), &status) != 0 || status.st_uid == 0) return std::nullopt;
    OtherOwner owner;
    const struct passwd* entry = ::getpwuid(status.st_uid);
    owner.user = entry != nullptr ? Utf8ToCp1251(entry->pw_name) : std::to_string(status.st_uid);
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    owner.workingDirectory = Utf8ToCp1251(buffer.data());
    owner.folder = folder;
    if (folder.front() != '/') {
        owner.folder = owner.workingDirectory;
        owner.folder += '/';
        owner.folder += folder;
    }
    return owner;
}

namespace {

// A reader of a mapped file that a writer shortened meanwhile touches pages past the file's new
// end, for which the system raises SIGBUS. While views are open, the handler puts zero pages in
// place of what is gone and notes it for the view, so the read goes on and ends as a torn one.
// The handler is the process's only while a view is open; it hands any other fault to the one
// that was there before.
struct ViewedRange {
    std::atomic<const char*> start{nullptr};  // null: the slot is free
    std::atomic<std::size_t> size{0};
    std::atomic<bool> shortened{false};
    bool taken = false;  // under viewLock
};
constexpr int kViewSlots = 16;
ViewedRange viewedRanges[kViewSlots];
std::mutex viewLock;
int viewsOpen = 0;
struct sigaction busActionBefore;
std::atomic<std::size_t> pageSize{4096};

void OnBusError(int signal, siginfo_t* info, void* context) {
    const int errorBefore = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (ViewedRange& range : viewedRanges) {
        const auto start = reinterpret_cast<std::uintptr_t>(range.start.load());
        if (start == 0) continue;
        const std::size_t size = range.size.load();
        if (address < start || address - start >= size) continue;
        // From this page on the file is gone: the rest of the view reads as zeros.
        const std::uintptr_t page = address & ~(std::uintptr_t{pageSize.load()} - 1);
        if (::mmap(reinterpret_cast<void*>(page), start + size - page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            range.shortened.store(true);
            errno = errorBefore;
            return;
        }
    }
    // No view's fault: it happens again, as it would have without views.
    ::sigaction(SIGBUS, &busActionBefore, nullptr);
    (void)signal;
    (void)context;
    errno = errorBefore;
}

}  // namespace

FileView ViewFile(const File& file) {
    FileView view;
    if constexpr (sizeof(void*) < 8) return view;  // a save file may not fit the address space
    if (!file) return view;
    const int descriptor = FileDescriptor(file.handle_);
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        return view;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    const std::lock_guard<std::mutex> lock(viewLock);
    int slot = 0;
    while (slot < kViewSlots && viewedRanges[slot].taken) ++slot;
    if (slot == kViewSlots) return view;
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0);
    if (address == MAP_FAILED) return view;
    // Only advice: read ahead far, in file order.
    ::madvise(address, size, MADV_SEQUENTIAL);
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    ViewedRange& range = viewedRanges[slot];
    range.taken = true;
    range.shortened.store(false);
    range.size.store(size);
    range.start.store(static_cast<const char*>(address));
    if (viewsOpen++ == 0) {
        pageSize.store(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &busActionBefore);
    }
    view.address_ = static_cast<const char*>(address);
    view.size_ = size;
    view.slot_ = slot;
    return view;
}

void FileView::Close() {
    if (address_ == nullptr) return;
    const std::lock_guard<std::mutex> lock(viewLock);
    ViewedRange& range = viewedRanges[slot_];
    range.start.store(nullptr);
    ::munmap(const_cast<char*>(address_), size_);
    range.taken = false;
    if (--viewsOpen == 0) ::sigaction(SIGBUS, &busActionBefore, nullptr);
    address_ = nullptr;
    size_ = 0;
    slot_ = -1;
}

void FileView::Release(std::size_t from, std::size_t to) const {
    const std::size_t page = pageSize.load();
    from = (from + page - 1) / page * page;
    to = std::min(to, size_) / page * page;
    if (address_ == nullptr || from >= to) return;
    // Only advice: pages of a file's cache taken out of the process, which reads them again
    // from the cache if it must.
    ::madvise(const_cast<char*>(address_) + from, to - from, MADV_DONTNEED);
}

bool FileView::Shortened() const {
    return address_ != nullptr && viewedRanges[slot_].shortened.load();
}

std::optional<LargeBlock> MapLargeBlock(std::size_t size) {
#if defined(__linux__)
    // A fresh 100 MB block costs tens of thousands of page faults in small pages.
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    const std::size_t mapped = (size + kLargePage - 1) / kLargePage * kLargePage;
    void* address =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) return std::nullopt;
    // Only advice: without large pages the block works all the same.
    ::madvise(address, mapped, MADV_HUGEPAGE);
    return LargeBlock{address, mapped};
#else
    (void)size;
    return std::nullopt;
#endif
}

void ReleaseLargeBlock(const LargeBlock& block) { ::munmap(block.address, block.size); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool ChangeDirectory(std::string_view program, const std::string& directory) {
    if (::chdir(directory.c_str()) == 0) return true;
    // The name is the system's own, already in the terminal's encoding.
    WriteArgumentsErrorLine(std::string(program) + ": cannot change to directory " + directory +
                            ": " + std::strerror(errno));
    return false;
}

}  // namespace tally::system
