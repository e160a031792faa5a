// The system layer on Windows: the wide functions, with every 8-bit name mapped to UTF-16 as code
// page 1251 reads it, whatever the machine's code page.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs what windows.h defines.
#include <shellapi.h>

#include "common/base/cp1251.h"
#include "common/system/system.h"
#include "common/system/system_internal.h"

namespace tally::system {

using internal::HasNul;
using internal::kLongestFileName;

namespace {

// The texts of this system are 1251 whatever code page the machine's ANSI functions speak: an
// English Windows would read the bytes of "Светлана" as "Ñâåòëàíà".
std::wstring Wide(std::string_view name) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    std::wstring wide(name.size(), L'\0');
    Cp1251ToUtf16Into(name, reinterpret_cast<char16_t*>(wide.data()));
    return wide;
}

// A name the system gives back, in 1251; a character 1251 lacks becomes "?", which no name of a
// file holds.
std::string Narrow(std::wstring_view wide) {
    std::string name(wide.size(), '\0');
    const char* const end = Utf16ToCp1251Into(
        {reinterpret_cast<const char16_t*>(wide.data()), wide.size()}, name.data());
    name.resize(static_cast<std::size_t>(end - name.data()));
    return name;
}

// Why the system refused, in its own words (the language of its messages), as a 1251 text
// without the closing full stop.
std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Narrow(std::wstring_view(text, length))
                                    : "system error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && std::string_view(" \r\n.").find(reason.back()) != std::string::npos) {
        reason.pop_back();
    }
    return reason;
}

// A failed call keeps the system's reason; returns what the call returns on failure.
template <typename Result>
Result Failed(Result result) {
    internal::NoteFailure(SystemReason(GetLastError()));
    return result;
}

DWORD ErrorOf(Fault fault) {
    switch (fault) {
        case Fault::kDiskFull:
            return ERROR_DISK_FULL;
        case Fault::kDenied:
            return ERROR_ACCESS_DENIED;
        case Fault::kMissing:
            return ERROR_PATH_NOT_FOUND;
        case Fault::kSharingViolation:
            return ERROR_SHARING_VIOLATION;
        case Fault::kLockViolation:
            return ERROR_LOCK_VIOLATION;
        case Fault::kDiskError:
            break;
    }
    return ERROR_WRITE_FAULT;
}

// Whether a test planted a fault for this call; if so, the system's error for it is set.
bool Planted(Call call) {
    const std::optional<Fault> fault = internal::TakePlantedFault(call);
    if (!fault) return false;
    internal::NoteFailure(SystemReason(ErrorOf(*fault)));
    // Last, since finding the words may change it.
    SetLastError(ErrorOf(*fault));
    return true;
}

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Keep(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A regular file on a disk: not a directory, a pipe, a console or another device.
bool IsRegularFile(HANDLE handle, std::uint64_t& size) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    return true;
}

bool IsReparsePoint(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(handle, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Of a handle opened with FILE_FLAG_OPEN_REPARSE_POINT: a link itself is refused, as it is no
// regular file of the folder.
bool IsRegularAndNoLink(HANDLE handle, std::uint64_t& size) {
    if (IsReparsePoint(handle)) {
        internal::NoteFailure("it is a link");
        return false;
    }
    return IsRegularFile(handle, size);
}

}  // namespace

long long File::Read(char* where, std::size_t size) {
    if (Planted(Call::kRead)) return -1;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(HandleOf(handle_), where, want, &got, nullptr)) {
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : Failed(-1);
    }
    return got;
}

long long File::ReadAt(std::uint64_t offset, char* where, std::size_t size) const {
    if (Planted(Call::kRead)) return -1;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(HandleOf(handle_), where, want, &got, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : Failed(-1);
    }
    return got;
}

bool File::Write(std::string_view bytes) {
    written_ = true;
    if (Planted(Call::kWrite)) return false;
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
        DWORD written = 0;
        if (!WriteFile(HandleOf(handle_), bytes.data(), want, &written, nullptr)) {
            return Failed(false);
        }
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return Failed(false);
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool File::Sync() {
    if (Planted(Call::kSync)) return false;
    return FlushFileBuffers(HandleOf(handle_)) != 0 || Failed(false);
}

bool File::Close() {
    if (handle_ == kNone) return true;
    const bool planted = written_ && Planted(Call::kClose);
    const bool closed = CloseHandle(HandleOf(handle_)) != 0 || Failed(false);
    handle_ = kNone;
    written_ = false;
    return closed && !planted;
}

File OpenForReading(const std::string& name) {
    File file;
    if (HasNul(name) || Planted(Call::kOpenForReading)) return file;
    // Other readers may share the file; a writer may not change it under the read.
    const HANDLE handle = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed(std::move(file));
    file.handle_ = Keep(handle);
    if (!IsRegularFile(handle, file.size_)) {
        file.Close();
        internal::NoteFailure("it is not a regular file");
    }
    return file;
}

File CreateNew(const std::string& name, bool& exists) {
    File file;
    exists = false;
    if (HasNul(name) || Planted(Call::kCreate)) return file;
    const HANDLE handle = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return Failed(std::move(file));
    }
    file.handle_ = Keep(handle);
    return file;
}

