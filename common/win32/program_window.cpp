/*
 * Handles the messages a main window needs for its size, DPI and end; the fonts are rescaled
 * before Rescaled runs, and other messages go to the base class.
 */
#include "common/win32/program_window.h"

namespace tally::win32 {

LRESULT ProgramWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETMINMAXINFO:
            return scale_.KeepOuterSize(lParam);
        case WM_DPICHANGED:
            scale_.DpiChanged(Handle(), wParam, lParam);
            Rescaled();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return WindowObject::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace tally::win32
