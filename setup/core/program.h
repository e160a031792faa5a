#pragma once

#include "common/system/command_line.h"

namespace tally {

// What Tallyset says of itself on its command line, whichever window system shows it.
inline constexpr ProgramDescription kTallysetProgram = {
    "Tallyset",
    "[--help] [--version]",
    "The ranking's settings editor. Started in the folder that holds the settings\n"
    "files, it chooses the columns and skills of the pages and the sort column\n"
    "(top.cfg, skill.cfg), the characters to leave out (ignore.txt) and the paths\n"
    "(setup.txt). It needs a display. Started in a folder without a setup.txt, it\n"
    "works in the user's own ranking folder (%LOCALAPPDATA%\\Tallyhall), made from\n"
    "the example on the first start.",
    "",
    false,
};

// Tallyset has nothing to do without a display.
inline constexpr const char* kTallysetNeedsDisplay =
    "Tallyset: needs a display; start it on a desktop";

}  // namespace tally
