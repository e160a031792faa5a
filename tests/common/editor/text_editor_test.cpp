// The editor core of the text areas, without a display: edits against the same edits made on a
// plain string, undo and redo, moves, the clipboard's text, the context menu and the drag.
#include "common/editor/text_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tally {
namespace {

using Place = TextEditor::Place;

// Each line ends in a break, so the text has one empty line more than count: Lines(100) ends at
// place {100, 0}. Lines(0) is empty.
std::string Lines(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
}

// What an operator does: a key, typed text, a paste, or a selection made with the mouse.
enum class Key {
    // Keys without Shift pass false as the last argument of the moves and so drop a selection; the
    // Shift keys pass true and keep the anchor where it was.
    Left,
    Right,
    WordLeft,
    WordRight,
    Up,
    Down,
    Home,
    End,
    TextStart,
    TextEnd,
    ShiftRight,
    ShiftDown,
    ShiftEnd,
    Backspace,
    WordBackspace,
    Delete,
    WordDelete,
    Enter,
    SelectAll,
    // Stands for the deletion a cut makes: it takes the selection alone, where Backspace and
    // Delete also act on a bare caret.
    DeleteSelection,
};

// One step of a case. The constructors are implicit, so a case can list keys and string literals
// side by side. A selection or a paste is told by its flag and typing by a text that isn't empty;
// only when none of these is set does key count.
struct Action {
    Action(Key key) : key(key) {}
    // Takes a const char* because a literal would need two user-defined conversions to get here
    // through std::string, and a braced list of actions allows only one.
    Action(const char* typed) : typed(typed) {}
    Action(Place anchor, Place caret) : select(true), anchor(anchor), caret(caret) {}
    static Action Paste(std::string text) {
        // The key is only a filler: Apply and ReferenceEdit both look at the paste flag before
        // they look at key.
        Action action(Key::Left);
        action.pasted = std::move(text);
        action.paste = true;
        return action;
    }

