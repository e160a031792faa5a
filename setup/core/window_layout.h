#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/base/vocabulary.h"
#include "common/base/window_layout.h"
#include "setup/core/settings_editor.h"

namespace tally::setup_layout {

using layout::Font;
using layout::Rect;
using layout::Size;

// Captions are UTF-8; the editor's own texts (the boxes' keys) are its vocabulary.
inline constexpr std::string_view kCaption = "Zodod Ovo v1";
// The program's name: the caption of its message boxes.
inline constexpr std::string_view kTitle = "Tallyset";
// Outer size, title bar and borders included; the window opens in the middle of the screen.
inline constexpr Size kOuterSize{540, 485};

inline constexpr Font kControlFont{"Times New Roman", "Liberation Serif", 13, false, true};
inline constexpr Font kTitleFont{"Times New Roman", "Liberation Serif", 16, true, true};

// Label1, the title: the window's full width, centred.
inline constexpr std::string_view kTitleText = "Выберите то, что хотите видеть в своём рейтинге.";
inline constexpr int kTitleHeight = 19;

struct Bevel {
    std::string_view name;
    Rect rect;
};
// Made first, so that everything else lies on top of them.
inline constexpr Bevel kBevels[] = {
    {"Bevel1", {0, 40, 201, 185}},
    {"Bevel3", {0, 232, 201, 65}},
    {"Bevel2", {0, 304, 201, 89}},
};

struct Caption {
    std::string_view name;
    std::string_view text;
    bool wrapped;  // wraps at its width and lies at its top; otherwise one line, centred upright
    Rect rect;
};
inline constexpr Caption kCaptions[] = {
    {"Label2", "Основная таблица", false, {0, 24, 101, 15}},
    {"Label3", "Поле, по которому будет производиться сортировка", true, {8, 240, 149, 30}},
};

// The column boxes, CheckBox1 to CheckBox9 and CheckBox63, and beside each its static text
// (StaticText1 to StaticText10) in the same row, its right edge at kStaticTextRight and as wide
// as its text.
constexpr Rect ColumnBoxPlace(int column) { return {8, 48 + 16 * column, 97, 17}; }
inline constexpr int kStaticTextRight = 196;

inline constexpr Rect kComboBox1{8, 272, 145, 21};

inline constexpr std::string_view kSkillTableCaption = "Таблица скиллов";
inline constexpr Rect kSkillTableSwitch{8, 312, 137, 17};

// The stock glyphs of the bitmap buttons.
enum class Glyph { Ok, No, All, Ignore, Retry };
struct Button {
    int number;
    std::string_view caption;
    Glyph glyph;
    Rect rect;  // BitBtn4's left end lies outside the window
};
inline constexpr Button kButtons[] = {
    {2, "Снять всё", Glyph::No, {32, 336, 137, 25}},
    {3, "Установить всё", Glyph::All, {32, 360, 137, 25}},
    {4, "Игнор лист", Glyph::Ignore, {-8, 400, 105, 25}},
    {5, "Пути", Glyph::Retry, {104, 400, 97, 25}},
    {1, "Сформировать", Glyph::Ok, {40, 432, 131, 25}},
};
// Enter presses the default button wherever the focused control does not take Enter itself;
// Escape presses the cancel button anywhere but in the ignore list.
inline constexpr int kDefaultButton = 1;
inline constexpr int kCancelButton = 2;

inline constexpr Rect kPanel1{208, 24, 321, 417};
inline constexpr int kSkillsPerColumn = kSkillCount / 2;
// A skill box on Panel1: 97 wide, or as wide as its caption needs (neededWidth, as the window
// system measures box and caption), up to the next column or the panel's edge, so that the longest
// names are not cut.
constexpr Rect SkillBoxPlace(int skill, int neededWidth = 0) {
    constexpr int kMargin = 8;
    constexpr int kSecondColumn = 168;
    const bool first = skill < kSkillsPerColumn;
    const int left = first ? kMargin : kSecondColumn;
    const int room = (first ? kSecondColumn : kPanel1.width) - left - kMargin;
    return {left, kMargin + 16 * (skill % kSkillsPerColumn), std::clamp(neededWidth, 97, room), 17};
}

inline constexpr Rect kGauge1{208, 443, 321, 12};

// The ignore list and the paths panel lie over Panel1 and Gauge1, the paths on top.
inline constexpr Rect kMemo3{208, 24, 321, 433};
inline constexpr Rect kPanel2{208, 176, 305, 249};
struct Field {
    std::string_view label;
    Rect labelRect;  // on Panel2, wrapping
    Rect editRect;   // on Panel2
};
// Edit1 to Edit6.
inline constexpr Field kFields[kEditCount] = {
    {"Путь к файлу sphereaccu.scp", {8, 8, 289, 15}, {8, 24, 289, 23}},
    {"Путь к файлу spherechars.scp", {8, 48, 289, 15}, {8, 64, 289, 23}},
    {"Путь к файлу html.txt", {8, 88, 289, 15}, {8, 104, 289, 23}},
    {"1/0 автоматическое формирование статистики и выход из программы",
     {8, 128, 199, 30},
     {208, 130, 86, 23}},
    {"Полный путь куда формировать файлы статистики", {8, 160, 289, 15}, {8, 176, 289, 23}},
    {"Путь к файлу htmlpl.txt", {8, 200, 289, 15}, {8, 216, 289, 23}},
};

// The tab order; hidden and disabled controls are skipped, and the first has the focus when the
// window opens.
enum class Kind { CheckBox, BitBtn, ComboBox, Memo3, Edit };
struct TabStop {
    Kind kind;
    int number;
};
inline constexpr std::size_t kTabStopCount = 9 + 1 + kSkillCount + 1 + 3 + 1 + 1 + 1 + 1 + 6;
constexpr std::array<TabStop, kTabStopCount> TabOrder() {
    std::array<TabStop, kTabStopCount> order{};
    std::size_t at = 0;
    for (int number = 1; number <= 9; ++number) order[at++] = TabStop{Kind::CheckBox, number};
    order[at++] = TabStop{Kind::CheckBox, kSkillTableBox};
    for (int skill = 0; skill < kSkillCount; ++skill) {
        order[at++] = TabStop{Kind::CheckBox, SkillBox(skill)};
    }
    order[at++] = TabStop{Kind::CheckBox, kLastColumnBox};
    for (const int number : {1, 2, 3}) order[at++] = TabStop{Kind::BitBtn, number};
    order[at++] = TabStop{Kind::ComboBox, 1};
    order[at++] = TabStop{Kind::BitBtn, 4};
    order[at++] = TabStop{Kind::Memo3, 3};
    order[at++] = TabStop{Kind::BitBtn, 5};
    for (const int number : {1, 2, 3, 6, 4, 5}) order[at++] = TabStop{Kind::Edit, number};
    return order;
}
inline constexpr std::array<TabStop, kTabStopCount> kTabOrder = TabOrder();

}  // namespace tally::setup_layout
