#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "common/win32/dpi.h"
#include "common/win32/handles.h"
#include "common/win32/program_window.h"
#include "common/win32/text_area.h"
#include "common/win32/window_kit.h"
#include "setup/core/settings_binding.h"
#include "setup/core/settings_editor.h"
#include "setup/core/window_layout.h"

namespace tally::win32 {

// A raised panel that holds controls and hands their notifications to its window.
class Panel : public WindowObject {
  public:
    Panel(HWND parent, layout::Rect place, int id);

  private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The settings editor's window on the Windows API: shows the state of a SettingsEditor, hands the
// operator's changes and events to its handlers, and shows its messages.
class SettingsWindow : public ProgramWindow, private SettingsView {
  public:
    // Runs FormCreate, so the window opens with what top.cfg and skill.cfg hold.
    explicit SettingsWindow(MessageBoxes& boxes);
    ~SettingsWindow() override;

    void Show(int how);
    // A key on its way to the focused control: Tab, Enter and Escape as the window takes them.
    // Returns whether the window took it.
    bool TakeKey(const MSG& message);

  private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowCheckBox(int number, bool checked) override;
    void ShowPanel(int number, bool visible) override;
    void EnableSkillButtons(bool enabled) override;
    void ShowComboBox1(const std::vector<std::string>& items, int index) override;
    void ShowGauge(int percent) override;
    void ShowMemo3(bool visible, bool replaced) override;
    void ShowEdit(int number, const std::string& text) override;
    void StateShown() override;

    void BuildSelectionControls();
    void BuildSkillsPanel();
    void BuildIgnoreListAndPaths();
    void Command(int id, int code, HWND control);
    void Press(int button);
    void DrawButton(const DRAWITEMSTRUCT& item) const;
    // The closed drop-down list as high as the layout says, whatever its font.
    void FitComboBox();
    void Rescaled() override;
    HWND TabStopWindow(const setup_layout::TabStop& stop) const;
    void FocusNext(HWND from, bool backwards);
    static bool Focusable(HWND control);

    MessageBoxes& boxes_;
    SettingsBinding binding_;
    FontHandle windowFont_;
    FontHandle controlFont_;
    FontHandle titleFont_;
    std::array<HWND, kLastColumnBox + 1> checkBoxes_{};  // by control number
    std::array<HWND, 6> bitBtns_{};                      // BitBtn1 to BitBtn5; slot 0 unused
    HWND comboBox1_ = nullptr;
    // The ignore list: the text area of the windows over the binding's copy, wrapping.
    std::unique_ptr<TextArea> memo3Area_;
    HWND memo3_ = nullptr;
    std::array<HWND, kEditCount + 1> edits_{};  // Edit1 to Edit6; slot 0 unused
    std::unique_ptr<Panel> panel1_;
    std::unique_ptr<Panel> panel2_;
    std::unique_ptr<GaugeBar> gauge1_;
    // The control that had the focus when the window was last left, given it back on return
    // without entering it anew.
    HWND focusToRestore_ = nullptr;
    bool restoringFocus_ = false;
};

// Runs the window's messages until it is closed; returns the exit status.
int RunMessageLoop(SettingsWindow& window);

}  // namespace tally::win32
