// Which pages of the output folder are this program's, and the removal of those no run writes.
#include "generator/pages/page_list.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "common/base/failure.h"
#include "common/text/line_list.h"
#include "common/text/text_file.h"
#include "generator/pages/page_names.h"
#include "generator/pages/page_writer.h"
#include "generator/pages/ranking_data.h"

namespace tally {

bool IsCharacterPageName(std::string_view entry) {
    if (!entry.ends_with(kPageExtension)) return false;
    if (system::FileNameKey(entry) == system::FileNameKey(kMainPageName)) return false;
    return !WhyNoPageFile(entry.substr(0, entry.size() - kPageExtension.size()));
}

bool IsOwnFileName(std::string_view entry) {
    return IsCharacterPageName(entry) || entry == kRankingDataName || entry == kRankHistoryName;
}

PageList::PageList(std::string outputDir, bool pagesToWrite) : outputDir_(std::move(outputDir)) {
    const std::string listName = Path(kPageListName);
    if (!pagesToWrite && !system::StampOf(listName)) return;
    // A folder that takes no file of ours cannot be kept true: its pages are written, none removed,
    // but a list found there still says which files are not ours.
    turn_ = system::OpenLocked(Path(kPageLockName));
    try {
        formerBytes_ = ReadFileBytes(listName);
    } catch (const Failure&) {
        return;  // no list yet, or none that can be read: nothing is known to be ours
    }
    const LineList lines = LineList::FromBytes(*formerBytes_);
    if (lines.Line(0) != kPageListHeading) return;
    ours_ = true;
    for (std::size_t i = 1; i < lines.Count(); ++i) {
        const std::string_view entry = lines.Line(i);
        // A name that could not be a file of this program's is never removed, whoever put it there.
        if (!IsOwnFileName(entry)) continue;
        if (listedKeys_.insert(system::FileNameKey(entry)).second) listed_.emplace_back(entry);
    }
}

bool PageList::MayWrite(const std::string& page) {
    if (!ours_ || listedKeys_.count(system::FileNameKey(page)) != 0) return true;
    const std::string name = Path(page);
    if (!system::EntryExists(name)) return true;
    // On a folder that ignores letter case, a listed page may stand under another name.
    const std::optional<system::FileStamp> stamp = system::StampOf(name);
    if (!stamp) return false;
    if (!listedFiles_) {
        listedFiles_.emplace();
        for (const std::string& entry : listed_) {
            if (const auto file = system::StampOf(Path(entry))) {
                listedFiles_->emplace(file->device, file->file);
            }
        }
    }
    return listedFiles_->count({stamp->device, stamp->file}) != 0;
}

Message PageList::UnplannedReason() {
    return Message{"the list of the files this program wrote there cannot be saved",
                   Russian("список файлов, записанных туда этой программой, не сохраняется")};
}

void PageList::Plan(const std::vector<std::string>& pages) {
    if (!turn_) return;
    std::vector<std::string> entries = listed_;
    std::unordered_set<std::string> keys = listedKeys_;
    for (const std::string& page : pages) {
        if (keys.insert(system::FileNameKey(page)).second) entries.push_back(page);
    }
    try {
        Save(entries);
    } catch (const Failure&) {
        // Pages written now could not be told from the operator's: this run keeps no list.
        turn_.Close();
        throw;
    }
}

bool PageList::Listed(std::string_view name) const {
    return listedKeys_.count(system::FileNameKey(name)) != 0;
}

void PageList::Wrote(const std::string& page) {
    if (!turn_) return;
    if (writtenKeys_.insert(system::FileNameKey(page)).second) written_.push_back(page);
}

void PageList::Complete() {
    if (!turn_) return;
    std::vector<std::string> entries = written_;
    std::optional<std::set<std::pair<std::uint64_t, std::uint64_t>>> writtenFiles;
    for (const std::string& entry : listed_) {
        if (writtenKeys_.count(system::FileNameKey(entry)) != 0) continue;
        const std::string name = Path(entry);
        const std::optional<system::FileStamp> stamp = system::StampOf(name);
        if (!stamp) continue;  // gone already, or no file any more (a folder in its place)
        if (!writtenFiles) {
            writtenFiles.emplace();
            for (const std::string& page : written_) {
                if (const auto file = system::StampOf(Path(page))) {
                    writtenFiles->emplace(file->device, file->file);
                }
            }
        }
        // Another name of a page of this run, on a file system that ignores letter case.
        if (writtenFiles->count({stamp->device, stamp->file}) != 0) continue;
        // A page held open elsewhere stays listed, to be removed by the next run.
        if (!system::Remove(name) && system::StampOf(name)) entries.push_back(entry);
    }
    Save(entries);
}

void PageList::KeepAfterFailure() noexcept {
    if (!turn_) return;
    try {
        // What the run listed ahead but never reached is no file of its.
        std::vector<std::string> entries = listed_;
        for (const std::string& page : written_) {
            if (listedKeys_.count(system::FileNameKey(page)) == 0) entries.push_back(page);
        }
        Save(entries);
    } catch (...) {
        // The run's own failure is the one to report; these pages are listed by a later run.
    }
}

void PageList::Save(const std::vector<std::string>& entries) {
    if (!formerBytes_ && entries.empty()) return;
    // In byte order, so that the list changes only when the set of pages does.
    std::vector<std::string> sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    LineList lines;
    lines.Add(kPageListHeading);
    for (const std::string& entry : sorted) lines.Add(entry);
    const std::string bytes = lines.Bytes();
    if (formerBytes_ == bytes) return;
    // Losing the list would lose track of pages, which no later run could then remove.
    WriteFileBytes(Path(kPageListName), bytes, Durability::kDurable);
    formerBytes_ = bytes;
}

}  // namespace tally
