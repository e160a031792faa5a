// Every label and check box caption of both Windows windows, drawn as its control draws it but
// unclipped, against the control it lies in: no ink may fall outside, at the DPI Wine's screen has
// (tests/windows/run.sh runs this at each DPI of its table, in a copy of examples/). Needs a
// screen: run.sh runs it, not CTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/win32/dpi.h"
#include "common/win32/window_kit.h"
#include "generator/win32/main_window.h"
#include "setup/win32/settings_window.h"

namespace tally::testing {
namespace {

using win32::WindowText;

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// How the control draws its text: the box within its client area, and DrawText's format.
struct Drawn {
    RECT box;
    UINT format;
};

bool Draws(HWND control, Drawn& drawn) {
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    GetClientRect(control, &drawn.box);
    if (_wcsicmp(ClassOf(control).c_str(), L"Button") == 0) {
        const LONG type = style & BS_TYPEMASK;
        if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX) return false;
        // The caption beside the square, on one line.
        drawn.box.left +=
            GetSystemMetrics(SM_CXMENUCHECK) + win32::Scaled(4, win32::WindowDpi(control));
        drawn.format = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        return true;
    }
    if (_wcsicmp(ClassOf(control).c_str(), L"Static") != 0) return false;
    switch (style & SS_TYPEMASK) {
        case SS_LEFT:
            drawn.format = DT_LEFT;
            break;
        case SS_CENTER:
            drawn.format = DT_CENTER;
            break;
        case SS_RIGHT:
            drawn.format = DT_RIGHT;
            break;
        default:
            return false;
    }
    drawn.format |= DT_EXPANDTABS | DT_WORDBREAK;
    if (style & SS_NOPREFIX) drawn.format |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE) drawn.format |= DT_SINGLELINE | DT_VCENTER;
    return true;
}

// The pixels of the control's text that fall outside its box, drawn without clipping into a
// bitmap with room around the control.
int InkOutside(HWND control, const Drawn& drawn, const std::wstring& text) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    RECT client;
    GetClientRect(control, &client);
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    SelectObject(memory, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(memory, &metrics);
    const int margin = 4 * metrics.tmMaxCharWidth + 4 * metrics.tmHeight;
    const int width = client.right + 2 * margin;
    const int height = client.bottom + 2 * margin;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    RECT box = drawn.box;
    OffsetRect(&box, margin, margin);
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &box, drawn.format | DT_NOCLIP);
    GdiFlush();
    RECT inside = drawn.box;
    OffsetRect(&inside, margin, margin);
    int outside = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu) == 0xFFFFFFu)
                continue;
            if (x < inside.left || x >= inside.right || y < inside.top || y >= inside.bottom) {
                ++outside;
            }
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return outside;
}

// The part of a control that its parent's client area does not show.
bool OutsideItsParent(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    RECT parent;
    GetClientRect(GetParent(control), &parent);
    return place.left < parent.left || place.top < parent.top || place.right > parent.right ||
           place.bottom > parent.bottom;
}

void ExpectWholeCaptions(HWND window) {
    const UINT dpi = win32::WindowDpi(window);
    int checked = 0;
    for (const HWND control : Descendants(window)) {
        Drawn drawn{};
        if (!Draws(control, drawn)) continue;
        const std::wstring text = WindowText(control);
        if (text.empty()) continue;
        ++checked;
        const std::string shown = Utf8(text);
        EXPECT_EQ(InkOutside(control, drawn, text), 0)
            << "\"" << shown << "\" is cut at " << dpi << " DPI: its box is " << drawn.box.right
            << " by " << drawn.box.bottom;
        EXPECT_FALSE(OutsideItsParent(control))
            << "\"" << shown << "\" reaches out of its frame at " << dpi << " DPI";
    }
    EXPECT_GE(checked, 7);
}

TEST(WindowLabels, TallysetShowsEveryLabelAndCaptionWhole) {
    win32::MessageBoxes boxes("Tallyset");
    win32::SettingsWindow window(boxes);
    ExpectWholeCaptions(window.Handle());
}

TEST(WindowLabels, TallyhallShowsEveryLabelWhole) {
    win32::MessageBoxes boxes("Tallyhall");
    win32::TForm1 window(boxes);
    ExpectWholeCaptions(window.Handle());
}

}  // namespace
}  // namespace tally::testing

int main(int argc, char** argv) {
    // As the windows' manifest says: the window is laid out at the screen's DPI, not scaled.
    SetProcessDPIAware();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
