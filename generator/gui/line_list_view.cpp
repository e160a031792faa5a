/*
 * Shows one text area of the window and turns Qt's mouse, key, clipboard and input method events
 * into calls on editor_, which holds the caret, the selection and the scroll position. A handler
 * passes its event to the editor, then calls Done or ShowState, which copy the editor's state to
 * the scroll bars and ask for a repaint; paintEvent reads the editor again to draw the lines in
 * sight. Two flags cut the loops this makes: editing_ while the form hears of our own edit,
 * showingState_ while the scroll bars are being set. Text stays in 8-bit cp1251 and becomes
 * Unicode only to be painted, copied or told to an input method.
 */
#include "generator/gui/line_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "common/cp1251.h"
#include "common/editor_keys.h"
#include "common/widgets/edit_menu.h"
#include "common/widgets/text_codec.h"

namespace tally {

namespace {

// Above this, the clipboard lets go of its former text before the new one is made, so that two
// copies of a large text are never held at once.
constexpr std::size_t kLargeCopy = std::size_t{1} << 20;
// Counted in UTF-16 units of the clipboard's text, not in bytes.
constexpr std::size_t kPastePiece = 64 * 1024;
// The characters around the caret an input method is told of.
constexpr std::size_t kSurroundingText = 256;

// Scroll bars take int, while line counts and widths can exceed it. The limit is tested before the
// cast: 3,000,000,000 lines give INT_MAX, -4 gives 0 and 2.5 rounds to 3.
int ClampToInt(double value) {
    return value >= INT_MAX ? INT_MAX : static_cast<int>(std::lround(std::max(0.0, value)));
}

EditorKey KeyOf(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            return EditorKey::Left;
        case Qt::Key_Right:
            return EditorKey::Right;
        case Qt::Key_Up:
            return EditorKey::Up;
        case Qt::Key_Down:
            return EditorKey::Down;
        case Qt::Key_PageUp:
            return EditorKey::PageUp;
        case Qt::Key_PageDown:
            return EditorKey::PageDown;
        case Qt::Key_Home:
            return EditorKey::Home;
        case Qt::Key_End:
            return EditorKey::End;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return EditorKey::Return;
        case Qt::Key_Backspace:
            return EditorKey::Backspace;
        case Qt::Key_Delete:
            return EditorKey::Delete;
        case Qt::Key_Insert:
            return EditorKey::Insert;
        case Qt::Key_A:
            return EditorKey::A;
        case Qt::Key_C:
            return EditorKey::C;
        case Qt::Key_V:
            return EditorKey::V;
        case Qt::Key_X:
            return EditorKey::X;
        case Qt::Key_Y:
            return EditorKey::Y;
        case Qt::Key_Z:
            return EditorKey::Z;
        // Letters without a case of their own land here too; keyPressEvent then types them from
        // the event's text, not from the key.
        default:
            return EditorKey::Other;
    }
}

KeyModifiers ModifiersOf(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return {(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
            (modifiers & Qt::AltModifier) != 0};
}

// The empty test is needed because all_of is true for no characters: without it, a press of Shift
// alone would count as typing.
bool TypesText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(),
                       [event](QChar c) { return TypesText(c.unicode(), ModifiersOf(event)); });
}

// The system's clipboard in Unicode text.
class Clipboard : public EditorClipboard {
  public:
    // The clipboard may have no data object at all, hence the null test. Only the presence of text
    // is asked, so no large text is fetched just to open a menu.
    bool HasText() const override {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    }

    // The 1 passed to SelectionSize is the length of the "\n" passed to VisitSelection, and the
    // two must change together: the buffer is sized from the first and filled by the second. "ab",
    // a break and "cd" take 5 units.
    void Put(const TextEditor& editor) override {
        const std::size_t size = editor.SelectionSize(1);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (size > kLargeCopy) clipboard->clear();
        // Made in one pass from the lines as they are held, straight into the clipboard's text.
        QString text(static_cast<qsizetype>(size), Qt::Uninitialized);
        char16_t* out = Utf16Units(text);
        editor.VisitSelection("\n",
                              [&](std::string_view piece) { out = Cp1251ToUtf16Into(piece, out); });
        clipboard->setText(text);
    }

