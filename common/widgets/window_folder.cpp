/*
 * Chooses the working directory of a window program and enters it. EnterWindowFolder takes a
 * requested folder as it is; without one it collects the system's places and lets WindowFolder
 * decide, which may first make the user's folder from the example. The filesystem calls that touch
 * the disk report through error codes, so a failure becomes a message and not an exception.
 */
#include "common/widgets/window_folder.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifndef TALLY_EXAMPLE_DIR
#define TALLY_EXAMPLE_DIR "/usr/share/tallyhall/examples"
#endif

namespace tally {

namespace fs = std::filesystem;

namespace {

// Compares the folders themselves and not their spelling, so a symbolic link to the home folder
// counts as it. An error counts as different.
bool SameFolder(const fs::path& one, const fs::path& other) {
    std::error_code error;
    return fs::equivalent(one, other, error);
}

// Unset, empty and relative values all give an empty path; a relative one would change meaning
// with the working directory.
fs::path AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    const fs::path path(value);
    return path.is_absolute() ? path : fs::path();
}

}  // namespace

WindowFolderPlaces SystemWindowFolderPlaces() {
    WindowFolderPlaces places;
    std::error_code error;
    places.workingDirectory = fs::current_path(error);
    places.home = AbsoluteVariable("HOME");
    places.dataHome = AbsoluteVariable("XDG_DATA_HOME");
    // HOME=/home/op alone gives /home/op/.local/share. With neither variable the path stays empty,
    // and WindowFolder then chooses nothing.
    if (places.dataHome.empty() && !places.home.empty()) {
        places.dataHome = places.home / ".local" / "share";
    }
    places.example = TALLY_EXAMPLE_DIR;
    return places;
}

fs::path UserRankingFolder(const WindowFolderPlaces& places) {
    return places.dataHome / "tallyhall";
}

std::optional<fs::path> WindowFolder(const WindowFolderPlaces& places, std::string& error) {
    error.clear();
    if (places.home.empty() || places.dataHome.empty()) return std::nullopt;
    if (!SameFolder(places.workingDirectory, places.home)) return std::nullopt;
    std::error_code failure;
    if (fs::exists(places.home / "setup.txt", failure)) return std::nullopt;

    const fs::path folder = UserRankingFolder(places);
    if (fs::exists(folder / "setup.txt", failure)) return folder;
    if (!fs::is_directory(places.example, failure)) {
        error = "no example to make " + folder.string() + " from: " + places.example.string() +
                " is missing";
        return std::nullopt;
    }
    // Made beside the folder and renamed into place, so that a start cut short leaves no folder
    // without a setup.txt behind.
    const fs::path partial = folder.string() + ".partial";
    // Clears what an interrupted start left; the next call overwrites failure, so the outcome here
    // does not count.
    fs::remove_all(partial, failure);
    fs::create_directories(partial, failure);
    if (!failure) fs::copy(places.example, partial, fs::copy_options::recursive, failure);
    // On POSIX an empty folder already there is replaced, while one holding files makes the rename
    // fail and stays untouched.
    if (!failure) fs::rename(partial, folder, failure);
    if (failure) {
        error = "cannot make " + folder.string() + ": " + failure.message();
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return std::nullopt;
    }
    return folder;
}

bool EnterWindowFolder(const char* programName, const std::string& requested) {
    if (!requested.empty()) {
        std::error_code failure;
        fs::current_path(fs::path(requested), failure);
        if (!failure) return true;
        std::fprintf(stderr, "%s: cannot change to directory %s: %s\n", programName,
                     requested.c_str(), failure.message().c_str());
        return false;
    }
    std::string error;
    const std::optional<fs::path> folder = WindowFolder(SystemWindowFolderPlaces(), error);
    std::error_code failure;
    if (folder) fs::current_path(*folder, failure);
    // failure can be set only when a folder was chosen, so folder holds a value here.
    if (failure)
        error = "cannot change to directory " + folder->string() + ": " + failure.message();
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return true;
}

}  // namespace tally
