#pragma once

#include <cstdint>

namespace tally {

// The state of the progress bar: signed 32-bit minimum, maximum and position. A maximum below the
// minimum (or a minimum above the maximum) is refused with "Value must be between %d and %d"; a
// position outside the range is clamped into it.
class Gauge {
  public:
    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Progress() const { return progress_; }

    void SetMin(std::int32_t value);
    void SetMax(std::int32_t value);
    void SetProgress(std::int32_t value);

    // The whole part of 100 * (position - minimum) / (maximum - minimum); 0 when they are equal.
    int Percent() const;

  private:
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t progress_ = 0;
};

}  // namespace tally
