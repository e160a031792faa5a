#include "generator/gui/line_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>

#include "common/widgets/text_codec.h"

namespace tally {

namespace {

constexpr int kLeftMargin = 2;
constexpr int kTopMargin = 1;
// Wide enough for any line a memo shows, small enough for the layout's fixed-point arithmetic.
constexpr qreal kUnboundedLineWidth = 1 << 24;
// Beyond this many entry moves, an edit rebuilds the list from its bytes in one pass instead of
// shifting the line index once per line removed or inserted.
constexpr std::size_t kShiftsBeforeRebuild = 16;

int ClampToInt(std::size_t value) {
    return value > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// Control characters are keys (Ctrl+letter, Escape, Tab), not text to insert.
bool IsTypedText(const QString& text) {
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t code = c.unicode();
        return code >= 0x20 && code != 0x7F && (code < 0x80 || code >= 0xA0);
    });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Text split at its line breaks (CR LF, lone CR, lone LF) into 8-bit pieces.
std::vector<std::string> EncodedPieces(const QString& text) {
    std::vector<std::string> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        pieces.push_back(EncodeCp1251(text.mid(start, i - start)));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    pieces.push_back(EncodeCp1251(text.mid(start)));
    return pieces;
}

}  // namespace

LineListView::LineListView(GeneratorForm& form, Area area, QWidget* parent)
    : QAbstractScrollArea(parent), form_(form), area_(area) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(&caretBlink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        viewport()->update();
    });
    Refresh();
}

void LineListView::TextChanged() {
    if (editing_) return;  // our own edit already set the caret and the ranges
    ClampToText();
    viewport()->update();
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            Refresh();
        },
        Qt::QueuedConnection);
}

void LineListView::Refresh() {
    ClampToText();
    widestLine_ = Lines().LongestLine();
    horizontalScrollBar()->setMaximum(0);  // a load may shrink the text
    UpdateScrollRanges();
    viewport()->update();
}

std::size_t LineListView::ShownLineCount() const {
    const LineList& lines = Lines();
    return lines.Count() + ((lines.Empty() || lines.EndsWithBreak()) ? 1 : 0);
}

QString LineListView::ShownLine(std::size_t line) const { return DecodeCp1251(Lines().Line(line)); }

std::size_t LineListView::ShownLineLength(std::size_t line) const {
    return Lines().LineLength(line);
}

std::size_t LineListView::FirstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

std::size_t LineListView::VisibleLineCount() const {
    return static_cast<std::size_t>(
        std::max(1, (viewport()->height() - kTopMargin) / LineHeight()));
}

int LineListView::LineHeight() const { return std::max(1, QFontMetrics(font()).height()); }

int LineListView::AverageCharWidth() const {
    return std::max(1, QFontMetrics(font()).averageCharWidth());
}

LineListView::Position LineListView::EndOfText() const {
    const std::size_t last = ShownLineCount() - 1;
    return {last, ShownLineLength(last)};
}

LineListView::Position LineListView::Before(Position at) const {
    if (at.column > 0) return {at.line, at.column - 1};
    if (at.line > 0) return {at.line - 1, ShownLineLength(at.line - 1)};
    return at;
}

LineListView::Position LineListView::After(Position at) const {
    if (at.column < ShownLineLength(at.line)) return {at.line, at.column + 1};
    if (at.line + 1 < ShownLineCount()) return {at.line + 1, 0};
    return at;
}

LineListView::Position LineListView::WordBefore(Position at) const {
    if (at.column == 0) return Before(at);
    const std::string_view line = Lines().Line(at.line);
    std::size_t column = at.column;
    while (column > 0 && IsBlank(line[column - 1])) --column;
    while (column > 0 && !IsBlank(line[column - 1])) --column;
    return {at.line, column};
}

LineListView::Position LineListView::WordAfter(Position at) const {
    const std::string_view line = Lines().Line(at.line);
    if (at.column >= line.size()) return After(at);
    std::size_t column = at.column;
    while (column < line.size() && !IsBlank(line[column])) ++column;
    while (column < line.size() && IsBlank(line[column])) ++column;
    return {at.line, column};
}

