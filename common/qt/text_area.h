#pragma once

#include <QAbstractScrollArea>
#include <QRawFont>
#include <QTimer>
#include <array>
#include <cstddef>
#include <functional>

#include "common/editor/text_editor.h"
#include "common/text/line_list.h"

namespace tally {

// The text area of the Qt windows, twin of the Windows one (common/win32/text_area.h), with the
// same constructor: paints what the editor core (common/editor/text_editor.h) says of a line list
// held elsewhere and turns keys, the mouse and the context menu into its calls. A save file of
// millions of lines is never copied into the widget: only the characters in sight are drawn, each
// where the core places it, and an edit changes the lines it touches in the list.
//
// The area shows the text the list would save: its lines, plus an empty last line after a final
// line break (or for an empty text), on which the caret can stand.
class TextArea : public QAbstractScrollArea {
    Q_OBJECT
  public:
    // edited is called after every change the operator makes to the text.
    TextArea(LineList& text, std::function<void()> edited, QWidget* parent = nullptr);

    TextEditor& Editor() { return editor_; }
    // Long lines go on in the rows below instead of scrolling sideways
    // (common/editor/text_editor.h).
    void SetWrapping(bool wrapping);

    // Whoever holds the text changed it: the area's history starts anew. Called for every line a
    // run adds, so it only schedules the repaint and the scroll ranges.
    void TextChanged();
    // Brings the scroll ranges and the caret in line with the text now.
    void Refresh();
    // A text loaded whole starts a new history and shows from its top line, with the caret before
    // its first character, as an edit control shows a file it loads.
    void ShowFromTop();

    // What the area shows: lines counted with the empty line after a final break.
    std::size_t ShownLineCount() const { return editor_.ShownLineCount(); }
    QString ShownLine(std::size_t line) const;
    std::size_t FirstVisibleLine() const { return editor_.FirstVisibleLine(); }
    std::size_t VisibleLineCount() const { return editor_.VisibleLineCount(); }
    std::size_t CaretLine() const { return editor_.Caret().line; }
    std::size_t CaretColumn() const { return editor_.Caret().column; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  private:
    void Run(EditCommand command);
    // After a call of the core: tells whoever holds the text when it changed, then shows the
    // core's state.
    void Done(bool edited);
    void ShowState();
    void TakeMetrics();
    QRectF CaretRect() const;  // empty when out of sight
    void RestartCaretBlink();
    void DrawRun(QPainter& painter, const TextEditor::Run& run, double top) const;

    TextEditor editor_;
    std::function<void()> edited_;
    QRawFont rawFont_;
    std::array<quint32, 256> glyphs_{};
    double ascent_ = 0;
    bool editing_ = false;
    bool refreshQueued_ = false;
    bool showingState_ = false;
    bool caretShown_ = true;
    QTimer caretBlink_;
    QTimer dragScroll_;
};

}  // namespace tally
