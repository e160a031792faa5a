#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text/line_list.h"

namespace tally {

// How a window system draws a text area: every byte of code page 1251 is one character of a fixed
// advance in the area's font, lines are lineHeight apart, and tab stops tabWidth apart. In pixels.
struct TextMetrics {
    std::array<double, 256> advance{};
    double tabWidth = 64;
    double averageCharWidth = 8;  // the step of horizontal scrolling
    double lineHeight = 16;
    double leftMargin = 2;
    double topMargin = 1;
};

// The commands of a text area's context menu, in their order.
enum class EditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll };

struct EditMenuItem {
    EditCommand command;
    std::string_view caption;  // 1251 bytes, & before the access key
    bool enabled;
    bool separatorBefore;
};

// What a text area's context menu depends on.
struct EditMenuState {
    bool canUndo;
    bool hasSelection;
    bool everythingSelected;
    bool clipboardHasText;
};

// The context menu of a multi-line text area as the memo shows it on a Russian system, each item
// enabled where it applies.
std::vector<EditMenuItem> EditMenu(const EditMenuState& state);

// The editor of one multi-line text area, without widgets: the caret and the selection, moving
// them by characters, words, lines, pages and the whole text, the edits with many levels of undo,
// the text for the clipboard, the context menu, and what the area shows where (scrolling, the
// visible part of each line, the drag that scrolls). A window system paints what it says and turns
// its events into its calls; every position it takes or gives is in pixels of the area's inside,
// from its top left corner.
//
// The text is a line list held elsewhere (the form's working storage), edited in place. The area
// shows its lines and, after a final break or for an empty text, one empty line on which the caret
// can stand (LineList::ShownCount). A place is a shown line and a byte within it.
//
// The area shows one line of text a row, scrolled sideways, unless it wraps (SetWrapping): then a
// line longer than the area is wide goes on in the rows below, broken after the last blank that
// fits (or, in a word longer than the row, after the last character that fits), and nothing
// scrolls sideways. The wrapping is the area's only: the text keeps its lines. Rows count where
// lines would: the first row in sight, the rows in sight, the moves up and down.
//
// Undo: every edit is one step, except that typed characters, and single characters deleted in one
// direction, run together until the caret is moved otherwise, and a run of typing ends with the
// line break that ends it. A step keeps what its edit removed as the line list held it, so undoing
// the deletion of millions of loaded lines copies none and gives the loaded bytes back. Undoing and
// redoing select the text they put back, as the memo control does.
class TextEditor {
  public:
    using Place = LineList::Place;

    // The visible part of a line, in runs of characters without tabs that are alike selected or
    // not; a tab is a run of its own. The selected line break is a last run without bytes.
    struct Run {
        double x;  // from the area's left edge
        double width;
        std::string_view bytes;
        bool selected;
        bool tab;
    };

    struct Point {
        double x;
        double y;
    };
    struct Box {
        double x;
        double top;
        double width;
        double height;
    };

    // Time between two steps of the scroll while a drag holds the pointer beyond an edge.
    static constexpr int kDragScrollIntervalMs = 50;
    // Undo keeps at most this many steps; the oldest go first.
    static constexpr std::size_t kUndoLimit = 10000;

    explicit TextEditor(LineList& text);

    const LineList& Text() const { return text_; }
    std::size_t ShownLineCount() const { return text_.ShownCount(); }

    // Whoever holds the text replaced or rewrote it: the history starts anew, and caret and
    // selection keep their places as far as the text still reaches.
    void TextReplaced();
    // A text loaded from a file: TextReplaced, and the area shows it from its top with the caret
    // before the first character, as an edit control shows a file it loads.
    void TextLoaded();

    // Caret and selection: the selection lies between the anchor and the caret.
    Place Caret() const { return caret_; }
    Place Anchor() const { return anchor_; }
    bool HasSelection() const { return anchor_ != caret_; }
    Place SelectionStart() const { return std::min(anchor_, caret_); }
    Place SelectionEnd() const { return std::max(anchor_, caret_); }
    void Select(Place anchor, Place caret);

