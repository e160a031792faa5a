/*
 * Checks LineList, a text held as lines, from loading through reading and editing to writing it
 * back. Bytes enter through FromBytes, where CR, LF and CR LF each end a line, and leave through
 * Bytes, which writes CR LF. Most edits are judged against an independent result: a load of the
 * bytes edited as a plain string, or a vector of strings given the same changes. A Place is a
 * zero-based line and column, and a range stops just before its second place. The undo tests feed
 * the lines one ReplaceRange removed into the next call.
 */
#include "common/text/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/line_list_lines.h"

namespace tally {
namespace {

// Which edit of which text a failed check is about.
std::string EditTrace(const std::string& bytes, LineList::Place from, LineList::Place to,
                      const std::string& text) {
    // PrintToString quotes the text and escapes its control bytes, so a CR or LF shows in the
    // failure message instead of breaking it up.
    return ::testing::PrintToString(bytes) + " from " + std::to_string(from.line) + ":" +
           std::to_string(from.column) + " to " + std::to_string(to.line) + ":" +
           std::to_string(to.column) + " with " + ::testing::PrintToString(text);
}

using testing::LinesOf;

// The expected lines carry no break bytes. Whether the last line had a break is kept apart,
// because "a" and "a\r\n" give the same single line; the empty text has no lines and still counts
// as ending with a break.
struct SplitCase {
    const char* description;
    std::string bytes;
    std::vector<std::string> lines;
    bool endsWithBreak;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.description; }

class LineListSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineListSplitting, SplitsByTheReadingRules) {
    const SplitCase& c = GetParam();
    const LineList list = LineList::FromBytes(c.bytes);
    EXPECT_EQ(LinesOf(list), c.lines);
    EXPECT_EQ(list.EndsWithBreak(), c.endsWithBreak);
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
// The same split one block later: 31 letters fill bytes 0 to 30, the CR is byte 31, the last of
// the second block, and the LF is byte 32, the first of the third.
const std::string kCrAtSecondBlockEnd = std::string(31, 'c') + "\r\n" + std::string(20, 'd');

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
        while (start < text.size()) {
            std::size_t end = start;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
            lines.push_back(text.substr(start, end - start));
            // Steps over the CR of a CR LF pair so that the two end one line. A break at the very
            // end leaves start equal to the size, which stops the loop without adding an empty
            // last line.
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
            start = end + 1;
        }
        return lines;
    };
    const char* breaks[] = {"\r\n", "\r", "\n", "\r\r\n", "\n\r"};
    // Growing the first line from 0 to 39 bytes moves the first break through every offset of a
    // 16-byte block. The second break follows 20 bytes later, and when first is a multiple of 7
    // nothing follows it, so texts that end with a break are covered too.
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
    EXPECT_EQ(LineList::FromBytes("").Bytes(), "");
    // A lone break is one empty line with a break, so it must not come out as the empty text,
    // which has no lines.
    EXPECT_EQ(LineList::FromBytes("\r\n").Bytes(), "\r\n");

    LineList built;
    built.Add("one");
    built.Add("");
    built.Add("three");
    // A list built from nothing starts out as ending with a break, so each added line is written
    // with CR LF after it until SetEndsWithBreak turns the last one off.
    EXPECT_TRUE(built.EndsWithBreak());
    EXPECT_EQ(built.Bytes(), "one\r\n\r\nthree\r\n");

    built.SetEndsWithBreak(false);
    EXPECT_EQ(built.Bytes(), "one\r\n\r\nthree");

    std::string out = "prefix|";
    built.AppendBytesTo(out);
    EXPECT_EQ(out, "prefix|one\r\n\r\nthree");
}

