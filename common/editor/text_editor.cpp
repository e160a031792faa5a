/*
 * Keeps the caret, selection, undo history, scroll position and row layout of a text area, without
 * drawing anything or knowing the window system. Edits pass through Edit, and undo and redo
 * through Swap; both replace a range of the LineList and raise version_, which makes the cached
 * rows and checkpoints stale. Places are a line and a byte column, while the screen is counted in
 * rows: a row is a whole line, or a piece of one when wrapping. Mouse and vertical moves go from
 * pixels or rows to a place by PlaceInRow, and PointOf goes the other way.
 */
#include "common/editor/text_editor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "common/base/cp1251.h"

namespace tally {

namespace {

// Words are runs of letters and digits, punctuation runs of everything else that is not blank.
enum class CharacterClass { Blank, Word, Punctuation };

// The byte is made unsigned first, since a plain char may be negative above 0x7F and the range
// tests would fail. The no-break space 0xA0 counts as a blank.
CharacterClass ClassOf(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ' || byte == '\t' || byte == 0xA0) return CharacterClass::Blank;
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || byte == '_') {
        return CharacterClass::Word;
    }
    // The Cyrillic letters of 1251: Russian (0xC0 to 0xFF, Ё and ё) and the other languages'.
    const char16_t code = Cp1251ToUnicode(byte);
    // Byte 0xC0 maps to U+0410 and is a word character, while 0xAB maps to U+00AB, a quotation
    // mark, and is punctuation.
    if (code >= 0x0400 && code <= 0x04FF) return CharacterClass::Word;
    return CharacterClass::Punctuation;
}

// The memo's menu on a Russian system, in code page 1251.
constexpr std::string_view kUndoCaption = "&\xCE\xF2\xEC\xE5\xED\xE8\xF2\xFC";
constexpr std::string_view kCutCaption = "\xC2\xFB&\xF0\xE5\xE7\xE0\xF2\xFC";
constexpr std::string_view kCopyCaption = "&\xCA\xEE\xEF\xE8\xF0\xEE\xE2\xE0\xF2\xFC";
constexpr std::string_view kPasteCaption = "\xC2\xF1\xF2&\xE0\xE2\xE8\xF2\xFC";
constexpr std::string_view kDeleteCaption = "&\xD3\xE4\xE0\xEB\xE8\xF2\xFC";
constexpr std::string_view kSelectAllCaption = "\xC2\xFB\xE4\xE5\xEB\xE8\xF2\xFC &\xE2\xF1\xE5";

}  // namespace

// Gives every byte the average width, so that places can be measured before SetMetrics brings the
// font's real widths.
TextEditor::TextEditor(LineList& text) : text_(text) {
    metrics_.advance.fill(metrics_.averageCharWidth);
}

// For a text changed by other means than Edit. The undo steps name places in the old text and
// would damage the new one, so both histories go. The version is raised before MaxFirstLine is
// asked, or that would count rows cut from the old text. Caret and scroll stay as near to where
// they were as the new text allows.
void TextEditor::TextReplaced() {
    undo_.clear();
    redo_.clear();
    stepOpen_ = false;
    dragging_ = false;
    ++version_;
    Clamp();
    preferredX_ = -1;
    firstLine_ = std::min(firstLine_, MaxFirstLine());
}

void TextEditor::TextLoaded() {
    TextReplaced();
    caret_ = anchor_ = Place{};
    firstLine_ = 0;
    scrollX_ = 0;
}

// The line is limited first, because the column's limit is the length of that line. In a text of
// three lines whose last has 5 bytes, {9, 40} becomes {2, 5}. Needs a ShownLineCount of at least
// 1, or the subtraction would wrap round.
TextEditor::Place TextEditor::Clamped(Place place) const {
    place.line = std::min(place.line, ShownLineCount() - 1);
    place.column = std::min(place.column, LineLength(place.line));
    return place;
}

void TextEditor::Clamp() {
    caret_ = Clamped(caret_);
    anchor_ = Clamped(anchor_);
}

// A line break counts as one step. At the start of the text the place comes back unchanged, which
// DeleteBackward reads as nothing to delete.
TextEditor::Place TextEditor::Before(Place at) const {
    if (at.column > 0) return {at.line, at.column - 1};
    if (at.line > 0) return {at.line - 1, LineLength(at.line - 1)};
    return at;
}

