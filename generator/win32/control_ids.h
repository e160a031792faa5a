#pragma once

#include <cstddef>

namespace tally::generator_ids {

// The numbers the generator's Windows controls and menu items carry, by which tools and tests
// find them.
constexpr int Memo(int number) { return 10 + number; }
constexpr int Label(int number) { return 20 + number; }
inline constexpr int kGauge1 = 30;
// A menu entry by its place in the menu's list.
constexpr int MenuItem(std::size_t index) { return 100 + static_cast<int>(index); }

}  // namespace tally::generator_ids
