#pragma once

#include <QAbstractScrollArea>
#include <QTimer>
#include <cstddef>
#include <string>
#include <string_view>

#include "generator/form.h"

class QTextLayout;

namespace tally {

// A text area of the window drawn straight from the core's line list. A save file of millions
// of lines is never copied into the widget: only the lines in sight are decoded and laid out, at
// each paint, and an edit changes the one or two lines it touches in the core's list.
//
// The area shows the text the list would save: its lines, plus an empty last line after a final
// line break (or for an empty text), on which the caret can stand. Typing there makes it a real
// line; every edit leaves the list in the form a load of the same bytes would give, so a last
// line is empty only when the text ends with a break after it.
class LineListView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    LineListView(GeneratorForm& form, Area area, QWidget* parent = nullptr);

    Area ShownArea() const { return area_; }

    // The core changed the text. Called for every line a run adds, so it only schedules the
    // repaint and the scroll ranges.
    void TextChanged();
    // Brings the scroll ranges and the caret in line with the text now.
    void Refresh();
    // A text loaded whole starts at its top line, with the caret before its first character, as
    // an edit control shows a file it loads.
    void ShowFromTop();

    // What the area shows: lines counted with the empty line after a final break.
    std::size_t ShownLineCount() const;
    QString ShownLine(std::size_t line) const;
    std::size_t FirstVisibleLine() const;
    std::size_t VisibleLineCount() const;
    std::size_t CaretLine() const { return caret_.line; }
    std::size_t CaretColumn() const { return caret_.column; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  private:
    // A place between characters: a shown line and a byte within it (one byte is one character).
    using Position = LineList::Place;

    LineList& Lines() const { return form_.Memo(area_); }
    std::size_t ShownLineLength(std::size_t line) const;
    Position EndOfText() const;
    Position Before(Position at) const;
    Position After(Position at) const;
    Position WordBefore(Position at) const;
    Position WordAfter(Position at) const;
    bool HasSelection() const { return anchor_ != caret_; }
    Position SelectionStart() const { return std::min(anchor_, caret_); }
    Position SelectionEnd() const { return std::max(anchor_, caret_); }

    // The one edit, made by the core: the text from..to becomes text (8-bit).
    void ReplaceText(Position from, Position to, std::string_view text);
    // The keys of keyPressEvent by kind; each says whether it took the key.
    bool ClipboardKey(QKeyEvent* event);
    bool NavigationKey(QKeyEvent* event);
    bool EditingKey(QKeyEvent* event);

    void InsertTyped(const QString& text);
    void DeleteSelection();
    void CopySelection() const;
    void Paste();
    void Edited();

    void MoveCaret(Position to, bool select);
    void MoveVertically(std::ptrdiff_t lines, bool select);
    void ClampToText();
    void UpdateScrollRanges();
    void EnsureCaretVisible();
    void RestartCaretBlink();

    int LineHeight() const;
    int AverageCharWidth() const;
    void LayOut(QTextLayout& layout, std::size_t line) const;
    qreal CaretX(Position at) const;
    Position PositionAt(QPoint point) const;

    GeneratorForm& form_;
    const Area area_;
    Position caret_;
    Position anchor_;
    qreal preferredX_ = -1;       // kept across vertical moves, as edit controls do
    std::size_t widestLine_ = 0;  // in characters; grows with edits, measured again on loads
    bool editing_ = false;
    bool refreshQueued_ = false;
    bool caretShown_ = true;
    QTimer caretBlink_;
};

}  // namespace tally
