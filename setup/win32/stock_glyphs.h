#pragma once

#include <windows.h>

#include "setup/core/window_layout.h"

namespace tally::win32 {

// The stock glyphs of the bitmap buttons, drawn in a 16 by 16 square whose top left corner is at
// left, top: a green tick (OK), two ticks (All), a red barred circle (No), a walking figure
// (Ignore) and a turning arrow (Retry). Grey when the button is disabled.
inline constexpr int kGlyphSize = 16;
void DrawStockGlyph(HDC dc, setup_layout::Glyph glyph, int left, int top, bool enabled);

}  // namespace tally::win32
