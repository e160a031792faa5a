#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "common/win32/dpi.h"
#include "common/win32/handles.h"
#include "common/win32/program_window.h"
#include "common/win32/text_area.h"
#include "common/win32/window_kit.h"
#include "generator/core/form.h"
#include "generator/core/window_binding.h"

namespace tally::win32 {

// The generator's window on the Windows API: shows the core's text areas, labels and progress
// bar at their fixed places, forwards the menu commands and the timer to the core's handlers,
// and closes when the automatic run asks it to.
class TForm1 : public ProgramWindow, private FormView {
  public:
    // Runs start-up before returning; errors go to reporter.
    explicit TForm1(MessageBoxes& reporter);

    void Show(int how);

  private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowArea(Area area, bool loaded) override;
    void ShowLabel(int number) override;
    void ShowGauge() override;

    void BuildMenu();
    void BuildControls();
    void Rescaled() override;
    void RunHandler(bool (GeneratorForm::*handler)());
    void Timer1Timer();
    // Tab and Shift+Tab go from one text area to the next.
    void FocusNextArea(bool backwards);

    MessageBoxes& reporter_;
    GeneratorForm form_;
    FontHandle windowFont_;
    FontHandle memoFont_;
    std::array<HWND, 8> labels_{};                      // Label1 to Label7; slot 0 unused
    std::array<std::unique_ptr<TextArea>, 6> memos_{};  // Memo1 to Memo5; slot 0 unused
    std::unique_ptr<GaugeBar> gauge1_;
    WindowBinding binding_;
    bool timerArmed_ = false;

    friend int RunMessageLoop(TForm1& window);
};

// Runs the window's messages until it is closed; returns the exit status.
int RunMessageLoop(TForm1& window);

}  // namespace tally::win32