TEST(LineListWriting, AddedLinesFollowATemplateWithoutAFinalBreak) {
    LineList page = LineList::FromBytes("<html>\n<table>");
    // The loaded text had no final break. The line that used to be last now gets one, since
    // another follows it, and the lack of a break passes on to the new last line.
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
    // The loaded text did not end with a break, so Clear has to reset that state as well as drop
    // the lines; otherwise the "c" added below would be written without CR LF.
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
    list.Insert(0, "first");
    // The list has five lines at this point, so index 5 equals the count and the insert appends.
    // The insert at 3 then pushes "two" and everything after it one line down.
    list.Insert(5, "end");
    list.Insert(3, "middle");
    EXPECT_EQ(LinesOf(list),
              (std::vector<std::string>{"first", "zero", "1", "middle", "two", "three", "end"}));
    EXPECT_EQ(list.LongestLine(), 6u);

    list.Remove(0);
    list.Remove(2);
    list.Remove(list.Count() - 1);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"zero", "1", "two", "three"}));
    // The longest length must also shrink when its line goes: it was 28 for the replaced line, 6
    // for "middle", and is now 5 for "three".
    EXPECT_EQ(list.LongestLine(), 5u);
    EXPECT_EQ(list.Bytes(), "zero\r\n1\r\ntwo\r\nthree");

    // A line copied from the list itself into it.
    list.Add(list.Line(3));
    // The argument is text held by the list being changed, and in the next call it is the very
    // line being replaced. Replace must therefore not give up the old text before it is done with
    // the new.
    list.Replace(0, list.Line(1));
    list.Replace(1, list.Line(1));
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"1", "1", "two", "three", "three"}));
}

TEST(LineListEditing, RemovingEveryLineLeavesAnEmptyText) {
    LineList list = LineList::FromBytes("a\r\nb\r\n");
    list.Add("c");
    while (!list.Empty()) list.Remove(0);
    // With no lines left nothing is written, not even a break, although the loaded text ended with
    // one.
    EXPECT_EQ(list.Bytes(), "");
    EXPECT_EQ(list.LongestLine(), 0u);
}

// The byte offset of a place in the text a list writes.
std::size_t OffsetOf(const LineList& list, LineList::Place place) {
    std::size_t offset = 0;
    // Each earlier line counts its length plus 2 for the CR LF that Bytes writes, whatever break
    // was loaded. For "ab\r\ncd" the place 1:1 is 2 + 2 + 1 = 5. The offset therefore fits the
    // list's Bytes, and fits the loaded bytes only where these use CR LF throughout.
    for (std::size_t line = 0; line < place.line; ++line) offset += list.LineLength(line) + 2;
    return offset + place.column;
}

// The edit done on the bytes: what a load of the edited text gives is what the edit must leave.
LineList EditedByLoading(const LineList& list, LineList::Place from, LineList::Place to,
                         const std::string& text) {
    const std::string bytes = list.Bytes();
    // substr throws when it starts past the end, hence the min; a too large count in the first
    // substr is cut off by itself. Places never fall between a CR and its LF, so a CR that ends
    // the inserted text cannot pair up with an LF from the text after it.
    return LineList::FromBytes(bytes.substr(0, OffsetOf(list, from)) + text +
                               bytes.substr(std::min(bytes.size(), OffsetOf(list, to))));
}

void ExpectSameText(const LineList& edited, const LineList& loaded) {
    EXPECT_EQ(LinesOf(edited), LinesOf(loaded));
    EXPECT_EQ(edited.EndsWithBreak(), loaded.EndsWithBreak());
    EXPECT_EQ(edited.Bytes(), loaded.Bytes());
    // The longest length is compared too, because an edit can leave the lines right and this
    // number stale.
    EXPECT_EQ(edited.LongestLine(), loaded.LongestLine());
}

// The size of text with each of its line breaks written as CR LF.
std::size_t CrLfSize(const std::string& text) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips to the LF of a pair, which then counts 2 for both bytes. "x\r\ny" gives 1 + 2 + 1
        // = 4, while "\n\r" is two breaks and gives 4 as well.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        size += text[i] == '\r' || text[i] == '\n' ? 2 : 1;
    }
    return size;
}

// The places from and to refer to the text before the edit, while end refers to the text after it.
// Inserting "1\r2\n3" at 0:1 of "ab" leaves the lines a1, 2 and 3b, so end is 2:1, between the 3
// and the b.
struct RangeCase {
    const char* description;
    std::string bytes;
    LineList::Place from;
    LineList::Place to;
    std::string text;
    LineList::Place end;  // the place after the inserted text
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.description; }

class LineListRangeReplace : public ::testing::TestWithParam<RangeCase> {};

TEST_P(LineListRangeReplace, LeavesTheListALoadOfTheEditedBytesWouldGive) {
    const RangeCase& c = GetParam();
    LineList list = LineList::FromBytes(c.bytes);
    // Has to come before the edit, since it reads the list's bytes and line lengths as they were.
    const LineList loaded = EditedByLoading(list, c.from, c.to, c.text);
    EXPECT_EQ(list.ReplaceRange(c.from, c.to, c.text), c.end);
    ExpectSameText(list, loaded);
}

