#pragma once

#include "common/system/command_line.h"

namespace tally {

// What Tallyhall says of itself on its command line, whichever window system shows it.
inline constexpr ProgramDescription kTallyhallProgram = {
    "Tallyhall",
    "[--help] [--version]",
    "The ranking generator's window. Started in the folder that holds setup.txt, it\n"
    "shows the settings, the save files and the page templates; \"Top\" > \"configure\"\n"
    "writes TOP.html and the character pages. When the fourth line of setup.txt is\n"
    "\"0\" it ranks once by itself and closes. Without a desktop anyone sees, as in a\n"
    "task of the Task Scheduler, it builds no window: it ranks when that switch is\n"
    "on and exits 0 when the ranking was written, 1 when the run failed, 2 when the\n"
    "switch is off. For scheduled runs, tallyhall-run ranks whatever the switch\n"
    "says. Started in a folder without a setup.txt, it works in the user's own\n"
    "ranking folder (%LOCALAPPDATA%\\Tallyhall), made from the example on the first\n"
    "start.",
    "",
    false,
};

}  // namespace tally
