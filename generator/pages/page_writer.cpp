// The pages of a run: TOP.html and, when chosen, one page per character.
#include "generator/pages/page_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "common/system/system.h"
#include "common/text/numbers.h"
#include "common/text/text_file.h"
#include "generator/pages/page_list.h"
#include "generator/pages/page_lookahead.h"
#include "generator/pages/page_names.h"
#include "generator/pages/ranking_data.h"
#include "generator/table/columns.h"

namespace tally {

namespace {

std::string Cell(std::string_view content) {
    std::string line = "<td>";
    line += content;
    line += "</td>";
    return line;
}

bool ColumnShown(const RunSettings& settings, int c) {
    return IsShown(settings.columnSwitches[static_cast<std::size_t>(c)],
                   kColumns[static_cast<std::size_t>(c)].key);
}

}  // namespace

bool SkillPagesOn(const RunSettings& settings) {
    return settings.columnSwitches[kSkillPagesLine] == kSkillPagesOn;
}

void AppendHeaderRow(LineList& page, const RunSettings& settings) {
    page.Add("<tr><td>NAME</td>");
    for (int c = 0; c < kColumnCount; ++c) {
        if (ColumnShown(settings, c)) page.Add(Cell(kColumns[static_cast<std::size_t>(c)].key));
    }
    page.Add("</tr>");
}

void AppendCharacterRow(LineList& page, const RunSettings& settings, const CharacterRecord& row,
                        bool linked) {
    if (linked) {
        page.Add("<tr><td><a href=\"" + PageLink(row.Name) + "\">" + HtmlEscaped(row.Name) +
                 "</a></td>");
    } else {
        page.Add("<tr><td>" + HtmlEscaped(row.Name) + "</td>");
    }
    for (int c = 0; c < kColumnCount; ++c) {
        if (ColumnShown(settings, c)) {
            page.Add(Cell(ColumnContent(kColumns[static_cast<std::size_t>(c)], row)));
        }
    }
    page.Add("</tr>");
}

void AppendMainPageEnd(LineList& page) {
    page.Add("</table><p>" + std::string(kCredit) + "</p>");
    page.Add("</body></html>");
}

namespace {

// Gives add each line a character's page holds after its template, made in line.
template <typename Add>
void ForEachCharacterPageLine(const RunSettings& settings, const CharacterRecord& row,
                              std::string& line, Add&& add) {
    for (int k = 0; k < kSkillCount; ++k) {
        const std::string_view name = kSkillList[static_cast<std::size_t>(k)];
        if (!IsShown(settings.skillSwitches[static_cast<std::size_t>(k)], name)) continue;
        line.assign("<tr><td>");
        line += name;
        line += " </td><td>";
        line += FloatToStr(row.Skills[static_cast<std::size_t>(k)] / 10);
        line += "</td></tr>";
        add(line);
    }
    // The link names the main page exactly as it is saved: a web server tells case apart.
    line.assign("</table><p><a href=\"");
    line += kMainPageName;
    line += "\">all top</a></p>";
    add(line);
    line.assign("<p>");
    line += kCredit;
    line += "</p></body></html>";
    add(line);
}

}  // namespace

void AppendCharacterPage(LineList& page, const RunSettings& settings, const CharacterRecord& row) {
    std::string line;
    ForEachCharacterPageLine(settings, row, line, [&](std::string_view text) { page.Add(text); });
}

std::string CharacterTemplatePart(const LineList& characterTemplate) {
    // Every line of the template is followed by a line of the character's, so by a break.
    std::string part = characterTemplate.Bytes();
    if (!characterTemplate.Empty() && !characterTemplate.EndsWithBreak()) part += "\r\n";
    return part;
}

void CharacterPageBytes(std::string& bytes, std::string_view templatePart, bool endsWithBreak,
                        const RunSettings& settings, const CharacterRecord& row,
                        std::string& line) {
    bytes.assign(templatePart);
    bool first = true;
    ForEachCharacterPageLine(settings, row, line, [&](std::string_view text) {
        if (!first) bytes += "\r\n";
        first = false;
        bytes += text;
    });
    // The last line ends as the template did.
    if (endsWithBreak) bytes += "\r\n";
}

namespace {

std::string OutputDir(FormStorage window) {
    return std::string(window.Memo(Area::Memo1).Line(kOutputDirLine));
}

}  // namespace

namespace {

// Writes the page of row unless lookahead finds it holding its bytes. Returns true when it left
// Memo5 as it was too (nobody watches it): the page is then to be made there later.
bool WriteOrLeaveCharacterPage(FormStorage window, const RunSettings& settings, int rowNumber,
                               const CharacterRecord& row, LineFileCache& characterTemplate,
                               PageLookahead* lookahead) {
    LineList& page = window.Memo(Area::Memo5);
    const std::string_view outputDir = window.Memo(Area::Memo1).Line(kOutputDirLine);
    const bool watched = window.observer != nullptr;
    if (lookahead != nullptr && !watched) {
        // Nobody watches Memo5: a page left as it is need not be made there, only the last.
        const LineList* lines = lookahead->TemplateUnchanged();
        if (lines == nullptr) {
            try {
                lines = &lookahead->TemplateRead(
                    characterTemplate.Read(window.Label(kCharacterTemplatePathLabel)));
            } catch (...) {
                page.Clear();
                throw;
            }
        }
        if (lookahead->Holds(rowNumber, *lines, outputDir)) return true;
        page = *lines;
    } else {
        page.Clear();
        window.Changed(Area::Memo5);
        // The template is read for every page, so that a page of this run that replaces it counts
        // for the pages after it; the cache reads it again only when the file changed.
        page = characterTemplate.Read(window.Label(kCharacterTemplatePathLabel));
        window.Changed(Area::Memo5);
    }
    // The page as it stands before the lines of the character, for a look at the file in place.
    const LineList templateLines = lookahead != nullptr && watched ? page : LineList();

    AppendCharacterPage(page, settings, row);
    window.Changed(Area::Memo5);

    const std::string fileName = OutputDir(window) + row.Name + std::string(kPageExtension);
    // A name is a player's text: one that could lead out of the output directory, or that the
    // system would take for a device (CON, NUL, COM1...) instead of a file, is never saved.
    if (const std::optional<std::string> why = WhyNoPage(row.Name)) {
        throw Failure("Cannot create file " + fileName, *why);
    }
    if (lookahead != nullptr && watched && lookahead->Holds(rowNumber, templateLines, outputDir)) {
        return false;
    }
    try {
        WriteLineFile(fileName, page, Durability::kWhole);
    } catch (...) {
        if (lookahead != nullptr) lookahead->Wrote();
        throw;
    }
    if (lookahead != nullptr) lookahead->Wrote();
    return false;
}

}  // namespace

void WritePages(FormStorage window, const RunSettings& settings, CharacterTable& table,
                std::int32_t lastRow, LineFileCache& characterTemplate) {
    // A run killed in the middle of a page may have left its temporary file among the pages,
    // which a web server would serve.
    RemoveLeftoverTemporaryFiles(OutputDir(window) + std::string(kMainPageName));

    window.SetGauge(&Gauge::SetMin, 0);
    window.SetGauge(&Gauge::SetMax, lastRow);
    window.SetGauge(&Gauge::SetProgress, 0);

    const bool skillPages = SkillPagesOn(settings);
    // From here to the list, another run on this folder waits for its turn.
    PageList pages(OutputDir(window), skillPages || settings.extras.On(kJsonKey));
    std::optional<PageLookahead> lookahead;
    // The last page left as it was, whose text Memo5 is still to hold.
    int unmade = -1;
    const auto makeUnmade = [&] {
        if (unmade < 0) return;
        LineList& memo = window.Memo(Area::Memo5);
        memo = lookahead->LastTemplate();
        AppendCharacterPage(memo, settings, table[static_cast<std::size_t>(unmade)]);
        unmade = -1;
    };
    try {
        // Whether a name may be a file name never depends on the disk: asked once for each row.
        std::vector<std::optional<std::string>> noPages(
            static_cast<std::size_t>(std::max(lastRow + 1, 0)));
        std::vector<bool> hasPage(noPages.size(), false);
        int pageCount = 0;
        std::vector<std::string> planned = RankingDataFiles(settings, pages, OutputDir(window));
        if (skillPages) {
            for (std::size_t r = 0; r < noPages.size(); ++r) {
                const std::string& name = table[r].Name;
                noPages[r] = WhyNoPage(name);
                const std::string page = name + std::string(kPageExtension);
                // Once the folder has a list, a file it does not name is the operator's.
                if (!noPages[r] && !pages.MayWrite(page)) {
                    noPages[r] =
                        "the output folder holds a " + page + " that this program did not write";
                }
                hasPage[r] = !noPages[r];
                pageCount += hasPage[r] ? 1 : 0;
                if (hasPage[r]) planned.push_back(page);
            }
        }
        try {
            pages.Plan(planned);
        } catch (const Failure& failure) {
            window.reporter.ShowWarning(
                ErrorText("Pages no longer ranked are kept: " + failure.Message()));
        }
        if (const int threads = PageLookahead::ThreadsFor(pageCount); threads > 0) {
            // A template that cannot be read fails the run at the first page, in its turn.
            std::optional<LineList> lines;
            try {
                lines = characterTemplate.Read(window.Label(kCharacterTemplatePathLabel));
            } catch (const Failure&) {
            }
            if (lines) {
                lookahead.emplace(settings, table, lastRow, hasPage, OutputDir(window), *lines,
                                  threads);
            }
        }

        LineList& page = window.Memo(Area::Memo4);
        AppendHeaderRow(page, settings);
        for (int i = 0; i <= lastRow; ++i) {
            window.SetGauge(&Gauge::SetProgress, i);
            const CharacterRecord& row = table[static_cast<std::size_t>(i)];
            // A name that cannot be a file name costs its own page and link, never the ranking.
            const std::optional<std::string>& noPage = noPages[static_cast<std::size_t>(i)];
            AppendCharacterRow(page, settings, row, skillPages && !noPage);
            if (noPage) {
                window.reporter.ShowWarning(ErrorText("No page for " + row.Name + ": " + *noPage));
            } else if (skillPages) {
                window.Changed(Area::Memo4);
                // A page that fails leaves Memo5 as one run without the lookahead would.
                unmade = -1;
                if (WriteOrLeaveCharacterPage(window, settings, i, row, characterTemplate,
                                              lookahead ? &*lookahead : nullptr)) {
                    unmade = i;
                }
                pages.Wrote(row.Name + std::string(kPageExtension));
            }
        }
        makeUnmade();
        lookahead.reset();
        AppendMainPageEnd(page);
        window.Changed(Area::Memo4);

        WriteLineFile(OutputDir(window) + std::string(kMainPageName), page, Durability::kWhole);
        WriteRankingData(window, settings, table, lastRow, pages);
    } catch (...) {
        makeUnmade();
        lookahead.reset();
        pages.KeepAfterFailure();
        throw;
    }
    try {
        pages.Complete();
    } catch (const Failure& failure) {
        // The ranking is published; only the pages of characters gone from it stay a run longer.
        window.reporter.ShowWarning(
            ErrorText("Pages no longer ranked are kept: " + failure.Message()));
    }
    ClearTable(table, lastRow);
}

void WriteCharacterPage(FormStorage window, const RunSettings& settings, const CharacterRecord& row,
                        LineFileCache& characterTemplate) {
    WriteOrLeaveCharacterPage(window, settings, -1, row, characterTemplate, nullptr);
}

void ClearTable(CharacterTable& table, std::int32_t lastRow) {
    for (int r = 0; r <= lastRow && r < kCharacterCapacity; ++r) {
        table[static_cast<std::size_t>(r)] = CharacterRecord{};
    }
}

}  // namespace tally