std::string ManyLines(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
}

// A place on the line after a final break is valid: in "a\r\n" it is 1:0, and typing there creates
// a real line. The two large cases change most of the list at once. Deleting from 1:2 to 39:3
// joins "li" and "e 39" and leaves two lines; pasting 40 lines between "a" and "d" gives 41, with
// the end at 40:0 before the "d".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineListRangeReplace,
    ::testing::Values(
        RangeCase{"typing on the line after a final break makes it real",
                  "a\r\n",
                  {1, 0},
                  {1, 0},
                  "x",
                  {1, 1}},
        RangeCase{"a break typed at the end of a last line becomes a final break",
                  "a\r\nb",
                  {1, 1},
                  {1, 1},
                  "\r\n",
                  {2, 0}},
        RangeCase{"a break typed after a final break adds an empty line",
                  "a\r\n",
                  {1, 0},
                  {1, 0},
                  "\n",
                  {2, 0}},
        RangeCase{"deleting the final break leaves the last line without one",
                  "a\r\n",
                  {0, 1},
                  {1, 0},
                  "",
                  {0, 1}},
        RangeCase{"deleting the break before a last line joins them",
                  "ab\r\ncd",
                  {0, 2},
                  {1, 0},
                  "",
                  {0, 2}},
        RangeCase{"a break typed inside a line splits it", "abcd", {0, 2}, {0, 2}, "\r\n", {1, 0}},
        RangeCase{"typing into an empty text", "", {0, 0}, {0, 0}, "xy\r\n", {1, 0}},
        RangeCase{
            "deleting everything leaves the empty text", "a\r\nb\r\n", {0, 0}, {2, 0}, "", {0, 0}},
        RangeCase{"text replaces a selection across lines",
                  "abc\r\nabc\r\n",
                  {0, 1},
                  {1, 1},
                  "X",
                  {0, 2}},
        RangeCase{
            "lone CR and LF in the text break lines too", "ab", {0, 1}, {0, 1}, "1\r2\n3", {2, 1}},
        RangeCase{"a CR at the end of the text before a line's end",
                  "ab\r\ncd",
                  {0, 2},
                  {0, 2},
                  "\r",
                  {1, 0}},
        RangeCase{"bytes of every value are kept",
                  "a",
                  {0, 1},
                  {0, 1},
                  std::string("\0\x98\xFF", 3),
                  {0, 4}},
        RangeCase{"deleting most of many lines rebuilds the list",
                  ManyLines(40),
                  {1, 2},
                  {39, 3},
                  "",
                  {1, 2}},
        RangeCase{"pasting many lines into a short text rebuilds the list",
                  "ab\r\ncd",
                  {0, 1},
                  {1, 1},
                  ManyLines(40),
                  {40, 0}}));

TEST(LineListRangeReplace, EveryRangeOfSmallTextsAgreesWithLoadingTheEditedBytes) {
    const std::string texts[] = {"",        "a", "\r\n", "a\r\n", "ab\r\ncd", "ab\r\n\r\ncd\r\n",
                                 "\r\n\r\n"};
    const std::string inserted[] = {"", "x", "\r\n", "\r", "\n", "x\r\ny", "\r\nx\r\n", "\n\r"};
    for (const std::string& bytes : texts) {
        const LineList original = LineList::FromBytes(bytes);
        // Every place of the text as an editor shows it, in order.
        std::vector<LineList::Place> places;
        // An editor shows an empty line after a final break, and one for the empty text. Its
        // length reads as 0, so it adds just column 0: "a\r\n" has the places 0:0, 0:1 and 1:0.
        const bool emptyLineShown = original.Empty() || original.EndsWithBreak();
        const std::size_t shownLines = original.Count() + (emptyLineShown ? 1 : 0);
        for (std::size_t line = 0; line < shownLines; ++line) {
            for (std::size_t column = 0; column <= original.LineLength(line); ++column) {
                places.push_back({line, column});
            }
        }
        for (std::size_t f = 0; f < places.size(); ++f) {
            // Starting at f keeps the range in order and includes the empty range, which is a
            // plain insertion.
            for (std::size_t t = f; t < places.size(); ++t) {
                for (const std::string& text : inserted) {
                    SCOPED_TRACE(EditTrace(bytes, places[f], places[t], text));
                    LineList list = original;
                    const LineList loaded = EditedByLoading(original, places[f], places[t], text);
                    const LineList::Place end = list.ReplaceRange(places[f], places[t], text);
                    ExpectSameText(list, loaded);
                    // The end must lie after exactly the inserted text, with its breaks counted as
                    // CR LF. With "\n\r" put at 0:1 of "ab\r\ncd" the end is 2:0, at offset 3 + 2
                    // = 5, which is the start 1 plus 4.
                    EXPECT_EQ(OffsetOf(list, end), OffsetOf(original, places[f]) + CrLfSize(text));
                }
            }
        }
    }
}