// The mirror of Before: the end of a line steps to the start of the next, and the end of the text
// gives the same place back.
TextEditor::Place TextEditor::After(Place at) const {
    if (at.column < LineLength(at.line)) return {at.line, at.column + 1};
    if (at.line + 1 < ShownLineCount()) return {at.line + 1, 0};
    return at;
}

// Skips blanks leftwards, then one run of a single class. In "foo  bar", column 8 gives 5 and
// column 5 gives 0. From column 0 it goes only to the end of the line above, not into its last
// word.
TextEditor::Place TextEditor::WordBefore(Place at) const {
    if (at.column == 0) return Before(at);
    const std::string_view line = text_.Line(at.line);
    std::size_t column = at.column;
    while (column > 0 && ClassOf(line[column - 1]) == CharacterClass::Blank) --column;
    if (column > 0) {
        const CharacterClass kind = ClassOf(line[column - 1]);
        while (column > 0 && ClassOf(line[column - 1]) == kind) --column;
    }
    return {at.line, column};
}

// Skips the rest of the run under the caret and then the blanks after it, so it lands on the start
// of the next run: in "foo  bar", column 0 gives 5. From the end of a line it goes to the start of
// the next.
TextEditor::Place TextEditor::WordAfter(Place at) const {
    const std::string_view line = text_.Line(at.line);
    if (at.column >= line.size()) return After(at);
    std::size_t column = at.column;
    const CharacterClass kind = ClassOf(line[column]);
    if (kind != CharacterClass::Blank) {
        while (column < line.size() && ClassOf(line[column]) == kind) ++column;
    }
    while (column < line.size() && ClassOf(line[column]) == CharacterClass::Blank) ++column;
    return {at.line, column};
}

// Takes places from outside and so clamps both; the view follows the caret end, not the anchor.
void TextEditor::Select(Place anchor, Place caret) {
    anchor_ = Clamped(anchor);
    caret_ = Clamped(caret);
    preferredX_ = -1;
    stepOpen_ = false;
    EnsureCaretVisible();
}

// Does not clamp: the place must lie within the text already. Closing the step makes typing after
// a move a separate undo, and a preferredX_ of -1 means that no x is remembered.
void TextEditor::MoveCaret(Place to, bool extend) {
    caret_ = to;
    if (!extend) anchor_ = to;
    preferredX_ = -1;
    stepOpen_ = false;
    EnsureCaretVisible();
}

void TextEditor::MoveLeft(bool word, bool extend) {
    Clamp();
    // With a selection a plain arrow only drops it and goes to its near end, even for a move by
    // words.
    if (HasSelection() && !extend) {
        MoveCaret(SelectionStart(), false);
    } else {
        MoveCaret(word ? WordBefore(caret_) : Before(caret_), extend);
    }
}

void TextEditor::MoveRight(bool word, bool extend) {
    Clamp();
    if (HasSelection() && !extend) {
        MoveCaret(SelectionEnd(), false);
    } else {
        MoveCaret(word ? WordAfter(caret_) : After(caret_), extend);
    }
}

// Moves by rows, which are pieces of lines when wrapping. The arithmetic is signed so that a move
// up past the first row stops at 0 instead of wrapping round.
void TextEditor::MoveLines(std::ptrdiff_t lines, bool extend) {
    Clamp();
    const double x = preferredX_ >= 0 ? preferredX_ : XInRow(caret_);
    const auto last = static_cast<std::ptrdiff_t>(RowCount() - 1);
    const auto target = static_cast<std::size_t>(
        std::clamp(static_cast<std::ptrdiff_t>(RowOf(caret_)) + lines, std::ptrdiff_t{0}, last));
    MoveCaret(PlaceInRow(target, x), extend);
    // Set again because MoveCaret has just cleared it. Keeping the first x lets the caret pass a
    // short row and return to its old column on a longer one.
    preferredX_ = x;
}

// Scrolls first and then moves the caret by as many rows, so it keeps its height in the view: with
// 20 rows a page, first row 30 and caret row 35 become 10 and 15.
void TextEditor::PageUp(bool extend) {
    const std::size_t page = VisibleLineCount();
    firstLine_ = firstLine_ > page ? firstLine_ - page : 0;
    MoveLines(-static_cast<std::ptrdiff_t>(page), extend);
}

void TextEditor::PageDown(bool extend) {
    const std::size_t page = VisibleLineCount();
    // The view stops at the last full page, but the caret still goes a page on, down to the last
    // row.
    firstLine_ = std::min(firstLine_ + page, MaxFirstLine());
    MoveLines(static_cast<std::ptrdiff_t>(page), extend);
}