File OpenForRewriting(const std::string& name) {
    File file;
    if (HasNul(name) || Planted(Call::kCreate)) return file;
    // The link itself is opened, and refused: it is no regular file of the folder.
    const HANDLE handle =
        CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed(std::move(file));
    file.handle_ = Keep(handle);
    if (!IsRegularAndNoLink(handle, file.size_) || !SetEndOfFile(handle)) file.Close();
    file.size_ = 0;
    return file;
}

File OpenForAppending(const std::string& name) {
    File file;
    if (HasNul(name) || Planted(Call::kCreate)) return file;
    // Append access alone makes the system put every write at the end of the file.
    const HANDLE handle =
        CreateFileW(Wide(name).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed(std::move(file));
    file.handle_ = Keep(handle);
    if (!IsRegularAndNoLink(handle, file.size_)) file.Close();
    return file;
}

File OpenLocked(const std::string& name) {
    File file;
    if (HasNul(name)) return file;
    const std::wstring wide = Wide(name);
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShared, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Made by another account, it may be read only; a lock needs no more.
    if (handle == INVALID_HANDLE_VALUE) {
        handle = CreateFileW(wide.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) return file;
    file.handle_ = Keep(handle);
    OVERLAPPED start = {};
    if (!IsRegularFile(handle, file.size_) ||
        !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &start)) {
        file.Close();
    }
    return file;
}

WriteTarget ProbeWriteTarget(const std::string& name, std::optional<std::string_view>) {
    WriteTarget target;
    if (HasNul(name)) {
        target.exists = target.refuses = true;
        return target;
    }
    const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return target;
    target.exists = true;
    target.refuses = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        internal::NoteFailure("it is a folder");
    } else if (attributes & FILE_ATTRIBUTE_READONLY) {
        internal::NoteFailure("the file is read-only");
    }
    return target;
}

bool HoldsExactly(const std::string&, std::string_view) { return false; }

void UseOwnFileTable() {}

bool Replace(const std::string& source, const std::string& target, bool durable) {
    if (HasNul(source) || HasNul(target)) return false;
    DWORD flags = MOVEFILE_REPLACE_EXISTING;
    if (durable) flags |= MOVEFILE_WRITE_THROUGH;
    const std::wstring from = Wide(source);
    const std::wstring to = Wide(target);
    // A virus scanner, a search indexer or a web server may hold the file open for a moment
    // without sharing it (or have it deleted, which keeps its name until the last handle goes):
    // that is waited for, a little, and only a file held longer fails.
    constexpr DWORD kPause = 50;  // milliseconds
    constexpr DWORD kPatience = 2000;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        // A planted fault stands for the system's answer to one attempt, so that the waiting is
        // tested with the errors a real Windows gives.
        if (!Planted(Call::kReplace) && MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
        const DWORD error = GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          error == ERROR_ACCESS_DENIED;
        if (!held || GetTickCount64() - start >= kPatience) return Failed(false);
        Sleep(kPause);
    }
}

bool File::KeepPermissions(unsigned) {
    // A new file takes the folder's inherited rights; a read-only file is refused before.
    return true;
}

unsigned File::Permissions() const { return 0; }

File CreateUnnamedBeside(const std::string&) { return {}; }

bool File::LinkAs(const std::string&, bool& taken) {
    taken = false;
    return false;
}

bool Remove(const std::string& name) {
    return !HasNul(name) && !Planted(Call::kRemove) && DeleteFileW(Wide(name).c_str()) != 0;
}

bool SyncDirectoryOf(const std::string&) {
    // A move made with MOVEFILE_WRITE_THROUGH is on the disk already.
    return !Planted(Call::kSyncDirectory);
}

namespace {

constexpr std::string_view kLockFileName = ".tallyhall.lock";

}  // namespace

