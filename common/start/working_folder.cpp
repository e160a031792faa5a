#include "common/start/working_folder.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace tally {

namespace fs = std::filesystem;

namespace {

bool SameFolder(const fs::path& one, const fs::path& other) {
    std::error_code error;
    return fs::equivalent(one, other, error);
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
        // An empty file inserts nothing, which the stream would count as a failure.
        if (in && out && in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
        out.close();
        if (!in.is_open() || in.bad() || !out) {
            failure = std::make_error_code(std::errc::io_error);
            return;
        }
    }
}

// A path in UTF-8 for the operator's eyes, whatever the system's code page.
std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

fs::path UserRankingFolder(const WorkingFolderPlaces& places) {
#ifdef _WIN32
    return places.dataHome / "Tallyhall";
#else
    return places.dataHome / "tallyhall";
#endif
}

std::optional<fs::path> WorkingFolder(const WorkingFolderPlaces& places, std::string& error) {
    error.clear();
    if (places.dataHome.empty()) return std::nullopt;
    std::error_code failure;
    if (places.fromAnyFolder) {
        if (fs::exists(places.workingDirectory / "setup.txt", failure)) return std::nullopt;
    } else {
        if (places.home.empty() || !SameFolder(places.workingDirectory, places.home)) {
            return std::nullopt;
        }
        if (fs::exists(places.home / "setup.txt", failure)) return std::nullopt;
    }

    const fs::path folder = UserRankingFolder(places);
    if (fs::exists(folder / "setup.txt", failure)) return folder;
    if (!fs::is_directory(places.example, failure)) {
        error = "no example to make " + PathText(folder) + " from: " + PathText(places.example) +
                " is missing";
        return std::nullopt;
    }
    // Made beside the folder and renamed into place, so that a start cut short leaves no folder
    // without a setup.txt behind.
    fs::path partial = folder;
    partial += ".partial";
    fs::remove_all(partial, failure);
    CopyFolder(places.example, partial, failure);
    if (!failure) fs::rename(partial, folder, failure);
    if (failure) {
        error = "cannot make " + PathText(folder) + ": " + failure.message();
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return std::nullopt;
    }
    return folder;
}

bool EnterWorkingFolder(const char* programName, const std::string& requested) {
    if (!requested.empty()) {
        std::error_code failure;
        fs::current_path(fs::path(requested), failure);
        if (!failure) return true;
        std::fprintf(stderr, "%s: cannot change to directory %s: %s\n", programName,
                     requested.c_str(), failure.message().c_str());
        return false;
    }
    const std::string error = EnterFirstStartFolder();
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return true;
}

std::string EnterFirstStartFolder() {
    std::string error;
    const std::optional<fs::path> folder = WorkingFolder(SystemWorkingFolderPlaces(), error);
    std::error_code failure;
    if (folder) fs::current_path(*folder, failure);
    if (failure) {
        error = "cannot change to directory " + PathText(*folder) + ": " + failure.message();
    }
    return error;
}

}  // namespace tally