// Goes to the start of the text line, not of the wrapped row the caret is in.
void TextEditor::MoveToLineStart(bool extend) {
    Clamp();
    MoveCaret({caret_.line, 0}, extend);
}

void TextEditor::MoveToLineEnd(bool extend) {
    Clamp();
    MoveCaret({caret_.line, LineLength(caret_.line)}, extend);
}

void TextEditor::MoveToTextStart(bool extend) {
    Clamp();
    MoveCaret(Place{}, extend);
}

void TextEditor::MoveToTextEnd(bool extend) {
    Clamp();
    MoveCaret(EndOfText(), extend);
}

// The caret ends at the end of the text, so the view scrolls there.
void TextEditor::SelectAll() { Select(Place{}, EndOfText()); }

// Replaces the selection, if there is one. Empty bytes over a selection delete it; without one
// they change nothing.
bool TextEditor::Type(std::string_view bytes) {
    Clamp();
    if (bytes.empty() && !HasSelection()) return false;
    Edit(SelectionStart(), SelectionEnd(), LineList::FromBytes(std::string(bytes)),
         StepKind::Typing);
    // A line typed is a step: the next one starts anew.
    if (bytes.find_first_of("\r\n") != std::string_view::npos) stepOpen_ = false;
    return true;
}

// A selection is deleted whole, whatever word says. A word deleted is a step of its own, while
// single characters join into one.
bool TextEditor::DeleteBackward(bool word) {
    Clamp();
    if (HasSelection()) return DeleteSelection();
    const Place from = word ? WordBefore(caret_) : Before(caret_);
    if (from == caret_) return false;
    Edit(from, caret_, LineList(), word ? StepKind::Other : StepKind::DeletingBackward);
    return true;
}

bool TextEditor::DeleteForward(bool word) {
    Clamp();
    if (HasSelection()) return DeleteSelection();
    const Place to = word ? WordAfter(caret_) : After(caret_);
    if (to == caret_) return false;
    Edit(caret_, to, LineList(), word ? StepKind::Other : StepKind::DeletingForward);
    return true;
}

bool TextEditor::DeleteSelection() {
    Clamp();
    if (!HasSelection()) return false;
    Edit(SelectionStart(), SelectionEnd(), LineList(), StepKind::Other);
    return true;
}

// An empty text still deletes the selection. The paste is one undo step, whatever its size.
bool TextEditor::Paste(LineList text) {
    Clamp();
    if (text.Empty() && !HasSelection()) return false;
    Edit(SelectionStart(), SelectionEnd(), std::move(text), StepKind::Other);
    return true;
}

// Replaces from..to and records how to reverse it: a Step holds the range where the new text now
// stands and the text that stood there before. An edit that carries on the last step, of the same
// kind and at the spot where that one stopped, is merged into it, so that one undo takes back a
// run of typing. The places must be within the text and in order.
void TextEditor::Edit(Place from, Place to, LineList text, StepKind kind) {
    LineList removed;
    const Place end = text_.ReplaceRange(from, to, std::move(text), &removed);
    bool joined = false;
    if (stepOpen_ && !undo_.empty() && undo_.back().kind == kind) {
        Step& last = undo_.back();
        // Nothing stands in the step's range, so it can grow by adding to its removed text alone.
        const bool deletedOnly = last.from == last.end;
        // Typing at column 4 leaves a step 4..5; the next byte goes in at 5, the step's end, and
        // stretches it to 4..6. Typing over a selection has from unlike to, and so starts a new
        // step.
        if (kind == StepKind::Typing && from == to && from == last.end) {
            last.end = end;
            joined = true;
        } else if (kind == StepKind::DeletingBackward && deletedOnly && to == last.from) {
            // Backspace removes text that stood before what the step already holds, so the older
            // text is appended to the new. After "abc" loses "c" and then "b", the step holds "bc"
            // and starts at 1.
            removed.ReplaceRange(removed.End(), removed.End(), std::move(last.text), nullptr);
            last.text = std::move(removed);
            last.from = last.end = from;
            joined = true;
        } else if (kind == StepKind::DeletingForward && deletedOnly && from == last.from) {
            // Deleting forward keeps the place and takes what followed, so here the new text goes
            // last.
            last.text.ReplaceRange(last.text.End(), last.text.End(), std::move(removed), nullptr);
            joined = true;
        }
    }
    if (!joined) {
        undo_.push_back({from, end, std::move(removed), kind});
        // The oldest step is given up, which limits the history's length.
        if (undo_.size() > kUndoLimit) undo_.pop_front();
    }
    // Undone steps name places in the text as it was before this edit, so they can no longer be
    // redone.
    redo_.clear();
    stepOpen_ = kind != StepKind::Other;
    caret_ = anchor_ = end;
    preferredX_ = -1;
    // Must come before EnsureCaretVisible, which looks up the caret's row and would otherwise find
    // rows of the old text.
    Changed();
    EnsureCaretVisible();
}

