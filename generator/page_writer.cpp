// The pages of a run: TOP.html and, when chosen, one page per character.
#include "generator/page_writer.h"

#include <optional>
#include <string>

#include "common/failure.h"
#include "common/numbers.h"
#include "common/settings_files.h"
#include "common/system.h"
#include "common/text_file.h"
#include "common/vocabulary.h"
#include "generator/columns.h"
#include "generator/page_list.h"
#include "generator/page_names.h"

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

void AppendCharacterPage(LineList& page, const RunSettings& settings, const CharacterRecord& row) {
    for (int k = 0; k < kSkillCount; ++k) {
        const std::string_view name = kSkillList[static_cast<std::size_t>(k)];
        if (!IsShown(settings.skillSwitches[static_cast<std::size_t>(k)], name)) continue;
        page.Add("<tr><td>" + std::string(name) + " </td><td>" +
                 FloatToStr(row.Skills[static_cast<std::size_t>(k)] / 10) + "</td></tr>");
    }
    // The link names the main page exactly as it is saved: a web server tells case apart.
    page.Add("</table><p><a href=\"" + std::string(kMainPageName) + "\">all top</a></p>");
    page.Add("<p>" + std::string(kCredit) + "</p></body></html>");
}

namespace {

std::string OutputDir(RunWindow window) {
    return std::string(window.Memo(Area::Memo1).Line(kOutputDirLine));
}

}  // namespace

void WritePages(RunWindow window, const RunSettings& settings, CharacterTable& table,
                std::int32_t lastRow, LineFileCache& characterTemplate) {
    // A run killed in the middle of a page may have left its temporary file among the pages,
    // which a web server would serve.
    RemoveLeftoverTemporaryFiles(OutputDir(window) + std::string(kMainPageName));

    window.SetGauge(&Gauge::SetMin, 0);
    window.SetGauge(&Gauge::SetMax, lastRow);
    window.SetGauge(&Gauge::SetProgress, 0);

    const bool skillPages = SkillPagesOn(settings);
    // From here to the list, another run on this folder waits for its turn.
    PageList pages(OutputDir(window), skillPages);
    try {
        LineList& page = window.Memo(Area::Memo4);
        AppendHeaderRow(page, settings);
        for (int i = 0; i <= lastRow; ++i) {
            window.SetGauge(&Gauge::SetProgress, i);
            const CharacterRecord& row = table[static_cast<std::size_t>(i)];
            // A name that cannot be a file name costs its own page and link, never the ranking.
            const std::optional<std::string> noPage =
                skillPages ? WhyNoPage(row.Name) : std::optional<std::string>();
            AppendCharacterRow(page, settings, row, skillPages && !noPage);
            if (noPage) {
                window.reporter.ShowWarning(ErrorText("No page for " + row.Name + ": " + *noPage));
            } else if (skillPages) {
                window.Changed(Area::Memo4);
                WriteCharacterPage(window, settings, row, characterTemplate);
                pages.Wrote(row.Name + ".html");
            }
        }
        AppendMainPageEnd(page);
        window.Changed(Area::Memo4);

        WriteLineFile(OutputDir(window) + std::string(kMainPageName), page, Durability::kWhole);
    } catch (...) {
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

void WriteCharacterPage(RunWindow window, const RunSettings& settings, const CharacterRecord& row,
                        LineFileCache& characterTemplate) {
    LineList& page = window.Memo(Area::Memo5);
    page.Clear();
    window.Changed(Area::Memo5);
    // The template is read for every page, so that a page of this run that replaces it counts
    // for the pages after it; the cache reads it again only when the file changed.
    page = characterTemplate.Read(window.Label(kCharacterTemplatePathLabel));
    window.Changed(Area::Memo5);

    AppendCharacterPage(page, settings, row);
    window.Changed(Area::Memo5);

    const std::string fileName = OutputDir(window) + row.Name + ".html";
    // A name is a player's text: one that could lead out of the output directory, or that the
    // system would take for a device (CON, NUL, COM1...) instead of a file, is never saved.
    if (const std::optional<std::string> why = WhyNoPage(row.Name)) {
        throw Failure("Cannot create file " + fileName, *why);
    }
    WriteLineFile(fileName, page, Durability::kWhole);
}

void ClearTable(CharacterTable& table, std::int32_t lastRow) {
    for (int r = 0; r <= lastRow && r < kCharacterCapacity; ++r) {
        table[static_cast<std::size_t>(r)] = CharacterRecord{};
    }
}

}  // namespace tally
