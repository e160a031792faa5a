#include "common/system/folders.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <shlobj.h>
#endif

#ifndef TALLY_EXAMPLE_DIR
#define TALLY_EXAMPLE_DIR "/usr/share/tallyhall/examples"
#endif

namespace tally {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

fs::path LocalApplicationData() {
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(
            SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return folder;
    }
    const wchar_t* variable = _wgetenv(L"LOCALAPPDATA");
    const fs::path path = variable != nullptr ? fs::path(variable) : fs::path();
    return path.is_absolute() ? path : fs::path();
}

fs::path ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

#else

fs::path AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    const fs::path path(value);
    return path.is_absolute() ? path : fs::path();
}

#endif

}  // namespace

WorkingFolderPlaces SystemWorkingFolderPlaces() {
    WorkingFolderPlaces places;
    std::error_code error;
    places.workingDirectory = fs::current_path(error);
#ifdef _WIN32
    places.dataHome = LocalApplicationData();
    places.example = ProgramFolder() / "examples";
    places.fromAnyFolder = true;
#else
    places.home = AbsoluteVariable("HOME");
    places.dataHome = AbsoluteVariable("XDG_DATA_HOME");
    if (places.dataHome.empty() && !places.home.empty()) {
        places.dataHome = places.home / ".local" / "share";
    }
    places.example = TALLY_EXAMPLE_DIR;
#endif
    return places;
}

namespace system {

namespace {

#ifndef _WIN32

// Named like the game's account save (sphereaccu.scp) or one of its backups.
bool IsAccountSave(const fs::path& name) {
    std::string text = name.string();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.starts_with("sphereaccu");
}

// Copies the folder from into the new folder to, file by file. Not fs::copy: on Windows the C++
// library takes two files of one drive for the same file (the system gives no inode numbers) and
// refuses to copy.
void CopyFolder(const fs::path& from, const fs::path& to, std::error_code& failure) {
    fs::create_directories(to, failure);
    for (fs::recursive_directory_iterator entry(from, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const fs::path target = to / fs::relative(entry->path(), from, failure);
        if (failure) return;
        if (entry->is_directory(failure)) {
            fs::create_directories(target, failure);
            continue;
        }
        std::ifstream in(entry->path(), std::ios::binary);
        std::ofstream out(target, std::ios::binary);
        // The account save holds the players' passwords, and a real one copied over the example's
        // keeps the mode it finds: readable by the user alone, before anything is written to it.
        if (out && IsAccountSave(target.filename())) {
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, failure);
            if (failure) return;
        }
        // An empty file inserts nothing, which the stream would count as a failure.
        if (in && out && in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
        out.close();
        if (!in.is_open() || in.bad() || !out) {
            failure = std::make_error_code(std::errc::io_error);
            return;
        }
    }
}

#else

// The system's own words for error, in the user's language, in UTF-8, without a closing full stop.
std::string SystemWords(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        words.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), words.data(), size, nullptr,
                            nullptr);
    }
    LocalFree(text);
    while (!words.empty() && std::string(" \r\n.").find(words.back()) != std::string::npos) {
        words.pop_back();
    }
    return words.empty() ? "system error " + std::to_string(error) : words;
}

// The copy made by the system's own calls, so that a failure keeps the system's error (the C++
// library would tell it in POSIX words, "Not a directory").
std::optional<std::string> CopyFolderBySystem(const fs::path& from, const fs::path& to) {
    std::error_code failure;
    // The folders above it, such as a local application data that was never made.
    fs::create_directories(to.parent_path(), failure);
    if (!CreateDirectoryW(to.c_str(), nullptr)) return SystemWords(GetLastError());
    for (fs::recursive_directory_iterator entry(from, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const fs::path target = to / fs::relative(entry->path(), from, failure);
        if (failure) break;
        const bool made = entry->is_directory(failure)
                              ? CreateDirectoryW(target.c_str(), nullptr)
                              : CopyFileW(entry->path().c_str(), target.c_str(), TRUE);
        if (!made) return SystemWords(GetLastError());
    }
    if (failure) return failure.message();
    return std::nullopt;
}

#endif

}  // namespace

bool SameFolder(const fs::path& one, const fs::path& other) {
    std::error_code error;
    return fs::equivalent(one, other, error);
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::optional<std::string> MakeFolderCopy(const fs::path& example, const fs::path& folder) {
    fs::path partial = folder;
    partial += ".partial";
    std::error_code ignored;
    fs::remove_all(partial, ignored);
#ifdef _WIN32
    std::optional<std::string> reason = CopyFolderBySystem(example, partial);
    if (!reason && !MoveFileExW(partial.c_str(), folder.c_str(), 0)) {
        reason = SystemWords(GetLastError());
    }
    if (!reason) return std::nullopt;
#else
    std::error_code failure;
    CopyFolder(example, partial, failure);
    if (!failure) fs::rename(partial, folder, failure);
    if (!failure) return std::nullopt;
    const std::string reason = failure.message();
#endif
    fs::remove_all(partial, ignored);
    return reason;
}

std::optional<std::string> EnterFolder(const fs::path& folder) {
#ifdef _WIN32
    if (SetCurrentDirectoryW(folder.c_str())) return std::nullopt;
    return SystemWords(GetLastError());
#else
    std::error_code failure;
    fs::current_path(folder, failure);
    if (!failure) return std::nullopt;
    return failure.message();
#endif
}

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace system

}  // namespace tally
