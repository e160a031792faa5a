/*
 * Runs the settings editor as a Windows program, unless reading the command line has already
 * settled the exit status, which is then returned.
 */
#include "common/system/command_line.h"
#include "common/win32/program_start.h"
#include "setup/core/program.h"
#include "setup/core/window_layout.h"
#include "setup/win32/settings_window.h"

int main(int argc, char* argv[]) {
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, tally::kTallysetProgram);
    if (line.exitStatus) return *line.exitStatus;

    return tally::win32::RunWindowProgram<tally::win32::SettingsWindow>(
        tally::setup_layout::kTitle);
}
