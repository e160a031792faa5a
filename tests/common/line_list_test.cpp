/*
 * Checks how a LineList splits bytes into lines, reads them back, writes them with CR LF and takes
 * edits. The tests go in through FromBytes or Add and come out through Line, LineLength,
 * LongestLine and Bytes, with LinesOf turning a list into plain strings for comparison. Besides
 * its lines a list carries a flag for whether the text ends with a break, and that flag decides
 * the tail of Bytes. Splitting is checked by a table of named cases and by a sweep against a
 * simple splitter.
 */
#include "common/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tally {
namespace {

// Copies each line into a string of its own, so the result stays as it was when the list is edited
// later.
std::vector<std::string> LinesOf(const LineList& list) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.Count(); ++i) lines.emplace_back(list.Line(i));
    return lines;
}

// One text with what must come of it. The lines are given without their breaks, so endsWithBreak
// is needed to tell "a" from "a\r\n": both hold the single line "a".
struct SplitCase {
    const char* description;
    std::string bytes;
    std::vector<std::string> lines;
    bool endsWithBreak;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its description
// instead of by the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.description; }

class LineListSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineListSplitting, SplitsByTheReadingRules) {
    const SplitCase& c = GetParam();
    const LineList list = LineList::FromBytes(c.bytes);
    EXPECT_EQ(LinesOf(list), c.lines);
    EXPECT_EQ(list.EndsWithBreak(), c.endsWithBreak);
    // Worked out from the expected lines and starting at 0, which is also what a list without
    // lines must report.
    std::size_t longest = 0;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.LineLength(i), c.lines[i].size()) << "line " << i;
        longest = std::max(longest, c.lines[i].size());
    }
    EXPECT_EQ(list.LongestLine(), longest);
}

// A block of the splitter is 16 bytes: these put a CR as the last byte of the first block and its
// LF as the first byte of the next.
const std::string kCrAtBlockEnd = std::string(15, 'a') + "\r\nb";
// The CR is byte 31, the last of the second block, and the LF is byte 32, the first of the third.
// The 20 bytes after them end the text at 53 bytes, partway into the fourth block.
const std::string kCrAtSecondBlockEnd = std::string(31, 'c') + "\r\n" + std::string(20, 'd');

// CR LF counts as one break, any other CR or LF as a break of its own: in "a\r\r\nb" the first CR
// ends "a", the CR LF ends an empty line, and "b" follows. A break at the very end adds no line,
// and an empty text has no lines yet counts as ending with a break. The NUL case builds its string
// from counted parts, because a string made from a plain literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineListSplitting,
    ::testing::Values(SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}, true},
                      SplitCase{"lone cr", "a\rb\r", {"a", "b"}, true},
                      SplitCase{"lone lf", "a\nb\n", {"a", "b"}, true},
                      SplitCase{"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, false},
                      SplitCase{"cr cr lf", "a\r\r\nb", {"a", "", "b"}, false},
                      SplitCase{"lf cr", "a\n\rb", {"a", "", "b"}, false},
                      SplitCase{"lf lf", "\n\n", {"", ""}, true},
                      SplitCase{"last line without break", "a\r\nlast", {"a", "last"}, false},
                      SplitCase{"break at the end starts no line", "only\r\n", {"only"}, true},
                      SplitCase{"lone break", "\r\n", {""}, true},
                      SplitCase{"empty text", "", {}, true},
                      SplitCase{"blanks kept", "  a \r\n\tb\t", {"  a ", "\tb\t"}, false},
                      SplitCase{"cr ends one block, lf starts the next",
                                kCrAtBlockEnd,
                                {std::string(15, 'a'), "b"},
                                false},
                      SplitCase{"cr lf across a later block edge",
                                kCrAtSecondBlockEnd,
                                {std::string(31, 'c'), std::string(20, 'd')},
                                false},
                      SplitCase{"cr at block end, next block starts with cr",
                                std::string(15, 'x') + "\r\r" + std::string(15, 'y'),
                                {std::string(15, 'x'), "", std::string(15, 'y')},
                                false},
                      SplitCase{"high bytes and nul",
                                std::string("\xE0\xFF\x98", 3) + std::string(1, '\0') + "\r\nz",
                                {std::string("\xE0\xFF\x98", 3) + std::string(1, '\0'), "z"},
                                false}));