    Key key = Key::Left;
    std::string typed;
    bool paste = false;
    std::string pasted;
    // A selection leaves key at Left, which ReferenceEdit counts among the moves, so it makes no
    // edit on the reference.
    bool select = false;
    Place anchor;
    Place caret;
};

// Tests the kinds in a fixed order: selection, paste, typing, key. As the first three all carry
// Key::Left, reaching the switch early would turn them into a move to the left. What the edits
// return is dropped here; the cases judge them by the text.
void Apply(TextEditor& editor, const Action& action) {
    if (action.select) return editor.Select(action.anchor, action.caret);
    if (action.paste) {
        editor.Paste(LineList::FromBytes(action.pasted));
        return;
    }
    if (!action.typed.empty()) {
        editor.Type(action.typed);
        return;
    }
    switch (action.key) {
        case Key::Left:
            return editor.MoveLeft(false, false);
        case Key::Right:
            return editor.MoveRight(false, false);
        case Key::WordLeft:
            return editor.MoveLeft(true, false);
        case Key::WordRight:
            return editor.MoveRight(true, false);
        case Key::Up:
            return editor.MoveUp(false);
        case Key::Down:
            return editor.MoveDown(false);
        case Key::Home:
            return editor.MoveToLineStart(false);
        case Key::End:
            return editor.MoveToLineEnd(false);
        case Key::TextStart:
            return editor.MoveToTextStart(false);
        case Key::TextEnd:
            return editor.MoveToTextEnd(false);
        case Key::ShiftRight:
            return editor.MoveRight(false, true);
        case Key::ShiftDown:
            return editor.MoveDown(true);
        case Key::ShiftEnd:
            return editor.MoveToLineEnd(true);
        case Key::Backspace:
            editor.DeleteBackward(false);
            return;
        case Key::WordBackspace:
            editor.DeleteBackward(true);
            return;
        case Key::Delete:
            editor.DeleteForward(false);
            return;
        case Key::WordDelete:
            editor.DeleteForward(true);
            return;
        case Key::Enter:
            editor.NewLine();
            return;
        case Key::SelectAll:
            return editor.SelectAll();
        case Key::DeleteSelection:
            editor.DeleteSelection();
            return;
    }
}

// The byte offset of a place in the text as written (CR LF between lines).
std::size_t OffsetOf(const LineList& text, Place place) {
    // Counts two bytes for every break before the place. In "alpha beta\r\ngamma\r\n" the place
    // {1, 2} is 10 + 2 + 2 = 14.
    std::size_t offset = 0;
    for (std::size_t line = 0; line < place.line; ++line) offset += text.LineLength(line) + 2;
    return offset + place.column;
}

// The same edit made on the bytes, for the edits whose extent the selection and the caret fix
// alone; nothing for moves and for the word deletions, whose results the cases state.
bool ReferenceEdit(const TextEditor& editor, const Action& action, std::string& bytes) {
    // The extent is read from the editor as it stands, so this has to run before Apply makes the
    // same edit. Without a selection both offsets are the caret's.
    const LineList& text = editor.Text();
    std::size_t from = OffsetOf(text, editor.SelectionStart());
    std::size_t to = OffsetOf(text, editor.SelectionEnd());
    std::string inserted;
    if (action.paste) {
        // The pasted bytes go through a LineList just as in Apply, so both sides agree on how the
        // breaks are written.
        inserted = LineList::FromBytes(action.pasted).Bytes();
    } else if (!action.typed.empty()) {
        inserted = action.typed;
    } else if (action.key == Key::Enter) {
        inserted = "\r\n";
    } else if (action.key == Key::DeleteSelection) {
    } else if (action.key == Key::Backspace && from == to) {
        // Nothing stands before the caret. The answer is still true, so the caller checks that the
        // editor left the text alone too.
        if (from == 0) return true;
        // A break goes as a whole: with the caret at {1, 0} of kShort, from is 12, bytes 10 and 11
        // are CR LF, and from becomes 10. Elsewhere one byte goes, which is one character in a
        // single-byte encoding.
        from -= from >= 2 && bytes.compare(from - 2, 2, "\r\n") == 0 ? 2 : 1;
    } else if (action.key == Key::Delete && from == to) {
        // The caret is at the end of the text: no change is expected, and the texts are still
        // compared.
        if (to == bytes.size()) return true;
        // With a single byte left, compare looks at that byte alone, finds it unequal to CR LF,
        // and one byte is taken.
        to += bytes.compare(to, 2, "\r\n") == 0 ? 2 : 1;
    } else if (action.key != Key::Backspace && action.key != Key::Delete) {
        // Moves, selections, SelectAll and the word deletions end here. Backspace and Delete with
        // a selection pass on with from and to unchanged, so exactly the selection is taken out;
        // so does DeleteSelection, which has a branch of its own.
        return false;
    }
    // The min keeps the start of the tail within the text, since substr throws when it begins past
    // the end.
    bytes = bytes.substr(0, from) + inserted + bytes.substr(std::min(to, bytes.size()));
    return true;
}

// One run of the undo test. Only the number of undo steps is stated; the expected texts come from
// ReferenceEdit and from the texts seen on the way.
struct EditCase {
    std::string description;
    std::string before;
    std::vector<Action> actions;
    std::size_t steps;  // undo steps the actions make
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its description
// instead of dumping its bytes.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.description; }

class TextEditorUndo : public ::testing::TestWithParam<EditCase> {};

// Each edit leaves the bytes a string edited alike holds; undoing every step gives back the
// original bytes, each undo one of the texts the edits went through, in reverse order; redoing
// every step gives the edited text again.
TEST_P(TextEditorUndo, EditsActAsOnAStringAndUndoAndRedoRetraceThem) {
    const EditCase& c = GetParam();
    LineList text = LineList::FromBytes(c.before);
    TextEditor editor(text);
    editor.SetViewSize(300, 100);
    std::string reference = text.Bytes();
    // The texts in the order they appeared, the original first. One equal to the last is not
    // added, so moves leave no entry.
    std::vector<std::string> versions{reference};
    for (std::size_t i = 0; i < c.actions.size(); ++i) {
        // This must come before Apply, because it reads the selection and the text from before the
        // edit.
        const bool referenced = ReferenceEdit(editor, c.actions[i], reference);
        Apply(editor, c.actions[i]);
        if (referenced) {
            ASSERT_EQ(text.Bytes(), reference) << "action " << i;
        }
        // Taking the editor's text over after every action keeps the reference right past a word
        // deletion, which ReferenceEdit does not make.
        reference = text.Bytes();
        if (reference != versions.back()) versions.push_back(reference);
    }
    const std::string edited = text.Bytes();

    std::size_t steps = 0;
    // Starts at the edited text, the last one noted. Each undo looks only beyond the text found
    // before it, which enforces the reverse order yet lets one step skip texts: typing x, y, z
    // notes three texts and a single undo passes over two of them.
    auto version = versions.rbegin();
    while (editor.CanUndo()) {
        ASSERT_TRUE(editor.Undo());
        ++steps;
        version = std::find(version + 1, versions.rend(), text.Bytes());
        // Once the original has been reached the search has nothing left to look through, so a
        // further step fails here instead of running past the end.
        ASSERT_NE(version, versions.rend()) << "undo " << steps << " gave a text never seen";
    }
    // Compared through a LineList of its own, so the breaks are written the same way on both
    // sides.
    EXPECT_EQ(text.Bytes(), LineList::FromBytes(c.before).Bytes());
    EXPECT_EQ(steps, c.steps);
    // With the history used up, Undo reports false and has nothing to change.
    EXPECT_FALSE(editor.Undo());

    while (editor.CanRedo()) ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(text.Bytes(), edited);
}

// Three lines to the editor: 10 characters, 5 characters, and the empty one after the final break.
// Cases that begin without a move start at {0, 0}.
const std::string kShort = "alpha beta\r\ngamma\r\n";

// A function and not a plain table, because the cases at the block edges are put together in a
// loop after the written ones.
std::vector<EditCase> EditCases() {
    // The step counts state how edits group. A line break belongs to the typing before it and
    // closes that step: "ab", Enter, "cd", Enter makes 2 steps, not 4. Deleting a selection is
    // never joined by the deletions that follow, while typing over a selection is one step with
    // the typing after it.
    std::vector<EditCase> cases = {
        {"a run of typing is one step", kShort, {Key::End, "x", "y", "z"}, 1},
        {"typing after a move is another step", kShort, {"ab", Key::Right, "c"}, 2},
        {"a line break ends a run of typing", kShort, {"ab", Key::Enter, "cd", Key::Enter}, 2},
        {"backspaces in a row are one step",
         kShort,
         {Key::Down, Key::Backspace, Key::Backspace, Key::Backspace},
         1},
        {"deletes in a row are one step",
         kShort,
         {Key::End, Key::Delete, Key::Delete, Key::Delete},
         1},
        {"backspace then delete are two steps", kShort, {Key::End, Key::Backspace, Key::Delete}, 2},
        {"typing then backspace are two steps", kShort, {"abc", Key::Backspace}, 2},
        {"word deletions are a step each",
         kShort,
         {Key::End, Key::WordBackspace, Key::Home, Key::WordDelete},
         2},
        {"a deleted selection is one step",
         kShort,
         {Key::ShiftDown, Key::ShiftRight, Key::Delete},
         1},
        {"a deleted selection and the deletes after it are two steps",
         kShort,
         {Key::ShiftRight, Key::ShiftRight, Key::Delete, Key::Delete, Key::Delete},
         2},
        {"a selection backspaced and the backspaces after it are two steps",
         kShort,
         {Action({0, 5}, {0, 3}), Key::Backspace, Key::Backspace},
         2},
        {"typing over a selection and on is one step", kShort, {Key::ShiftEnd, "x", "y"}, 1},
        {"a paste is one step, and each paste another",
         kShort,
         {Action::Paste("p\r\nq"), Action::Paste("r\r\n")},
         2},
        {"a cut is one step", kShort, {Key::ShiftEnd, Key::DeleteSelection}, 1},
        {"deleting everything and typing", kShort, {Key::SelectAll, Key::Delete, "new"}, 2},
        {"typing into an empty text", "", {"a", Key::Enter, "b"}, 2},
        {"backspace at a line start joins the lines", kShort, {Key::Down, Key::Backspace}, 1},
        {"delete on the line after a final break does nothing",
         kShort,
         {Key::TextEnd, Key::Delete},
         0},
        {"a text without a final break", "a\r\nb", {Key::TextEnd, Key::Enter, "c"}, 2},
        {"a selection of more than 64 lines deleted",
         Lines(300),
         {Action({10, 2}, {200, 3}), Key::Delete},
         1},
        {"a selection of more than 64 lines typed over",
         Lines(300),
         {Action({10, 2}, {200, 3}), "x"},
         1},
        {"a text of more than 64 lines pasted over a selection",
         Lines(300),
         {Action({60, 1}, {70, 1}), Action::Paste(Lines(100))},
         1},
        {"everything deleted and pasted back",
         Lines(300),
         {Key::SelectAll, Key::Delete, Action::Paste(Lines(300))},
         2},
    };
    // Every kind of edit at the edges of the blocks in which a loaded text notes its lines.
    for (const std::size_t line : {63, 64, 65, 127, 128}) {
        // Column 3 lies inside the word "line", so typing and Enter split a line, and the word
        // deletion takes only "lin".
        const Place at{line, 3};
        const std::string name = " at line " + std::to_string(line);
        // Puts the line into the description and the starting place before the actions, so a case
        // lists only what it does there.
        const auto add = [&](std::string what, std::vector<Action> actions, std::size_t steps) {
            // A selection whose ends are equal merely places the caret and adds no undo step, so
            // steps counts the edits alone.
            std::vector<Action> all{Action(at, at)};
            all.insert(all.end(), actions.begin(), actions.end());
            cases.push_back({what + name, Lines(200), all, steps});
        };
        add("typing", {"ab"}, 1);
        add("a line break", {Key::Enter}, 1);
        add("backspace at the line start", {Key::Home, Key::Backspace}, 1);
        add("delete at the line end", {Key::End, Key::Delete}, 1);
        add("a word deleted", {Key::WordBackspace}, 1);
        add("lines selected across the edge and deleted",
            {Key::ShiftDown, Key::ShiftDown, Key::Delete}, 1);
        // The paste has two breaks and text after the last, so the rest of the split line goes on
        // behind "z".
        add("a paste of lines", {Action::Paste("x\r\ny\r\nz")}, 1);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextEditorUndo, ::testing::ValuesIn(EditCases()));

TEST(TextEditorUndo, UndoingADeletionOfLoadedLinesPutsBackTheLoadedBytesThemselves) {
    const std::string bytes = Lines(5000);
    LineList text = LineList::FromBytes(bytes);
    // The address of the loaded buffer. Equal contents alone could not tell a restored buffer from
    // a copy; the comparison of addresses below can.
    const char* const loaded = text.LoadedBytes()->data();
    TextEditor editor(text);
    editor.SelectAll();
    ASSERT_TRUE(editor.DeleteSelection());
    // Typing after the deletion makes a second step, so the loaded lines have to outlast an edit
    // made in their place.
    ASSERT_TRUE(editor.Type("x"));
    // The first undo takes away the "x", the second brings back the 5000 lines.
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(text.LoadedBytes());
    EXPECT_EQ(text.LoadedBytes()->data(), loaded);
    EXPECT_EQ(text.Bytes(), bytes);
    // The text put back is selected, as the memo selects it.
    EXPECT_EQ(editor.SelectionStart(), (Place{0, 0}));
    EXPECT_EQ(editor.SelectionEnd(), (Place{5000, 0}));
}

TEST(TextEditorUndo, KeepsTheLatestStepsUpToItsLimit) {
    LineList text;
    TextEditor editor(text);
    // Each paste a step of its own: one more than the limit, so the first goes.
    for (std::size_t i = 0; i <= TextEditor::kUndoLimit; ++i) {
        ASSERT_TRUE(editor.Paste(LineList::FromBytes(i == 0 ? "first" : "x")));
    }
    std::size_t steps = 0;
    while (editor.Undo()) ++steps;
    EXPECT_EQ(steps, TextEditor::kUndoLimit);
    // The text does not come back to empty: the step that pasted "first" was the one dropped, so
    // its text stays and can no longer be undone.
    EXPECT_EQ(text.Bytes(), "first");
}

TEST(TextEditorUndo, ANewEditDropsWhatCouldBeRedone) {
    LineList text = LineList::FromBytes("abc");
    TextEditor editor(text);
    editor.MoveToTextEnd(false);
    editor.Type("d");
    editor.Undo();
    // Checked before the next edit, so that the false below is known to come from the typing and
    // not from an undo that left nothing to redo.
    EXPECT_TRUE(editor.CanRedo());
    editor.Type("e");
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_EQ(text.Bytes(), "abce");
}

TEST(TextEditorUndo, TextReplacedOrLoadedStartsANewHistory) {
    LineList text = LineList::FromBytes("abc\r\ndef");
    TextEditor editor(text);
    editor.MoveToTextEnd(false);
    editor.Type("x");
    // The editor works on this very object, so assigning to it changes the text under the editor.
    // TextReplaced has to follow, as the steps noted so far belong to the old text and the caret
    // at {1, 4} is on a line that is gone.
    text = LineList::FromBytes("new");
    editor.TextReplaced();
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.Caret(), (Place{0, 3}));  // kept as far as the text reaches

    editor.Type("y");
    // Unlike TextReplaced, this does not keep the caret: it goes to the start and the view to the
    // top.
    editor.TextLoaded();
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.Caret(), (Place{0, 0}));
    EXPECT_EQ(editor.FirstVisibleLine(), 0u);
}

// Word moves and word deletions over one line of Russian, punctuation, digits and blanks.
const std::string kWords =
    "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! foo_bar 42 \xB8\xA8--x";  // Привет, мир! ... ёЁ--x

TEST(TextEditorWords, MovesStopAtEveryWordAndRunOfPunctuation) {
    LineList text = LineList::FromBytes(kWords + "\r\nnext");
    TextEditor editor(text);
    std::vector<std::size_t> right;
    // Runs until a move crosses to the second line, so the last entry is the 0 of "next" and not a
    // stop in kWords.
    while (editor.Caret().line == 0) {
        editor.MoveRight(true, false);
        right.push_back(editor.Caret().column);
    }
    // Going right, a move passes a word or a run of punctuation together with the blanks after it:
    // from 6 over ", " to 8. The underscore counts as part of the word, so "foo_bar" goes in one
    // move from 13 to 21. The line end at 29 is a stop of its own before the next line.
    EXPECT_EQ(right, (std::vector<std::size_t>{6, 8, 11, 13, 21, 24, 26, 28, 29, 0}));

    editor.MoveToLineEnd(false);
    std::vector<std::size_t> left;
    while (editor.Caret().line == 1) {
        editor.MoveLeft(true, false);
        left.push_back(editor.Caret().column);
    }
    while (editor.Caret() != Place{0, 0}) {
        editor.MoveLeft(true, false);
        left.push_back(editor.Caret().column);
    }
    // The same stops as going right, in reverse, with the start of each line added.
    EXPECT_EQ(left, (std::vector<std::size_t>{0, 29, 28, 26, 24, 21, 13, 11, 8, 6, 0}));
}

struct WordDeleteCase {
    const char* description;
    Place caret;
    bool backward;
    // The whole text after the deletion, so a change outside the word would show as well.
    std::string after;
};

void PrintTo(const WordDeleteCase& c, std::ostream* out) { *out << c.description; }

class TextEditorWordDeletion : public ::testing::TestWithParam<WordDeleteCase> {};

TEST_P(TextEditorWordDeletion, TakesTheWordOrTheRunOfPunctuation) {
    const WordDeleteCase& c = GetParam();
    LineList text = LineList::FromBytes(kWords + "\r\nnext");
    TextEditor editor(text);
    // Equal ends put the caret there with nothing selected; with a selection the deletion would
    // not go by words.
    editor.Select(c.caret, c.caret);
    if (c.backward) {
        editor.DeleteBackward(true);
    } else {
        editor.DeleteForward(true);
    }
    EXPECT_EQ(text.Bytes(), c.after);
}

// One expected text is split into two literals after \xF0 because the "f" of "foo_bar" is a hex
// digit and would be read as part of the escape. From a place within a word only the part on the
// caret's side goes: backward from 16, "foo" is taken and "_bar" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEditorWordDeletion,
    ::testing::Values(
        WordDeleteCase{"ctrl+backspace after a russian word",
                       {0, 6},
                       true,
                       ", \xEC\xE8\xF0! foo_bar 42 \xB8\xA8--x\r\nnext"},
        WordDeleteCase{"ctrl+backspace takes the blank and the word before it",
                       {0, 13},
                       true,
                       "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0"
                       "foo_bar 42 \xB8\xA8--x\r\nnext"},
        WordDeleteCase{"ctrl+backspace in a word takes its first part",
                       {0, 16},
                       true,
                       "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! _bar 42 \xB8\xA8--x\r\nnext"},
        WordDeleteCase{"ctrl+delete takes the word and the blank after it",
                       {0, 13},
                       false,
                       "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! 42 \xB8\xA8--x\r\nnext"},
        WordDeleteCase{"ctrl+delete takes a run of punctuation",
                       {0, 26},
                       false,
                       "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! foo_bar 42 \xB8\xA8x\r\nnext"},
        WordDeleteCase{
            "ctrl+delete at a line end joins the lines", {0, 29}, false, kWords + "next"},
        WordDeleteCase{
            "ctrl+backspace at a line start joins the lines", {1, 0}, true, kWords + "next"}));

