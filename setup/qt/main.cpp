/*
 * Starts the settings editor in its Qt form. The command line is read first, then the display is
 * checked, and the window program takes over with the parsed line, whose options it still needs.
 */
#include <cstdio>

#include "common/qt/program_start.h"
#include "common/system/command_line.h"
#include "common/system/display.h"
#include "setup/core/program.h"
#include "setup/qt/settings_window.h"

int main(int argc, char* argv[]) {
    static constexpr tally::ProgramDescription kProgram = {
        "Tallyset",
        "[-C DIR] [--help] [--version]",
        "The ranking's settings editor. Started in the folder that holds the settings\n"
        "files, it chooses the columns and skills of the pages and the sort column\n"
        "(top.cfg, skill.cfg), the characters to leave out (ignore.txt) and the paths\n"
        "(setup.txt). It needs a display. Started in the home folder without a\n"
        "setup.txt, as a desktop menu starts it, it works in the user's own ranking\n"
        "folder (~/.local/share/tallyhall), made from the packaged example on the first\n"
        "start.",
        "  -C DIR     work in DIR instead of the current directory\n",
        true,
    };
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, kProgram);
    // A set exit status settles the run before the display is looked for, so such a run also works
    // without one.
    if (line.exitStatus) return *line.exitStatus;

    if (!tally::DisplayAvailable()) {
        std::fputs(tally::kTallysetNeedsDisplay, stderr);
        std::fputs("\n", stderr);
        // Status 2 tells a calling script that no window was opened.
        return 2;
    }
    return tally::RunWindowProgram<tally::SettingsWindow>(argc, argv, kProgram.name, line);
}
