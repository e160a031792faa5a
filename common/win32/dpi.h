#pragma once

#include <windows.h>

#include <unordered_map>
#include <vector>

#include "common/base/window_layout.h"
#include "common/win32/handles.h"

namespace tally::win32 {

// The layouts' places and font heights are pixels at 96 DPI, Windows' 100 % scaling.
inline constexpr UINT kLayoutDpi = 96;

// A length of the layouts at dpi.
int Scaled(int length, UINT dpi);

// The DPI window is shown at: that of its monitor where Windows tells it per window (Windows 10
// from 1607 on), else that of the screen.
UINT WindowDpi(HWND window);

// A window of fixed layout shown at the DPI of its monitor, so that it looks at 125, 150 or 200 %
// as it does at 100 %, sharp, with nothing cut: every control at its layout place scaled, every
// font of the window made again at that DPI, and the fixed outer size scaled, grown where the
// system's frame, title and menu bars take more than their share. The window is made at 96 DPI
// (the layouts' numbers as they stand), then Apply shows it at its DPI, and again whenever it
// moves to a monitor of another DPI (WM_DPICHANGED).
class DpiScale {
  public:
    explicit DpiScale(layout::Size outer) : outer96_(outer) {}

    // A font the window's controls use, made again at every DPI: the handle then holds the new
    // font, and every control that had the old one gets the new one. Both must outlive this.
    void Track(FontHandle& handle, const layout::Font& font);

    UINT Dpi() const { return dpi_; }
    int operator()(int length) const { return Scaled(length, dpi_); }

    // Shows window's controls and fonts at dpi, its outer size scaled, its top left corner at
    // topLeft.
    void Apply(HWND window, UINT dpi, POINT topLeft);
    // Grows the window until its client area holds every control; for after the window has
    // placed what it measures itself.
    void HoldControls(HWND window);
    // Apply at the DPI and the place Windows gives with WM_DPICHANGED.
    void DpiChanged(HWND window, WPARAM wParam, LPARAM lParam);
    // The answer to WM_GETMINMAXINFO: neither larger nor smaller than the outer size at this DPI.
    LRESULT KeepOuterSize(LPARAM minMaxInfo) const;
    SIZE OuterSize() const { return outer_; }

  private:
    struct TrackedFont {
        FontHandle* handle;
        const layout::Font* font;
    };

    layout::Size outer96_;
    SIZE outer_{outer96_.width, outer96_.height};
    UINT dpi_ = kLayoutDpi;
    std::vector<TrackedFont> fonts_;
    // Each control's place within its parent at 96 DPI, taken when it is first scaled.
    std::unordered_map<HWND, RECT> places_;
};

}  // namespace tally::win32
