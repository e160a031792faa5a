#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/system/folders.h"

namespace tally {

// The user's own ranking folder: <data home>/tallyhall (Tallyhall on Windows).
std::filesystem::path UserRankingFolder(const WorkingFolderPlaces& places);

// The folder a window started without -C should work in instead of its working directory, if
// any. A desktop menu starts programs in the home folder, which holds no setup.txt: there the
// window works in the user's own ranking folder, made as a copy of the example on the first
// start. Started anywhere else, or where the home folder holds a setup.txt, it stays (on Windows:
// started where a setup.txt is, it stays). When the folder cannot be made, says why in error
// (UTF-8) and returns nothing.
std::optional<std::filesystem::path> WorkingFolder(const WorkingFolderPlaces& places,
                                                   std::string& error);

// Enters the folder WorkingFolder chooses for this process, if any. Returns what went wrong, in
// UTF-8, or the empty text; the window then stays where it was started.
std::string EnterFirstStartFolder();

// Enters the folder named with -C, or the one WorkingFolder chooses. Returns false, having written
// one line on standard error, when a folder named with -C cannot be entered; a user folder that
// cannot be made is said on standard error too, and the window stays where it was started.
bool EnterWorkingFolder(const char* programName, const std::string& requested);

}  // namespace tally
