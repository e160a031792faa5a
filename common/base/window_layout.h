#pragma once

#include <string_view>

namespace tally::layout {

// The places and sizes every window system gives the controls, in pixels: a control's place is
// within the client area of its window (below the menu bar) or of its panel.
struct Point {
    int left;
    int top;
};

struct Size {
    int width;
    int height;
};

struct Rect {
    int left;
    int top;
    int width;
    int height;
    constexpr int Right() const { return left + width; }
    constexpr int Bottom() const { return top + height; }
};

// A font by pixel height, in the Russian character set. standIn has the metrics of family and is
// taken where the system lacks it (the free Liberation fonts on Linux).
struct Font {
    std::string_view family;
    std::string_view standIn;
    int pixelHeight;
    bool bold;
    bool serif;
};

// "MS Sans Serif" 8 point: the default font of both windows.
inline constexpr Font kWindowFont{"MS Sans Serif", "Liberation Sans", 11, false, false};

}  // namespace tally::layout
