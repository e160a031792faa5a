// The ignore list between its line list and the raw text of a multi-line widget.
#include "common/widgets/plain_text.h"

#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/line_list_lines.h"

namespace tally {
namespace {

using testing::LinesOf;

struct ShownCase {
    // GoogleTest finds this overload by argument-dependent lookup, so it must stay in the
    // namespace of ShownCase. A failing case is then named by its description.
    const char* description;
    std::string bytes;  // the list as loaded
    QString shown;      // the widget's text
};

void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.description; }

class PlainTextShown : public ::testing::TestWithParam<ShownCase> {};

// Each case is checked both ways: the loaded bytes must give the shown text, and the lines taken
// from that text must equal the loaded ones.
TEST_P(PlainTextShown, ShowsTheLinesAndTakesThemBackByteForByte) {
    const ShownCase& c = GetParam();
    const LineList loaded = LineList::FromBytes(c.bytes);
    EXPECT_EQ(PlainTextFromLines(loaded), c.shown);
    const LineList taken = LinesFromPlainText(c.shown);
    EXPECT_EQ(LinesOf(taken), LinesOf(loaded));
    // The lines alone can't tell "Bob\r\nEve" from "Bob\r\nEve\r\n": both are Bob and Eve. Only
    // this flag and the bytes hold the difference.
    EXPECT_EQ(taken.EndsWithBreak(), loaded.EndsWithBreak());
    EXPECT_EQ(taken.Bytes(), loaded.Bytes());
}

// The no-break space case splits its literal because a hex escape takes every hex digit after it:
// "\xA0b" would be one escape, not the byte A0 and a b.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextShown,
    ::testing::Values(
        ShownCase{"lines ending with a break", "Bob\r\nEve\r\n", QStringLiteral("Bob\nEve\n")},
        ShownCase{"a last line without a break", "Bob\r\nEve", QStringLiteral("Bob\nEve")},
        ShownCase{"the empty text", "", QString()},
        ShownCase{"one empty line", "\r\n", QStringLiteral("\n")},
        ShownCase{"empty lines between", "a\r\n\r\n\r\nb", QStringLiteral("a\n\n\nb")},
        ShownCase{"russian in code page 1251", "\xC1\xEE\xE1\r\n",
                  QStringLiteral("\u0411\u043E\u0431\n")},
        ShownCase{"the byte 1251 leaves undefined", "\x98", QString(QChar(0x98))},
        ShownCase{"a no-break space is kept",
                  "a\xA0"
                  "b",
                  QStringLiteral("a\u00A0b")}));

TEST(PlainTextTaken, ParagraphAndLineSeparatorsBreakLines) {
    for (const char16_t separator : {u'\n', u'\u2029', u'\u2028'}) {
        // The closing separator ends the line b and starts no third, empty line.
        const QString text =
            QStringLiteral("a") + QChar(separator) + QStringLiteral("b") + QChar(separator);
        const LineList lines = LinesFromPlainText(text);
        EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{"a", "b"})) << int(separator);
        EXPECT_TRUE(lines.EndsWithBreak()) << int(separator);
    }
}

TEST(PlainTextTaken, EveryByteValueButTheBreaksComesBackUnchanged) {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        // Without CR and LF the remaining 254 bytes, NUL among them, form a single line with no
        // break at its end.
        if (value != '\r' && value != '\n') bytes += static_cast<char>(value);
    }
    const LineList loaded = LineList::FromBytes(bytes);
    // Compared with the original bytes, not with loaded.Bytes(), so a byte lost in loading shows
    // too.
    EXPECT_EQ(LinesFromPlainText(PlainTextFromLines(loaded)).Bytes(), bytes);
}

TEST(PlainTextTaken, ACharacterTheCodePageLacksBecomesAQuestionMark) {
    EXPECT_EQ(LinesFromPlainText(QStringLiteral("a\u4E00b")).Bytes(), "a?b");
}

}  // namespace
}  // namespace tally
