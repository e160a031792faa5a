/*
 * Keeps a position inside a range whose minimum never exceeds its maximum: a bound that would
 * cross the other throws before anything changes, and an accepted one pulls the position along.
 */
#include "generator/table/gauge.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/base/failure.h"

namespace tally {

namespace {

[[noreturn]] void OutOfRange(std::int64_t low, std::int64_t high) {
    throw Failure("Value must be between " + std::to_string(low) + " and " + std::to_string(high));
}

}  // namespace

void Gauge::SetMin(std::int32_t value) {
    // Widened before subtracting, as max_ may be the smallest 32-bit value.
    if (value > max_) OutOfRange(-std::numeric_limits<std::int32_t>::max(), std::int64_t{max_} - 1);
    min_ = value;
    progress_ = std::max(progress_, min_);
}

void Gauge::SetMax(std::int32_t value) {
    if (value < min_) OutOfRange(std::int64_t{min_} + 1, std::numeric_limits<std::int32_t>::max());
    max_ = value;
    progress_ = std::min(progress_, max_);
}

void Gauge::SetProgress(std::int32_t value) { progress_ = std::clamp(value, min_, max_); }

int Gauge::Percent() const {
    if (max_ == min_) return 0;
    // The distance can exceed 32 bits. From -50 to 150, position 0 gives 50 * 100 / 200 = 25.
    const std::int64_t done = std::int64_t{progress_} - min_;
    const std::int64_t range = std::int64_t{max_} - min_;
    return static_cast<int>(done * 100 / range);
}

}  // namespace tally