// The row layout and the checkpoints are matched against this number; a change to the text that
// skipped it would leave them describing bytes that are gone.
void TextEditor::Changed() { ++version_; }

bool TextEditor::Swap(std::deque<Step>& from, std::deque<Step>& to) {
    if (from.empty()) return false;
    Clamp();
    Step step = std::move(from.back());
    from.pop_back();
    LineList taken;
    step.end = text_.ReplaceRange(step.from, step.end, std::move(step.text), &taken);
    step.text = std::move(taken);
    anchor_ = step.from;
    caret_ = step.end;
    to.push_back(std::move(step));
    // Typing after an undo must not join a step made before it.
    stepOpen_ = false;
    preferredX_ = -1;
    Changed();
    EnsureCaretVisible();
    return true;
}

bool TextEditor::Undo() { return Swap(undo_, redo_); }

bool TextEditor::Redo() { return Swap(redo_, undo_); }

// Breaks are counted between the selected lines only. From column 1 of "abc" to column 1 of "de"
// on the next line, with a break of 2 bytes, the size is 2 + 2 + 1 = 5.
std::size_t TextEditor::SelectionSize(std::size_t lineBreakSize) const {
    std::size_t size = 0;
    if (!HasSelection()) return size;
    const Place start = SelectionStart();
    const Place end = SelectionEnd();
    text_.VisitLinesFrom(start.line, [&](std::size_t number, std::string_view line) {
        // The columns are limited here because a const method cannot clamp the selection itself.
        const std::size_t from = number == start.line ? std::min(start.column, line.size()) : 0;
        const std::size_t to = number == end.line ? std::min(end.column, line.size()) : line.size();
        if (to > from) size += to - from;
        if (number == end.line) return false;
        size += lineBreakSize;
        return true;
    });
    return size;
}

// The same six items come in the same order whatever the state; the state decides only the third
// value of each.
std::vector<EditMenuItem> EditMenu(const EditMenuState& state) {
    return {
        {EditCommand::Undo, kUndoCaption, state.canUndo, false},
        {EditCommand::Cut, kCutCaption, state.hasSelection, true},
        {EditCommand::Copy, kCopyCaption, state.hasSelection, false},
        {EditCommand::Paste, kPasteCaption, state.clipboardHasText, false},
        {EditCommand::Delete, kDeleteCaption, state.hasSelection, false},
        {EditCommand::SelectAll, kSelectAllCaption, !state.everythingSelected, true},
    };
}

std::vector<EditMenuItem> TextEditor::ContextMenu(bool clipboardHasText) const {
    return EditMenu({CanUndo(), HasSelection(),
                     SelectionStart() == Place{} && SelectionEnd() == EndOfText(),
                     clipboardHasText});
}

// The least value of 1 keeps the divisions by line height and character width sound. New widths do
// not change version_, so the checkpoints and rows measured with the old ones have to be dropped
// here.
void TextEditor::SetMetrics(const TextMetrics& metrics) {
    metrics_ = metrics;
    metrics_.lineHeight = std::max(1.0, metrics_.lineHeight);
    metrics_.averageCharWidth = std::max(1.0, metrics_.averageCharWidth);
    for (Checkpoints& entry : checkpoints_) entry = Checkpoints{};
    rowsMade_ = false;
    firstLine_ = std::min(firstLine_, MaxFirstLine());
}

// firstLine_ counts rows when wrapping and lines otherwise, so its limit changes with the mode.
// Wrapped text does not scroll sideways.
void TextEditor::SetWrapping(bool wrapping) {
    wrapping_ = wrapping;
    rowsMade_ = false;
    scrollX_ = 0;
    firstLine_ = std::min(firstLine_, MaxFirstLine());
}

