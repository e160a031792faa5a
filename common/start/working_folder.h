#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/system/folders.h"

namespace tally {

// The user's own ranking folder: <data home>/tallyhall (Tallyhall on Windows).
std::filesystem::path UserRankingFolder(const WorkingFolderPlaces& places);

// What a window's start did about its folder, for the window to tell in its own words.
struct FirstStart {
    enum class Outcome {
        kStayed,       // where it was started, or in the user's folder made before
        kMade,         // in the user's folder, made from the example on this start
        kNoExample,    // the user's folder could not be made: no example beside the programs
        kCannotMake,   // the user's folder could not be made
        kCannotEnter,  // the user's folder could not be entered
    };
    Outcome outcome = Outcome::kStayed;
    std::filesystem::path folder;  // the user's folder, when it matters
    std::filesystem::path example;
    std::string reason;  // the system's words, UTF-8
    std::string error;   // the whole complaint in English, UTF-8, for standard error
};

// The folder a window started without -C should work in instead of its working directory, if
// any. A desktop menu starts programs in the home folder, which holds no setup.txt: there the
// window works in the user's own ranking folder, made as a copy of the example on the first
// start. Started anywhere else, or where the home folder holds a setup.txt, it stays (on Windows:
// started where a setup.txt is, it stays). When the folder cannot be made, says why in error
// (UTF-8) and returns nothing.
std::optional<std::filesystem::path> WorkingFolder(const WorkingFolderPlaces& places,
                                                   std::string& error);

// The same, telling in start what it did (FirstStart::error is what error would say).
std::optional<std::filesystem::path> WorkingFolder(const WorkingFolderPlaces& places,
                                                   FirstStart& start);

// Enters the folder WorkingFolder chooses for this process, if any; when it cannot, the window
// stays where it was started.
FirstStart EnterFirstStart();
// The same, telling only what went wrong (FirstStart::error), or the empty text.
std::string EnterFirstStartFolder();

// Enters the folder named with -C, or the one WorkingFolder chooses. Returns false, having written
// one line on standard error, when a folder named with -C cannot be entered; a user folder that
// cannot be made is said on standard error too, and the window stays where it was started.
bool EnterWorkingFolder(const char* programName, const std::string& requested);

}  // namespace tally
