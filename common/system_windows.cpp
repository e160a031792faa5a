// The system layer on Windows: the ANSI functions with the 8-bit names as they are.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32_WINNT
// Must stand before windows.h, which reads it to decide which functions to declare;
// GetLocaleInfoEx below depends on it.
#define _WIN32_WINNT 0x0601
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <direct.h>
#include <windows.h>

#include "common/cp1251.h"
#include "common/system.h"
#include "common/system_internal.h"

namespace tally::system {

using internal::HasNul;
using internal::kLongestFileName;

namespace {

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Keep(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A regular file on a disk: not a directory, a pipe, a console or another device.
bool IsRegularFile(HANDLE handle, std::uint64_t& size) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296 bytes. The size is set only when the answer is true.
    size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    return true;
}

}  // namespace

long long File::Read(char* where, std::size_t size) {
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB; uncapped, a request of
    // exactly 4 GiB would turn into 0. The caller may get fewer bytes than asked and has to go by
    // the returned count.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(HandleOf(handle_), where, want, &got, nullptr)) {
        // A pipe whose writing end has closed reports an error, but for the reader it is the
        // ordinary end of data, hence 0 and not -1.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return got;
}

bool File::Write(std::string_view bytes) {
    // Each pass drops what was really written, so 2.5 GiB goes out as 1, 1 and 0.5 if no write
    // falls short. A write of zero bytes counts as failure, or the loop might never end. After a
    // failure, earlier parts may already be in the file.
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), DWORD{1} << 30));
        DWORD written = 0;
        if (!WriteFile(HandleOf(handle_), bytes.data(), want, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool File::Sync() { return FlushFileBuffers(HandleOf(handle_)) != 0; }

bool File::Close() {
    if (handle_ == kNone) return true;
    const bool closed = CloseHandle(HandleOf(handle_)) != 0;
    // The handle is forgotten even when closing fails, so a second call does nothing and returns
    // true.
    handle_ = kNone;
    return closed;
}

File OpenForReading(const std::string& name) {
    File file;
    if (HasNul(name)) return file;
    // Other readers may share the file; a writer may not change it under the read.
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return file;
    file.handle_ = Keep(handle);
    // The check uses the open handle and not the name, so it judges the very object that will be
    // read. It also fills in the size.
    if (!IsRegularFile(handle, file.size_)) file.Close();
    return file;
}

File CreateNew(const std::string& name, bool& exists) {
    File file;
    exists = false;
    if (HasNul(name)) return file;
    // CREATE_NEW tests for the name and creates the file in one step, so two programs cannot both
    // succeed. Share mode 0 keeps others from opening it until it is closed.
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read at once, before another call can overwrite it. It separates a name already taken
        // from other failures, such as a missing folder.
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return file;
    }
    file.handle_ = Keep(handle);
    return file;
}

File OpenForRewriting(const std::string& name) {
    File file;
    if (HasNul(name)) return file;
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return file;
    file.handle_ = Keep(handle);
    // The file is opened with its content intact and cut only once it proves to be a regular file.
    // The position is still 0 after opening, so SetEndOfFile leaves it empty.
    if (!IsRegularFile(handle, file.size_) || !SetEndOfFile(handle)) file.Close();
    // IsRegularFile stored the length from before the cut.
    file.size_ = 0;
    return file;
}

WriteTarget ProbeWriteTarget(const std::string& name, std::optional<std::string_view>) {
    WriteTarget target;
    if (HasNul(name)) {
        // A name with a NUL byte is reported as an existing target that refuses, so it does not
        // look like a free name.
        target.exists = target.refuses = true;
        return target;
    }
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return target;
    target.exists = true;
    target.refuses = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
    return target;
}

bool Replace(const std::string& source, const std::string& target, bool durable) {
    DWORD flags = MOVEFILE_REPLACE_EXISTING;
    if (durable) flags |= MOVEFILE_WRITE_THROUGH;
    // No flag allows copying, so a move to another volume fails; source and target must lie on the
    // same one.
    return MoveFileExA(source.c_str(), target.c_str(), flags) != 0;
}

bool File::KeepPermissions(unsigned) {
    // A new file takes the folder's inherited rights; a read-only file is refused before.
    return true;
}

File CreateUnnamedBeside(const std::string&) { return {}; }

// Always fails here, with taken false so that the failure is not read as a name already in use.
bool File::LinkAs(const std::string&, bool& taken) {
    taken = false;
    return false;
}

bool Remove(const std::string& name) { return DeleteFileA(name.c_str()) != 0; }

bool SyncDirectoryOf(const std::string&) {
    return true;  // a move made with MOVEFILE_WRITE_THROUGH is on the disk already
}

std::vector<std::string> ListDirectoryOf(const std::string& name, std::string_view prefix) {
    std::vector<std::string> names;
    if (HasNul(name) || HasNul(prefix)) return names;
    // The separator stays with the directory: "out\page" with prefix "pa" searches for "out\pa*".
    // A name without a separator leaves the directory empty, and the search runs in the current
    // one. The results are bare names without the directory.
    const std::size_t separator = LastSeparator(name);
    const std::string directory =
        separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((directory + std::string(prefix) + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // The pattern also matches the short names Windows makes up; only the real name counts.
        const std::string_view found = entry.cFileName;
        if (found.starts_with(prefix) && found != "." && found != "..") names.emplace_back(found);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

bool IsRegularFileUnchangedFor(const std::string& name, std::chrono::seconds age) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (HasNul(name) || !GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    // The attributes describe a link itself and not what it points to, so reparse points are
    // turned down along with directories.
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
        return false;
    }
    const auto ticks = [](const FILETIME& time) {  // 100 ns each
        return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) |
                                         time.dwLowDateTime);
    };
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // An age of 3 seconds is 30000000 ticks. The subtraction is signed, so a write time in the
    // future gives a negative difference and not a huge age.
    return ticks(now) - ticks(data.ftLastWriteTime) >= std::int64_t{age.count()} * 10000000;
}

// The colon counts too, so "C:page" splits after the drive. Without a separator the result is
// npos, which callers must test for.
std::size_t LastSeparator(std::string_view name) { return name.find_last_of("/\\:"); }

bool IsDeviceName(std::string_view name) {
    // Windows takes the part before the first dot, trailing blanks dropped, as the device.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    // Only ASCII letters are raised, whatever the locale. "nul .txt" is cut to "nul " and then
    // "nul", becomes "NUL" and matches.
    std::string upper(base);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                                 "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) return true;
    // COM1 to COM9 and LPT1 to LPT9 match; COM0 fails the digit range and COM10 the length.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

// An empty optional means that none of these checks objects; otherwise the text is a clause for
// the caller's message.
std::optional<std::string> PageNameRefusal(std::string_view fileName) {
    for (const char c : fileName) {
        // Without the cast, bytes from 0x80 up, where 1251 has its Cyrillic letters, would be
        // negative where char is signed and pass for control characters.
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
    // Failure gives 0 and a separator of several characters gives more than 2, so both end at the
    // point below; "," gives 2 and is returned.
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
    // GetConsoleMode succeeds only for a console, which makes it the test for redirected output; a
    // file or pipe falls through to the byte path.
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
        // A console shows Unicode whatever its code page.
        std::wstring wide;
        for (const char c : line) wide.push_back(Cp1251ToUnicode(static_cast<unsigned char>(c)));
        wide += L"\r\n";
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // Redirected: the operator's ANSI text, as the files hold it.
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Stamps are not available on this platform: both ways of getting one return nothing, and
// ChangedLongAgo always says no.
std::optional<FileStamp> File::Stamp() const { return std::nullopt; }
std::optional<FileStamp> StampOf(const std::string&) { return std::nullopt; }
bool ChangedLongAgo(const FileStamp&) { return false; }

// Never hands out a block, so callers need another way to get memory and ReleaseLargeBlock has
// nothing to free.
std::optional<LargeBlock> MapLargeBlock(std::size_t) { return std::nullopt; }

void ReleaseLargeBlock(const LargeBlock&) {}

bool ChangeDirectory(const std::string& directory, std::string& reason) {
    if (::_chdir(directory.c_str()) == 0) return true;
    // The reason is written only on failure, and errno is read before another call can change it.
    reason = std::strerror(errno);
    return false;
}

}  // namespace tally::system
