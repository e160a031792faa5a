/*
 * Joins a Qt scroll area to a TextEditor, which keeps the caret, the selection and the scroll
 * position. Key, press and double-click handlers turn events into editor calls and end in Done,
 * which reports an edit to the owner and goes on to ShowState; that copies the editor's state to
 * the scroll bars and asks for a repaint. The bars answer through scrollContentsBy and the owner
 * may answer through TextChanged, so showingState_ and editing_ mark such echoes to keep them from
 * being taken for new input.
 */
#include "common/qt/text_area.h"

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
#include <cmath>
#include <optional>

#include "common/base/cp1251.h"
#include "common/editor/editor_keys.h"
#include "common/qt/edit_menu.h"
#include "common/qt/text_codec.h"

namespace tally {

namespace {

// Above this, the clipboard lets go of its former text before the new one is made, so that two
// copies of a large text are never held at once.
constexpr std::size_t kLargeCopy = std::size_t{1} << 20;
// The characters around the caret an input method is told of.
constexpr std::size_t kSurroundingText = 256;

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
        default:
            // Keys without a name of their own share Other; what they type is read from the
            // event's text.
            return EditorKey::Other;
    }
}

KeyModifiers ModifiersOf(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return {(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
            (modifiers & Qt::AltModifier) != 0};
}

bool TypesText(const QKeyEvent* event) {
    const QString text = event->text();
    // Needed because all_of is true for an empty range, which would make a bare Shift press count
    // as typing.
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(),
                       [event](QChar c) { return TypesText(c.unicode(), ModifiersOf(event)); });
}

// The system's clipboard in Unicode text.
class Clipboard : public EditorClipboard {
  public:
    bool HasText() const override {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    }

    void Put(const TextEditor& editor) override {
        // Measured first so that the string is allocated once. Both calls must use the same line
        // break, since the text starts uninitialized and has to be filled exactly.
        const std::size_t size = SelectionUtf16Size(editor, "\n");
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (size > kLargeCopy) clipboard->clear();
        QString text(static_cast<qsizetype>(size), Qt::Uninitialized);
        WriteSelectionUtf16(editor, "\n", Utf16Units(text));
        clipboard->setText(text);
    }

    std::optional<LineList> Take() override {
        return LinesFromUtf16(Utf16View(QGuiApplication::clipboard()->text()));
    }
};

}  // namespace

TextArea::TextArea(LineList& text, std::function<void()> edited, QWidget* parent)
    : QAbstractScrollArea(parent), editor_(text), edited_(std::move(edited)) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // Each tick asks for a repaint of the caret's box alone, not of the whole text.
    connect(&caretBlink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        viewport()->update(CaretRect().toAlignedRect());
    });
    dragScroll_.setInterval(TextEditor::kDragScrollIntervalMs);
    connect(&dragScroll_, &QTimer::timeout, this, [this] {
        // A step that returns false ends the scrolling; mouseMoveEvent starts the timer again when
        // a drag calls for it.
        if (!editor_.DragScrollStep()) dragScroll_.stop();
        ShowState();
    });
    // Comes before Refresh, so the editor knows the character widths when it is asked for the
    // scroll ranges.
    TakeMetrics();
    Refresh();
}

QString TextArea::ShownLine(std::size_t line) const {
    return DecodeCp1251(editor_.Text().Line(line));
}

void TextArea::TextChanged() {
    if (editing_) return;  // our own edit already set the caret and the ranges
    editor_.TextReplaced();
    viewport()->update();
    // However many changes arrive before the event loop runs, one Refresh is queued for them all.
    // With this as the context object, the call is dropped if the area is destroyed first.
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before Refresh, so that a change from here on queues a new one.
            refreshQueued_ = false;
            Refresh();
        },
        Qt::QueuedConnection);
}

void TextArea::Refresh() {
    editor_.SetViewSize(viewport()->width(), viewport()->height());
    ShowState();
}

