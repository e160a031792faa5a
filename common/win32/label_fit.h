#pragma once

#include <windows.h>

#include <string>

namespace tally::win32 {

// The room text needs in font as a static control or a check box draws it: on one line
// (wrapWidth 0), or broken at words within wrapWidth. Measured by the system's own text drawing,
// the ink of a line's last glyph included, which may reach past its advance (Wine draws the "в"
// of Liberation Serif at 13 pixels so).
SIZE TextRoom(HFONT font, const std::wstring& text, int wrapWidth = 0);
// The advance of text on one line in font: where a text after it would begin.
int TextAdvance(HFONT font, const std::wstring& text);

// The room a control's text needs in the font it is drawn in, as its style draws it: a check
// box's caption beside its square, a label on one line or wrapped at its width.
SIZE NeededRoom(HWND control);

// Gives every label and check box of window, and of its panels, the room its text needs in the
// font it is drawn in, at the DPI the window is shown at, so that no caption is cut: a label on
// one line or a check box widens (a right-aligned label to its left), up to the next control
// beside it or its frame's edge; a wrapping label widens so too, else grows downwards, and what
// lies below it in its column moves down as far, the frames around it and its panel growing with
// it. For after every layout at a DPI; the window then grows to hold its controls.
void FitLabels(HWND window);

}  // namespace tally::win32