// A loaded text of many blocks of lines, edited at random places (block edges among them) by every
// kind of edit, read back line by line and whole after each step, against a plain vector.
TEST(LineListEditing, ManyEditsAcrossBlocksActAsOnAVector) {
    std::vector<std::string> model;
    std::string bytes;
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    for (std::size_t i = 0; i < 1000; ++i) {
        // The number makes each line unique and never empty. A misplaced line therefore shows up,
        // and a CR that ends one line cannot meet the LF of an empty next one and merge with it.
        model.push_back(std::string(i % 37, static_cast<char>('a' + i % 26)) + std::to_string(i));
        bytes += model.back() + breaks[i % 3];
    }
    LineList list = LineList::FromBytes(bytes);
    // Before any edit the list can still give the loaded bytes as they came, mixed breaks
    // included. After the edits below LoadedBytes has no value.
    ASSERT_EQ(list.LoadedBytes(), std::optional<std::string_view>(bytes));
    ASSERT_EQ(LinesOf(list), model);

    std::uint32_t seed = 12345;
    const auto next = [&seed](std::size_t below) {
        // A linear congruential generator with a fixed seed, so a failure can be repeated.
        // Unsigned overflow wraps by definition. The low bits of such a generator repeat quickly,
        // so the 8 lowest are dropped before the remainder is taken.
        seed = seed * 1664525u + 1013904223u;
        return below == 0 ? std::size_t{0} : (seed >> 8) % below;
    };
    for (int step = 0; step < 600; ++step) {
        // Places near block edges as often as anywhere else.
        const std::size_t edge = next(model.size() / 64 + 1) * 64 + next(3) - 1;
        const std::size_t at = std::min(next(2) == 0 ? next(model.size() + 1) : edge, model.size());
        const std::string text = "edit" + std::to_string(step) + std::string(next(50), 'x');
        switch (next(5)) {
            case 0:
                list.Add(text);
                model.push_back(text);
                break;
            case 1:
                // The place just past the last line is fine for an insert but has no line to
                // replace or remove. Here continue goes on to the next step of the outer loop;
                // neither list nor model has changed, so there is nothing to check.
                if (at == model.size()) continue;
                list.Replace(at, text);
                model[at] = text;
                break;
            case 2:
                list.Insert(at, text);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), text);
                break;
            case 3:
                if (at == model.size()) continue;
                list.Remove(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default: {
                // Lines at..at+span become two lines.
                const std::size_t span = std::min(next(8), model.size() - at);
                if (at + span >= model.size()) continue;
                // No line in the model is ever empty, so column 1 exists and cut is 1 or 2, which
                // keeps the range in order even when span is 0. A line "abc12" edited alone
                // becomes "a" + text and text + "c12".
                const std::size_t cut = std::min<std::size_t>(2, model[at + span].size());
                list.ReplaceRange({at, 1}, {at + span, cut}, text + "\r\n" + text);
                // Both pieces are copied out first, because the erase below destroys the strings
                // they come from.
                const std::string head = model[at].substr(0, 1);
                const std::string tail = model[at + span].substr(cut);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                            model.begin() + static_cast<std::ptrdiff_t>(at + span + 1));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at),
                             {head + text, text + tail});
                break;
            }
        }
        ASSERT_EQ(list.Count(), model.size()) << "step " << step;
        // Looks at the edited place and its neighbour, where a wrong shift shows first, then at
        // the middle and the end. After a removal or an append an index can lie past the end,
        // where an empty line is expected.
        for (const std::size_t i : {at, at + 1, model.size() / 2, model.size() - 1}) {
            ASSERT_EQ(list.Line(i), i < model.size() ? model[i] : "") << "step " << step;
        }
    }
    EXPECT_EQ(LinesOf(list), model);
    EXPECT_FALSE(list.LoadedBytes());
    // A visit from the middle, stopped on the way, sees the same lines in their places.
    ASSERT_GT(model.size(), 800u);
    std::vector<std::string> visited;
    const std::size_t stopped =
        list.VisitLinesFrom(500, [&](std::size_t number, std::string_view line) {
            EXPECT_EQ(number, 500 + visited.size());
            visited.emplace_back(line);
            return visited.size() < 300;
        });
    EXPECT_EQ(stopped, 799u);
    EXPECT_EQ(visited, std::vector<std::string>(model.begin() + 500, model.begin() + 800));
    std::size_t longest = 0;
    for (const std::string& line : model) longest = std::max(longest, line.size());
    EXPECT_EQ(list.LongestLine(), longest);
    std::string joined;
    // The loaded text ended with a break and none of the edits takes that away, so the last line
    // gets its CR LF too.
    for (const std::string& line : model) joined += line + "\r\n";
    EXPECT_EQ(list.Bytes(), joined);
}

