// The line splitter and the line list's edits.
//
// Input: the text to split, ended by a backslash and one other byte (FuzzedDataProvider's string
// rule; a doubled backslash stands for one), then the bytes that choose the reader's pieces and
// the edits. Properties:
// - FromBytes splits by the reading rules, and gives back the bytes it split while no line is
//   changed;
// - a LineListReader fed the same bytes in pieces of any sizes gives the same list;
// - every edit leaves the list equal to the same edit made on a plain vector of lines, and a copy
//   taken before the edits keeps its lines;
// - an edit of any range of the text replaces exactly its bytes and gives back the bytes it took
//   out, and putting those back over what it inserted leaves the text as it was;
// - Bytes() joins by the writing rule, and splitting it again gives the same lines.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <optional>

#include "common/text/line_list.h"
#include "fuzz/support.h"

namespace {

using tally::LineList;
using tally::LineListReader;
using namespace tally::fuzz;

// A list just split gives back the bytes it was split from; an edited one gives none, or bytes that
// still split into exactly its lines.
void RequireLoadedBytes(const LineList& list, const std::string& text) {
    const std::optional<std::string_view> bytes = list.LoadedBytes();
    Require(bytes.has_value() && *bytes == text, "a list just split gives back its bytes");
}

LineList ReadInPieces(const std::string& text, FuzzedDataProvider& input) {
    LineListReader reader(input.ConsumeIntegralInRange<std::size_t>(0, text.size() * 2 + 8));
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, text.size() - at);
        // Ask for more room than is then written at times, as a read that falls short does.
        const std::size_t room = piece + input.ConsumeIntegralInRange<std::size_t>(0, 3) * 7;
        std::memcpy(reader.Room(room), text.data() + at, piece);
        reader.Commit(piece);
        at += piece;
        if (input.ConsumeBool()) reader.Commit(0);
    }
    return reader.Finish();
}

// Splitting Bytes() again gives the same lines, as long as no line holds a break itself; a last
// line that is empty and has no break after it is the one line the bytes cannot show, and it
// reads as the empty text all the same. Either way, the bytes of the text read back are the same.
void RequireRoundTrip(const LineList& list, const std::vector<std::string>& lines,
                      bool endsWithBreak) {
    const std::string bytes = list.Bytes();
    Require(bytes == JoinReference(lines, endsWithBreak), "Bytes() joins by the writing rule",
            bytes);
    std::string appended = "prefix";
    list.AppendBytesTo(appended);
    Require(appended == "prefix" + bytes, "AppendBytesTo appends Bytes()");

    const LineList again = LineList::FromBytes(bytes);
    bool linesHoldBreaks = false;
    for (const std::string& line : lines) {
        linesHoldBreaks = linesHoldBreaks || line.find_first_of("\r\n") != std::string::npos;
    }
    if (!linesHoldBreaks) {
        std::vector<std::string> expected = lines;
        bool expectedBreak = endsWithBreak;
        if (!expected.empty() && expected.back().empty() && !endsWithBreak) {
            expected.pop_back();
            expectedBreak = true;
        }
        if (expected.empty()) expectedBreak = true;
        RequireSameLines(again, expected, expectedBreak, "splitting Bytes() gives the same lines");
    }
    Require(again.Bytes() == bytes || linesHoldBreaks,
            "the bytes of a text read back are the same");
    const LineList twice = LineList::FromBytes(again.Bytes());
    Require(twice.Bytes() == again.Bytes(), "a text read back is written back the same");
}