    // An empty clipboard gives no list rather than an empty one. The local text must live until
    // the loop ends, since units only points into it.
    std::optional<LineList> Take() override {
        const QString text = QGuiApplication::clipboard()->text();
        if (text.isEmpty()) return std::nullopt;
        // Encoded straight into the bytes a new list splits, as a file is loaded: a piece at a
        // time, split while it is still in the processor's cache.
        const std::u16string_view units = Utf16View(text);
        LineListReader reader(units.size());
        for (std::size_t at = 0; at < units.size();) {
            // The next piece starts at the end Utf16PieceEnd gives, not at a fixed step, so pieces
            // may differ in length.
            const std::size_t end = Utf16PieceEnd(units, at + kPastePiece);
            const std::u16string_view piece = units.substr(at, end - at);
            char* const room = reader.Room(piece.size());
            // The encoder returns the place after its last byte; the difference is what was really
            // written, which may be less than the room asked for.
            reader.Commit(static_cast<std::size_t>(Utf16ToCp1251Into(piece, room) - room));
            at = end;
        }
        return reader.Finish();
    }
};

}  // namespace

// The editor works on the form's own list for this area, so the form must outlive the view.
// Metrics are taken before the first Refresh because the scroll ranges depend on the line height.
LineListView::LineListView(GeneratorForm& form, Area area, QWidget* parent)
    : QAbstractScrollArea(parent), form_(form), area_(area), editor_(form.Memo(area)) {
    // With both bars fixed in place, a change of range never shows or hides one, so ShowState
    // cannot resize the viewport it has just measured.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // A blink repaints the caret's rectangle alone, not the whole area.
    connect(&caretBlink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        viewport()->update(CaretRect().toAlignedRect());
    });
    dragScroll_.setInterval(TextEditor::kDragScrollIntervalMs);
    // A mouse held still sends no move events, so this timer carries the drag on until the editor
    // says there is nothing more to scroll.
    connect(&dragScroll_, &QTimer::timeout, this, [this] {
        if (!editor_.DragScrollStep()) dragScroll_.stop();
        ShowState();
    });
    TakeMetrics();
    Refresh();
}

QString LineListView::ShownLine(std::size_t line) const {
    return DecodeCp1251(editor_.Text().Line(line));
}

void LineListView::TextChanged() {
    if (editing_) return;  // our own edit already set the caret and the ranges
    editor_.TextReplaced();
    viewport()->update();
    // However many changes arrive before the event loop runs again, one Refresh is queued. The
    // flag falls before that Refresh, so a later change can queue the next.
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
    editor_.SetViewSize(viewport()->width(), viewport()->height());
    ShowState();
}

void LineListView::ShowFromTop() {
    editor_.TextLoaded();
    ShowState();
}

// Measures each of the 256 byte values once, so that a place within a line is a sum of table
// entries. Must run again whenever the font changes.
void LineListView::TakeMetrics() {
    // Glyphs are placed one by one where the core puts each character, so the font's own
    // kerning and ligatures, which would move them, are not used.
    QFont shown = font();
    shown.setKerning(false);
    shown.setStyleStrategy(QFont::PreferNoShaping);
    rawFont_ = QRawFont::fromFont(shown, QFontDatabase::Cyrillic);
    const QFontMetricsF metrics(shown);
    TextMetrics taken;
    QString characters(256, Qt::Uninitialized);
    for (int byte = 0; byte < 256; ++byte) {
        characters[byte] = QChar(Cp1251ToUnicode(static_cast<unsigned char>(byte)));
    }
    if (rawFont_.isValid()) {
        const QList<quint32> glyphs = rawFont_.glyphIndexesForString(characters);
        // Glyphs are looked up by byte, so the table holds only with exactly one glyph for each
        // character. Otherwise the raw font is dropped, and both the measuring below and DrawRun
        // fall back to the painter's font.
        if (glyphs.size() == 256) {
            const QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(glyphs);
            for (std::size_t byte = 0; byte < 256; ++byte) {
                glyphs_[byte] = glyphs[static_cast<qsizetype>(byte)];
                taken.advance[byte] = advances[static_cast<qsizetype>(byte)].x();
            }
        } else {
            rawFont_ = QRawFont();
        }
    }
    // Not an else of the test above: the raw font may have been dropped inside it.
    if (!rawFont_.isValid()) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            taken.advance[byte] = metrics.horizontalAdvance(characters[static_cast<int>(byte)]);
        }
    }
    ascent_ = rawFont_.isValid() ? rawFont_.ascent() : metrics.ascent();
    // The minimum of 1 here and for the line height keeps an odd font from giving a zero size. An
    // average width of 6 makes tabs 48 wide.
    taken.averageCharWidth = std::max(1, QFontMetrics(shown).averageCharWidth());
    taken.tabWidth = 8 * taken.averageCharWidth;
    taken.lineHeight = std::max(1, QFontMetrics(shown).height());
    editor_.SetMetrics(taken);
}

