#pragma once

namespace tally::setup_ids {

// The numbers the settings editor's Windows controls carry, by which tools and tests find them;
// a control's own number (CheckBox63, BitBtn4, Edit6...) is part of its id.
constexpr int CheckBox(int number) { return 1000 + number; }
constexpr int StaticText(int number) { return 1100 + number; }
constexpr int Label(int number) { return 1200 + number; }
constexpr int Bevel(int number) { return 1300 + number; }
constexpr int BitBtn(int number) { return 2000 + number; }
inline constexpr int kComboBox1 = 2100;
inline constexpr int kMemo3 = 2200;
constexpr int Edit(int number) { return 2300 + number; }
constexpr int Panel(int number) { return 2400 + number; }
inline constexpr int kGauge1 = 2500;

}  // namespace tally::setup_ids
