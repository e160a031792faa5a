/*
 * Collects the folders that the operating system can name for this user and program: the current
 * directory, the data folder, the examples and, outside Windows, the home folder. The platform
 * branch is fixed at compile time, and each branch has its own helpers. A helper that gets no
 * usable answer returns an empty path and reports no error, so whoever reads the result must test
 * for emptiness.
 */
#include "common/system/working_folder_places.h"

#include <cstdlib>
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
    // A relative value would change its meaning with the current directory, so it counts as unset.
    return path.is_absolute() ? path : fs::path();
}

fs::path ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A name that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length proves it whole; otherwise the buffer doubles, 260 to 520 to 1040.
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
    // With HOME=/home/user and XDG_DATA_HOME unset or relative, this gives
    // /home/user/.local/share; without HOME the data folder stays empty.
    if (places.dataHome.empty() && !places.home.empty()) {
        places.dataHome = places.home / ".local" / "share";
    }
    places.example = TALLY_EXAMPLE_DIR;
#endif
    return places;
}

}  // namespace tally
