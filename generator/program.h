#pragma once

#include "common/command_line.h"

namespace tally {

// What Tallyhall says of itself on its command line, whichever window system shows it.
inline constexpr ProgramDescription kTallyhallProgram = {
    "Tallyhall",
    "[--help] [--version]",
    "The ranking generator's window. Started in the folder that holds setup.txt, it shows the\n"
    "settings, the save files and the page templates; \"Top\" > \"configure\" writes TOP.html\n"
    "and the character pages. When the fourth line of setup.txt is \"0\" it ranks once by\n"
    "itself and closes. Without a display it builds no window: it ranks when that switch is\n"
    "on and exits 0 when the ranking was written, 1 when the run failed, 2 when the switch\n"
    "is off. For scheduled runs, tallyhall-run ranks whatever the switch says.",
    "",
    false,
};

}  // namespace tally
