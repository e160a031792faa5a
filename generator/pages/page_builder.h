#pragma once

#include <string>
#include <string_view>

#include "common/text/line_list.h"
#include "generator/table/character_table.h"
#include "generator/table/load_run_settings.h"

namespace tally {

// The one builder of the pages: their lines and bytes from the ranked rows, the settings and the
// templates. The main page's lines go into Memo4, after the main template's; a character's page is
// made once as the bytes its file holds, and Memo5 shows those bytes. The run and the look-ahead
// build with the same code, so a page compared ahead is the page the run would write. Where each
// field of a page comes from: the name cell from Name (page_names.h), a column's cell from the
// row field of kColumns (columns.h), a skill's line from slot k of Skills.

// The main page's file name in the output folder, and the target of every character page's link
// back.
inline constexpr std::string_view kMainPageName = "TOP.html";
// The one fixed credit line of both kinds of page.
inline constexpr std::string_view kCredit = "Ranking made by Tallyhall";

// Whether the run writes a page per character: top.cfg line 11 is exactly "skill".
bool SkillPagesOn(const RunSettings& settings);

// The header row: "<tr><td>NAME</td>", the heading of every shown column, "</tr>".
void AppendHeaderRow(LineList& page, const RunSettings& settings);
// The row of a character: its name cell, linked to its page when it has one, the cell of every
// shown column, "</tr>".
void AppendCharacterRow(LineList& page, const RunSettings& settings, const CharacterRecord& row,
                        bool linked);
// The main page's two closing lines.
void AppendMainPageEnd(LineList& page);

// The pages of characters from one reading of the character template: the template's lines, a
// line per shown skill, the link back to the main page and the closing line. The settings must
// outlive the builder.
class CharacterPageBuilder {
  public:
    CharacterPageBuilder(const RunSettings& settings, LineList characterTemplate);

    // The bytes of row's page, as its file holds them (line: room to make each line in, so that
    // a thread that builds many pages allocates nothing per line).
    void Build(const CharacterRecord& row, std::string& bytes, std::string& line) const;
    // Those bytes as a text area holds them.
    LineList Lines(const CharacterRecord& row) const;

    // Whether the template is the one this builder was made from: the same reading of the file,
    // or the same bytes.
    bool SameTemplate(const LineList& characterTemplate) const;
    bool SameTemplate(const CharacterPageBuilder& other) const {
        return SameTemplate(other.template_);
    }

  private:
    const RunSettings* settings_;
    LineList template_;
    std::string templateBytes_;
    // The template's bytes with the break that parts its last line from the first of the page.
    std::string templatePart_;
};

}  // namespace tally
