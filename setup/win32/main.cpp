/*
 * Reads the command line, returns at once when that already yields an exit status, and otherwise
 * shows the settings window and runs its messages until it closes.
 */
#include <windows.h>

#include "common/command_line.h"
#include "common/win32/window_kit.h"
#include "setup/program.h"
#include "setup/win32/settings_window.h"
#include "setup/window_layout.h"

int main(int argc, char* argv[]) {
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, tally::kTallysetProgram);
    if (line.exitStatus) return *line.exitStatus;

    tally::win32::MessageBoxes boxes(tally::setup_layout::kTitle);
    tally::win32::SettingsWindow window(boxes);
    window.Show(SW_SHOWNORMAL);
    return tally::win32::RunMessageLoop(window);
}