void TextEditor::SetViewSize(double width, double height) {
    // Rows depend on the width alone, so a change of height keeps them.
    if (width != viewWidth_) rowsMade_ = false;
    viewWidth_ = width;
    viewHeight_ = height;
    firstLine_ = std::min(firstLine_, MaxFirstLine());
}

// Whole rows only, and at least one, so that paging moves in the smallest view. A height of 100
// with a top margin of 2 and rows of 16 gives 6.
std::size_t TextEditor::VisibleLineCount() const {
    const double rows = std::floor((viewHeight_ - metrics_.topMargin) / metrics_.lineHeight);
    return rows < 1 ? 1 : static_cast<std::size_t>(rows);
}

// Counts a partly shown last row too: the same measures give 7.
std::size_t TextEditor::RowsInView() const {
    const double rows = std::ceil((viewHeight_ - metrics_.topMargin) / metrics_.lineHeight);
    return rows < 1 ? 1 : static_cast<std::size_t>(rows);
}

// The first row that puts the last row at the bottom of the view: 100 rows with 6 visible give 94.
// The test keeps the unsigned subtraction from wrapping round.
std::size_t TextEditor::MaxFirstLine() const {
    const std::size_t count = RowCount();
    const std::size_t visible = VisibleLineCount();
    return count > visible ? count - visible : 0;
}

double TextEditor::MaxScrollX() const {
    if (wrapping_) return 0;
    const double content = metrics_.leftMargin +
                           static_cast<double>(text_.LongestLine() + 2) * metrics_.averageCharWidth;
    // The width is an estimate from the longest line's length, and wide letters can pass it.
    // Counting the present scroll keeps a position that EnsureCaretVisible chose from being pulled
    // back.
    return std::max({0.0, content - viewWidth_, scrollX_});
}

// Moves the view only; the caret may be left outside it.
void TextEditor::ScrollTo(std::size_t firstLine, double scrollX) {
    firstLine_ = std::min(firstLine, MaxFirstLine());
    scrollX_ = std::clamp(scrollX, 0.0, MaxScrollX());
}

// Scrolls up or down by as few rows as bring the caret's row wholly into view.
void TextEditor::EnsureCaretVisible() {
    const std::size_t visible = VisibleLineCount();
    const std::size_t row = RowOf(caret_);
    if (row < firstLine_) {
        firstLine_ = row;
    } else if (row >= firstLine_ + visible) {
        firstLine_ = row - visible + 1;
    }
    if (viewWidth_ <= 0 || wrapping_) return;
    // Like an edit control, jump a quarter of the width when the caret leaves the sides.
    const double x = metrics_.leftMargin + XOf(caret_);
    const double width = std::max(1.0, viewWidth_ - metrics_.leftMargin);
    if (x < scrollX_) {
        scrollX_ = std::max(0.0, x - width / 4);
    } else if (x >= scrollX_ + width) {
        // With a width of 400 and no scroll, a caret at 500 gives a scroll of 200 and then stands
        // at 300, a quarter from the right edge.
        scrollX_ = x - width + width / 4;
    }
}

// Both numbers become doubles before the subtraction, since a row above the view has a negative
// top and unsigned numbers cannot hold the difference.
double TextEditor::RowTop(std::size_t row) const {
    return metrics_.topMargin +
           (static_cast<double>(row) - static_cast<double>(firstLine_)) * metrics_.lineHeight;
}

// For a wrapped line, the top of its first row.
double TextEditor::LineTop(std::size_t line) const { return RowTop(RowOf({line, 0})); }

TextEditor::Point TextEditor::PointOf(Place place) const {
    return {metrics_.leftMargin + XInRow(place) - scrollX_, RowTop(RowOf(place))};
}

double TextEditor::CaretX() const { return PointOf(caret_).x; }

// Nothing when the caret's row is wholly above or below the view. The sides are not tested, so x
// may lie outside.
std::optional<TextEditor::Box> TextEditor::CaretBox() const {
    const Point caret = PointOf(caret_);
    if (caret.y + metrics_.lineHeight <= 0 || caret.y >= viewHeight_) return std::nullopt;
    return Box{std::floor(caret.x), caret.y, 1, metrics_.lineHeight};
}

TextEditor::Point TextEditor::CaretMenuPoint() const {
    const Point caret = PointOf(caret_);
    return {caret.x, caret.y + metrics_.lineHeight};
}