// A text area 100 pixels wide with characters 10 wide and lines 20 high, margins 2 and 1.
TextMetrics TenPixelMetrics() {
    TextMetrics metrics;
    // With all characters equally wide, the points in the tests can be worked out by hand:
    // unscrolled, column c begins at x = 2 + 10c and row r at y = 1 + 20r.
    metrics.advance.fill(10);
    metrics.averageCharWidth = 10;
    metrics.tabWidth = 80;
    metrics.lineHeight = 20;
    metrics.leftMargin = 2;
    metrics.topMargin = 1;
    return metrics;
}

TEST(TextEditorMoves, VerticalMovesKeepTheColumnWhereTheCaretWas) {
    LineList text = LineList::FromBytes("long line here\r\nab\r\nanother long one");
    TextEditor editor(text);
    editor.SetMetrics(TenPixelMetrics());
    editor.SetViewSize(300, 100);
    // Places the caret 90 pixels into the line, and this is the position the moves below aim for.
    // The middle line is only 20 pixels long, so the caret stops at its end, but the aim stays 90
    // and is met again on the third line.
    editor.Select({0, 9}, {0, 9});
    editor.MoveDown(false);
    EXPECT_EQ(editor.Caret(), (Place{1, 2}));
    editor.MoveDown(false);
    EXPECT_EQ(editor.Caret(), (Place{2, 9}));
    editor.MoveDown(false);  // the last line: stays
    EXPECT_EQ(editor.Caret(), (Place{2, 9}));
}