void EditAndCheck(LineList list, SplitText model, FuzzedDataProvider& input) {
    std::optional<LineList> copy;
    SplitText copyModel;
    int steps = 0;
    while (input.remaining_bytes() > 0 && steps++ < 64) {
        const int edit = input.ConsumeIntegralInRange(0, 8);
        const std::size_t count = model.lines.size();
        std::string text = input.ConsumeRandomLengthString(40);
        switch (edit) {
            case 0:
                list.Add(text);
                model.lines.push_back(text);
                break;
            case 1:
                if (count == 0) break;
                {
                    const std::size_t i = input.ConsumeIntegralInRange<std::size_t>(0, count - 1);
                    list.Replace(i, text);
                    model.lines[i] = text;
                }
                break;
            case 2: {
                const std::size_t i = input.ConsumeIntegralInRange<std::size_t>(0, count);
                list.Insert(i, text);
                model.lines.insert(model.lines.begin() + static_cast<std::ptrdiff_t>(i), text);
                break;
            }
            case 3:
                if (count == 0) break;
                {
                    const std::size_t i = input.ConsumeIntegralInRange<std::size_t>(0, count - 1);
                    list.Remove(i);
                    model.lines.erase(model.lines.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            case 4:
                list.SetEndsWithBreak(!list.EndsWithBreak());
                model.endsWithBreak = !model.endsWithBreak;
                break;
            case 5:
                list.Clear();
                model = SplitText{};
                break;
            case 6:
                copy = list;
                copyModel = model;
                break;
            case 8: {
                // An edit of a range, as a text area makes it, then undone.
                const std::string before = list.Bytes();
                const auto offset = [&list](LineList::Place place) {
                    std::size_t bytes = place.column;
                    for (std::size_t i = 0; i < place.line; ++i) bytes += list.LineLength(i) + 2;
                    return bytes;
                };
                const std::size_t last = list.ShownCount() - 1;
                LineList::Place from{input.ConsumeIntegralInRange<std::size_t>(0, last), 0};
                from.column =
                    input.ConsumeIntegralInRange<std::size_t>(0, list.LineLength(from.line));
                LineList::Place to{input.ConsumeIntegralInRange<std::size_t>(from.line, last), 0};
                to.column = input.ConsumeIntegralInRange<std::size_t>(
                    to.line == from.line ? from.column : 0, list.LineLength(to.line));
                const std::size_t start = offset(from);
                const std::size_t stop = offset(to);
                LineList removed;
                const LineList::Place end =
                    list.ReplaceRange(from, to, LineList::FromBytes(text), &removed);
                Require(list.Bytes() == before.substr(0, start) +
                                            LineList::FromBytes(text).Bytes() + before.substr(stop),
                        "an edit of a range replaces its bytes");
                Require(removed.Bytes() == before.substr(start, stop - start),
                        "an edit gives back the bytes it took out");
                list.ReplaceRange(from, end, std::move(removed), nullptr);
                Require(list.Bytes() == before, "putting back what an edit took out undoes it");
                // The list may now be written in the form a load of its bytes gives.
                model.lines.clear();
                list.ForEachLine([&](std::string_view line) { model.lines.emplace_back(line); });
                model.endsWithBreak = list.EndsWithBreak();
                break;
            }
            default: {
                // A list moved away and back, as the window's areas are replaced on loading.
                LineList moved = std::move(list);
                list = std::move(moved);
                break;
            }
        }
        RequireSameLines(list, model.lines, model.endsWithBreak, "an edit acts as on a vector");
        // Edits that bring back exactly the loaded lines (a line inserted first and removed
        // again) may give the loaded bytes again; whenever they are given, they are the lines.
        if (const std::optional<std::string_view> bytes = list.LoadedBytes()) {
            Require(SplitReference(*bytes).lines == model.lines,
                    "loaded bytes split into the list's lines");
        }
    }
    if (copy) RequireSameLines(*copy, copyModel.lines, copyModel.endsWithBreak, "a copy keeps");
    RequireRoundTrip(list, model.lines, model.endsWithBreak);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(size);
    const SplitText expected = SplitReference(text);

    const LineList whole = LineList::FromBytes(text);
    RequireSameLines(whole, expected.lines, expected.endsWithBreak,
                     "FromBytes splits by the rules");
    RequireLoadedBytes(whole, text);

    const LineList pieces = ReadInPieces(text, input);
    RequireSameLines(pieces, expected.lines, expected.endsWithBreak,
                     "a reader fed in pieces splits as FromBytes");
    RequireLoadedBytes(pieces, text);

    RequireRoundTrip(whole, expected.lines, expected.endsWithBreak);
    EditAndCheck(pieces, expected, input);
    return 0;
}