// Every place of the text as an editor shows it, in order.
std::vector<LineList::Place> ShownPlaces(const LineList& list) {
    std::vector<LineList::Place> places;
    for (std::size_t line = 0; line < list.ShownCount(); ++line) {
        for (std::size_t column = 0; column <= list.LineLength(line); ++column) {
            places.push_back({line, column});
        }
    }
    return places;
}

// An edit, then what it removed put back over what it inserted, then the edit again from what
// that removed: each step a load of its bytes would give, and the undone text the first one.
TEST(LineListRangeReplace, PuttingBackWhatAnEditRemovedUndoesItEverywhereInSmallTexts) {
    const std::string texts[] = {"", "a", "\r\n", "a\r\n", "ab\r\ncd", "ab\r\n\r\ncd\r\n"};
    const std::string inserted[] = {"", "x", "\r\n", "x\r\ny", "\r\nx\r\n", "\r\n\r\n"};
    for (const std::string& bytes : texts) {
        const LineList original = LineList::FromBytes(bytes);
        const std::vector<LineList::Place> places = ShownPlaces(original);
        for (std::size_t f = 0; f < places.size(); ++f) {
            for (std::size_t t = f; t < places.size(); ++t) {
                for (const std::string& text : inserted) {
                    SCOPED_TRACE(EditTrace(bytes, places[f], places[t], text));
                    LineList list = original;
                    LineList removed;
                    const LineList::Place end = list.ReplaceRange(
                        places[f], places[t], LineList::FromBytes(text), &removed);
                    ExpectSameText(list, EditedByLoading(original, places[f], places[t], text));
                    const std::size_t start = OffsetOf(original, places[f]);
                    // The removed lines must write exactly the bytes cut out, partial lines and
                    // breaks included: taking 0:1 to 1:1 out of "ab\r\ncd" gives "b\r\nc". The
                    // direct comparison works because these texts use CR LF throughout.
                    EXPECT_EQ(removed.Bytes(),
                              bytes.substr(start, OffsetOf(original, places[t]) - start));

                    LineList putBack;
                    // The undo replaces what now lies between the start and the returned end, so
                    // that end must be exact or bytes would be lost or left over. Its own end has
                    // to be the old end of the range, and putBack receives the inserted text for
                    // the redo.
                    const LineList::Place undoneEnd =
                        list.ReplaceRange(places[f], end, std::move(removed), &putBack);
                    ExpectSameText(list, original);
                    EXPECT_EQ(undoneEnd, places[t]);
                    EXPECT_EQ(putBack.Bytes(), LineList::FromBytes(text).Bytes());

                    // The redo uses the original range again, which is valid because the undo
                    // restored the text. A null last argument means the removed lines are not
                    // wanted.
                    list.ReplaceRange(places[f], places[t], std::move(putBack), nullptr);
                    ExpectSameText(list, EditedByLoading(original, places[f], places[t], text));
                }
            }
        }
    }
}

