#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/start/working_folder.h"
#include "common/win32/window_kit.h"

namespace tally::win32 {

// What both window programs do once their command line is read: started where no setup.txt is
// (by a double click in the unpacked zip, for one), work in the user's own ranking folder, made
// from the example on the first start; then show the window, its boxes captioned title, until it
// is closed. Returns the exit status.
template <typename Window>
int RunWindowProgram(std::string_view title) {
    const std::string folderError = EnterFirstStartFolder();
    if (!folderError.empty()) ShowFolderWarning(title, folderError);
    MessageBoxes boxes(title);
    Window window(boxes);
    window.Show(SW_SHOWNORMAL);
    return RunMessageLoop(window);
}

}  // namespace tally::win32
