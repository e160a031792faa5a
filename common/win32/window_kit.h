#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/base/failure.h"
#include "common/base/window_layout.h"
#include "common/start/working_folder.h"
#include "common/win32/handles.h"

namespace tally::win32 {

// A font of the layouts, in the Russian character set, by its pixel height.
FontHandle MakeFont(const layout::Font& font);

// The object behind a window of a class of ours: the class is registered once, and every message
// reaches HandleMessage of the object that made the window.
class WindowObject {
  public:
    WindowObject() = default;
    virtual ~WindowObject() = default;
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    HWND Handle() const { return window_; }

  protected:
    // Registers className (once) and makes the window, which then belongs to this object.
    void Create(const wchar_t* className, DWORD exStyle, std::wstring_view caption, DWORD style,
                RECT outer, HWND parent, HMENU menuOrId, UINT classStyle = 0);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The owned window: destroyed with this object unless the system destroyed it first.
    void Destroyed() { owned_.release(); }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    WindowHandle owned_;
};

// A control of the system's classes at a place of the layout, in font, with id.
HWND MakeControl(HWND parent, const wchar_t* className, std::wstring_view text, DWORD style,
                 layout::Rect place, int id, HFONT font, DWORD exStyle = 0);
void SetFont(HWND window, HFONT font);
std::wstring WindowText(HWND window);
RECT ToRect(layout::Rect place);

// The system's message boxes, their caption the program's name. Errors have the error icon,
// notices none, both one OK button and waiting for it. Warnings go at once to standard error and
// are held for ShowWarnings, which shows them in one box that waits for nobody.
class MessageBoxes : public MessageReporter {
  public:
    explicit MessageBoxes(std::string_view title);
    void SetOwner(HWND owner) { owner_ = owner; }

    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowFailure(const Message& text, const std::string& reason) override;
    void Warn(const Message& text) override;
    void ShowWarnings();

  private:
    std::string title_;
    std::wstring caption_;
    HWND owner_ = nullptr;
    std::vector<std::string> warnings_;
};

// What the start did about the user's own ranking folder, in Russian, in a box of the program's
// name: the folder it made from the example and where the pages go, once, on the start that made
// it; or why it could not make or enter it (with the system's words, also on standard error), the
// window then working where it was started. Nothing when it had nothing to do.
void ShowFirstStart(std::string_view title, const FirstStart& start);

// The progress bar: black on white, with the whole percentage written in its middle, the text
// white where the bar lies under it. Repaints at once when its percentage changes, since a
// handler that moves it keeps the message loop waiting.
class GaugeBar : public WindowObject {
  public:
    GaugeBar(HWND parent, layout::Rect place, int id, HFONT font);
    int Percent() const { return percent_; }
    void SetPercent(int percent);

  private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint();

    HFONT font_;
    int percent_ = 0;
};

}  // namespace tally::win32