TEST(LineListSplitting, EveryBreakPositionAroundBlockEdgesAgreesWithAPlainSplit) {
    // A straightforward splitter as the reference, over texts whose breaks fall everywhere
    // around the 16-byte blocks.
    auto reference = [](const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Once a final break has moved start to the size of the text the loop ends, so that break
        // adds no empty line.
        while (start < text.size()) {
            std::size_t end = start;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
            lines.push_back(text.substr(start, end - start));
            // Steps from the CR onto its LF so that the pair is passed as one break: in "a\r\nb"
            // end goes from 1 to 2 and the next line starts at 3. The bound also keeps text[end]
            // from being read when the last line has no break.
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
            start = end + 1;
        }
        return lines;
    };
    const char* breaks[] = {"\r\n", "\r", "\n", "\r\r\n", "\n\r"};
    // Moves the first break across the edges at 16 and 32. With first = 15 and "\r\n" the CR is
    // byte 15 and the LF byte 16, and the second break starts at byte 37. The tail of first % 7
    // bytes is empty at 0, 7, 14 and so on, so texts that end in a break are covered too.
    for (std::size_t first = 0; first < 40; ++first) {
        for (const char* lineBreak : breaks) {
            const std::string text = std::string(first, 'a') + lineBreak + std::string(20, 'b') +
                                     lineBreak + std::string(first % 7, 'c');
            EXPECT_EQ(LinesOf(LineList::FromBytes(text)), reference(text))
                << "first line of " << first << " bytes";
        }
    }
}

TEST(LineListReading, ALinePastTheEndReadsEmpty) {
    const LineList list = LineList::FromBytes("a\r\nb");
    // Two lines were read, so 2 is the first index past the end. Such an index is allowed and
    // gives an empty line.
    EXPECT_EQ(list.Line(2), "");
    EXPECT_EQ(list.Line(1000000), "");
    EXPECT_EQ(list.LineLength(5), 0u);
    EXPECT_EQ(LineList().Line(0), "");
}

TEST(LineListReading, LinesLongerThanThePackedLengthReadWhole) {
    // The packed length field holds up to 8 MB; longer lines must still read whole, also as the
    // last line without a break, and the lines after them must stay in place.
    const std::size_t limit = (std::size_t{1} << 23) - 1;
    for (const std::size_t length : {limit - 1, limit, limit + 1, limit + 1000}) {
        const std::string longLine(length, 'L');
        // The long line comes three times, ended by CR LF, by a lone CR and by the end of the
        // text. The short lines between them show whether the splitter found its place again after
        // each one.
        const LineList list =
            LineList::FromBytes("x\r\n" + longLine + "\r\ny\n" + longLine + "\rz\r\n" + longLine);
        ASSERT_EQ(list.Count(), 6u) << length;
        EXPECT_EQ(list.Line(0), "x");
        EXPECT_EQ(list.Line(1).size(), length);
        EXPECT_EQ(list.Line(1), longLine);
        EXPECT_EQ(list.LineLength(1), length);
        EXPECT_EQ(list.Line(2), "y");
        EXPECT_EQ(list.Line(3).size(), length);
        EXPECT_EQ(list.Line(4), "z");
        EXPECT_EQ(list.Line(5).size(), length);
        EXPECT_EQ(list.LineLength(5), length);
        EXPECT_EQ(list.LongestLine(), length);
        EXPECT_FALSE(list.EndsWithBreak());
    }
}