// Lines around the edges of the blocks in which a loaded text notes its line starts.
TEST(LineListRangeReplace, EditsAroundBlockEdgesAreUndoneByteForByte) {
    const std::string bytes = ManyLines(300);
    const LineList original = LineList::FromBytes(bytes);
    const std::size_t lines[] = {0, 1, 63, 64, 65, 127, 128, 129, 299, 300};
    // The last two texts are longer than one and two blocks, so inserting them moves later lines
    // across block edges.
    const std::string inserted[] = {"", "x", "new\r\n", "\r\n" + ManyLines(70), ManyLines(130)};
    for (const std::size_t fromLine : lines) {
        for (const std::size_t toLine : lines) {
            if (toLine < fromLine) continue;
            for (const std::size_t column : {std::size_t{0}, std::size_t{3}, std::size_t{99}}) {
                const LineList::Place from{fromLine,
                                           std::min(column, original.LineLength(fromLine))};
                const LineList::Place to{toLine, std::min(column, original.LineLength(toLine))};
                if (to < from) continue;
                for (const std::string& text : inserted) {
                    SCOPED_TRACE(std::to_string(fromLine) + ":" + std::to_string(from.column) +
                                 " to " + std::to_string(toLine) + ":" + std::to_string(to.column) +
                                 ", " + std::to_string(text.size()) + " bytes");
                    LineList list = original;
                    LineList removed;
                    const LineList::Place end =
                        list.ReplaceRange(from, to, LineList::FromBytes(text), &removed);
                    ExpectSameText(list, EditedByLoading(original, from, to, text));
                    list.ReplaceRange(from, end, std::move(removed), nullptr);
                    ExpectSameText(list, original);
                }
            }
        }
    }
}

// Deleting whole lines and putting them back moves the loaded lines, never copies them: the
// removed text and the restored one are views of the bytes first loaded.
TEST(LineListRangeReplace, WholeLinesTakenOutAndPutBackAreTheLoadedBytesStill) {
    const std::string bytes = ManyLines(1000);
    LineList list = LineList::FromBytes(bytes);
    const char* const loaded = list.LoadedBytes()->data();
    const struct {
        const char* description;
        LineList::Place from;
        LineList::Place to;
    } cases[] = {
        {"everything", {0, 0}, {1000, 0}},
        {"lines in the middle", {100, 0}, {700, 0}},
        {"from a line's end to another's", {63, 7}, {128, 8}},
        {"the final break and the lines before", {900, 8}, {1000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        LineList removed;
        const LineList::Place end = list.ReplaceRange(c.from, c.to, LineList(), &removed);
        EXPECT_EQ(end, c.from);
        // A loaded line the removed text holds is a view into the loaded bytes.
        const std::string_view line = removed.Line(removed.Count() / 2);
        EXPECT_TRUE(line.data() >= loaded && line.data() < loaded + bytes.size());
        list.ReplaceRange(c.from, end, std::move(removed), nullptr);
        // Having a value again is the stronger check: the list must recognise that its lines are
        // once more the whole loaded text, at the same address, not merely equal to it.
        ASSERT_TRUE(list.LoadedBytes());
        EXPECT_EQ(list.LoadedBytes()->data(), loaded);
        EXPECT_EQ(list.Bytes(), bytes);
    }
}

TEST(LineListCopies, AreIndependentOfTheirSource) {
    LineList source = LineList::FromBytes("a\r\nb\r\nc");
    source.Add("owned");
    LineList copy = source;
    copy.Replace(0, "A");
    copy.Replace(3, "OWNED");
    copy.Add("more");
    copy.SetEndsWithBreak(true);
    source.Replace(1, "B");
    EXPECT_EQ(LinesOf(source), (std::vector<std::string>{"a", "B", "c", "owned"}));
    EXPECT_EQ(source.Bytes(), "a\r\nB\r\nc\r\nowned");
    EXPECT_EQ(LinesOf(copy), (std::vector<std::string>{"A", "b", "c", "OWNED", "more"}));

    LineList assigned;
    assigned = copy;
    // Clearing the list that was assigned from must leave the assigned one with its five lines.
    copy.Clear();
    EXPECT_EQ(assigned.Count(), 5u);
    EXPECT_EQ(assigned.Line(4), "more");

    LineList moved = std::move(assigned);
    EXPECT_EQ(moved.Line(0), "A");
    // A list moved from is an empty one, ready to be used again.
    EXPECT_EQ(assigned.Count(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(assigned.Line(0), "");
    // The moved-from list must be usable like a new one, and adding to it must not reach the lines
    // that moved away.
    assigned.Add("again");
    EXPECT_EQ(assigned.Bytes(), "again\r\n");
    EXPECT_EQ(LinesOf(moved), (std::vector<std::string>{"A", "b", "c", "OWNED", "more"}));
}

}  // namespace
}  // namespace tally