// When wrapping, this may lay out the whole text again if it, the font or the width has changed.
std::size_t TextEditor::RowCount() const {
    return wrapping_ ? WrappedRows().size() : ShownLineCount();
}

TextEditor::Row TextEditor::RowAt(std::size_t row) const {
    if (wrapping_) return WrappedRows()[row];
    return {row, 0, LineLength(row)};
}

std::size_t TextEditor::RowOf(Place place) const {
    if (!wrapping_) return place.line;
    // The last row that starts at or before the place: a place where a row is broken stands at
    // the start of the next.
    const std::vector<Row>& rows = WrappedRows();
    // With rows starting at {0, 0}, {0, 10} and {1, 0}, the place {0, 10} finds the third and
    // steps back to the second, while {0, 9} gives the first.
    const auto after =
        std::upper_bound(rows.begin(), rows.end(), place, [](Place at, const Row& r) {
            return at < Place{r.line, r.from};
        });
    return after == rows.begin() ? 0 : static_cast<std::size_t>(after - rows.begin()) - 1;
}

// Measured from the start of the row, so tab stops in a wrapped row count from there too.
double TextEditor::XInRow(Place place) const {
    if (!wrapping_) return XOf(place);
    const Row row = RowAt(RowOf(place));
    const std::string_view text = text_.Line(row.line);
    return Advance(text, row.from, 0, std::clamp(place.column, row.from, row.to));
}

TextEditor::Place TextEditor::PlaceInRow(std::size_t row, double x) const {
    if (!wrapping_) {
        const std::string_view text = text_.Line(row);
        // ColumnBefore finds the character under x quickly, even far along a long line; ColumnAt
        // then chooses the nearer side of it.
        const auto [column, columnX] = ColumnBefore(row, text, x);
        return {row, ColumnAt(text, column, columnX, x)};
    }
    const Row piece = RowAt(row);
    const std::string_view text = text_.Line(piece.line);
    // Within the row; the place where it is broken belongs to the next row.
    const std::size_t last = piece.to == text.size() ? piece.to : piece.to - 1;
    const std::size_t column = ColumnAt(text.substr(0, last), piece.from, 0, x);
    return {piece.line, std::min(column, last)};
}

// Cuts the text into rows once and keeps them until the text's version changes or rowsMade_ is
// cleared. The rows of a line follow one another without a gap and are sorted by place, which
// RowOf's search needs. The reference holds only until the next layout.
const std::vector<TextEditor::Row>& TextEditor::WrappedRows() const {
    if (rowsMade_ && rowsVersion_ == version_) return rows_;
    rows_.clear();
    const double width = std::max(1.0, viewWidth_ - 2 * metrics_.leftMargin);
    const std::size_t count = ShownLineCount();
    for (std::size_t line = 0; line < count; ++line) {
        const std::string_view text = text_.Line(line);
        std::size_t from = 0;
        // The body runs at least once, so an empty line still gets a row for the caret to stand
        // in.
        do {
            std::size_t to = from;
            double x = 0;
            std::size_t afterBlank = 0;  // the column after the last blank that fits, if one does
            while (to < text.size()) {
                const double next = Advance(text, to, x, to + 1);
                // A row takes at least one character, however narrow the view; otherwise the loop
                // would never get on.
                if (next > width && to > from) break;
                x = next;
                ++to;
                if (text[to - 1] == ' ') afterBlank = to;
            }
            // Breaks after the last blank that fits, or within the word when there is none. At 10
            // pixels a character and a width of 50, "abc defgh" fits up to column 5 but breaks at
            // 4, giving "abc " and "defgh".
            if (to < text.size() && afterBlank > from) to = afterBlank;
            rows_.push_back({line, from, to});
            from = to;
        } while (from < text.size());
    }
    rowsMade_ = true;
    rowsVersion_ = version_;
    return rows_;
}

namespace {

// A scroll position as the whole number a scroll bar holds; a text of billions of pixels stops at
// the largest.
int ClampToInt(double value) {
    // The comparison comes before the conversion, because an int could not hold a larger value.
    return value >= INT_MAX ? INT_MAX : static_cast<int>(std::lround(std::max(0.0, value)));
}

}  // namespace

// Counted in rows: the greatest first row, the rows of a page, the present first row and a step of
// one.
TextEditor::ScrollBar TextEditor::VerticalBar() const {
    return {ClampToInt(static_cast<double>(MaxFirstLine())),
            ClampToInt(static_cast<double>(VisibleLineCount())),
            ClampToInt(static_cast<double>(firstLine_)), 1};
}