void TextArea::SetWrapping(bool wrapping) {
    editor_.SetWrapping(wrapping);
    // Done before Refresh, because showing or hiding the bar can change the viewport height that
    // is passed to the editor.
    setHorizontalScrollBarPolicy(wrapping ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    Refresh();
}

void TextArea::ShowFromTop() {
    editor_.TextLoaded();
    ShowState();
}

void TextArea::TakeMetrics() {
    // Glyphs are placed one by one where the core puts each character, so the font's own
    // kerning and ligatures, which would move them, are not used.
    QFont shown = font();
    shown.setKerning(false);
    shown.setStyleStrategy(QFont::PreferNoShaping);
    rawFont_ = QRawFont::fromFont(shown, QFontDatabase::Cyrillic);
    const QFontMetricsF metrics(shown);
    TextMetrics taken;
    QString characters(256, Qt::Uninitialized);
    // Character number b is the Unicode form of byte b, so glyphs_ and the advances can be looked
    // up directly by a byte of the text.
    for (int byte = 0; byte < 256; ++byte) {
        characters[byte] = QChar(Cp1251ToUnicode(static_cast<unsigned char>(byte)));
    }
    if (rawFont_.isValid()) {
        const QList<quint32> glyphs = rawFont_.glyphIndexesForString(characters);
        // Any other count would break the match between index and byte. The raw font is then
        // replaced by an invalid one, which sends both the measuring below and DrawRun to ordinary
        // text drawing.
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
    if (!rawFont_.isValid()) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            taken.advance[byte] = metrics.horizontalAdvance(characters[static_cast<int>(byte)]);
        }
    }
    ascent_ = rawFont_.isValid() ? rawFont_.ascent() : metrics.ascent();
    // Held at 1 or more, so tabs and lines keep a size even if the font reports none. An average
    // width of 7 gives tabs of 56.
    taken.averageCharWidth = std::max(1, QFontMetrics(shown).averageCharWidth());
    taken.tabWidth = 8 * taken.averageCharWidth;
    taken.lineHeight = std::max(1, QFontMetrics(shown).height());
    editor_.SetMetrics(taken);
}

void TextArea::ShowState() {
    editor_.SetViewSize(viewport()->width(), viewport()->height());
    // setRange and setValue can call scrollContentsBy. If a bar stands at 500 and the new maximum
    // is 300, setRange first pulls it to 300, and without the flag that passing value would scroll
    // the editor.
    showingState_ = true;
    const auto show = [](QScrollBar* bar, const TextEditor::ScrollBar& state) {
        // The range goes first because setValue clamps to it.
        bar->setRange(0, state.maximum);
        bar->setPageStep(state.page);
        bar->setSingleStep(state.step);
        bar->setValue(state.position);
    };
    show(verticalScrollBar(), editor_.VerticalBar());
    show(horizontalScrollBar(), editor_.HorizontalBar());
    showingState_ = false;
    viewport()->update();
}

void TextArea::Done(bool edited) {
    if (edited && edited_) {
        // The owner's callback may call TextChanged on this same area, which returns at once while
        // the flag is set.
        editing_ = true;
        edited_();
        editing_ = false;
    }
    RestartCaretBlink();
    ShowState();
}

QRectF TextArea::CaretRect() const {
    const std::optional<TextEditor::Box> box = editor_.CaretBox();
    // Without a caret box the rectangle is empty, and paintEvent draws nothing for it.
    return box ? QRectF(box->x, box->top, box->width, box->height) : QRectF();
}

void TextArea::RestartCaretBlink() {
    caretShown_ = true;
    // The flash time covers one showing and one hiding, so the timer runs at half of it: 1000 ms
    // gives a change every 500. At zero or below the caret stays on without blinking.
    const int flashTime = QApplication::cursorFlashTime();
    if (hasFocus() && flashTime > 0) {
        caretBlink_.start(flashTime / 2);
    } else {
        caretBlink_.stop();
    }
}

bool TextArea::event(QEvent* event) {
    // Keys the area uses itself must not be taken by a window shortcut first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEditorShortcut(KeyOf(key), ModifiersOf(key))) {
            // Accepting the override makes Qt deliver the key as an ordinary press, which then
            // reaches keyPressEvent.
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FontChange) {
        TakeMetrics();
        ShowState();
    }
    return QAbstractScrollArea::event(event);
}

void TextArea::DrawRun(QPainter& painter, const TextEditor::Run& run, double top) const {
    // A tab takes up width but has no glyph; its selection background is filled by paintEvent.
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
    // The same widths the editor was given, so glyphs stand where it places the caret and the
    // selection. From x = 10, with widths 6 and 4, three glyphs stand at 10, 16 and 20.
    const TextMetrics& metrics = editor_.Metrics();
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
    // The positions are already viewport coordinates, hence the zero origin.
    painter.drawGlyphRun(QPointF(0, 0), glyphRun);
}

