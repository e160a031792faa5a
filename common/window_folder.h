#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tally {

// Where a window program may work, as the system tells it.
struct WindowFolderPlaces {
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
WindowFolderPlaces SystemWindowFolderPlaces();

// The user's own ranking folder: <data home>/tallyhall (Tallyhall on Windows).
std::filesystem::path UserRankingFolder(const WindowFolderPlaces& places);

// The folder a window started without -C should work in instead of its working directory, if
// any. A desktop menu starts programs in the home folder, which holds no setup.txt: there the
// window works in the user's own ranking folder, made as a copy of the example on the first
// start. Started anywhere else, or where the home folder holds a setup.txt, it stays (on Windows:
// started where a setup.txt is, it stays). When the folder cannot be made, says why in error
// (UTF-8) and returns nothing.
std::optional<std::filesystem::path> WindowFolder(const WindowFolderPlaces& places,
                                                  std::string& error);

// Enters the folder WindowFolder chooses for this process, if any. Returns what went wrong, in
// UTF-8, or the empty text; the window then stays where it was started.
std::string EnterFirstStartFolder();

// Enters the folder named with -C, or the one WindowFolder chooses. Returns false, having written
// one line on standard error, when a folder named with -C cannot be entered; a user folder that
// cannot be made is said on standard error too, and the window stays where it was started.
bool EnterWindowFolder(const char* programName, const std::string& requested);

}  // namespace tally
