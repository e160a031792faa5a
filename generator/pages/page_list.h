#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/system/system.h"

namespace tally {

// The character pages of the output folder that this program wrote. A character deleted,
// renamed or no longer among the best must lose its public page at the next run, while nothing
// the program never wrote (the operator's own files, another site's) is ever touched.
//
// The folder keeps the list of the pages the last completed run wrote (kPageListName, beside
// TOP.html). A completed run removes the listed pages it did not write again and lists its own;
// a failed run removes nothing, and lists the pages it wrote beside the former ones, so that they
// go once no completed run writes them. Runs that share a folder take turns from their first
// page to their list (kPageLockName), so that none removes a page another has just written.
// Without a list (the first run of a folder) nothing is removed.

inline constexpr std::string_view kPageListName = ".tallyhall-pages";
inline constexpr std::string_view kPageLockName = ".tallyhall-pages.lock";
// The list's first line, which tells it from any other file of that name.
inline constexpr std::string_view kPageListHeading =
    "# Pages Tallyhall wrote here; a run removes those it no longer writes.";

// Whether a name of the list may stand for a page of a character: one that page_names.h gives
// a page, never the main page, never outside the folder.
bool IsCharacterPageName(std::string_view entry);

class PageList {
  public:
    // outputDir: what page names are put after (OutputDir). pagesToWrite: whether this run writes
    // character pages; a run that writes none and finds no list has nothing to keep true. Waits
    // while another run holds the folder's turn.
    PageList(std::string outputDir, bool pagesToWrite);

    // A page of this run is in place: its name in the output folder.
    void Wrote(const std::string& page);
    // Whether the former list names this file of the output folder as the program's.
    bool Listed(std::string_view name) const;
    // After the run's main page: removes the listed pages this run did not write, then lists this
    // run's (and any that could not be removed, to be tried again). Fails with "Cannot create
    // file <list>" or "Stream write error" when the list cannot be saved.
    void Complete();
    // After a run that failed: removes nothing, and lists what the run wrote beside the former
    // entries where it can.
    void KeepAfterFailure() noexcept;

  private:
    std::string Path(std::string_view name) const { return outputDir_ + std::string(name); }
    void Save(const std::vector<std::string>& entries);

    std::string outputDir_;
    system::File turn_;  // the lock while this run holds it
    std::optional<std::string> formerBytes_;
    std::vector<std::string> listed_;
    std::vector<std::string> written_;
    std::unordered_set<std::string> writtenKeys_;  // system::FileNameKey of each written page
};

}  // namespace tally
