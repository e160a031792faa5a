#include <windows.h>

#include "common/start/working_folder.h"
#include "common/system/command_line.h"
#include "common/win32/window_kit.h"
#include "setup/core/program.h"
#include "setup/core/window_layout.h"
#include "setup/win32/settings_window.h"

int main(int argc, char* argv[]) {
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, tally::kTallysetProgram);
    if (line.exitStatus) return *line.exitStatus;

    // Started where no setup.txt is, the window works in the user's own ranking folder, as
    // Tallyhall does.
    const std::string folderError = tally::EnterFirstStartFolder();
    if (!folderError.empty()) {
        tally::win32::ShowFolderWarning(tally::setup_layout::kTitle, folderError);
    }
    tally::win32::MessageBoxes boxes(tally::setup_layout::kTitle);
    tally::win32::SettingsWindow window(boxes);
    window.Show(SW_SHOWNORMAL);
    return tally::win32::RunMessageLoop(window);
}
