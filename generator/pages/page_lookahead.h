#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "generator/pages/page_builder.h"
#include "generator/table/character_table.h"

namespace tally {

// Compares the pages of a run with the files in place, ahead of the run, on threads of their own:
// most pages of a scheduled run hold exactly what the run would write, and finding that out (the
// page's text built, the file opened and read) is most of a run's work on them. The threads only
// read; the run itself still writes every page that must be written, in order, on its own thread,
// so the files, the progress bar, the list of pages, the warnings and the first error are those of
// a run that compares each page as it comes to it.
//
// A page found holding its bytes is left alone only when nothing was written since that look
// began (a write may reach the file of a later page: a duplicate name, a name that differs only in
// case on a folder that ignores it, a link), and when the template and the output folder are the
// ones the look used. Rows whose page names one file (system::FileNameKey) are never looked at
// ahead. Whatever the threads could not tell, the run finds out itself, on its own thread.
class PageLookahead {
  public:
    // Rows 0 to lastRow of table, built by builder, whose pages go to outputDir; hasPage[r] says
    // whether row r gets a page at all. The threads start at once; table, the builder's settings
    // and hasPage stay unchanged until the lookahead is gone.
    PageLookahead(CharacterPageBuilder builder, const CharacterTable& table, int lastRow,
                  const std::vector<bool>& hasPage, const std::string& outputDir, int threads);
    ~PageLookahead();
    PageLookahead(const PageLookahead&) = delete;
    PageLookahead& operator=(const PageLookahead&) = delete;

    // Whether the page of row, rows being asked for in increasing order, may be left as it is: it
    // holds exactly the bytes builder makes of the row, in the output folder given, as found after
    // the run's last write. A row no thread has come to yet is looked at here.
    bool Holds(int row, const CharacterPageBuilder& builder, std::string_view outputDir);
    // To be called after every page the run wrote, or may have written.
    void Wrote() { writes_.fetch_add(1, std::memory_order_acq_rel); }

    // How many threads a run of that many pages uses (none for a few pages, and none where the
    // system does not compare pages); a number set by SetThreadsForTesting instead, when set.
    // Set so with allFirst, a lookahead is made only once its threads have looked at every row:
    // every look then comes before every write of the run.
    static int ThreadsFor(int pages);
    static void SetThreadsForTesting(std::optional<int> threads, bool allFirst = false);

  private:
    enum : std::uint8_t { kPending, kHolds, kDiffers };
    struct Slot {
        std::atomic<std::uint8_t> verdict{kPending};
        std::uint64_t writesBefore = 0;  // the run's writes when the look began
    };

    bool Look(int row, std::string& bytes, std::string& line) const;
    void Work();
    // Looks at the next row no thread has taken, if any is left.
    bool LookAhead(std::string& bytes, std::string& line);
    // Waits until a thread has looked at the row of slot; its verdict.
    std::uint8_t WaitFor(const Slot& slot);

    const CharacterPageBuilder builder_;
    const CharacterTable& table_;
    const int lastRow_;
    std::vector<bool> lookAt_;
    const std::string outputDir_;

    std::unique_ptr<Slot[]> slots_;
    std::atomic<int> next_{0};
    std::atomic<std::uint64_t> writes_{0};
    std::atomic<bool> stop_{false};
    std::mutex looked_;
    std::condition_variable lookedAt_;
    std::vector<std::thread> threads_;
};

}  // namespace tally