void LineListView::ShowState() {
    editor_.SetViewSize(viewport()->width(), viewport()->height());
    // Setting a range or value can call scrollContentsBy, which would send half-updated bar
    // positions back to the editor as if the user had scrolled.
    showingState_ = true;
    QScrollBar* vertical = verticalScrollBar();
    // The range goes before the value, which Qt cuts to the range: with an old maximum of 40, a
    // first line of 90 set too early would end at 40.
    vertical->setRange(0, ClampToInt(static_cast<double>(editor_.MaxFirstLine())));
    vertical->setPageStep(ClampToInt(static_cast<double>(editor_.VisibleLineCount())));
    vertical->setSingleStep(1);
    vertical->setValue(ClampToInt(static_cast<double>(editor_.FirstVisibleLine())));
    QScrollBar* horizontal = horizontalScrollBar();
    // Rounded up, so that the last fraction of a pixel stays within reach.
    horizontal->setRange(0, ClampToInt(std::ceil(editor_.MaxScrollX())));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(ClampToInt(editor_.Metrics().averageCharWidth));
    horizontal->setValue(ClampToInt(editor_.ScrollX()));
    showingState_ = false;
    viewport()->update();
}

// Closes every key, click and menu command. The form may report the edit back through TextChanged,
// which returns at once while editing_ is set, so the caret the editor has just placed is kept.
void LineListView::Done(bool edited) {
    if (edited) {
        editing_ = true;
        form_.AreaEdited(area_);
        editing_ = false;
    }
    RestartCaretBlink();
    ShowState();
}

// Empty when the caret's line is out of sight. With a height of 13, a top of -13 is out, while -12
// still leaves one row of pixels. The x is floored to fill one whole pixel column: 41.7 becomes
// 41.
QRectF LineListView::CaretRect() const {
    const double top = editor_.LineTop(editor_.Caret().line);
    const double height = editor_.Metrics().lineHeight;
    if (top + height <= 0 || top >= viewport()->height()) return {};
    return QRectF(std::floor(editor_.CaretX()), top, 1, height);
}

// The caret shows at once after each action, so it can be followed while typing. The flash time
// covers a whole cycle, so 1000 ms toggles every 500; zero or less means a steady caret.
void LineListView::RestartCaretBlink() {
    caretShown_ = true;
    const int flashTime = QApplication::cursorFlashTime();
    if (hasFocus() && flashTime > 0) {
        caretBlink_.start(flashTime / 2);
    } else {
        caretBlink_.stop();
    }
}

bool LineListView::event(QEvent* event) {
    // Keys the area uses itself must not be taken by a window shortcut first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent.
        if (IsEditorShortcut(KeyOf(key), ModifiersOf(key))) {
            key->accept();
            return true;
        }
    }
    // A font set after construction arrives here; without this, text would be drawn with the
    // former font's widths.
    if (event->type() == QEvent::FontChange) {
        TakeMetrics();
        ShowState();
    }
    return QAbstractScrollArea::event(event);
}

// Tabs have no glyph; their highlight, if selected, is already filled by paintEvent.
void LineListView::DrawRun(QPainter& painter, const TextEditor::Run& run, double top) const {
    if (run.tab || run.bytes.empty()) return;
    const double baseline = top + ascent_;
    if (!rawFont_.isValid()) {
        painter.drawText(QPointF(run.x, baseline), DecodeCp1251(run.bytes));
        return;
    }
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(run.bytes.size()));
    positions.reserve(static_cast<qsizetype>(run.bytes.size()));
    const TextMetrics& metrics = editor_.Metrics();
    // Steps by the same advances the editor was given, so glyphs and caret agree: from x 10,
    // widths 6 and 7 put three characters at 10, 16 and 23.
    double x = run.x;
    for (const char c : run.bytes) {
        const auto byte = static_cast<unsigned char>(c);
        glyphs.append(glyphs_[byte]);
        positions.append(QPointF(x, baseline));
        x += metrics.advance[byte];
    }
    QGlyphRun glyphRun;
    glyphRun.setRawFont(rawFont_);
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), glyphRun);
}

void LineListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colors = palette();
    const QRectF area = event->rect();
    const double lineHeight = editor_.Metrics().lineHeight;
    // Like an edit control, the selection shows while the area has the focus.
    const bool focused = hasFocus();
    const std::size_t count = editor_.ShownLineCount();
    const std::size_t first = editor_.FirstVisibleLine();
    const std::size_t rows = editor_.RowsInView();
    for (std::size_t line = first; line < count && line < first + rows; ++line) {
        const double top = editor_.LineTop(line);
        if (top + lineHeight <= area.top() || top > area.bottom() + 1) continue;
        editor_.VisitVisibleRuns(line, [&](const TextEditor::Run& run) {
            // Skips runs outside the part to repaint, so a caret blink draws only the runs it
            // touches.
            if (run.x > area.right() + 1 || run.x + run.width < area.left()) return;
            const bool selected = run.selected && focused;
            if (selected) {
                painter.fillRect(QRectF(run.x, top, run.width, lineHeight),
                                 colors.brush(QPalette::Highlight));
            }
            painter.setPen(colors.color(selected ? QPalette::HighlightedText : QPalette::Text));
            DrawRun(painter, run, top);
        });
    }
    // Drawn last, over text and highlight.
    if (focused && caretShown_) {
        const QRectF caret = CaretRect();
        if (!caret.isEmpty()) painter.fillRect(caret, colors.color(QPalette::Text));
    }
}

void LineListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ShowState();
}

// The distances are ignored: the editor takes the bars' absolute positions, and the area is
// repainted rather than shifted.
void LineListView::scrollContentsBy(int, int) {
    if (!showingState_) {
        editor_.ScrollTo(static_cast<std::size_t>(verticalScrollBar()->value()),
                         horizontalScrollBar()->value());
    }
    viewport()->update();
}

void LineListView::keyPressEvent(QKeyEvent* event) {
    Clipboard clipboard;
    // Commands go before typing, so a key the editor takes is never typed as well. What neither
    // takes goes on to the base class.
    const KeyResult result = PressKey(editor_, KeyOf(event), ModifiersOf(event), clipboard);
    if (result.taken) return Done(result.edited);
    if (TypesText(event)) return Done(editor_.Type(EncodeCp1251(event->text())));
    QAbstractScrollArea::keyPressEvent(event);
}

void LineListView::Run(EditCommand command) {
    Clipboard clipboard;
    Done(RunEditCommand(editor_, command, clipboard));
}

void LineListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const QPointF at = event->position();
    editor_.PressAt(at.x(), at.y(), event->modifiers() & Qt::ShiftModifier);
    Done(false);
}

void LineListView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    const QPointF at = event->position();
    if (editor_.DragTo(at.x(), at.y())) {
        // Starting a running timer begins its interval anew, so a steadily moving mouse would hold
        // off every tick.
        if (!dragScroll_.isActive()) dragScroll_.start();
    } else {
        dragScroll_.stop();
    }
    ShowState();
}

void LineListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    editor_.Release();
    dragScroll_.stop();
}

void LineListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const QPointF at = event->position();
    // Qt sends this in place of the second press, so the editor hears of that click only here.
    editor_.DoubleClickAt(at.x(), at.y());
    Done(false);
}

void LineListView::contextMenuEvent(QContextMenuEvent* event) {
    // The selection is painted only with focus, so focus comes first and the user sees what the
    // commands will act on.
    setFocus(Qt::PopupFocusReason);
    const Clipboard clipboard;
    // Opened from the keyboard, the menu hangs below the caret, or at the viewport's top left
    // corner when the caret is out of sight and its rectangle empty.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(CaretRect().bottomLeft().toPoint());
    ExecEditMenu(this, at, editor_.ContextMenu(clipboard.HasText()),
                 [this](EditCommand command) { Run(command); });
}

void LineListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartCaretBlink();
    viewport()->update();
}

// paintEvent leaves out both caret and selection without focus, so the blink would only cause idle
// repaints.
void LineListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretBlink_.stop();
    viewport()->update();
}

void LineListView::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text enters the list; an event with nothing but unfinished composition
    // changes nothing.
    if (!event->commitString().isEmpty()) Done(editor_.Type(EncodeCp1251(event->commitString())));
    event->accept();
}

QVariant LineListView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Only the characters around the caret: its line may hold millions.
    const std::size_t column = editor_.Caret().column;
    // Positions are told relative to this start: column 1000 gives a start of 744 and a position
    // of 256, while column 100 gives 0 and 100.
    const std::size_t from = column > kSurroundingText ? column - kSurroundingText : 0;
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            // The caret's rectangle is in viewport coordinates, but the query is answered in the
            // widget's own.
            return QRectF(viewport()->mapTo(this, CaretRect().topLeft().toPoint()),
                          CaretRect().size());
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
        // The anchor equals the cursor and the selection below is empty, so an input method sees
        // no selection even when there is one.
        case Qt::ImAnchorPosition:
            return static_cast<int>(column - from);
        case Qt::ImSurroundingText:
            return DecodeCp1251(
                editor_.Text().Line(editor_.Caret().line).substr(from, 2 * kSurroundingText));
        case Qt::ImCurrentSelection:
            return QString();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace tally
