/*
 * Turns key presses and clipboard commands into calls on a TextEditor, and moves text between its
 * 1251 bytes and the clipboard's UTF-16. PressKey looks a key up as a shortcut first, then as a
 * caret move, then as one of the plain editing keys, and what is left goes back to the window.
 * Clipboard shortcuts go on through RunEditCommand, so they act just as the same commands do when
 * given directly. Nothing is kept here between calls: the state lives in the editor and the
 * clipboard passed in.
 */
#include "common/editor/editor_keys.h"

#include "common/base/cp1251.h"

namespace tally {

namespace {

enum class Shortcut { None, Undo, Redo, SelectAll, Copy, Cut, Paste };

// Matches modifiers exactly, so an unlisted combination is no shortcut: Ctrl+C copies, while
// Ctrl+Shift+C gives None. Control with Alt held does not count as control, because that pair is
// AltGr, which types characters.
Shortcut ShortcutOf(EditorKey key, KeyModifiers modifiers) {
    const bool control = modifiers.control && !modifiers.alt;
    const bool controlOnly = control && !modifiers.shift;
    const bool shiftOnly = modifiers.shift && !modifiers.control && !modifiers.alt;
    const bool altOnly = modifiers.alt && !modifiers.control && !modifiers.shift;
    switch (key) {
        case EditorKey::Z:
            if (controlOnly) return Shortcut::Undo;
            if (control && modifiers.shift) return Shortcut::Redo;
            break;
        case EditorKey::Y:
            if (controlOnly) return Shortcut::Redo;
            break;
        // Only Alt+Backspace is a shortcut. With Control or no modifier the key falls through to
        // None, and PressKey deletes a word or a character.
        case EditorKey::Backspace:
            if (altOnly) return Shortcut::Undo;
            break;
        case EditorKey::A:
            if (controlOnly) return Shortcut::SelectAll;
            break;
        case EditorKey::C:
            if (controlOnly) return Shortcut::Copy;
            break;
        case EditorKey::X:
            if (controlOnly) return Shortcut::Cut;
            break;
        case EditorKey::V:
            if (controlOnly) return Shortcut::Paste;
            break;
        case EditorKey::Insert:
            if (controlOnly) return Shortcut::Copy;
            if (shiftOnly) return Shortcut::Paste;
            break;
        case EditorKey::Delete:
            if (shiftOnly) return Shortcut::Cut;
            break;
        default:
            break;
    }
    return Shortcut::None;
}

// Returns whether the key is a caret key, not whether the caret moved: Left at the start of the
// text is still taken. Control matters to Left, Right, Home and End only, and Alt is ignored.
bool Move(TextEditor& editor, EditorKey key, KeyModifiers modifiers) {
    const bool extend = modifiers.shift;
    const bool control = modifiers.control;
    switch (key) {
        case EditorKey::Left:
            editor.MoveLeft(control, extend);
            return true;
        case EditorKey::Right:
            editor.MoveRight(control, extend);
            return true;
        case EditorKey::Up:
            editor.MoveUp(extend);
            return true;
        case EditorKey::Down:
            editor.MoveDown(extend);
            return true;
        case EditorKey::PageUp:
            editor.PageUp(extend);
            return true;
        case EditorKey::PageDown:
            editor.PageDown(extend);
            return true;
        case EditorKey::Home:
            control ? editor.MoveToTextStart(extend) : editor.MoveToLineStart(extend);
            return true;
        case EditorKey::End:
            control ? editor.MoveToTextEnd(extend) : editor.MoveToLineEnd(extend);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Must be given the same lineBreak as WriteSelectionUtf16, since the caller sizes the room by this
// result.
std::size_t SelectionUtf16Size(const TextEditor& editor, std::string_view lineBreak) {
    // One unit a byte.
    return editor.SelectionSize(lineBreak.size());
}

char16_t* WriteSelectionUtf16(const TextEditor& editor, std::string_view lineBreak, char16_t* out) {
    // Each piece is written where the one before ended, because the lambda moves out itself.
    editor.VisitSelection(lineBreak,
                          [&](std::string_view piece) { out = Cp1251ToUtf16Into(piece, out); });
    return out;
}

std::optional<LineList> LinesFromUtf16(std::u16string_view text) {
    if (text.empty()) return std::nullopt;
    // Each piece is split while it is still in the processor's cache.
    constexpr std::size_t kPiece = 64 * 1024;
    // One byte for each UTF-16 unit is what the reader is told to expect.
    LineListReader reader(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // The end may differ from at + kPiece, so the next piece starts at end. The loop finishes
        // only because each end lies beyond at.
        const std::size_t end = Utf16PieceEnd(text, at + kPiece);
        const std::u16string_view piece = text.substr(at, end - at);
        char* const room = reader.Room(piece.size());
        // Commits the bytes really written, which the returned end pointer tells, not the whole
        // room asked for.
        reader.Commit(static_cast<std::size_t>(Utf16ToCp1251Into(piece, room) - room));
        at = end;
    }
    return reader.Finish();
}

// The result tells of changed text only, so Copy and SelectAll return false even when they did
// their work.
bool RunEditCommand(TextEditor& editor, EditCommand command, EditorClipboard& clipboard) {
    switch (command) {
        case EditCommand::Undo:
            return editor.Undo();
        case EditCommand::Cut:
            if (!editor.HasSelection()) return false;
            // Put reads the selection from the editor, so it has to come before the deletion.
            clipboard.Put(editor);
            return editor.DeleteSelection();
        case EditCommand::Copy:
            if (editor.HasSelection()) clipboard.Put(editor);
            return false;
        case EditCommand::Paste: {
            std::optional<LineList> text = clipboard.Take();
            // An absent text ends the test before the editor is touched, so a selection survives a
            // paste that has nothing to give.
            return text && editor.Paste(std::move(*text));
        }
        case EditCommand::Delete:
            return editor.DeleteSelection();
        case EditCommand::SelectAll:
            editor.SelectAll();
            return false;
    }
    return false;
}

// Asks the same table as PressKey, so the two cannot disagree. Caret moves, Return and plain
// Backspace or Delete are not shortcuts.
bool IsEditorShortcut(EditorKey key, KeyModifiers modifiers) {
    return ShortcutOf(key, modifiers) != Shortcut::None;
}

KeyResult PressKey(TextEditor& editor, EditorKey key, KeyModifiers modifiers,
                   EditorClipboard& clipboard) {
    // Shortcuts go first because some share a key with an edit: Shift+Delete must cut, not fall to
    // the Delete case below.
    switch (ShortcutOf(key, modifiers)) {
        case Shortcut::Undo:
            return {true, editor.Undo()};
        case Shortcut::Redo:
            return {true, editor.Redo()};
        case Shortcut::SelectAll:
            return {true, RunEditCommand(editor, EditCommand::SelectAll, clipboard)};
        case Shortcut::Copy:
            return {true, RunEditCommand(editor, EditCommand::Copy, clipboard)};
        case Shortcut::Cut:
            return {true, RunEditCommand(editor, EditCommand::Cut, clipboard)};
        case Shortcut::Paste:
            return {true, RunEditCommand(editor, EditCommand::Paste, clipboard)};
        case Shortcut::None:
            break;
    }
    if (Move(editor, key, modifiers)) return {true, false};
    switch (key) {
        case EditorKey::Return:
            return {true, editor.NewLine()};
        case EditorKey::Backspace:
            return {true, editor.DeleteBackward(modifiers.control)};
        case EditorKey::Delete:
            return {true, editor.DeleteForward(modifiers.control)};
        default:
            // Neither taken nor edited, so the key goes on to the window.
            return {};
    }
}

// Equal control and alt means neither or both. The range test drops the C0 controls, DEL and the
// C1 controls from 0x80 to 0x9F; whether 1251 can hold the character is not asked here.
bool TypesText(char32_t character, KeyModifiers modifiers) {
    if (modifiers.control != modifiers.alt) return false;
    return character >= 0x20 && character != 0x7F && (character < 0x80 || character >= 0xA0);
}

}  // namespace tally