    // Moves; with extend the anchor stays, and the selection grows or shrinks. Without it, Left
    // and Right over a selection go to its start or end.
    void MoveLeft(bool word, bool extend);
    void MoveRight(bool word, bool extend);
    void MoveUp(bool extend) { MoveLines(-1, extend); }
    void MoveDown(bool extend) { MoveLines(1, extend); }
    void PageUp(bool extend);
    void PageDown(bool extend);
    void MoveToLineStart(bool extend);
    void MoveToLineEnd(bool extend);
    void MoveToTextStart(bool extend);
    void MoveToTextEnd(bool extend);
    void SelectAll();

    // Edits. Each returns whether it changed the text.
    bool Type(std::string_view bytes);  // typed text, in place of the selection
    bool NewLine() { return Type("\r\n"); }
    bool DeleteBackward(bool word);  // Backspace and Ctrl+Backspace
    bool DeleteForward(bool word);   // Delete and Ctrl+Delete
    bool DeleteSelection();          // the menu's Delete, and a cut once its text is copied
    bool Paste(LineList text);       // in place of the selection
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();

    // The selected text for the clipboard, with its line breaks written as lineBreak: its size,
    // and its bytes in pieces, visit(std::string_view) for each in order. Read straight from the
    // lines, so that a selection of the whole of a large text is copied once, into the clipboard.
    std::size_t SelectionSize(std::size_t lineBreakSize) const;
    template <typename Visit>
    void VisitSelection(std::string_view lineBreak, Visit&& visit) const;

    // The area's context menu (EditMenu); the window system says whether the clipboard holds text.
    std::vector<EditMenuItem> ContextMenu(bool clipboardHasText) const;

    // The area's font and size, and whether it wraps long lines.
    void SetMetrics(const TextMetrics& metrics);
    void SetWrapping(bool wrapping);
    bool Wrapping() const { return wrapping_; }
    const TextMetrics& Metrics() const { return metrics_; }
    void SetViewSize(double width, double height);

    // Scrolling: the first row in sight and how far the rows are scrolled to the left. The
    // caret's moves and the edits scroll to keep it in sight; ScrollTo (the scroll bars, the
    // wheel) does not move it.
    std::size_t FirstVisibleLine() const { return firstLine_; }
    std::size_t RowCount() const;  // the shown lines, or with wrapping the rows they take
    double ScrollX() const { return scrollX_; }
    std::size_t VisibleLineCount() const;  // lines wholly in sight, at least one
    std::size_t RowsInView() const;        // lines at least partly in sight
    std::size_t MaxFirstLine() const;
    double MaxScrollX() const;  // follows the longest line, and the caret
    void ScrollTo(std::size_t firstLine, double scrollX);

    // What a scroll bar shows, in whole steps a window system takes as they are: positions 0 to
    // maximum, of which page are in sight at once, at position, moved by step a click. In lines
    // for the vertical bar, in pixels for the horizontal one.
    struct ScrollBar {
        int maximum;
        int page;
        int position;
        int step;
    };
    ScrollBar VerticalBar() const;
    ScrollBar HorizontalBar() const;

    // What the area shows of a line: its visible runs, and the caret's place.
    template <typename Visit>
    void VisitVisibleRuns(std::size_t line, Visit&& visit) const;
    // Every run in sight, line by line from the top: visit(double top, const Run&).
    template <typename Visit>
    void VisitRunsInView(Visit&& visit) const;
    double LineTop(std::size_t line) const;  // of the line's first row; may lie outside the area
    // Where the area draws a place: the left edge of the gap, the top of its row.
    Point PointOf(Place place) const;
    double CaretX() const;  // from the area's left edge
    // The caret's bar, one pixel wide, while its row is at least partly in sight.
    std::optional<Box> CaretBox() const;
    // Where the context menu opened from the keyboard shows: below the caret.
    Point CaretMenuPoint() const;
    // Where a place lies in the line, from the line's start: the sum of the advances before it.
    double XOf(Place place) const;
    // The place between characters nearest to a point of the area.
    Place PlaceAt(double x, double y) const;

