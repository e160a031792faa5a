#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "common/editor/text_editor.h"
#include "common/text/line_list.h"
#include "common/win32/window_kit.h"

namespace tally::win32 {

// The text area of the Windows windows, twin of the Qt one (common/qt/text_area.h), with the
// same text and callback: drawn by us over the editor core (common/editor/text_editor.h) and a line
// list held elsewhere: a save file of millions of lines is never copied into a control, only the
// characters in sight are drawn, each where the core places it, and an edit changes the lines it
// touches. Keys, the mouse, the wheel, the scroll bars and the context menu become the core's
// calls.
//
// Like an edit control, it answers WM_GETTEXT with its whole text (lines joined by CR LF) and
// EM_GETFIRSTVISIBLELINE and EM_GETLINECOUNT with what it shows.
class TextArea : public WindowObject {
  public:
    // edited is called after every change the operator makes to the text; the area lies at place
    // of parent, in font.
    TextArea(LineList& text, std::function<void()> edited, HWND parent, layout::Rect place, int id,
             HFONT font);

    TextEditor& Editor() { return editor_; }
    // Long lines go on in the rows below instead of scrolling sideways
    // (common/editor/text_editor.h).
    void SetWrapping(bool wrapping);
    // Whoever holds the text changed it: the history starts anew.
    void TextChanged();
    // A text loaded whole shows from its top line, the caret before its first character.
    void ShowFromTop();

  private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The keyboard's and the mouse's messages; nothing for a message the area leaves to the
    // system.
    std::optional<LRESULT> KeyboardMessage(UINT message, WPARAM wParam);
    std::optional<LRESULT> MouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The steps of HandleMessage, one a kind of message.
    void Paint();
    void Focus(bool gained);
    bool KeyDown(WPARAM key);
    void TypeUnit(wchar_t unit);
    void Press(LPARAM at, bool extend);
    void DoubleClick(LPARAM at);
    bool Drag(WPARAM buttons, LPARAM at);
    void DragScrollStep();
    void Release(bool buttonUp);
    void Wheel(WPARAM wParam);
    void Scroll(int bar, WORD request);
    void ContextMenu(LPARAM at);
    LRESULT TextLength() const;
    LRESULT GetText(WPARAM room, wchar_t* out) const;

    void TakeMetrics();
    // After a call of the core: tells whoever holds the text when it changed, then shows the
    // core's state.
    void Done(bool edited);
    void ShowState();
    void PlaceCaret();
    void DragScrolling(bool on);

    HFONT font_;
    // The line of the font the area was made with, at 96 DPI; a font it is given later (WM_SETFONT)
    // is that font at the window's DPI.
    LONG layoutLineHeight_ = 0;
    TextEditor editor_;
    std::function<void()> edited_;
    bool editing_ = false;
    bool focused_ = false;
    bool dragTimer_ = false;
    wchar_t highSurrogate_ = 0;  // the first half of a typed pair
};

// Shows a text box's context menu (common/editor/text_editor.h's EditMenu, in Russian whatever the
// system's language) at a point of the screen; returns the command chosen, if one is.
std::optional<EditCommand> TrackEditMenu(HWND owner, POINT at,
                                         const std::vector<EditMenuItem>& items);

}  // namespace tally::win32
