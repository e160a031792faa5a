/*
 * Holds the part of the system layer that does not depend on the system: handing over files,
 * folder locks and views, planted faults with call counts, and a clock that tests can replace. A
 * move empties its source, so that a handle or view has one owner. Fault plans and counts share
 * one mutex, with an atomic flag before it that spares ordinary calls the lock. Now and Pause work
 * from one test offset, and the calendar functions turn such moments into local time.
 */
#include "common/system/system.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/system/system_internal.h"

namespace tally::system {

// What an open file is does not depend on the system; how it is opened, read and closed does
// (system_posix.cpp, system_windows.cpp).

File::File(File&& other) noexcept
    : handle_(other.handle_), size_(other.size_), written_(other.written_) {
    other.handle_ = kNone;
    other.written_ = false;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // What this object held is closed before its handle is overwritten; the self-check above
        // keeps an assignment to itself from closing its own file.
        Close();
        handle_ = other.handle_;
        size_ = other.size_;
        written_ = other.written_;
        other.handle_ = kNone;
        other.written_ = false;
    }
    return *this;
}

File::~File() { Close(); }

FolderLock::FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = kNone;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

FolderLock::~FolderLock() { Release(); }

FileView::FileView(FileView&& other) noexcept
    : address_(other.address_), size_(other.size_), slot_(other.slot_) {
    other.address_ = nullptr;
    other.size_ = 0;
    // The slot moves along with the address, so that the view's registration has one holder too.
    other.slot_ = -1;
}

FileView& FileView::operator=(FileView&& other) noexcept {
    if (this != &other) {
        Close();
        address_ = other.address_;
        size_ = other.size_;
        slot_ = other.slot_;
        other.address_ = nullptr;
        other.size_ = 0;
        other.slot_ = -1;
    }
    return *this;
}

FileView::~FileView() { Close(); }

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // Copied, because a later change of the environment may invalidate the pointer getenv gave.
    return std::string(value);
}

namespace {

thread_local std::string lastFailureReason;

// Sizes both arrays below from the last enumerator, so a Call added after kRemove must take its
// place here.
constexpr std::size_t kCallKinds = static_cast<std::size_t>(Call::kRemove) + 1;

struct PlantedFault {
    bool planted = false;
    Fault fault = Fault::kDiskError;
    int skip = 0;
    int times = 0;
};

// Tests plant faults on one thread; the check costs one atomic load while none is planted.
std::atomic<bool> anyPlanted{false};
std::mutex plantedMutex;
std::array<PlantedFault, kCallKinds> planted;
std::array<int, kCallKinds> callsMade{};

std::atomic<bool> testClock{false};
std::atomic<std::int64_t> testClockAhead{0};
void (*duringTestPause)() = nullptr;

}  // namespace

namespace internal {

void NoteFailure(std::string reason) { lastFailureReason = std::move(reason); }

std::optional<Fault> TakePlantedFault(Call call) {
    // While the flag is off nothing is counted either, which is why CountCalls needs only to set
    // it.
    if (!anyPlanted.load(std::memory_order_relaxed)) return std::nullopt;
    const std::lock_guard<std::mutex> lock(plantedMutex);
    const auto kind = static_cast<std::size_t>(call);
    // Counted before the plan is looked at, so calls that are skipped or fail count too.
    ++callsMade[kind];
    PlantedFault& plant = planted[kind];
    if (!plant.planted) return std::nullopt;
    if (plant.skip > 0) {
        --plant.skip;
        return std::nullopt;
    }
    // With skip 2 and times 1, two calls pass, the third fails and ends the plan, and the fourth
    // passes. kEveryCall is tested first, so that it is never counted down.
    if (plant.times != kEveryCall && --plant.times == 0) plant.planted = false;
    return plant.fault;
}

}  // namespace internal

std::string LastFailureReason() { return lastFailureReason; }

void PlantFault(Call call, Fault fault, int skip, int times) {
    const std::lock_guard<std::mutex> lock(plantedMutex);
    // Replaces an earlier plan for the same kind of call; times 0 plants nothing but still turns
    // counting on.
    planted[static_cast<std::size_t>(call)] = {times != 0, fault, skip, times};
    anyPlanted = true;
}

void ClearPlantedFaults() {
    const std::lock_guard<std::mutex> lock(plantedMutex);
    planted = {};
    callsMade = {};
    anyPlanted = false;
}

void CountCalls() { anyPlanted = true; }

int CallsMade(Call call) {
    const std::lock_guard<std::mutex> lock(plantedMutex);
    return callsMade[static_cast<std::size_t>(call)];
}

std::int64_t Now() {
    const std::int64_t now = internal::SystemNow();
    return testClock ? now + testClockAhead.load() : now;
}

namespace {

// Rounds down, where division alone rounds towards zero: -1 nanosecond gives second -1, not 0, and
// so falls before 1970.
std::int64_t WholeSeconds(std::int64_t nanoseconds) {
    std::int64_t seconds = nanoseconds / 1000000000;
    if (nanoseconds % 1000000000 < 0) --seconds;
    return seconds;
}

}  // namespace

std::string LocalTimeText(std::int64_t nanoseconds) {
    internal::LocalTime local;
    internal::LocalTimeOf(WholeSeconds(nanoseconds), local);
    char text[64] = {};
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.year, local.month,
                  local.day, local.hour, local.minute, local.second);
    return text;
}

std::int64_t LocalDay(std::int64_t nanoseconds) {
    const std::int64_t seconds = WholeSeconds(nanoseconds);
    internal::LocalTime local;
    if (!internal::LocalTimeOf(seconds, local)) {
        // Without a local time the day is counted in UTC, rounded down as well: second -1 gives
        // -((1 + 86399) / 86400) = -1.
        return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    }
    const int year = local.year;
    const int month = local.month;
    const int day = local.day;
    // Days from the civil date, by the proleptic Gregorian calendar.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void Pause(std::chrono::nanoseconds duration) {
    if (!testClock) {
        internal::SystemPause(duration);
        return;
    }
    // Runs before the clock moves, so the callback still sees the time at which the pause began.
    if (duringTestPause != nullptr) duringTestPause();
    testClockAhead += duration.count();
}

void UseTestClock(void (*duringPause)()) {
    duringTestPause = duringPause;
    // The offset is cleared before the test clock is switched on, so no reader sees one left from
    // earlier; an advance made before this call is lost.
    testClockAhead = 0;
    testClock = true;
}

void AdvanceTestClock(std::chrono::nanoseconds by) { testClockAhead += by.count(); }

void UseSystemClock() {
    testClock = false;
    duringTestPause = nullptr;
    testClockAhead = 0;
}

}  // namespace tally::system
