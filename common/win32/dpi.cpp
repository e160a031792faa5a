/*
 * Shows a window laid out at 96 DPI at another DPI. Track registers the fonts first; Apply then
 * notes each control's place at 96 DPI, makes the fonts again, moves the controls and sizes the
 * window, and HoldControls grows it where the controls do not fit. The outer size these steps
 * leave behind is what KeepOuterSize answers with.
 */
#include "common/win32/dpi.h"

#include <algorithm>
#include <cwchar>

#include "common/win32/window_kit.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace tally::win32 {

namespace {

// GetDpiForWindow, found at run time: Windows 7 and 8 lack it.
UINT MonitorDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // Zero, for a missing function or no window, sends WindowDpi on to the screen's DPI.
    return getDpiForWindow != nullptr && window != nullptr ? getDpiForWindow(window) : 0;
}

bool IsComboBox(HWND window) {
    // A longer class name is cut to 15 characters, which still cannot equal "ComboBox".
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return _wcsicmp(name, L"ComboBox") == 0;
}

// EnumChildWindows also goes into children of children, so a control's parent need not be the
// window itself.
std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The place of a control within its parent's client area.
RECT PlaceInParent(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    // A drop-down list's height is that of its dropped list, which the place sets.
    if (IsComboBox(control))
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&place));
    // The rectangle is mapped as two points, from screen coordinates to the parent's.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

LONG LineHeight(HFONT font) {
    const WindowContext screen(nullptr);
    const Selected chosen(screen.Dc(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen.Dc(), &metrics);
    return metrics.tmHeight;
}

// The font at dpi: its height scaled, made a pixel smaller while its line is higher than the
// line at 96 DPI scaled, since a font's metrics round up at every size, so that a text area shows
// as many lines at every DPI.
FontHandle FontAtDpi(const layout::Font& font, UINT dpi) {
    if (dpi == kLayoutDpi) return MakeFont(font);
    // With a line of 13 pixels at 96 DPI, 144 DPI allows 19 (19.5 cut down). A font of height 11
    // starts at 17 and shrinks while its line is higher than 19, but never below 11.
    const LONG wanted = LineHeight(MakeFont(font).get()) * static_cast<LONG>(dpi) / kLayoutDpi;
    layout::Font sized = font;
    sized.pixelHeight = Scaled(font.pixelHeight, dpi);
    FontHandle made = MakeFont(sized);
    while (LineHeight(made.get()) > wanted && sized.pixelHeight > font.pixelHeight) {
        --sized.pixelHeight;
        made = MakeFont(sized);
    }
    return made;
}

}  // namespace

// MulDiv rounds to the nearest pixel: 11 at 120 DPI is 13.75 and gives 14.
int Scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), kLayoutDpi); }

UINT WindowDpi(HWND window) {
    if (const UINT dpi = MonitorDpi(window); dpi != 0) return dpi;
    const WindowContext screen(nullptr);
    const int dpi = GetDeviceCaps(screen.Dc(), LOGPIXELSY);
    return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}

void DpiScale::Track(FontHandle& handle, const layout::Font& font) {
    fonts_.push_back({&handle, &font});
}

void DpiScale::Apply(HWND window, UINT dpi, POINT topLeft) {
    if (dpi == 0) dpi = kLayoutDpi;
    const std::vector<HWND> controls = Descendants(window);
    for (const HWND control : controls) {
        // A place is noted once and every later scaling starts from it, so rounding does not add
        // up over several changes of DPI.
        if (places_.count(control) != 0) continue;
        RECT place = PlaceInParent(control);
        // The control stands at the DPI of the last Apply, so dpi_ must keep its old value until
        // this loop is done: at 144 DPI a left edge of 150 is noted as 100.
        const auto back = [this](LONG length) {
            return MulDiv(length, kLayoutDpi, static_cast<int>(dpi_));
        };
        places_[control] = {back(place.left), back(place.top), back(place.right),
                            back(place.bottom)};
    }

    std::vector<FontHandle> made;
    std::unordered_map<HFONT, HFONT> replaced;
    for (const TrackedFont& tracked : fonts_) {
        made.push_back(FontAtDpi(*tracked.font, dpi));
        // Keyed by the old font, so that each control's present font leads to its replacement.
        replaced[tracked.handle->get()] = made.back().get();
    }
    for (const HWND control : controls) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        if (const auto found = replaced.find(font); found != replaced.end() && font != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(found->second), TRUE);
        }
        const RECT& place = places_.at(control);
        // Both edges are scaled and the width is their difference, so controls that share an edge
        // still meet. At 120 DPI edges 10 and 21 become 13 and 26, a width of 13, where 11 scaled
        // alone would give 14.
        const int left = Scaled(place.left, dpi);
        const int top = Scaled(place.top, dpi);
        SetWindowPos(control, nullptr, left, top, Scaled(place.right, dpi) - left,
                     Scaled(place.bottom, dpi) - top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The old fonts go only now that no control holds them.
    for (std::size_t i = 0; i < fonts_.size(); ++i) *fonts_[i].handle = std::move(made[i]);

    dpi_ = dpi;
    // Set before the window is resized, so that KeepOuterSize answers with the new size if asked
    // meanwhile. Starting from the 96 DPI size also drops what HoldControls added at the former
    // DPI.
    outer_ = {Scaled(outer96_.width, dpi), Scaled(outer96_.height, dpi)};
    SetWindowPos(window, nullptr, topLeft.x, topLeft.y, outer_.cx, outer_.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    HoldControls(window);
}

void DpiScale::HoldControls(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    LONG right = 0;
    LONG bottom = 0;
    // Only direct children are measured, and a combo box counts with its closed height here, not
    // with its dropped list.
    for (HWND control = GetWindow(window, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        RECT place;
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        right = std::max(right, place.right);
        bottom = std::max(bottom, place.bottom);
    }
    // The client area starts at zero, so its right and bottom are its size. Controls reaching 410
    // in a client area 400 wide widen the outer size by 10; spare room is never taken away.
    const LONG wider = std::max<LONG>(0, right - client.right);
    const LONG higher = std::max<LONG>(0, bottom - client.bottom);
    if (wider == 0 && higher == 0) return;
    outer_.cx += wider;
    outer_.cy += higher;
    SetWindowPos(window, nullptr, 0, 0, outer_.cx, outer_.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DpiScale::DpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    // Only the corner of the suggested rectangle is used, since Apply works out the size from the
    // layout.
    Apply(window, LOWORD(wParam), {suggested->left, suggested->top});
}

LRESULT DpiScale::KeepOuterSize(LPARAM minMaxInfo) const {
    auto* limits = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
    limits->ptMinTrackSize = {outer_.cx, outer_.cy};
    // Equal limits keep the user from resizing the window by its border.
    limits->ptMaxTrackSize = limits->ptMinTrackSize;
    return 0;
}

}  // namespace tally::win32