    // The mouse: a press of the left button puts the caret (or, with extend, the end of the
    // selection) at the point, and a double click selects the word there. While the button is
    // held, the selection follows the pointer; beyond an edge of the area the lines scroll every
    // kDragScrollIntervalMs, by more the farther the pointer is. DragTo and DragScrollStep say
    // whether that scrolling is to go on.
    void PressAt(double x, double y, bool extend);
    void DoubleClickAt(double x, double y);
    bool DragTo(double x, double y);
    bool DragScrollStep();
    void Release() { dragging_ = false; }

  private:
    enum class StepKind { Typing, DeletingBackward, DeletingForward, Other };
    // One undoable edit: the text from..end is what the edit put in, and text what it took out.
    // Undoing puts text back over from..end and keeps what it took out for redoing.
    struct Step {
        Place from;
        Place end;
        LineList text;
        StepKind kind;
    };

    // A row of the area: columns from..to of a line, the whole line where nothing wraps.
    struct Row {
        std::size_t line;
        std::size_t from;
        std::size_t to;
    };
    Row RowAt(std::size_t row) const;
    std::size_t RowOf(Place place) const;
    double RowTop(std::size_t row) const;
    // Where a place lies in its row, from the row's start (the line's, where nothing wraps).
    double XInRow(Place place) const;
    // The place between characters of a row nearest to x, from the row's start.
    Place PlaceInRow(std::size_t row, double x) const;
    const std::vector<Row>& WrappedRows() const;
    template <typename Visit>
    void VisitRuns(std::size_t line, std::size_t column, double x, std::size_t end,
                   Visit&& visit) const;

    std::size_t LineLength(std::size_t line) const { return text_.LineLength(line); }
    Place EndOfText() const { return text_.End(); }
    Place Clamped(Place place) const;
    void Clamp();
    Place Before(Place at) const;
    Place After(Place at) const;
    Place WordBefore(Place at) const;
    Place WordAfter(Place at) const;

    void MoveCaret(Place to, bool extend);
    void MoveLines(std::ptrdiff_t lines, bool extend);
    void EnsureCaretVisible();

    // The one edit: from..to becomes text, recorded as a step of kind (run together with the last
    // step where the kinds allow).
    void Edit(Place from, Place to, LineList text, StepKind kind);
    void Changed();
    bool Swap(std::deque<Step>& from, std::deque<Step>& to);

    double Advance(std::string_view line, std::size_t fromColumn, double x,
                   std::size_t toColumn) const;
    std::size_t ColumnAt(std::string_view line, std::size_t fromColumn, double x,
                         double target) const;
    // Positions of every kCheckpointColumns-th column of a long line, kept for a few lines, so
    // that a line of millions of characters is measured once, not at every paint and key.
    struct Checkpoints {
        std::size_t line = static_cast<std::size_t>(-1);
        std::uint64_t version = 0;
        const char* data = nullptr;
        std::size_t size = 0;
        std::vector<double> x;
    };
    static constexpr std::size_t kCheckpointColumns = 1024;
    const Checkpoints* CheckpointsOf(std::size_t line, std::string_view text) const;
    // The first column of the line at or before x (from the line's start), and its x.
    std::pair<std::size_t, double> ColumnBefore(std::size_t line, std::string_view text,
                                                double x) const;
    void DragTowards(double x, double y);

    LineList& text_;
    Place caret_;
    Place anchor_;
    double preferredX_ = -1;  // kept across vertical moves, as edit controls do

    std::deque<Step> undo_;
    std::deque<Step> redo_;
    bool stepOpen_ = false;  // the last step may take the next typed or deleted character

