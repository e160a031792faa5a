#pragma once

#include <string_view>

#include "common/base/window_layout.h"
#include "generator/core/form.h"

namespace tally::generator_layout {

using layout::Font;
using layout::Point;
using layout::Rect;
using layout::Size;

inline constexpr std::string_view kCaption = "Zaz e3.0";
// The program's name: the caption of its message boxes.
inline constexpr std::string_view kTitle = "Tallyhall";

// Outer size, frame, title bar and menu bar included, and where the window opens.
inline constexpr Size kOuterSize{540, 370};
inline constexpr Point kOpenAt{194, 114};
// What the controls take below the menu bar; the window never gets smaller than this, however
// thick a window manager's frame.
inline constexpr Size kControlsExtent{529, 321};

// The text areas' font.
inline constexpr Font kMemoFont{"Times New Roman", "Liberation Serif", 11, false, true};

struct Place {
    int number;
    Rect rect;  // a label's size follows its caption
};
// Labels and text areas in the order they lie on one another, later ones over earlier ones.
struct StackedControl {
    bool memo;
    Place place;
};
inline constexpr StackedControl kControls[] = {
    {false, {1, {0, 0, 0, 0}}},    {true, {1, {0, 16, 273, 65}}},
    {false, {5, {128, 0, 0, 0}}},  {false, {7, {168, 0, 0, 0}}},
    {false, {2, {0, 88, 0, 0}}},   {true, {2, {0, 104, 273, 97}}},
    {false, {3, {0, 208, 0, 0}}},  {true, {3, {0, 224, 529, 97}}},
    {false, {4, {280, 0, 0, 0}}},  {true, {4, {280, 16, 249, 65}}},
    {false, {6, {280, 88, 0, 0}}}, {true, {5, {280, 104, 249, 97}}},
};
inline constexpr Rect kGaugePlace{280, 204, 249, 17};
inline constexpr int kMemoCount = 5;  // Memo1 to Memo5 are shown

// Timer1's interval in milliseconds.
inline constexpr int kTimerInterval = 10;

// The menu: each entry opens a submenu of the entries that name it as parent, or, with a handler,
// is an item that runs it.
struct MenuEntry {
    std::string_view name;
    std::string_view caption;
    std::string_view parent;  // empty: on the menu bar MainMenu1
    bool (GeneratorForm::*handler)();
};
inline constexpr MenuEntry kMenu[] = {
    {"File1", "File", "", nullptr},
    {"config1", "config", "File1", nullptr},
    {"open1", "open", "config1", &GeneratorForm::open1Click},
    {"save1", "save", "config1", &GeneratorForm::save1Click},
    {"reload1", "reload all", "File1", &GeneratorForm::reload1Click},
    {"op1", "Top", "", nullptr},
    {"configure1", "configure", "op1", &GeneratorForm::configure1Click},
    {"html1", "html", "", nullptr},
    {"config2", "config", "html1", nullptr},
    {"load1", "load", "config2", &GeneratorForm::load1Click},
    {"save2", "save", "config2", &GeneratorForm::save2Click},
    {"htmlpl1", "htmlpl", "", nullptr},
    {"config3", "config", "htmlpl1", nullptr},
    {"load2", "load", "config3", &GeneratorForm::load2Click},
    {"save3", "save", "config3", &GeneratorForm::save3Click},
};

}  // namespace tally::generator_layout
