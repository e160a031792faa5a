// What each key of a text area does to its editor core, the same under every window system: the
// shortcuts, the moves and edits, the clipboard commands, and which characters are typed.
#include "common/editor/editor_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tally {
namespace {

// A clipboard in memory, its text as the list's bytes.
class FakeClipboard : public EditorClipboard {
  public:
    bool HasText() const override { return text.has_value(); }
    void Put(const TextEditor& editor) override {
        std::string bytes;
        editor.VisitSelection("\r\n", [&](std::string_view piece) { bytes += piece; });
        text = bytes;
    }
    std::optional<LineList> Take() override {
        if (!text) return std::nullopt;
        return LineList::FromBytes(*text);
    }

    std::optional<std::string> text;
};

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kControl{false, true, false};
constexpr KeyModifiers kControlShift{true, true, false};
constexpr KeyModifiers kAlt{false, false, true};

struct KeyCase {
    const char* name;
    EditorKey key;
    KeyModifiers modifiers;
    bool taken;
    bool shortcut;          // taken before any shortcut of the window could
    const char* text;       // the text after the key
    const char* clipboard;  // what the clipboard then holds ("" for nothing)
};

// Each case starts from "ab cd\r\nef" with "cd" selected (the caret after it) and "xy" on the
// clipboard, after typing "!" at the end and moving back to the selection, so that undo has a
// step to take.
class EditorKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(EditorKeyTest, DoesWhatTheKeyMeans) {
    const KeyCase& c = GetParam();
    LineList text = LineList::FromBytes("ab cd\r\nef");
    TextEditor editor(text);
    editor.MoveToTextEnd(false);
    editor.Type("!");
    editor.Select({0, 3}, {0, 5});
    FakeClipboard clipboard;
    clipboard.text = "xy";

    const KeyResult result = PressKey(editor, c.key, c.modifiers, clipboard);
    EXPECT_EQ(result.taken, c.taken);
    EXPECT_EQ(text.Bytes(), c.text);
    EXPECT_EQ(result.edited, text.Bytes() != "ab cd\r\nef!");
    EXPECT_EQ(clipboard.text.value_or(""), c.clipboard);
    EXPECT_EQ(IsEditorShortcut(c.key, c.modifiers), c.shortcut);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeyTest,
    testing::Values(
        KeyCase{"Undo", EditorKey::Z, kControl, true, true, "ab cd\r\nef", "xy"},
        KeyCase{"UndoByAltBackspace", EditorKey::Backspace, kAlt, true, true, "ab cd\r\nef", "xy"},
        KeyCase{"RedoAfterNothing", EditorKey::Y, kControl, true, true, "ab cd\r\nef!", "xy"},
        KeyCase{"RedoByControlShiftZ", EditorKey::Z, kControlShift, true, true, "ab cd\r\nef!",
                "xy"},
        KeyCase{"Copy", EditorKey::C, kControl, true, true, "ab cd\r\nef!", "cd"},
        KeyCase{"CopyByControlInsert", EditorKey::Insert, kControl, true, true, "ab cd\r\nef!",
                "cd"},
        KeyCase{"Cut", EditorKey::X, kControl, true, true, "ab \r\nef!", "cd"},
        KeyCase{"CutByShiftDelete", EditorKey::Delete, kShift, true, true, "ab \r\nef!", "cd"},
        KeyCase{"Paste", EditorKey::V, kControl, true, true, "ab xy\r\nef!", "xy"},
        KeyCase{"PasteByShiftInsert", EditorKey::Insert, kShift, true, true, "ab xy\r\nef!", "xy"},
        KeyCase{"Delete", EditorKey::Delete, kNone, true, false, "ab \r\nef!", "xy"},
        KeyCase{"Backspace", EditorKey::Backspace, kNone, true, false, "ab \r\nef!", "xy"},
        KeyCase{"Return", EditorKey::Return, kNone, true, false, "ab \r\n\r\nef!", "xy"},
        KeyCase{"MoveTakesNoText", EditorKey::End, kControl, true, false, "ab cd\r\nef!", "xy"},
        KeyCase{"LetterAloneIsTyped", EditorKey::A, kNone, false, false, "ab cd\r\nef!", "xy"},
        KeyCase{"OtherKeyIsTheWindows", EditorKey::Other, kControl, false, false, "ab cd\r\nef!",
                "xy"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(EditorKeyTest, SelectAllThenCopyTakesTheWholeText) {
    LineList text = LineList::FromBytes("one\r\ntwo\r\n");
    TextEditor editor(text);
    FakeClipboard clipboard;
    EXPECT_TRUE(PressKey(editor, EditorKey::A, kControl, clipboard).taken);
    PressKey(editor, EditorKey::C, kControl, clipboard);
    EXPECT_EQ(clipboard.text, "one\r\ntwo\r\n");
}

TEST(EditorKeyTest, ControlCharactersAndShortcutsAreNotTyped) {
    struct Case {
        char32_t character;
        KeyModifiers modifiers;
        bool typed;
    };
    const Case cases[] = {
        {U'a', kNone, true},       {U'\u0416', kShift, true},          // Ж
        {U'\u00A0', kNone, true},  {U'a', kControl, false},            // no-break space
        {U'a', kAlt, false},       {U'a', {false, true, true}, true},  // AltGr
        {U'\t', kNone, false},     {U'\r', kNone, false},
        {U'\x1B', kNone, false},   {U'\x7F', kNone, false},
        {U'\u0085', kNone, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypesText(c.character, c.modifiers), c.typed)
            << "U+" << std::hex << static_cast<unsigned>(c.character);
    }
}

}  // namespace
}  // namespace tally
