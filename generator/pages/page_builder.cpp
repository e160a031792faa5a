// The lines and bytes of TOP.html and of the characters' pages.
#include "generator/pages/page_builder.h"

#include <optional>
#include <utility>

#include "common/base/settings_files.h"
#include "common/base/vocabulary.h"
#include "common/text/numbers.h"
#include "generator/pages/page_names.h"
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

CharacterPageBuilder::CharacterPageBuilder(const RunSettings& settings, LineList characterTemplate)
    : settings_(&settings),
      template_(std::move(characterTemplate)),
      templateBytes_(template_.Bytes()),
      templatePart_(templateBytes_) {
    // Every line of the template is followed by a line of the character's, so by a break.
    if (!template_.Empty() && !template_.EndsWithBreak()) templatePart_ += "\r\n";
}

void CharacterPageBuilder::Build(const CharacterRecord& row, std::string& bytes,
                                 std::string& line) const {
    bytes.assign(templatePart_);
    bool first = true;
    ForEachCharacterPageLine(*settings_, row, line, [&](std::string_view text) {
        if (!first) bytes += "\r\n";
        first = false;
        bytes += text;
    });
    // The last line ends as the template did.
    if (template_.EndsWithBreak()) bytes += "\r\n";
}

LineList CharacterPageBuilder::Lines(const CharacterRecord& row) const {
    std::string bytes;
    std::string line;
    Build(row, bytes, line);
    return LineList::FromBytes(std::move(bytes));
}

bool CharacterPageBuilder::SameTemplate(const LineList& characterTemplate) const {
    // The lines the cache of the template hands out share the bytes they were read from.
    const std::optional<std::string_view> now = characterTemplate.LoadedBytes();
    const std::optional<std::string_view> then = template_.LoadedBytes();
    if (now && then && now->data() == then->data() && now->size() == then->size() &&
        characterTemplate.Count() == template_.Count() &&
        characterTemplate.EndsWithBreak() == template_.EndsWithBreak()) {
        return true;
    }
    return characterTemplate.Bytes() == templateBytes_;
}

}  // namespace tally