TEST(TextEditorMoves, PagesMoveByTheLinesInSight) {
    LineList text = LineList::FromBytes(Lines(100));
    TextEditor editor(text);
    editor.SetMetrics(TenPixelMetrics());
    // The top margin takes 1 pixel and the remaining 100 hold five lines of 20.
    editor.SetViewSize(300, 101);  // five whole lines
    EXPECT_EQ(editor.VisibleLineCount(), 5u);
    editor.PageDown(false);
    EXPECT_EQ(editor.Caret().line, 5u);
    EXPECT_EQ(editor.FirstVisibleLine(), 5u);
    // Extending keeps the anchor at {5, 0}, where the page down left the caret, while the view
    // goes to the last page.
    editor.MoveToTextEnd(true);
    EXPECT_EQ(editor.FirstVisibleLine(), 96u);  // 100 lines and the empty one after the break
    EXPECT_EQ(editor.Caret(), (Place{100, 0}));
    EXPECT_EQ(editor.Anchor(), (Place{5, 0}));
    // Both go up by five: the caret from 100 to 95, the view from 96 to 91.
    editor.PageUp(false);
    EXPECT_EQ(editor.Caret().line, 95u);
    EXPECT_EQ(editor.FirstVisibleLine(), 91u);
}

TEST(TextEditorGeometry, TabsStopAtTheirStopsAndLongLinesMeasureAsShortOnes) {
    LineList text = LineList::FromBytes("a\tb\t\tc\r\n" + std::string(5000, 'w'));
    TextEditor editor(text);
    TextMetrics metrics = TenPixelMetrics();
    // A width other than the average of 10, so positions counted by the average instead of each
    // character's own width would fail.
    metrics.advance['w'] = 13;
    editor.SetMetrics(metrics);
    editor.SetViewSize(100, 100);
    EXPECT_EQ(editor.XOf({0, 1}), 10);
    // XOf leaves out the margin and the scrolling. The tab after "a" starts at 10 and runs to the
    // stop at 80.
    EXPECT_EQ(editor.XOf({0, 2}), 80);
    EXPECT_EQ(editor.XOf({0, 3}), 90);
    // "b" ends at 90, the next tab runs to 160, and the second, already at a stop, takes a full 80
    // to 240.
    EXPECT_EQ(editor.XOf({0, 5}), 240);
    // Both ends of the line and columns on either side of 1024, where a sum made in pieces could
    // go wrong by a character.
    for (const std::size_t column : {0, 1, 1023, 1024, 1025, 4096, 4999, 5000}) {
        const double x = 13.0 * static_cast<double>(column);
        // An exact comparison works because the values are whole numbers, which a double holds
        // without rounding at this size.
        EXPECT_EQ(editor.XOf({1, column}), x) << column;
        // The nearest place to a point just right of a place is that place.
        editor.ScrollTo(0, std::max(0.0, x - 50));
        // The point lies 3 pixels right of the place, less than half of 13, and y = 25 is in the
        // second line, which begins at 21. The scrolling is read back from the editor because
        // ScrollTo may stop short of what was asked.
        EXPECT_EQ(editor.PlaceAt(2 + x + 3 - editor.ScrollX(), 25), (Place{1, column})) << column;
    }
}