    TextMetrics metrics_;
    double viewWidth_ = 0;
    double viewHeight_ = 0;
    std::size_t firstLine_ = 0;
    double scrollX_ = 0;

    bool dragging_ = false;
    double pointerX_ = 0;
    double pointerY_ = 0;

    std::uint64_t version_ = 1;  // changes with every change of the text

    bool wrapping_ = false;
    // The rows of a wrapping area, made again when the text, the font or the width changed.
    mutable std::vector<Row> rows_;
    mutable bool rowsMade_ = false;
    mutable std::uint64_t rowsVersion_ = 0;
    mutable std::array<Checkpoints, 8> checkpoints_;
    mutable std::size_t nextCheckpoints_ = 0;
};

template <typename Visit>
void TextEditor::VisitSelection(std::string_view lineBreak, Visit&& visit) const {
    if (!HasSelection()) return;
    const Place start = SelectionStart();
    const Place end = SelectionEnd();
    text_.VisitLinesFrom(start.line, [&](std::size_t number, std::string_view line) {
        const std::size_t from = number == start.line ? std::min(start.column, line.size()) : 0;
        const std::size_t to = number == end.line ? std::min(end.column, line.size()) : line.size();
        if (to > from) visit(line.substr(from, to - from));
        if (number == end.line) return false;
        visit(lineBreak);
        return true;
    });
}

template <typename Visit>
void TextEditor::VisitRunsInView(Visit&& visit) const {
    const std::size_t count = RowCount();
    const std::size_t end = firstLine_ + RowsInView();
    for (std::size_t row = firstLine_; row < count && row < end; ++row) {
        const double top = RowTop(row);
        const auto withTop = [&](const Run& run) { visit(top, run); };
        if (!wrapping_) {
            VisitVisibleRuns(row, withTop);
            continue;
        }
        const Row piece = RowAt(row);
        VisitRuns(piece.line, piece.from, 0, piece.to, withTop);
    }
}

template <typename Visit>
void TextEditor::VisitVisibleRuns(std::size_t line, Visit&& visit) const {
    const std::string_view text = text_.Line(line);
    const auto [column, x] = ColumnBefore(line, text, scrollX_ - metrics_.leftMargin);
    VisitRuns(line, column, x, text.size(), visit);
}

// The runs of columns column..end of a line, the first at x from the start of its row.
template <typename Visit>
void TextEditor::VisitRuns(std::size_t line, std::size_t column, double x, std::size_t end,
                           Visit&& visit) const {
    const std::string_view text = text_.Line(line);
    // The selected columns of the line; one past its end stands for its line break.
    std::size_t selectedFrom = 1;
    std::size_t selectedTo = 0;
    if (HasSelection() && line >= SelectionStart().line && line <= SelectionEnd().line) {
        selectedFrom = line == SelectionStart().line ? SelectionStart().column : 0;
        selectedTo = line == SelectionEnd().line ? SelectionEnd().column : text.size() + 1;
    }
    const auto selected = [&](std::size_t at) { return at >= selectedFrom && at < selectedTo; };
    // From the row's start: the area shows left..right of it.
    const double left = scrollX_ - metrics_.leftMargin;
    const double right = left + viewWidth_;
    while (column < end && x < right) {
        const bool runSelected = selected(column);
        const std::size_t from = column;
        const double fromX = x;
        if (text[column] == '\t') {
            x = Advance(text, column, x, column + 1);
            ++column;
        } else {
            while (column < end && text[column] != '\t' && x < right &&
                   selected(column) == runSelected) {
                x += metrics_.advance[static_cast<unsigned char>(text[column])];
                ++column;
            }
        }
        visit(Run{fromX - left, x - fromX, text.substr(from, column - from), runSelected,
                  text[from] == '\t'});
    }
    if (column == text.size() && selected(text.size()) && x < right) {
        visit(Run{x - left, metrics_.averageCharWidth, {}, true, false});
    }
}

}  // namespace tally
