#pragma once

#include <windows.h>

#include "common/base/window_layout.h"
#include "common/win32/dpi.h"
#include "common/win32/window_kit.h"

namespace tally::win32 {

// A program's main window: its fixed layout shown at the DPI of its monitor and again when it
// moves to another, its outer size kept, and the program's message loop ended once it is
// destroyed.
class ProgramWindow : public WindowObject {
  protected:
    explicit ProgramWindow(layout::Size outer) : scale_(outer) {}

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // After the window is shown at another DPI: what follows the fonts' sizes.
    virtual void Rescaled() {}

    DpiScale scale_;
};

}  // namespace tally::win32