// Counted in pixels, with the range rounded up so that its end can be reached, and a page of at
// least 1 before the view has a width.
TextEditor::ScrollBar TextEditor::HorizontalBar() const {
    return {ClampToInt(std::ceil(MaxScrollX())), std::max(1, ClampToInt(viewWidth_)),
            ClampToInt(scrollX_), ClampToInt(metrics_.averageCharWidth)};
}

// Continues from x, which must be the position of fromColumn, because a tab's width depends on
// where it starts. With tab stops every 32, a tab at 40 ends at 64, and one at 64 ends at 96.
double TextEditor::Advance(std::string_view line, std::size_t fromColumn, double x,
                           std::size_t toColumn) const {
    for (std::size_t column = fromColumn; column < toColumn; ++column) {
        const auto byte = static_cast<unsigned char>(line[column]);
        if (byte == '\t' && metrics_.tabWidth > 0) {
            x = (std::floor(x / metrics_.tabWidth) + 1) * metrics_.tabWidth;
        } else {
            x += metrics_.advance[byte];
        }
    }
    return x;
}

// Picks the gap nearest to target: for a character from 10 to 18, a target of 13 gives its own
// column and 14 the next. A target beyond the text gives its end.
std::size_t TextEditor::ColumnAt(std::string_view line, std::size_t fromColumn, double x,
                                 double target) const {
    for (std::size_t column = fromColumn; column < line.size(); ++column) {
        const double next = Advance(line, column, x, column + 1);
        if (target < (x + next) / 2) return column;
        x = next;
    }
    return line.size();
}

// Remembers the x of every kCheckpointColumns-th column of a few long lines, so that a place far
// along need not be measured from the start. Short lines give null, and callers then measure
// directly. The result points into the cache, where a later call for another line may overwrite
// it.
const TextEditor::Checkpoints* TextEditor::CheckpointsOf(std::size_t line,
                                                         std::string_view text) const {
    if (text.size() < 2 * kCheckpointColumns) return nullptr;
    for (const Checkpoints& entry : checkpoints_) {
        if (entry.line == line && entry.version == version_ && entry.data == text.data() &&
            entry.size == text.size()) {
            return &entry;
        }
    }
    // The entries are reused in turn, the one filled longest ago first.
    Checkpoints& entry = checkpoints_[nextCheckpoints_++ % checkpoints_.size()];
    entry.line = line;
    entry.version = version_;
    entry.data = text.data();
    entry.size = text.size();
    entry.x.assign(1, 0.0);
    double x = 0;
    // Only full blocks are measured. With the leading 0.0 there is an entry for column /
    // kCheckpointColumns at each column up to the line's end, which XOf relies on.
    for (std::size_t column = 0; column + kCheckpointColumns <= text.size();
         column += kCheckpointColumns) {
        x = Advance(text, column, x, column + kCheckpointColumns);
        entry.x.push_back(x);
    }
    return &entry;
}

double TextEditor::XOf(Place place) const {
    const std::string_view text = text_.Line(place.line);
    const std::size_t column = std::min(place.column, text.size());
    if (const Checkpoints* checkpoints = CheckpointsOf(place.line, text)) {
        // With blocks of 256 columns, say, column 600 starts from x[2], the position of column
        // 512, and measures 88 characters.
        const std::size_t k = column / kCheckpointColumns;
        return Advance(text, k * kCheckpointColumns, checkpoints->x[k], column);
    }
    return Advance(text, 0, 0, column);
}

std::pair<std::size_t, double> TextEditor::ColumnBefore(std::size_t line, std::string_view text,
                                                        double x) const {
    std::size_t column = 0;
    double columnX = 0;
    if (const Checkpoints* checkpoints = CheckpointsOf(line, text)) {
        // The positions never fall along the line, so a binary search finds the last checkpoint at
        // or before x. A negative x finds none, and the walk starts at column 0.
        const auto after = std::upper_bound(checkpoints->x.begin(), checkpoints->x.end(), x);
        const auto k = static_cast<std::size_t>(after - checkpoints->x.begin());
        if (k > 0) {
            column = (k - 1) * kCheckpointColumns;
            columnX = checkpoints->x[k - 1];
        }
    }
    while (column < text.size()) {
        const double next = Advance(text, column, columnX, column + 1);
        // Stops at the character that crosses x and returns its left edge.
        if (next > x) break;
        columnX = next;
        ++column;
    }
    return {column, columnX};
}

