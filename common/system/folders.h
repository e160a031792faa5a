#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tally {

// Where a window program may work, as the system tells it.
struct WorkingFolderPlaces {
    std::filesystem::path workingDirectory;
    // A start here, where a desktop menu starts programs, moves the window to the user's folder.
    std::filesystem::path home;
    // Where the user's own folder is made: $XDG_DATA_HOME or ~/.local/share; on Windows the
    // user's local application data.
    std::filesystem::path dataHome;
    std::filesystem::path example;  // the example working directory the programs come with
    // Windows: a start in any folder without setup.txt moves the window, since a double click
    // starts a program in its own folder (the unpacked zip), which holds no settings.
    bool fromAnyFolder = false;
};

// The places of this process: its working directory, $HOME, $XDG_DATA_HOME and the example the
// package installs; on Windows the local application data and the example beside the programs.
WorkingFolderPlaces SystemWorkingFolderPlaces();

namespace system {

// The folders a window program works in, named as the C++ library names paths. What fails returns
// the system's words for why.
bool SameFolder(const std::filesystem::path& one, const std::filesystem::path& other);
bool Exists(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);
// Makes folder a copy of example: copied beside it and renamed into place, so that a copy cut
// short leaves no folder behind.
std::optional<std::string> MakeFolderCopy(const std::filesystem::path& example,
                                          const std::filesystem::path& folder);
std::optional<std::string> EnterFolder(const std::filesystem::path& folder);
// A path in UTF-8 for the operator's eyes, whatever the system's code page.
std::string PathText(const std::filesystem::path& path);

}  // namespace system

}  // namespace tally
