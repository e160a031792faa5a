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

void LineListView::ShowFromTop() {
    caret_ = Position{};
    anchor_ = caret_;
    preferredX_ = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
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

void LineListView::ReplaceText(Position from, Position to, std::string_view text) {
    if (from == to && text.empty()) return;
    caret_ = Lines().ReplaceRange(from, to, text);
    for (std::size_t line = from.line; line <= caret_.line; ++line) {
        widestLine_ = std::max(widestLine_, Lines().LineLength(line));
    }
    anchor_ = caret_;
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
    ReplaceText(SelectionStart(), SelectionEnd(), EncodeCp1251(text));
}

void LineListView::DeleteSelection() { ReplaceText(SelectionStart(), SelectionEnd(), {}); }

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
    if (ClipboardKey(event) || NavigationKey(event) || EditingKey(event)) return;
    QAbstractScrollArea::keyPressEvent(event);
}

bool LineListView::ClipboardKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        anchor_ = Position{};
        caret_ = EndOfText();
        EnsureCaretVisible();
    } else if (event->matches(QKeySequence::Copy)) {
        CopySelection();
    } else if (event->matches(QKeySequence::Cut)) {
        CopySelection();
        DeleteSelection();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else {
        return false;
    }
    return true;
}

bool LineListView::NavigationKey(QKeyEvent* event) {
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const auto page = static_cast<std::ptrdiff_t>(VisibleLineCount());
    switch (event->key()) {
        case Qt::Key_Left:
            if (HasSelection() && !select) {
                MoveCaret(SelectionStart(), false);
            } else {
                MoveCaret(control ? WordBefore(caret_) : Before(caret_), select);
            }
            return true;
        case Qt::Key_Right:
            if (HasSelection() && !select) {
                MoveCaret(SelectionEnd(), false);
            } else {
                MoveCaret(control ? WordAfter(caret_) : After(caret_), select);
            }
            return true;
        case Qt::Key_Up:
            MoveVertically(-1, select);
            return true;
        case Qt::Key_Down:
            MoveVertically(1, select);
            return true;
        case Qt::Key_PageUp:
            verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(page));
            MoveVertically(-page, select);
            return true;
        case Qt::Key_PageDown:
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(page));
            MoveVertically(page, select);
            return true;
        case Qt::Key_Home:
            MoveCaret(control ? Position{} : Position{caret_.line, 0}, select);
            return true;
        case Qt::Key_End:
            MoveCaret(control ? EndOfText() : Position{caret_.line, ShownLineLength(caret_.line)},
                      select);
            return true;
        default:
            return false;
    }
}

bool LineListView::EditingKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            InsertTyped(QStringLiteral("\n"));
            return true;
        case Qt::Key_Backspace:
            if (HasSelection()) {
                DeleteSelection();
            } else {
                ReplaceText(Before(caret_), caret_, {});
            }
            return true;
        case Qt::Key_Delete:
            if (HasSelection()) {
                DeleteSelection();
            } else {
                ReplaceText(caret_, After(caret_), {});
            }
            return true;
        default:
            break;
    }
    // Ctrl or Alt alone makes a shortcut; both together are AltGr on Windows, which types.
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (control != alt || !IsTypedText(event->text())) return false;
    InsertTyped(event->text());
    return true;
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
