#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/base/failure.h"
#include "common/system/system.h"

namespace tally {

// The files of the output folder that this program wrote. A character deleted, renamed or no
// longer among the best must lose its public page at the next run, while nothing the program
// never wrote (the operator's own files, another site's) is ever touched.
//
// The folder keeps the list of the files the program may have written there (kPageListName,
// beside TOP.html). A run lists the pages it is about to write, beside the former entries, before
// it writes the first, so that a run killed at any point leaves no page of its own unlisted. A
// completed run removes the listed files it did not write again and lists its own; a failed run
// removes nothing, and lists the pages it wrote beside the former ones, so that they go once no
// completed run writes them. Once a folder has a list, a file it does not name is the operator's,
// and no page takes its place. Runs that share a folder take turns from their first page to their
// list (kPageLockName), so that none removes a page another has just written. Without a list (the
// first run of a folder) nothing is removed and every page is written.

inline constexpr std::string_view kPageListName = ".tallyhall-pages";
inline constexpr std::string_view kPageLockName = ".tallyhall-pages.lock";
// The list's first line, which tells it from any other file of that name.
inline constexpr std::string_view kPageListHeading =
    "# Pages Tallyhall wrote here; a run removes those it no longer writes.";

// Whether a name of the list may stand for a file this program writes: a character's page, as
// page_names.h names it (the hidden ones an earlier version wrote too), never the main page, never
// outside the folder, or one of the other files of a run beside the main page.
bool IsCharacterPageName(std::string_view entry);
bool IsOwnFileName(std::string_view entry);

class PageList {
  public:
    // outputDir: what page names are put after (OutputDir). pagesToWrite: whether this run writes
    // character pages; a run that writes none and finds no list has nothing to keep true. Waits
    // while another run holds the folder's turn.
    PageList(std::string outputDir, bool pagesToWrite);

    // Whether this run may write the page of that name (in the output folder): always without a
    // list; with one, when the list names it or nothing stands under that name.
    bool MayWrite(const std::string& page);
    // Lists the pages the run is about to write, beside the former entries, before the first is
    // written; durably, since a page not listed would stay online for good. Fails as the list's
    // save fails.
    void Plan(const std::vector<std::string>& pages);
    // Whether the run may put a file of that name in the folder once the plan is made: where the
    // plan was listed, or the folder has no list; else only what the former list names, since any
    // other file would pass for the operator's from the next run on.
    bool Planned(std::string_view name) const { return !ours_ || turn_ || Listed(name); }
    // Why a file that is not Planned is not written.
    static Message UnplannedReason();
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
    bool ours_ = false;  // the folder has a list of ours
    std::vector<std::string> listed_;
    std::unordered_set<std::string> listedKeys_;  // system::FileNameKey of each listed entry
    // The files the list names, by system and file number, once a name not listed was found taken.
    std::optional<std::set<std::pair<std::uint64_t, std::uint64_t>>> listedFiles_;
    std::vector<std::string> written_;
    std::unordered_set<std::string> writtenKeys_;  // system::FileNameKey of each written page
};

}  // namespace tally
