#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/text_file.h"
#include "generator/pages/page_builder.h"
#include "generator/table/character_table.h"
#include "generator/table/form_storage.h"
#include "generator/table/load_run_settings.h"

namespace tally {

// The page writing step, in four stages: the plan (which rows get a page, listed before the first
// is written), the comparison ahead (page_lookahead.h), the writing of each row and its page in
// ranking order, and the list of the folder's own (page_list.h). In: rows 0 to lastRow in ranking
// order, the switches, the main template in Memo4, the output folder (line 4 of Memo1, read
// afresh for every page) and the character template named by Label6, read through
// characterTemplate for every page. Out: the progress bar from 0 to lastRow, the main page in
// Memo4 saved as TOP.html after every character's page, the last character's page in Memo5, and
// rows 0 to lastRow emptied. Removes what killed runs left in the output folder first. A name
// that cannot be a page costs its page and link with a warning. Fails as the progress bar, the
// template's read or a page's save fails; the rows then stay, and Memo4 and Memo5 hold what was
// made up to the failure.
void WritePages(FormStorage form, const RunSettings& settings, CharacterTable& table,
                std::int32_t lastRow, LineFileCache& characterTemplate);
// The page of one character: the template, its shown skills and the closing lines in Memo5,
// saved as the output folder + Name + ".html".
void WriteCharacterPage(FormStorage form, const RunSettings& settings, const CharacterRecord& row,
                        LineFileCache& characterTemplate);

}  // namespace tally
