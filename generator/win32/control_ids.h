#pragma once

#include <cstddef>
#include <string_view>

#include "generator/window_layout.h"

namespace tally::generator_ids {

// The numbers the generator's Windows controls and menu items carry, by which tools and tests
// find them.
constexpr int Memo(int number) { return 10 + number; }
constexpr int Label(int number) { return 20 + number; }
inline constexpr int kGauge1 = 30;
// A menu entry by its place in the menu's list.
constexpr int MenuItem(std::size_t index) { return 100 + static_cast<int>(index); }
constexpr int MenuItem(std::string_view name) {
    for (std::size_t i = 0; i < std::size(generator_layout::kMenu); ++i) {
        if (generator_layout::kMenu[i].name == name) return MenuItem(i);
    }
    return 0;
}

}  // namespace tally::generator_ids