TextEditor::Place TextEditor::PlaceAt(double x, double y) const {
    const double below = std::floor((y - metrics_.topMargin) / metrics_.lineHeight);
    // A y above the first shown row counts as that row, and the test keeps a negative number from
    // being made unsigned. A y below the text gives the last row.
    const std::size_t row =
        std::min(firstLine_ + (below > 0 ? static_cast<std::size_t>(below) : 0), RowCount() - 1);
    return PlaceInRow(row, x - metrics_.leftMargin + scrollX_);
}

// Starts a drag with the anchor at the press, or where it was when extending. The pointer is kept
// for DragScrollStep, which gets no position of its own.
void TextEditor::PressAt(double x, double y, bool extend) {
    Clamp();
    dragging_ = true;
    pointerX_ = x;
    pointerY_ = y;
    MoveCaret(PlaceAt(x, y), extend);
}

void TextEditor::DoubleClickAt(double x, double y) {
    Clamp();
    // Ends the drag the first press began, so that a small movement does not undo the word's
    // selection.
    dragging_ = false;
    const Place at = PlaceAt(x, y);
    const std::string_view line = text_.Line(at.line);
    if (line.empty()) return MoveCaret(at, false);
    // A click beyond the end of the line takes its last run. In "foo, bar" a place at column 5
    // selects 5..8.
    const std::size_t inside = std::min(at.column, line.size() - 1);
    const CharacterClass kind = ClassOf(line[inside]);
    std::size_t start = inside;
    std::size_t end = inside + 1;
    while (start > 0 && ClassOf(line[start - 1]) == kind) --start;
    while (end < line.size() && ClassOf(line[end]) == kind) ++end;
    Select({at.line, start}, {at.line, end});
}

void TextEditor::DragTowards(double x, double y) {
    // The caret follows the pointer as far as the area reaches; beyond it the scroll brings more.
    const double bottom =
        metrics_.topMargin + static_cast<double>(VisibleLineCount()) * metrics_.lineHeight - 1;
    // Only the caret moves; the anchor stays where the press put it. Unlike MoveCaret this does
    // not scroll, which is left to DragScrollStep. The upper limits are raised to the lower ones
    // because std::clamp needs them in order.
    caret_ = PlaceAt(std::clamp(x, 0.0, std::max(0.0, viewWidth_)),
                     std::clamp(y, metrics_.topMargin, std::max(metrics_.topMargin, bottom)));
    preferredX_ = -1;
    stepOpen_ = false;
}

// Returns whether the pointer is outside the view, which is when DragScrollStep has something to
// scroll.
bool TextEditor::DragTo(double x, double y) {
    if (!dragging_) return false;
    Clamp();
    pointerX_ = x;
    pointerY_ = y;
    DragTowards(x, y);
    return x < 0 || y < 0 || x > viewWidth_ || y > viewHeight_;
}

// Works from the last pointer position, so repeated calls go on scrolling while the pointer rests
// outside. Returns false once there is no drag or the pointer is back inside.
bool TextEditor::DragScrollStep() {
    if (!dragging_) return false;
    Clamp();
    // One line, or one character, a step, and one more for each line height, or character width,
    // the pointer is beyond the edge.
    const double above = -pointerY_;
    const double below = pointerY_ - viewHeight_;
    const double left = -pointerX_;
    const double right = pointerX_ - viewWidth_;
    if (above <= 0 && below <= 0 && left <= 0 && right <= 0) return false;
    if (above > 0 || below > 0) {
        // With rows of 16 pixels, a pointer 40 below the edge scrolls 1 + 2 = 3 rows.
        const auto lines =
            1 + static_cast<std::size_t>(std::max(above, below) / metrics_.lineHeight);
        firstLine_ = above > 0 ? (firstLine_ > lines ? firstLine_ - lines : 0)
                               : std::min(firstLine_ + lines, MaxFirstLine());
    }
    if (left > 0 || right > 0) {
        const double width = metrics_.averageCharWidth;
        const double step = width * (1 + std::floor(std::max(left, right) / width));
        scrollX_ = std::clamp(left > 0 ? scrollX_ - step : scrollX_ + step, 0.0, MaxScrollX());
    }
    // Comes after the scrolling, so that the selection reaches into the rows just brought into
    // view.
    DragTowards(pointerX_, pointerY_);
    return true;
}

}  // namespace tally