void LineListView::ReplaceText(Position from, Position to, const std::vector<std::string>& pieces) {
    if (from == to && pieces.size() == 1 && pieces.front().empty()) return;
    LineList& lines = Lines();
    const std::size_t shifts = (to.line - from.line) + (pieces.size() - 1);
    const std::size_t entriesAfter = lines.Count() > from.line ? lines.Count() - from.line : 0;
    if (shifts > 1 && shifts * entriesAfter > kShiftsBeforeRebuild * lines.Count()) {
        RebuildText(from, to, pieces);
        return;
    }

    // The empty line after a final break becomes a real one for the edit; the last step below
    // turns an empty last line back into a final break.
    if (to.line >= lines.Count()) {
        lines.Add("");
        lines.SetEndsWithBreak(false);
    }
    const std::string head(lines.Line(from.line).substr(0, from.column));
    const std::string tail(lines.Line(to.line).substr(to.column));
    for (std::size_t removed = from.line; removed < to.line; ++removed) lines.Remove(from.line + 1);
    if (pieces.size() == 1) {
        lines.Replace(from.line, head + pieces.front() + tail);
        caret_ = {from.line, head.size() + pieces.front().size()};
    } else {
        lines.Replace(from.line, head + pieces.front());
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) lines.Insert(from.line + i, pieces[i]);
        lines.Insert(from.line + pieces.size() - 1, pieces.back() + tail);
        caret_ = {from.line + pieces.size() - 1, pieces.back().size()};
    }
    if (!lines.EndsWithBreak() && lines.LineLength(lines.Count() - 1) == 0) {
        lines.Remove(lines.Count() - 1);
        lines.SetEndsWithBreak(true);
    }
    if (lines.Empty()) lines.SetEndsWithBreak(true);

    for (std::size_t line = from.line; line <= caret_.line; ++line) {
        widestLine_ = std::max(widestLine_, lines.LineLength(line));
    }
    anchor_ = caret_;
    Edited();
}

void LineListView::RebuildText(Position from, Position to, const std::vector<std::string>& pieces) {
    const LineList& lines = Lines();
    std::string bytes;
    for (std::size_t line = 0; line < from.line; ++line) {
        bytes.append(lines.Line(line));
        bytes.append("\r\n");
    }
    bytes.append(lines.Line(from.line).substr(0, from.column));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) bytes.append("\r\n");
        bytes.append(pieces[i]);
    }
    bytes.append(lines.Line(to.line).substr(to.column));
    for (std::size_t line = to.line + 1; line < lines.Count(); ++line) {
        bytes.append("\r\n");
        bytes.append(lines.Line(line));
    }
    if (to.line < lines.Count() && lines.EndsWithBreak()) bytes.append("\r\n");

    caret_ = {from.line + pieces.size() - 1,
              (pieces.size() == 1 ? from.column : 0) + pieces.back().size()};
    anchor_ = caret_;
    Lines() = LineList::FromBytes(std::move(bytes));
    widestLine_ = Lines().LongestLine();
    Edited();
}

void LineListView::Edited() {
    editing_ = true;
    form_.AreaEdited(area_);
    editing_ = false;
    preferredX_ = -1;
    UpdateScrollRanges();
    EnsureCaretVisible();
    RestartCaretBlink();
}

void LineListView::InsertTyped(const QString& text) {
    ReplaceText(SelectionStart(), SelectionEnd(), EncodedPieces(text));
}

void LineListView::DeleteSelection() {
    ReplaceText(SelectionStart(), SelectionEnd(), {std::string()});
}

void LineListView::CopySelection() const {
    if (!HasSelection()) return;
    const Position start = SelectionStart();
    const Position end = SelectionEnd();
    QString text;
    for (std::size_t line = start.line; line <= end.line; ++line) {
        const std::string_view bytes = Lines().Line(line);
        const std::size_t from = line == start.line ? start.column : 0;
        const std::size_t to = line == end.line ? end.column : bytes.size();
        if (line > start.line) text += u'\n';
        text += DecodeCp1251(bytes.substr(from, to - from));
    }
    QGuiApplication::clipboard()->setText(text);
}

void LineListView::Paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) InsertTyped(text);
}

void LineListView::MoveCaret(Position to, bool select) {
    caret_ = to;
    if (!select) anchor_ = to;
    preferredX_ = -1;
    EnsureCaretVisible();
    RestartCaretBlink();
}

void LineListView::MoveVertically(std::ptrdiff_t lines, bool select) {
    const qreal x = preferredX_ >= 0 ? preferredX_ : CaretX(caret_);
    const auto last = static_cast<std::ptrdiff_t>(ShownLineCount() - 1);
    const auto target = static_cast<std::size_t>(
        std::clamp(static_cast<std::ptrdiff_t>(caret_.line) + lines, std::ptrdiff_t{0}, last));
    QTextLayout layout;
    LayOut(layout, target);
    MoveCaret({target, static_cast<std::size_t>(layout.lineAt(0).xToCursor(x))}, select);
    preferredX_ = x;
}