void TextArea::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colors = palette();
    const QRectF area = event->rect();
    const double lineHeight = editor_.Metrics().lineHeight;
    // Like an edit control, the selection shows while the area has the focus.
    const bool focused = hasFocus();
    editor_.VisitRunsInView([&](double top, const TextEditor::Run& run) {
        // A blink asks for the caret's box alone, so runs outside the requested area are skipped.
        // The extra pixel errs on the side of drawing.
        if (top + lineHeight <= area.top() || top > area.bottom() + 1) return;
        if (run.x > area.right() + 1 || run.x + run.width < area.left()) return;
        const bool selected = run.selected && focused;
        if (selected) {
            painter.fillRect(QRectF(run.x, top, run.width, lineHeight),
                             colors.brush(QPalette::Highlight));
        }
        painter.setPen(colors.color(selected ? QPalette::HighlightedText : QPalette::Text));
        DrawRun(painter, run, top);
    });
    // Drawn after the runs, so a selection background cannot cover it.
    if (focused && caretShown_) {
        const QRectF caret = CaretRect();
        if (!caret.isEmpty()) painter.fillRect(caret, colors.color(QPalette::Text));
    }
}

void TextArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ShowState();
}

// The distances are not used: the editor holds the position and the viewport is redrawn whole
// instead of being shifted. ShowState gives the bars a minimum of 0, so the cast never meets a
// negative value.
void TextArea::scrollContentsBy(int, int) {
    if (!showingState_) {
        editor_.ScrollTo(static_cast<std::size_t>(verticalScrollBar()->value()),
                         horizontalScrollBar()->value());
    }
    viewport()->update();
}

void TextArea::keyPressEvent(QKeyEvent* event) {
    Clipboard clipboard;
    // Editor keys are tried before typed text because some, such as Return, carry text as well.
    // What neither step takes goes to the base class.
    const KeyResult result = PressKey(editor_, KeyOf(event), ModifiersOf(event), clipboard);
    if (result.taken) return Done(result.edited);
    if (TypesText(event)) return Done(editor_.Type(EncodeCp1251(event->text())));
    QAbstractScrollArea::keyPressEvent(event);
}

void TextArea::Run(EditCommand command) {
    Clipboard clipboard;
    Done(RunEditCommand(editor_, command, clipboard));
}

void TextArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const QPointF at = event->position();
    editor_.PressAt(at.x(), at.y(), event->modifiers() & Qt::ShiftModifier);
    // Nothing was edited, but Done still makes the caret visible at its new place and restarts its
    // blinking.
    Done(false);
}

void TextArea::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    const QPointF at = event->position();
    if (editor_.DragTo(at.x(), at.y())) {
        // Starting a running timer begins its interval anew, so without this test a steadily
        // moving pointer would keep putting off the next scroll step.
        if (!dragScroll_.isActive()) dragScroll_.start();
    } else {
        dragScroll_.stop();
    }
    ShowState();
}

void TextArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    editor_.Release();
    dragScroll_.stop();
}

void TextArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const QPointF at = event->position();
    editor_.DoubleClickAt(at.x(), at.y());
    Done(false);
}

void TextArea::contextMenuEvent(QContextMenuEvent* event) {
    setFocus(Qt::PopupFocusReason);
    const Clipboard clipboard;
    const TextEditor::Point caret = editor_.CaretMenuPoint();
    // A menu opened from the keyboard has no pointer position to go by, so it opens at the caret,
    // mapped to the screen coordinates that exec expects.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(QPointF(caret.x, caret.y).toPoint());
    ExecEditMenu(this, at, editor_.ContextMenu(clipboard.HasText()),
                 [this](EditCommand command) { Run(command); });
}

void TextArea::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartCaretBlink();
    viewport()->update();
}

void TextArea::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The caret need not be hidden here, since paintEvent draws it only with the focus.
    caretBlink_.stop();
    viewport()->update();
}

void TextArea::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text enters the list; a composition still in progress leaves it unchanged.
    if (!event->commitString().isEmpty()) Done(editor_.Type(EncodeCp1251(event->commitString())));
    event->accept();
}

QVariant TextArea::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Only the characters around the caret: its line may hold millions.
    const std::size_t column = editor_.Caret().column;
    // Positions are counted from the start of the excerpt, not of the line. A caret at column 1000
    // gives from = 744, a reported position of 256 and an excerpt of up to 512 characters.
    const std::size_t from = column > kSurroundingText ? column - kSurroundingText : 0;
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            // CaretRect is in viewport coordinates, while the query is answered in those of the
            // whole widget.
            return QRectF(viewport()->mapTo(this, CaretRect().topLeft().toPoint()),
                          CaretRect().size());
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
            // Cursor and anchor are the same and the selection below is empty, so an input method
            // is told of no selection even when there is one.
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
