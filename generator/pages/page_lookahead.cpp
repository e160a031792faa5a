#include "generator/pages/page_lookahead.h"

#include <algorithm>
#include <utility>

#include "common/system/system.h"
#include "common/text/numbers.h"
#include "generator/pages/page_names.h"

namespace tally {

namespace {

std::optional<int>& ThreadsOverride() {
    static std::optional<int> threads;
    return threads;
}

bool& AllFirstForTesting() {
    static bool allFirst = false;
    return allFirst;
}

}  // namespace

int PageLookahead::ThreadsFor(int pages) {
    if (ThreadsOverride()) return *ThreadsOverride();
#ifdef _WIN32
    (void)pages;
    return 0;
#else
    // Below this a thread costs more to start than it saves.
    constexpr int kFewPages = 64;
    if (pages < kFewPages) return 0;
    // The run's own thread looks too; a few more share the rest, and more would only wait on the
    // file system's directory.
    constexpr unsigned kMostThreads = 5;
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::min(cores > 1 ? cores - 1 : 0U, kMostThreads));
#endif
}

void PageLookahead::SetThreadsForTesting(std::optional<int> threads, bool allFirst) {
    ThreadsOverride() = threads;
    AllFirstForTesting() = allFirst && threads && *threads > 0;
}

PageLookahead::PageLookahead(CharacterPageBuilder builder, const CharacterTable& table, int lastRow,
                             const std::vector<bool>& hasPage, const std::string& outputDir,
                             int threads)
    : builder_(std::move(builder)),
      table_(table),
      lastRow_(lastRow),
      lookAt_(hasPage),
      outputDir_(outputDir),
      slots_(std::make_unique<Slot[]>(static_cast<std::size_t>(std::max(lastRow + 1, 0)))) {
    // Two rows whose pages are one file: the later page must be compared after the earlier one
    // was written, so neither is looked at ahead.
    std::vector<std::pair<std::string, int>> keys;
    for (int r = 0; r <= lastRow_; ++r) {
        if (lookAt_[static_cast<std::size_t>(r)]) {
            keys.emplace_back(system::FileNameKey(table_[static_cast<std::size_t>(r)].Name +
                                                  std::string(kPageExtension)),
                              r);
        }
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t k = 1; k < keys.size(); ++k) {
        if (keys[k].first == keys[k - 1].first) {
            lookAt_[static_cast<std::size_t>(keys[k].second)] = false;
            lookAt_[static_cast<std::size_t>(keys[k - 1].second)] = false;
        }
    }
    // The decimal separator is found on first use; here, before any other thread formats a number.
    DecimalSeparator();
    for (int t = 0; t < threads; ++t) threads_.emplace_back(&PageLookahead::Work, this);
    if (!AllFirstForTesting()) return;
    for (int r = 0; r <= lastRow_; ++r) WaitFor(slots_[static_cast<std::size_t>(r)]);
}

PageLookahead::~PageLookahead() {
    stop_.store(true, std::memory_order_relaxed);
    for (std::thread& thread : threads_) thread.join();
}

bool PageLookahead::Look(int row, std::string& bytes, std::string& line) const {
    const CharacterRecord& record = table_[static_cast<std::size_t>(row)];
    builder_.Build(record, bytes, line);
    line.assign(outputDir_);
    line += record.Name;
    line += kPageExtension;
    return system::HoldsExactly(line, bytes);
}

bool PageLookahead::LookAhead(std::string& bytes, std::string& line) {
    const int row = next_.fetch_add(1, std::memory_order_acq_rel);
    if (row > lastRow_) return false;
    Slot& slot = slots_[static_cast<std::size_t>(row)];
    slot.writesBefore = writes_.load(std::memory_order_acquire);
    bool holds = false;
    if (lookAt_[static_cast<std::size_t>(row)]) {
        try {
            holds = Look(row, bytes, line);
        } catch (...) {
            // Out of memory here only means the run looks at the page itself.
        }
    }
    slot.verdict.store(holds ? kHolds : kDiffers, std::memory_order_release);
    // Through a lock: a thread that found the row pending and is about to wait sees the verdict
    // or is woken.
    { const std::lock_guard<std::mutex> lock(looked_); }
    lookedAt_.notify_all();
    return true;
}

void PageLookahead::Work() {
    // Every look opens and closes a file: with a table of their own the threads do not queue for
    // the process's.
    system::UseOwnFileTable();
    std::string bytes;
    std::string line;
    while (!stop_.load(std::memory_order_relaxed) && LookAhead(bytes, line)) {
    }
}

std::uint8_t PageLookahead::WaitFor(const Slot& slot) {
    std::unique_lock<std::mutex> lock(looked_);
    lookedAt_.wait(lock, [&] { return slot.verdict.load(std::memory_order_acquire) != kPending; });
    return slot.verdict.load(std::memory_order_acquire);
}

bool PageLookahead::Holds(int row, const CharacterPageBuilder& builder,
                          std::string_view outputDir) {
    if (row < 0 || row > lastRow_ || !lookAt_[static_cast<std::size_t>(row)]) return false;
    if (outputDir != outputDir_ || !builder.SameTemplate(builder_)) return false;
    int next = next_.load(std::memory_order_acquire);
    while (next <= row) {
        // No thread has taken the row: it is looked at here, after every write before it.
        if (next_.compare_exchange_weak(next, row + 1, std::memory_order_acq_rel)) {
            std::string bytes;
            std::string line;
            return Look(row, bytes, line);
        }
    }
    Slot& slot = slots_[static_cast<std::size_t>(row)];
    std::uint8_t verdict = slot.verdict.load(std::memory_order_acquire);
    // While another thread looks at the row, this one looks further ahead.
    std::string bytes;
    std::string line;
    while (verdict == kPending && LookAhead(bytes, line)) {
        verdict = slot.verdict.load(std::memory_order_acquire);
    }
    if (verdict == kPending) verdict = WaitFor(slot);
    return verdict == kHolds && slot.writesBefore == writes_.load(std::memory_order_acquire);
}

}  // namespace tally