TEST(TextEditorGeometry, EndOfALongLineScrollsItIntoSightAndHomeBack) {
    LineList text = LineList::FromBytes(std::string(1000000, 'x'));
    TextEditor editor(text);
    editor.SetMetrics(TenPixelMetrics());
    editor.SetViewSize(100, 100);
    editor.MoveToLineEnd(false);
    // The caret has to be within the 100 pixels of the view, although the line is ten million
    // pixels long.
    EXPECT_GT(editor.CaretX(), 0);
    EXPECT_LT(editor.CaretX(), 100);
    EXPECT_GE(editor.MaxScrollX(), editor.ScrollX());
    std::string shown;
    editor.VisitVisibleRuns(0, [&](const TextEditor::Run& run) { shown += run.bytes; });
    EXPECT_FALSE(shown.empty());
    // Ten characters fill 100 pixels, and an eleventh can show when the outer ones are cut. A
    // larger count would mean the visit hands out text that is out of sight.
    EXPECT_LE(shown.size(), 11u);
    editor.MoveToLineStart(false);
    EXPECT_EQ(editor.ScrollX(), 0);
    EXPECT_EQ(editor.CaretX(), 2);
}

// A wrapping area (the settings editor's ignore list) 6 characters of 10 pixels wide: rows broken
// after the last blank that fits, or in a long word after its last character that fits.
TEST(TextEditorWrapping, LongLinesGoOnInTheRowsBelowAndTheTextKeepsItsLines) {
    LineList text = LineList::FromBytes("abc def ghi\r\nabcdefghij\r\n\r\nend");
    TextEditor editor(text);
    editor.SetMetrics(TenPixelMetrics());
    editor.SetWrapping(true);
    // After the left margin of 2, 62 pixels remain, room for six characters of 10.
    editor.SetViewSize(64, 200);
    std::vector<std::string> rows;
    std::vector<double> tops;
    editor.VisitRunsInView([&](double top, const TextEditor::Run& run) {
        // Runs with the same top belong to one row, so a new top opens a new entry. The check for
        // empty comes first because back() must not be called on an empty vector.
        if (tops.empty() || tops.back() != top) {
            tops.push_back(top);
            rows.emplace_back();
        }
        rows.back() += run.bytes;
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"abc ", "def ", "ghi", "abcdef", "ghij", "end"}));
    EXPECT_EQ(editor.RowCount(), 7u);  // the empty line shows no run
    EXPECT_EQ(editor.MaxScrollX(), 0);
    EXPECT_EQ(editor.HorizontalBar().maximum, 0);

    // Places, the mouse and the moves up and down go by rows.
    EXPECT_EQ(editor.PointOf({0, 5}).x, 2 + 10);
    EXPECT_EQ(editor.PointOf({0, 5}).y, 1 + 20);
    EXPECT_EQ(editor.PlaceAt(2 + 10, 1 + 20 + 3), (Place{0, 5}));
    EXPECT_EQ(editor.PlaceAt(60, 1 + 20 + 3), (Place{0, 7}));  // past a broken row: before its end
    // One character into its row. The rows start at columns 0, 4 and 8 of the first line and at 0
    // of the next, which gives 5, 9 and then {1, 1}.
    editor.Select({0, 1}, {0, 1});
    editor.MoveDown(false);
    EXPECT_EQ(editor.Caret(), (Place{0, 5}));
    editor.MoveDown(false);
    EXPECT_EQ(editor.Caret(), (Place{0, 9}));
    editor.MoveDown(false);
    EXPECT_EQ(editor.Caret(), (Place{1, 1}));
    editor.MoveUp(false);
    EXPECT_EQ(editor.Caret(), (Place{0, 9}));

    // An edit wraps anew; the text itself never holds the wrapping.
    editor.Select({3, 0}, {3, 0});
    // Typed before "end", this makes a line of 12 characters in the rows "x y z " and "w vend".
    // The count goes from 7 to 3 + 2 + 1 + 2 = 8, and the caret at column 9 is in the last row,
    // row 7 counting from 0.
    editor.Type("x y z w v");
    EXPECT_EQ(text.Bytes(), "abc def ghi\r\nabcdefghij\r\n\r\nx y z w vend");
    EXPECT_EQ(editor.RowCount(), 8u);
    EXPECT_EQ(editor.Caret(), (Place{3, 9}));
    EXPECT_EQ(editor.PointOf(editor.Caret()).y, 1 + 7 * 20);

    // A narrow area scrolls to keep the caret's row in sight.
    editor.SetViewSize(64, 40);
    editor.MoveToTextEnd(false);
    // With wrapping on, the first visible line is counted in rows, not in lines of the text.
    EXPECT_EQ(editor.FirstVisibleLine(), editor.RowCount() - editor.VisibleLineCount());
}

