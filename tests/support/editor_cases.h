#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/editor/editor_keys.h"
#include "common/text/line_list.h"

namespace tally::testing {

// One thing the operator does in a text area, as the tests of both window systems' areas send
// it: a key, typed text, or a click of the left button on a place between characters (the
// pointer put where the area's editor core draws that place, whatever the font).
struct EditorStep {
    enum class Kind { Key, Type, Click, DoubleClick };
    Kind kind = Kind::Key;
    EditorKey key = EditorKey::Other;
    KeyModifiers modifiers{};
    std::string text;  // UTF-8
    LineList::Place at{};
};

inline EditorStep Key(EditorKey key, KeyModifiers modifiers = {}) {
    return {EditorStep::Kind::Key, key, modifiers, {}, {}};
}
inline EditorStep Type(std::string text) {
    return {EditorStep::Kind::Type, EditorKey::Other, {}, std::move(text), {}};
}
inline EditorStep Click(std::size_t line, std::size_t column, bool shift = false) {
    return {EditorStep::Kind::Click, EditorKey::Other, {shift, false, false}, {}, {line, column}};
}
inline EditorStep DoubleClick(std::size_t line, std::size_t column) {
    return {EditorStep::Kind::DoubleClick, EditorKey::Other, {}, {}, {line, column}};
}

inline constexpr KeyModifiers kShift{true, false, false};
inline constexpr KeyModifiers kControl{false, true, false};
inline constexpr KeyModifiers kControlShift{true, true, false};
inline constexpr KeyModifiers kAlt{false, false, true};

// What the steps make of a text: its bytes, the selection, and whether the area told whoever
// holds the text that it was edited.
struct EditorCase {
    const char* description;
    std::string before;  // 1251 bytes
    std::vector<EditorStep> steps;
    std::string after;
    LineList::Place anchor;
    LineList::Place caret;
    bool edited;
};

inline void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.description; }

// The one table both areas are held to: the Qt one under Qt's offscreen platform
// (tests/common/qt/text_area_test.cpp), the Windows one under Wine
// (tests/common/win32/text_area_test.cpp).
inline std::vector<EditorCase> EditorCases() {
    using K = EditorKey;
    return {
        {"typed text replaces the selection",
         "alpha beta",
         {Click(0, 6), Key(K::End, kShift), Type("gamma")},
         "alpha gamma",
         {0, 11},
         {0, 11},
         true},
        {"Return splits a line and the caret goes on on the next",
         "ab",
         {Click(0, 1), Key(K::Return), Type("x")},
         "a\r\nxb",
         {1, 1},
         {1, 1},
         true},
        {"Ctrl+Z undoes a run of typing and Ctrl+Y puts it back selected",
         "abc",
         {Key(K::End), Type("de"), Key(K::Z, kControl), Key(K::Y, kControl)},
         "abcde",
         {0, 3},
         {0, 5},
         true},
        {"Ctrl+A and Delete empty the text, and Ctrl+Z gives it back selected",
         "one\r\ntwo\r\n",
         {Key(K::A, kControl), Key(K::Delete), Key(K::Z, kControl)},
         "one\r\ntwo\r\n",
         {0, 0},
         {2, 0},
         true},
        {"Alt+Backspace undoes too",
         "ab",
         {Key(K::End), Type("c"), Key(K::Backspace, kAlt)},
         "ab",
         {0, 2},
         {0, 2},
         true},
        {"Ctrl+Backspace deletes the word before the caret",
         "foo bar",
         {Key(K::End), Key(K::Backspace, kControl)},
         "foo ",
         {0, 4},
         {0, 4},
         true},
        {"Shift+Delete cuts the lines Shift+Down selected, and Ctrl+V pastes them at the end",
         "a\r\nb\r\nc",
         {Click(0, 0), Key(K::Down, kShift), Key(K::Delete, kShift), Key(K::End, kControl),
          Key(K::V, kControl)},
         "b\r\nca\r\n",
         {2, 0},
         {2, 0},
         true},
        {"Ctrl+Insert copies and Shift+Insert pastes over the selection",
         "one two",
         {DoubleClick(0, 1), Key(K::Insert, kControl), DoubleClick(0, 5), Key(K::Insert, kShift)},
         "one one",
         {0, 7},
         {0, 7},
         true},
        {"a double click selects the word under the pointer",
         "foo bar baz",
         {DoubleClick(0, 5), Type("X")},
         "foo X baz",
         {0, 5},
         {0, 5},
         true},
        {"Shift and a click extend the selection from the caret",
         "abcdef",
         {Click(0, 1), Click(0, 4, true), Key(K::Delete)},
         "aef",
         {0, 1},
         {0, 1},
         true},
        {"a click on the second line and Ctrl+Shift+Home select back to the start",
         "x\r\nyz",
         {Click(1, 1), Key(K::Home, kControlShift)},
         "x\r\nyz",
         {1, 1},
         {0, 0},
         false},
        {"Russian letters are typed as their 1251 bytes",
         "",
         {Type("Ёж №1")},
         "\xA8\xE6 \xB9"
         "1",
         {0, 5},
         {0, 5},
         true},
        {"Up keeps the column where the line above reaches it",
         "abcd\r\nab",
         {Click(1, 2), Key(K::Up), Type("-")},
         "ab-cd\r\nab",
         {0, 3},
         {0, 3},
         true},
        {"moves alone change nothing",
         "one\r\ntwo",
         {Key(K::End, kControl), Key(K::Left, kControl), Key(K::PageUp), Key(K::Right, kShift)},
         "one\r\ntwo",
         {0, 0},
         {0, 1},
         false},
    };
}

}  // namespace tally::testing
