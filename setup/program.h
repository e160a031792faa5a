#pragma once

#include "common/command_line.h"

namespace tally {

// What Tallyset says of itself on its command line, whichever window system shows it.
inline constexpr ProgramDescription kTallysetProgram = {
    "Tallyset",
    "[--help] [--version]",
    "The ranking's settings editor. Started in the folder that holds the settings files, it\n"
    "chooses the columns and skills of the pages and the sort column (top.cfg, skill.cfg),\n"
    "the characters to leave out (ignore.txt) and the paths (setup.txt). It needs a display.",
    "",
    false,
};

// Tallyset has nothing to do without a display.
inline constexpr const char* kTallysetNeedsDisplay =
    "Tallyset: needs a display; start it on a desktop";

}  // namespace tally
