#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/editor/text_editor.h"
#include "common/text/line_list.h"

namespace tally {

// The keys of a text area as every window system names them, and what each does to its editor
// core, so that Ctrl+Z or Shift+Delete do the same on Linux and on Windows.
enum class EditorKey {
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Return,
    Backspace,
    Delete,
    Insert,
    A,
    C,
    V,
    X,
    Y,
    Z,
    Other,
};

struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The system's clipboard as a text area uses it: Unicode text, which the window system maps to
// and from the area's 1251 bytes.
class EditorClipboard {
  public:
    virtual ~EditorClipboard() = default;
    virtual bool HasText() const = 0;
    // Puts the editor's selection, which is not empty.
    virtual void Put(const TextEditor& editor) = 0;
    // The clipboard's text as lines, or nothing when it holds no text.
    virtual std::optional<LineList> Take() = 0;
};

// The clipboard's text as both window systems hold it, UTF-16, made and taken here once. The
// selection with its line breaks written as lineBreak, written straight into room of
// SelectionUtf16Size units that the clipboard holds (a copy of a whole large text is made once);
// returns the end of what it wrote.
std::size_t SelectionUtf16Size(const TextEditor& editor, std::string_view lineBreak);
char16_t* WriteSelectionUtf16(const TextEditor& editor, std::string_view lineBreak, char16_t* out);
// The clipboard's text as the lines a paste puts in: encoded straight into the bytes a new list
// splits, a piece at a time, as a file is loaded. Nothing for an empty text.
std::optional<LineList> LinesFromUtf16(std::u16string_view text);

// Runs a command of the context menu or of its keys. Returns whether the text changed.
bool RunEditCommand(TextEditor& editor, EditCommand command, EditorClipboard& clipboard);

// Keys the area takes before any shortcut of its window could.
bool IsEditorShortcut(EditorKey key, KeyModifiers modifiers);

struct KeyResult {
    bool taken = false;   // the key was the area's; otherwise it goes on to the window
    bool edited = false;  // the text changed
};
// A key pressed in the area: a move, an edit, undo and redo, or a clipboard command. Typed
// characters come apart, through TypesText and TextEditor::Type.
KeyResult PressKey(TextEditor& editor, EditorKey key, KeyModifiers modifiers,
                   EditorClipboard& clipboard);

// Whether a character a key brought is text to type: control characters are keys (Ctrl+letter,
// Escape, Tab), and Ctrl or Alt alone makes a shortcut, while both together are AltGr on Windows,
// which types.
bool TypesText(char32_t character, KeyModifiers modifiers);

}  // namespace tally