void LineListView::ClampToText() {
    const std::size_t last = ShownLineCount() - 1;
    for (Position* position : {&caret_, &anchor_}) {
        position->line = std::min(position->line, last);
        position->column = std::min(position->column, ShownLineLength(position->line));
    }
}

void LineListView::UpdateScrollRanges() {
    const std::size_t count = ShownLineCount();
    const std::size_t visible = VisibleLineCount();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, ClampToInt(count > visible ? count - visible : 0));
    vertical->setPageStep(ClampToInt(visible));
    vertical->setSingleStep(1);

    const int charWidth = AverageCharWidth();
    const std::size_t contentWidth = kLeftMargin + (widestLine_ + 2) * charWidth;
    const auto width = static_cast<std::size_t>(viewport()->width());
    QScrollBar* horizontal = horizontalScrollBar();
    const int needed = ClampToInt(contentWidth > width ? contentWidth - width : 0);
    horizontal->setRange(0, std::max(needed, horizontal->maximum()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(charWidth);
}

void LineListView::EnsureCaretVisible() {
    QScrollBar* vertical = verticalScrollBar();
    const std::size_t first = FirstVisibleLine();
    const std::size_t visible = VisibleLineCount();
    if (caret_.line < first) {
        vertical->setValue(ClampToInt(caret_.line));
    } else if (caret_.line >= first + visible) {
        vertical->setValue(ClampToInt(caret_.line - visible + 1));
    }

    // Like an edit control, jump a quarter of the width when the caret leaves the sides.
    QScrollBar* horizontal = horizontalScrollBar();
    const int x = kLeftMargin + qRound(CaretX(caret_));
    const int width = std::max(1, viewport()->width() - kLeftMargin);
    if (x < horizontal->value()) {
        horizontal->setValue(std::max(0, x - width / 4));
    } else if (x >= horizontal->value() + width) {
        const int value = x - width + width / 4;
        if (value > horizontal->maximum()) horizontal->setMaximum(value);
        horizontal->setValue(value);
    }
    viewport()->update();
}

void LineListView::RestartCaretBlink() {
    caretShown_ = true;
    const int flashTime = QApplication::cursorFlashTime();
    if (hasFocus() && flashTime > 0) {
        caretBlink_.start(flashTime / 2);
    } else {
        caretBlink_.stop();
    }
    viewport()->update();
}

void LineListView::LayOut(QTextLayout& layout, std::size_t line) const {
    layout.setText(ShownLine(line));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8.0 * AverageCharWidth());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLineWidth(kUnboundedLineWidth);
    textLine.setPosition(QPointF(0, 0));
    layout.endLayout();
}

qreal LineListView::CaretX(Position at) const {
    QTextLayout layout;
    LayOut(layout, at.line);
    return layout.lineAt(0).cursorToX(ClampToInt(at.column));
}

LineListView::Position LineListView::PositionAt(QPoint point) const {
    const int row = std::max(0, (point.y() - kTopMargin) / LineHeight());
    const std::size_t line =
        std::min(FirstVisibleLine() + static_cast<std::size_t>(row), ShownLineCount() - 1);
    QTextLayout layout;
    LayOut(layout, line);
    const int x = point.x() - kLeftMargin + horizontalScrollBar()->value();
    const int column = layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    return {line, std::min(static_cast<std::size_t>(std::max(0, column)), ShownLineLength(line))};
}

bool LineListView::event(QEvent* event) {
    // Keys the area uses itself must not be taken by a window shortcut first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll)) {
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FontChange) UpdateScrollRanges();
    return QAbstractScrollArea::event(event);
}

void LineListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colors = palette();
    painter.setPen(colors.color(QPalette::Text));
    const int lineHeight = LineHeight();
    const QPointF origin(kLeftMargin - horizontalScrollBar()->value(), kTopMargin);
    const bool focused = hasFocus();
    const bool selecting = focused && HasSelection();
    const Position start = SelectionStart();
    const Position end = SelectionEnd();
    QTextCharFormat selected;
    selected.setBackground(colors.brush(QPalette::Highlight));
    selected.setForeground(colors.brush(QPalette::HighlightedText));

    const std::size_t count = ShownLineCount();
    const int bottom = event->rect().bottom();
    std::size_t line = FirstVisibleLine();
    for (int top = kTopMargin; line < count && top <= bottom; ++line, top += lineHeight) {
        if (top + lineHeight < event->rect().top()) continue;
        QTextLayout layout;
        LayOut(layout, line);
        const QPointF at = origin + QPointF(0, top - kTopMargin);
        QList<QTextLayout::FormatRange> ranges;
        if (selecting && line >= start.line && line <= end.line) {
            const auto from = static_cast<int>(line == start.line ? start.column : 0);
            const auto to = line == end.line ? static_cast<int>(end.column)
                                             : static_cast<int>(layout.text().size());
            if (to > from) ranges.append({from, to - from, selected});
            if (line < end.line) {  // the selected line break
                const qreal x = at.x() + layout.lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(x, at.y(), AverageCharWidth(), lineHeight),
                                 colors.brush(QPalette::Highlight));
            }
        }
        layout.draw(&painter, at, ranges);
        if (focused && caretShown_ && line == caret_.line) {
            layout.drawCursor(&painter, at, static_cast<int>(caret_.column), 1);
        }
    }
}

void LineListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void LineListView::scrollContentsBy(int, int) { viewport()->update(); }

void LineListView::keyPressEvent(QKeyEvent* event) {
    ClampToText();
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::SelectAll)) {
        anchor_ = Position{};
        caret_ = EndOfText();
        EnsureCaretVisible();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        CopySelection();
        DeleteSelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    const auto page = static_cast<std::ptrdiff_t>(VisibleLineCount());
    switch (event->key()) {
        case Qt::Key_Left:
            if (HasSelection() && !select) return MoveCaret(SelectionStart(), false);
            return MoveCaret(control ? WordBefore(caret_) : Before(caret_), select);
        case Qt::Key_Right:
            if (HasSelection() && !select) return MoveCaret(SelectionEnd(), false);
            return MoveCaret(control ? WordAfter(caret_) : After(caret_), select);
        case Qt::Key_Up:
            return MoveVertically(-1, select);
        case Qt::Key_Down:
            return MoveVertically(1, select);
        case Qt::Key_PageUp:
            verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(page));
            return MoveVertically(-page, select);
        case Qt::Key_PageDown:
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(page));
            return MoveVertically(page, select);
        case Qt::Key_Home:
            return MoveCaret(control ? Position{} : Position{caret_.line, 0}, select);
        case Qt::Key_End:
            return MoveCaret(
                control ? EndOfText() : Position{caret_.line, ShownLineLength(caret_.line)},
                select);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return InsertTyped(QStringLiteral("\n"));
        case Qt::Key_Backspace:
            if (HasSelection()) return DeleteSelection();
            return ReplaceText(Before(caret_), caret_, {std::string()});
        case Qt::Key_Delete:
            if (HasSelection()) return DeleteSelection();
            return ReplaceText(caret_, After(caret_), {std::string()});
        default:
            break;
    }
    // Ctrl or Alt alone makes a shortcut; both together are AltGr on Windows, which types.
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool shortcut = control != alt;
    if (!shortcut && IsTypedText(event->text())) return InsertTyped(event->text());
    QAbstractScrollArea::keyPressEvent(event);
}

void LineListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    ClampToText();
    MoveCaret(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void LineListView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    ClampToText();
    MoveCaret(PositionAt(event->position().toPoint()), true);
}

void LineListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    ClampToText();
    const Position at = PositionAt(event->position().toPoint());
    const std::string_view line = Lines().Line(at.line);
    std::size_t start = at.column;
    std::size_t end = at.column;
    while (start > 0 && !IsBlank(line[start - 1])) --start;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    MoveCaret({at.line, end}, false);
    anchor_ = {at.line, start};
}

void LineListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartCaretBlink();
}

void LineListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretBlink_.stop();
    viewport()->update();
}

void LineListView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) {
        ClampToText();
        InsertTyped(event->commitString());
    }
    event->accept();
}

QVariant LineListView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle: {
            const int row = static_cast<int>(caret_.line) - verticalScrollBar()->value();
            const int x = kLeftMargin + qRound(CaretX(caret_)) - horizontalScrollBar()->value();
            return QRect(viewport()->mapTo(this, QPoint(x, kTopMargin + row * LineHeight())),
                         QSize(1, LineHeight()));
        }
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
            return ClampToInt(caret_.column);
        case Qt::ImSurroundingText:
            return ShownLine(caret_.line);
        case Qt::ImCurrentSelection:
            return QString();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace tally
