#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tally {

// Where a window program may work, as the system tells it.
struct WindowFolderPlaces {
    std::filesystem::path workingDirectory;
    std::filesystem::path home;
    std::filesystem::path dataHome;  // $XDG_DATA_HOME, or ~/.local/share
    std::filesystem::path example;   // the packaged example working directory
};

// The places of this process: its working directory, $HOME, $XDG_DATA_HOME and the example the
// package installs.
WindowFolderPlaces SystemWindowFolderPlaces();

// The user's own ranking folder: <data home>/tallyhall.
std::filesystem::path UserRankingFolder(const WindowFolderPlaces& places);

// The folder a window started without -C should work in instead of its working directory, if
// any. A desktop menu starts programs in the home folder, which holds no setup.txt: there the
// window works in the user's own ranking folder, made as a copy of the packaged example on the
// first start. Started anywhere else, or where the home folder holds a setup.txt, it stays.
// When the folder cannot be made, says why in error and returns nothing.
std::optional<std::filesystem::path> WindowFolder(const WindowFolderPlaces& places,
                                                  std::string& error);

// Enters the folder named with -C, or the one WindowFolder chooses. Returns false, having written
// one line on standard error, when a folder named with -C cannot be entered; a user folder that
// cannot be made is said on standard error too, and the window stays where it was started.
bool EnterWindowFolder(const char* programName, const std::string& requested);

}  // namespace tally