TEST(TextEditorGeometry, TheHorizontalRangeFollowsTheLongestLine) {
    LineList text = LineList::FromBytes("short\r\n" + std::string(200, 'x') + "\r\nend");
    TextEditor editor(text);
    editor.SetMetrics(TenPixelMetrics());
    editor.SetViewSize(100, 100);
    // The range is the margin and the longest line's 200 characters with room for two more, less
    // the 100 pixels in sight: 1922.
    EXPECT_EQ(editor.MaxScrollX(), 2 + 202 * 10 - 100);
    // From the start of the long line to the start of the next, so the line goes together with its
    // break.
    editor.Select({1, 0}, {2, 0});
    editor.DeleteSelection();
    EXPECT_EQ(editor.MaxScrollX(), 0);  // "short" and "end" fit
    editor.Undo();
    // The range has to grow again when an undo brings the long line back, not only shrink with the
    // deletion.
    EXPECT_EQ(editor.MaxScrollX(), 2 + 202 * 10 - 100);
}

TEST(TextEditorGeometry, VisibleRunsSplitAtTheSelectionAndTabs) {
    LineList text = LineList::FromBytes("abcdef\tg\r\nh");
    TextEditor editor(text);
    editor.SetMetrics(TenPixelMetrics());
    editor.SetViewSize(300, 100);
    // The selection takes in the break of the first line, which is why an empty selected run is
    // expected after "g".
    editor.Select({0, 2}, {1, 0});
    std::vector<std::pair<std::string, bool>> runs;
    std::vector<double> xs;
    editor.VisitVisibleRuns(0, [&](const TextEditor::Run& run) {
        runs.emplace_back(std::string(run.bytes), run.selected);
        xs.push_back(run.x);
    });
    const std::vector<std::pair<std::string, bool>> expected{
        {"ab", false}, {"cdef", true}, {"\t", true}, {"g", true}, {"", true}};
    EXPECT_EQ(runs, expected);
    // Positions in the view with the margin of 2: "cdef" begins at 2 + 20, the tab at 2 + 60, "g"
    // at the tab stop of 80 plus 2, and the selected break 10 further on.
    EXPECT_EQ(xs, (std::vector<double>{2, 22, 62, 82, 92}));
}

struct MenuCase {
    const char* description;
    std::string text;
    Place anchor;
    Place caret;
    // Whether there is something to undo, made by an edit that leaves the text as it was.
    bool edited;
    bool clipboardHasText;
    std::vector<bool> enabled;  // Undo, Cut, Copy, Paste, Delete, Select All
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.description; }

class TextEditorMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(TextEditorMenu, OffersWhatApplies) {
    const MenuCase& c = GetParam();
    LineList text = LineList::FromBytes(c.text);
    TextEditor editor(text);
    // The edit comes before the selection below, because typing would replace what is selected and
    // move the caret.
    if (c.edited) {
        editor.Type("x");
        editor.DeleteBackward(false);  // the same text, with steps to undo
    }
    editor.Select(c.anchor, c.caret);
    std::vector<bool> enabled;
    std::vector<EditCommand> commands;
    for (const EditMenuItem& item : editor.ContextMenu(c.clipboardHasText)) {
        enabled.push_back(item.enabled);
        commands.push_back(item.command);
    }
    EXPECT_EQ(enabled, c.enabled);
    // The order is checked as well, since the enabled flags are compared by position only.
    EXPECT_EQ(commands, (std::vector<EditCommand>{EditCommand::Undo, EditCommand::Cut,
                                                  EditCommand::Copy, EditCommand::Paste,
                                                  EditCommand::Delete, EditCommand::SelectAll}));
}

// Undo goes by the history, Cut, Copy and Delete by the selection, and Paste by the clipboard flag
// alone. Select All is off when nothing more could be selected, which holds for a fully selected
// text and for an empty one.
INSTANTIATE_TEST_SUITE_P(Cases, TextEditorMenu,
                         ::testing::Values(MenuCase{"nothing selected",
                                                    "abc",
                                                    {0, 1},
                                                    {0, 1},
                                                    false,
                                                    false,
                                                    {false, false, false, false, false, true}},
                                           MenuCase{"a selection and text to paste",
                                                    "abc",
                                                    {0, 1},
                                                    {0, 2},
                                                    false,
                                                    true,
                                                    {false, true, true, true, true, true}},
                                           MenuCase{"everything selected, an edit to undo",
                                                    "abc",
                                                    {0, 0},
                                                    {0, 3},
                                                    true,
                                                    false,
                                                    {true, true, true, false, true, false}},
                                           MenuCase{"an empty text",
                                                    "",
                                                    {0, 0},
                                                    {0, 0},
                                                    false,
                                                    true,
                                                    {false, false, false, true, false, false}}));

TEST(TextEditorMenu, CaptionsAreTheMemosOnARussianSystem) {
    LineList text;
    TextEditor editor(text);
    std::vector<std::string> captions;
    std::vector<bool> separators;
    // An empty text still lists every item, so captions and separators can be read without setting
    // anything up.
    for (const EditMenuItem& item : editor.ContextMenu(false)) {
        captions.emplace_back(item.caption);
        separators.push_back(item.separatorBefore);
    }
    // Отменить, Вырезать, Копировать, Вставить, Удалить, Выделить все, in 1251.
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "&\xCE\xF2\xEC\xE5\xED\xE8\xF2\xFC",
                            "\xC2\xFB&\xF0\xE5\xE7\xE0\xF2\xFC",
                            "&\xCA\xEE\xEF\xE8\xF0\xEE\xE2\xE0\xF2\xFC",
                            "\xC2\xF1\xF2&\xE0\xE2\xE8\xF2\xFC",
                            "&\xD3\xE4\xE0\xEB\xE8\xF2\xFC",
                            "\xC2\xFB\xE4\xE5\xEB\xE8\xF2\xFC &\xE2\xF1\xE5",
                        }));
    // Lines before Cut and before Select All part the menu into three groups: undo, the four
    // edits, and the selection.
    EXPECT_EQ(separators, (std::vector<bool>{false, true, false, false, false, true}));
}

TEST(TextEditorClipboard, TheSelectionComesWithTheBreaksAsked) {
    // Loaded with both kinds of break on purpose: the copy must carry the break asked for,
    // whichever one the text came with.
    LineList text = LineList::FromBytes("ab\ncd\r\nef\r\n");
    TextEditor editor(text);
    // The second case has its anchor behind its caret, so the copy must not depend on the
    // direction; the third selects a break and nothing else.
    const struct {
        Place anchor;
        Place caret;
        std::string expected;
    } cases[] = {
        {{0, 1}, {2, 1}, "b\r\ncd\r\ne"},
        {{3, 0}, {0, 0}, "ab\r\ncd\r\nef\r\n"},
        {{1, 2}, {2, 0}, "\r\n"},
        {{1, 1}, {1, 1}, ""},
    };
    for (const auto& c : cases) {
        editor.Select(c.anchor, c.caret);
        for (const std::string lineBreak : {"\r\n", "\n"}) {
            std::string expected = c.expected;
            // Writes the expected text with the break under test. The search goes on behind each
            // replacement; without that step, replacing CR LF by CR LF would find the same place
            // forever.
            for (std::size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos;) {
                expected.replace(at, 2, lineBreak);
                at += lineBreak.size();
            }
            std::string copied;
            editor.VisitSelection(lineBreak, [&](std::string_view piece) { copied += piece; });
            EXPECT_EQ(copied, expected);
            // The size is worked out from the length of the break and must match what the visit
            // hands out: "b\r\ncd\r\ne" is 8 bytes with CR LF and 6 with LF.
            EXPECT_EQ(editor.SelectionSize(lineBreak.size()), expected.size());
        }
    }
}

// The drag's scrolling, in an area of five lines of 20 pixels, 100 pixels wide.
class TextEditorDrag : public ::testing::Test {
  protected:
    TextEditorDrag()
        : text_(LineList::FromBytes(Lines(100) + std::string(300, 'w'))), editor_(text_) {
        editor_.SetMetrics(TenPixelMetrics());
        editor_.SetViewSize(100, 101);
    }
    // Declared before editor_, as members are built in the order of their declaration and editor_
    // is constructed on text_.
    LineList text_;
    TextEditor editor_;
};

