#pragma once

#include <QString>

#include "common/line_list.h"

namespace tally {

// The ignore list between its line list and the text of a multi-line widget. The widget's text
// separates lines by "\n" and ends with one exactly when the list ends with a line break, so a
// text shown and taken back unchanged gives the same bytes, the missing final break included.
QString PlainTextFromLines(const LineList& lines);
// Takes the widget's raw text: paragraph and line separators (U+2029, U+2028) count as line
// breaks, and every other character is kept, the no-break space included.
LineList LinesFromPlainText(const QString& text);

}  // namespace tally
