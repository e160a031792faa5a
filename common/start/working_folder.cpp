/*
 * Decides which folder a window works in and moves the process there. EnterWorkingFolder takes a
 * requested folder as it is; without one, EnterFirstStartFolder gathers the system's places, lets
 * WorkingFolder choose and enters the choice. Choosing may already create the user's folder on
 * disk, so WorkingFolder is more than a query.
 */
#include "common/start/working_folder.h"

#include <cstdio>

namespace tally {

namespace fs = std::filesystem;
using system::PathText;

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
    // With fromAnyFolder set, home plays no part: a setup.txt in the working directory alone
    // decides whether to stay.
    if (places.fromAnyFolder) {
        if (system::Exists(places.workingDirectory / "setup.txt")) return std::nullopt;
    } else {
        if (places.home.empty() || !system::SameFolder(places.workingDirectory, places.home)) {
            return std::nullopt;
        }
        if (system::Exists(places.home / "setup.txt")) return std::nullopt;
    }

    const fs::path folder = UserRankingFolder(places);
    // Later starts end here, so the example is never copied over a folder that has its setup.txt.
    if (system::Exists(folder / "setup.txt")) return folder;
    if (!system::IsFolder(places.example)) {
        error = "no example to make " + PathText(folder) + " from: " + PathText(places.example) +
                " is missing";
        return std::nullopt;
    }
    // A start cut short leaves no folder without a setup.txt behind.
    if (const std::optional<std::string> reason = system::MakeFolderCopy(places.example, folder)) {
        error = "cannot make " + PathText(folder) + ": " + *reason;
        return std::nullopt;
    }
    return folder;
}

bool EnterWorkingFolder(const char* programName, const std::string& requested) {
    // An empty text counts as no folder requested.
    if (!requested.empty()) {
        const std::optional<std::string> reason = system::EnterFolder(fs::path(requested));
        if (!reason) return true;
        std::fprintf(stderr, "%s: cannot change to directory %s: %s\n", programName,
                     requested.c_str(), reason->c_str());
        return false;
    }
    const std::string error = EnterFirstStartFolder();
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return true;
}

std::string EnterFirstStartFolder() {
    std::string error;
    const std::optional<fs::path> folder = WorkingFolder(SystemWorkingFolderPlaces(), error);
    // Nothing returned with an empty error means stay here; with a text it means the folder could
    // not be made.
    if (!folder) return error;
    if (const std::optional<std::string> reason = system::EnterFolder(*folder)) {
        error = "cannot change to directory " + PathText(*folder) + ": " + *reason;
    }
    return error;
}

}  // namespace tally
