/*
 * Converts between a list of 1251 lines and one Unicode text, carrying the final line break across
 * as a flag of the list.
 */
#include "common/widgets/plain_text.h"

#include "common/widgets/text_codec.h"

namespace tally {

QString PlainTextFromLines(const LineList& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        bytes.append(lines.Line(i));
        // Lines a and b give "a\nb", or "a\nb\n" when the list ends with a break.
        if (i + 1 < lines.Count() || lines.EndsWithBreak()) bytes.push_back('\n');
    }
    return DecodeCp1251(bytes);
}

LineList LinesFromPlainText(const QString& text) {
    LineList lines;
    if (text.isEmpty()) return lines;
    qsizetype start = 0;
    // Runs one step past the last unit, so that the end of the text closes the last line.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end) {
            const char16_t unit = text.at(i).unicode();
            if (unit != u'\n' && unit != u'\u2029' && unit != u'\u2028') continue;
        }
        // "a\n" gives one line, "a\n\n" two, the second empty.
        if (end && start == text.size()) break;  // a final break starts no further line
        lines.Add(EncodeCp1251(text.mid(start, i - start)));
        start = i + 1;
    }
    const char16_t last = text.back().unicode();
    lines.SetEndsWithBreak(last == u'\n' || last == u'\u2029' || last == u'\u2028');
    return lines;
}

}  // namespace tally