TEST_F(TextEditorDrag, BeyondAnEdgeScrollsFasterTheFartherThePointerIs) {
    editor_.ScrollTo(50, 0);
    editor_.PressAt(20, 50, false);
    const Place pressed = editor_.Caret();
    EXPECT_EQ(pressed.line, 52u);
    EXPECT_FALSE(editor_.DragTo(30, 60));  // inside: no scrolling
    EXPECT_FALSE(editor_.DragScrollStep());

    // True means the pointer is beyond an edge. DragTo itself does not scroll, as the unchanged
    // first line shows; only DragScrollStep does.
    EXPECT_TRUE(editor_.DragTo(20, 105));  // just below
    EXPECT_EQ(editor_.FirstVisibleLine(), 50u);
    EXPECT_TRUE(editor_.DragScrollStep());
    EXPECT_EQ(editor_.FirstVisibleLine(), 51u);
    EXPECT_EQ(editor_.Caret().line, 55u);  // the last line in sight
    EXPECT_EQ(editor_.Anchor(), pressed);
    EXPECT_TRUE(editor_.DragScrollStep());
    EXPECT_EQ(editor_.FirstVisibleLine(), 52u);

    // 65 pixels past the edge hold three whole lines of 20, and one is added: the view goes from
    // 52 to 56.
    editor_.DragTo(20, 101 + 65);  // three lines and more below: four a step
    editor_.DragScrollStep();
    EXPECT_EQ(editor_.FirstVisibleLine(), 56u);

    // 45 pixels above the top hold two whole lines, so a step takes three: 56 to 53. The caret
    // goes to the first line in sight.
    editor_.DragTo(20, -45);  // above
    editor_.DragScrollStep();
    EXPECT_EQ(editor_.FirstVisibleLine(), 53u);
    EXPECT_EQ(editor_.Caret().line, 53u);
    EXPECT_EQ(editor_.Anchor(), pressed);

    // The release ends the drag, so afterwards a pointer beyond the edge no longer scrolls.
    editor_.Release();
    EXPECT_FALSE(editor_.DragScrollStep());
    EXPECT_FALSE(editor_.DragTo(20, -45));
}

TEST_F(TextEditorDrag, BeyondTheSidesScrollsByCharacters) {
    editor_.ScrollTo(100, 0);  // the long last line in the last row
    editor_.PressAt(50, 90, false);
    EXPECT_EQ(editor_.Caret().line, 100u);
    // 5 pixels past the right edge is less than one character, so each step scrolls by one, 10
    // pixels.
    EXPECT_TRUE(editor_.DragTo(105, 90));
    editor_.DragScrollStep();
    EXPECT_EQ(editor_.ScrollX(), 10);
    // 25 pixels beyond hold two whole characters, and one is added: 30 pixels a step, from 10 to
    // 40.
    editor_.DragTo(100 + 25, 90);
    editor_.DragScrollStep();
    EXPECT_EQ(editor_.ScrollX(), 40);
    // The caret goes to the place at the edge of the view, not to one out of sight under the
    // pointer.
    EXPECT_EQ(editor_.Caret(), editor_.PlaceAt(100, 90));
    editor_.DragTo(-1, 90);
    editor_.DragScrollStep();
    EXPECT_EQ(editor_.ScrollX(), 30);
    // Three steps are enough to get from 30 to 0; the others check that the scrolling never goes
    // below it.
    for (int i = 0; i < 10; ++i) editor_.DragScrollStep();
    EXPECT_EQ(editor_.ScrollX(), 0);  // stops at the start, while the pointer stays
    // Still true at the end of the range: the answer tells that the pointer is beyond the edge,
    // not that the view moved.
    EXPECT_TRUE(editor_.DragScrollStep());
}

// What the scroll bars and the wheel ask for past either end: the last page, the longest line's
// end (2 + 302 characters of 10 pixels, less the 100 in sight), the top, the left.
TEST_F(TextEditorDrag, AScrollPastTheEndsStopsAtThem) {
    editor_.ScrollTo(1000, 1e9);
    // The text has 101 lines and five are in sight, so the last page begins at 101 - 5.
    EXPECT_EQ(editor_.FirstVisibleLine(), 96u);
    EXPECT_EQ(editor_.ScrollX(), 2922);
    editor_.ScrollTo(0, -50);
    EXPECT_EQ(editor_.FirstVisibleLine(), 0u);
    EXPECT_EQ(editor_.ScrollX(), 0);
}

TEST(TextEditorMouse, ADoubleClickSelectsTheWordUnderThePointer) {
    LineList text = LineList::FromBytes(kWords);
    TextEditor editor(text);
    editor.SetMetrics(TenPixelMetrics());
    editor.SetViewSize(400, 100);
    // 3 pixels into column 9, the middle letter, so the selection has to grow in both directions.
    editor.DoubleClickAt(2 + 9 * 10 + 3, 5);  // in "мир"
    EXPECT_EQ(editor.SelectionStart(), (Place{0, 8}));
    EXPECT_EQ(editor.SelectionEnd(), (Place{0, 11}));
    // A run of punctuation is selected like a word and stops at the letters on both sides.
    editor.DoubleClickAt(2 + 26 * 10 + 3, 5);  // in "--"
    EXPECT_EQ(editor.SelectionStart(), (Place{0, 26}));
    EXPECT_EQ(editor.SelectionEnd(), (Place{0, 28}));
}

}  // namespace
}  // namespace tally
