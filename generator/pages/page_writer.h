#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/line_list.h"
#include "common/text/text_file.h"
#include "generator/table/character_table.h"
#include "generator/table/form_storage.h"
#include "generator/table/load_run_settings.h"

namespace tally {

// The lines of the pages, which WritePages appends to the main page (Memo4) and
// WriteCharacterPage to a character's page (Memo5), each after its template's lines. Where each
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
// What a character's page holds after its template: a line per shown skill, the link back to
// the main page and the closing line.
void AppendCharacterPage(LineList& page, const RunSettings& settings, const CharacterRecord& row);
// The bytes a character's page is saved with, the template's lines followed by those of
// AppendCharacterPage, made into bytes without a list (line is room to make each line in):
// templatePart is CharacterTemplatePart of the template, endsWithBreak its EndsWithBreak().
std::string CharacterTemplatePart(const LineList& characterTemplate);
void CharacterPageBytes(std::string& bytes, std::string_view templatePart, bool endsWithBreak,
                        const RunSettings& settings, const CharacterRecord& row, std::string& line);

// The page writing step. In: rows 0 to lastRow in ranking order, the switches, the main template
// in Memo4, the output folder (line 4 of Memo1, read afresh for every page) and the character
// template named by Label6, read through characterTemplate. Out: the progress bar from 0 to
// lastRow, the main page in Memo4 saved as TOP.html after every character's page, the last
// character's page in Memo5, and rows 0 to lastRow emptied. Removes what killed runs left in the
// output folder first. A name that cannot be a file name costs its page and link with a warning.
// Fails as the progress bar, the template's read or a page's save fails; the rows then stay.
void WritePages(FormStorage window, const RunSettings& settings, CharacterTable& table,
                std::int32_t lastRow, LineFileCache& characterTemplate);
// The page of one character: the template, its shown skills and the closing lines in Memo5,
// saved as the output folder + Name + ".html".
void WriteCharacterPage(FormStorage window, const RunSettings& settings, const CharacterRecord& row,
                        LineFileCache& characterTemplate);
// Empties rows 0 to lastRow.
void ClearTable(CharacterTable& table, std::int32_t lastRow);

}  // namespace tally