FolderLock LockFolderOf(const std::string& name, bool alone) {
    FolderLock lock;
    if (HasNul(name)) return lock;
    // A folder cannot be locked itself: its lock is a file that lasts as long as one holds it.
    // Holders share it; one that holds it alone shares it with nobody.
    const std::size_t separator = LastSeparator(name);
    const std::string lockName =
        (separator == std::string::npos ? std::string() : name.substr(0, separator + 1)) +
        std::string(kLockFileName);
    const DWORD share = alone ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (int attempt = 0;; ++attempt) {
        const HANDLE handle =
            CreateFileW(Wide(lockName).c_str(), GENERIC_READ | DELETE, share, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            lock.handle_ = Keep(handle);
            return lock;
        }
        const DWORD error = GetLastError();
        // Held alone by another, or going away with its last holder: a shared holder waits.
        if (alone || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
            attempt == 500) {
            return lock;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FolderLock::Release() {
    if (handle_ == kNone) return;
    CloseHandle(HandleOf(handle_));
    handle_ = kNone;
}

std::vector<std::string> ListDirectoryOf(const std::string& name, std::string_view prefix) {
    std::vector<std::string> names;
    if (HasNul(name) || HasNul(prefix)) return names;
    const std::size_t separator = LastSeparator(name);
    const std::string directory =
        separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        FindFirstFileW(Wide(directory + std::string(prefix) + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // The pattern also matches the short names Windows makes up; only the real name counts.
        const std::string found = Narrow(entry.cFileName);
        if (found.starts_with(prefix) && found != "." && found != "..") names.push_back(found);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

bool IsRegularFileItself(const std::string& name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return !HasNul(name) &&
           GetFileAttributesExW(Wide(name).c_str(), GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool CreatePrivateFolder(const std::string& name, bool& taken) {
    taken = false;
    if (HasNul(name) || Planted(Call::kCreate)) return false;
    // The folder takes the rights its parent hands down, as every page does.
    if (CreateDirectoryW(Wide(name).c_str(), nullptr)) return true;
    taken = GetLastError() == ERROR_ALREADY_EXISTS;
    return Failed(false);
}

bool RemoveFolder(const std::string& name) {
    return !HasNul(name) && RemoveDirectoryW(Wide(name).c_str()) != 0;
}

bool EntryExists(const std::string& name) {
    return !HasNul(name) && GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::size_t LastSeparator(std::string_view name) { return name.find_last_of("/\\:"); }

std::string FileNameKey(std::string_view name) {
    // The invariant upper case is the one the file systems compare names by, for every script.
    const std::wstring wide = Wide(name);
    std::wstring upper = wide;
    if (!wide.empty()) {
        const int length = static_cast<int>(wide.size());
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(),
                          length, nullptr, nullptr, 0) != length) {
            upper = wide;
        }
    }
    // Each UTF-16 unit as two bytes: no two names share a key unless Windows takes them as one.
    std::string key;
    key.reserve(upper.size() * 2);
    for (const wchar_t unit : upper) {
        key.push_back(static_cast<char>(unit & 0xFF));
        key.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return key;
}

bool IsDeviceName(std::string_view name) {
    // Windows takes the part before the first dot, trailing blanks dropped, as the device.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string upper(base);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                                 "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

std::optional<std::string> PageNameRefusal(std::string_view fileName) {
    for (const char c : fileName) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>\"|?*").find(c) != std::string_view::npos) {
            return "its name holds \"" + std::string(1, c) + "\"";
        }
    }
    if (IsDeviceName(fileName)) return "its name is that of a device";
    // Each 1251 byte is one UTF-16 unit.
    if (fileName.size() > kLongestFileName) return "its name is too long for a file name";
    return std::nullopt;
}

char UserDecimalSeparator() {
    wchar_t separator[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    // length counts the closing NUL: one character is 2.
    if (length == 2 && separator[0] > 0 && separator[0] < 0x80)
        return static_cast<char>(separator[0]);
    return '.';
}

void WriteErrorLine(std::string_view text) {
    std::string line = EscapeControlBytes(text);
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        // A console shows Unicode whatever its code page.
        std::wstring wide = Wide(line) + L"\r\n";
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // Redirected: the operator's ANSI text, as the files hold it.
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The arguments are 1251 texts here, as every other.
void WriteArgumentsErrorLine(std::string_view text) { WriteErrorLine(text); }

namespace {

// FILETIME counts 100 ns ticks since 1601.
constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;

std::int64_t NanosecondsSince1970(std::int64_t ticks) {
    return (ticks - kTicksFrom1601To1970) * 100;
}

std::int64_t NowInNanosecondsSince1970() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return NanosecondsSince1970(
        static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime));
}

std::optional<FileStamp> StampOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    // Only the basic information holds the time the file's entry changed (its rights, its name).
    FILE_BASIC_INFO basic;
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.device = information.dwVolumeSerialNumber;
    stamp.file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    stamp.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    stamp.modified = NanosecondsSince1970(basic.LastWriteTime.QuadPart);
    stamp.changed = NanosecondsSince1970(basic.ChangeTime.QuadPart);
    return stamp;
}

}  // namespace

std::optional<FileStamp> File::Stamp() const {
    if (handle_ == kNone) return std::nullopt;
    return StampOfHandle(HandleOf(handle_));
}

std::optional<FileStamp> StampOf(const std::string& name) {
    if (HasNul(name)) return std::nullopt;
    // Asking for the attributes alone keeps out of the way of any writer and reader.
    const HANDLE handle = CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileStamp> stamp = StampOfHandle(handle);
    CloseHandle(handle);
    return stamp;
}

bool ChangedLongAgo(const FileStamp& stamp) {
    // FAT cuts the time of a write down to 2 s, NTFS to 100 ns: two seconds on, any later change
    // gives another time.
    constexpr std::int64_t kMargin = std::int64_t{2} * 1000000000;
    const std::int64_t now = Now();
    return stamp.changed < now - kMargin && stamp.modified < now - kMargin;
}

namespace internal {

std::int64_t SystemNow() { return NowInNanosecondsSince1970(); }

void SystemPause(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

bool LocalTimeOf(std::int64_t seconds, LocalTime& time) {
    // FILETIME counts 100 ns steps from 1601, 11644473600 seconds before 1970.
    const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + 11644473600) * 10000000;
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(ticks);
    file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME utc;
    SYSTEMTIME local;
    if (!FileTimeToSystemTime(&file, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return false;
    }
    time = {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
    return true;
}

}  // namespace internal

std::string ReasonOf(Fault fault) { return SystemReason(ErrorOf(fault)); }

// Windows has no root whose files another user's runs could not replace.
std::optional<OtherOwner> OtherOwnerOfOutputForRoot(const std::string&) { return std::nullopt; }
namespace {

// Whether an open file lies on a disk of this machine. A view of a file on a network share that
// goes away while it is read would fault where a read fails with an error, so such files are
// read, not viewed.
bool OnLocalDisk(HANDLE handle) {
    std::array<wchar_t, 1024> path{};
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size() - 1),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // "\\?\C:\...": a drive letter; a share reads "\\?\UNC\...".
    if (length < 7 || length >= path.size() - 1 || path[0] != L'\\' || path[1] != L'\\' ||
        path[2] != L'?' || path[3] != L'\\' || path[5] != L':') {
        return false;
    }
    const wchar_t root[] = {path[4], L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_FIXED;
}

}  // namespace

FileView ViewFile(const File& file) {
    FileView view;
    if constexpr (sizeof(void*) < 8) return view;  // a save file may not fit the address space
    if (!file) return view;
    const HANDLE handle = HandleOf(file.handle_);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size) || size.QuadPart <= 0 || !OnLocalDisk(handle)) return view;
    const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return view;
    // The view keeps the mapping while it lives.
    void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (address == nullptr) return view;
    view.address_ = static_cast<const char*>(address);
    view.size_ = static_cast<std::size_t>(size.QuadPart);
    return view;
}

void FileView::Close() {
    if (address_ == nullptr) return;
    UnmapViewOfFile(address_);
    address_ = nullptr;
    size_ = 0;
}

void FileView::Release(std::size_t from, std::size_t to) const {
    constexpr std::size_t kPage = 4096;
    from = (from + kPage - 1) / kPage * kPage;
    to = std::min(to, size_) / kPage * kPage;
    if (address_ == nullptr || from >= to) return;
    // Unlocking pages that are not locked takes them out of the working set: only advice.
    VirtualUnlock(const_cast<char*>(address_) + from, to - from);
}

// The file is held open shared with readers only (OpenForReading): no writer can shorten it.
bool FileView::Shortened() const { return false; }

std::optional<LargeBlock> MapLargeBlock(std::size_t) { return std::nullopt; }

void ReleaseLargeBlock(const LargeBlock&) {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The C runtime's argv went through the machine's code page, which may lack the letters of a
    // folder's name; the system's own command line is UTF-16.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool ChangeDirectory(std::string_view program, const std::string& given) {
    std::string directory = given;
    // A folder quoted with its trailing backslash ("C:\Shard\ranking\") reaches the program with a
    // quote for its end: the command line reads \" as a quote.
    if (directory.ends_with('"')) directory.back() = '\\';
    std::string reason;
    // Only the prefix of a long name (\\?\) may hold "?"; anywhere else it stands for a
    // character of the command line that 1251 lacks, which no name of this system can hold.
    const std::string_view longNamePrefix = "\\\\?\\";
    const std::size_t question =
        directory.find('?', directory.starts_with(longNamePrefix) ? longNamePrefix.size() : 0);
    if (question != std::string::npos) {
        reason = "its name holds a character that code page 1251 lacks (shown as \"?\")";
    } else if (!SetCurrentDirectoryW(Wide(directory).c_str())) {
        reason = SystemReason(GetLastError());
    } else {
        return true;
    }
    WriteErrorLine(std::string(program) + ": cannot change to directory " + directory + ": " +
                   reason);
    return false;
}

}  // namespace tally::system