TEST(LineListWriting, JoinsWithCrLfAndEndsWithOneOnlyWhenTheTextHadIt) {
    EXPECT_EQ(LineList::FromBytes("a\nb\rc\r\n").Bytes(), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(LineList::FromBytes("a\nb\rc").Bytes(), "a\r\nb\r\nc");
    // An empty text counts as ending with a break, but without a line there is nothing to write a
    // break after.
    EXPECT_EQ(LineList::FromBytes("").Bytes(), "");
    EXPECT_EQ(LineList::FromBytes("\r\n").Bytes(), "\r\n");

    LineList built;
    built.Add("one");
    built.Add("");
    built.Add("three");
    // A list built from nothing starts with the flag set, and Add leaves it so.
    EXPECT_TRUE(built.EndsWithBreak());
    EXPECT_EQ(built.Bytes(), "one\r\n\r\nthree\r\n");

    // Drops just the break after the last line; the empty line in the middle keeps its own.
    built.SetEndsWithBreak(false);
    EXPECT_EQ(built.Bytes(), "one\r\n\r\nthree");

    std::string out = "prefix|";
    built.AppendBytesTo(out);
    EXPECT_EQ(out, "prefix|one\r\n\r\nthree");
}

TEST(LineListWriting, AddedLinesFollowATemplateWithoutAFinalBreak) {
    LineList page = LineList::FromBytes("<html>\n<table>");
    // The template's last line had no break, so one is written between "<table>" and the new line.
    // The flag stays false, and "</tr>" ends the text bare.
    page.Add("<tr>");
    page.Add("</tr>");
    EXPECT_EQ(page.Bytes(), "<html>\r\n<table>\r\n<tr>\r\n</tr>");

    LineList withBreak = LineList::FromBytes("<html>\n<table>\n");
    withBreak.Add("<tr>");
    withBreak.Add("</tr>");
    EXPECT_EQ(withBreak.Bytes(), "<html>\r\n<table>\r\n<tr>\r\n</tr>\r\n");
}

TEST(LineListWriting, ClearStartsAListThatEndsWithABreak) {
    LineList list = LineList::FromBytes("a\r\nb");
    // The text had no final break. Clear must reset the flag as well as the lines, or the list
    // below would write "c" without its CR LF.
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(list.EndsWithBreak());
    list.Add("c");
    EXPECT_EQ(list.Bytes(), "c\r\n");
}

TEST(LineListEditing, ReplaceInsertAndRemoveChangeOnlyTheirLine) {
    LineList list = LineList::FromBytes("zero\r\none\r\ntwo\r\nthree");
    list.Replace(1, "ONE, much longer than before");
    EXPECT_EQ(LinesOf(list),
              (std::vector<std::string>{"zero", "ONE, much longer than before", "two", "three"}));
    EXPECT_EQ(list.LongestLine(), 28u);

    list.Replace(1, "1");  // an owned line replaced again
    // Each index counts the lines as they stand after the call before: 5 is then the line count,
    // so "end" goes last, and 3 puts "middle" in front of "two".
    list.Insert(0, "first");
    list.Insert(5, "end");
    list.Insert(3, "middle");
    EXPECT_EQ(LinesOf(list),
              (std::vector<std::string>{"first", "zero", "1", "middle", "two", "three", "end"}));
    // The 28-byte line is gone, so the longest length has to come down again, here to "middle".
    EXPECT_EQ(list.LongestLine(), 6u);

    list.Remove(0);
    // The first removal has moved the lines up by one, which makes 2 the index of "middle".
    list.Remove(2);
    list.Remove(list.Count() - 1);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"zero", "1", "two", "three"}));
    EXPECT_EQ(list.LongestLine(), 5u);
    EXPECT_EQ(list.Bytes(), "zero\r\n1\r\ntwo\r\nthree");

    // A line copied from the list itself into it.
    list.Add(list.Line(3));
    list.Replace(0, list.Line(1));
    // Here the line being replaced is also the source of the new text, and it must come through
    // unchanged.
    list.Replace(1, list.Line(1));
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"1", "1", "two", "three", "three"}));
}

TEST(LineListEditing, RemovingEveryLineLeavesAnEmptyText) {
    LineList list = LineList::FromBytes("a\r\nb\r\n");
    list.Add("c");
    while (!list.Empty()) list.Remove(0);
    EXPECT_EQ(list.Bytes(), "");
    EXPECT_EQ(list.LongestLine(), 0u);
}

TEST(LineListCopies, AreIndependentOfTheirSource) {
    LineList source = LineList::FromBytes("a\r\nb\r\nc");
    // Gives the source both lines read from bytes and an added one. The copy then changes one of
    // each kind, so sharing either between the two lists would show.
    source.Add("owned");
    LineList copy = source;
    copy.Replace(0, "A");
    copy.Replace(3, "OWNED");
    copy.Add("more");
    copy.SetEndsWithBreak(true);
    source.Replace(1, "B");
    EXPECT_EQ(LinesOf(source), (std::vector<std::string>{"a", "B", "c", "owned"}));
    // The copy's flag was set above, yet the source still writes no final break.
    EXPECT_EQ(source.Bytes(), "a\r\nB\r\nc\r\nowned");
    EXPECT_EQ(LinesOf(copy), (std::vector<std::string>{"A", "b", "c", "OWNED", "more"}));

    LineList assigned;
    assigned = copy;
    // Emptying the list that was assigned from must leave the assigned one with its five lines.
    copy.Clear();
    EXPECT_EQ(assigned.Count(), 5u);
    EXPECT_EQ(assigned.Line(4), "more");

    LineList moved = std::move(assigned);
    EXPECT_EQ(moved.Line(0), "A");
}

}  // namespace
}  // namespace tally
