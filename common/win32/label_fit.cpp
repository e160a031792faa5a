/*
 * Measures how much room captions need as the system draws them, and enlarges labels and check
 * boxes that are too small. FitChildren walks a window's children, going into panels first, and
 * keeps their rectangles in a vector that is updated together with the windows. For each caption,
 * taken from the top down, NeededRoom gives the wanted size, RoomBeside the limit for widening,
 * and PushDown shifts what a taller label would cover. Measuring goes through TextRoom, which
 * joins the system's computed box with the ink that InkRight finds in a real drawing.
 */
#include "common/win32/label_fit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/win32/dpi.h"
#include "common/win32/handles.h"
#include "common/win32/window_kit.h"

namespace tally::win32 {

namespace {

// Between a check box's square and its caption, at 96 DPI.
constexpr int kCheckGap = 6;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

bool IsCheckBox(HWND control) {
    if (_wcsicmp(ClassOf(control).c_str(), L"Button") != 0) return false;
    // The type is a number in the low bits, not a set of flags, so it is masked and compared
    // whole. Group boxes and push buttons are of class Button too and drop out here.
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

// A static control that shows a text: on one line when it is centred upright.
bool IsLabel(HWND control) {
    if (_wcsicmp(ClassOf(control).c_str(), L"Static") != 0) return false;
    const LONG type = GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK;
    // SS_LEFT is zero, so these are equality tests on the masked type. A label without text is
    // left out and keeps its size.
    return (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) &&
           GetWindowTextLengthW(control) > 0;
}

bool OnOneLine(HWND control) {
    // The class is tested first because a style's low bits mean different things for a button and
    // for a static control.
    return IsCheckBox(control) || (GetWindowLongW(control, GWL_STYLE) & SS_CENTERIMAGE) != 0;
}

RECT PlaceIn(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    // A RECT is passed as two points, its corners, and turned from screen coordinates into the
    // parent's, which SetWindowPos expects for a child.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void Place(HWND control, const RECT& place) {
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
           outer.bottom >= inner.bottom;
}

bool RowsMeet(const RECT& one, const RECT& other) {
    // Edges that only touch do not count: rows 10 to 20 and 20 to 30 do not meet.
    return one.top < other.bottom && other.top < one.bottom;
}

bool ColumnsMeet(const RECT& one, const RECT& other) {
    return one.left < other.right && other.left < one.right;
}

struct Sibling {
    HWND window;
    RECT place;
};

// The room a label may widen into: to the next control beside it on the right in its rows, or
// to its frame's edge (the smallest sibling around it, else its parent) less its own margin there;
// a right-aligned one to the left, to its frame's edge.
RECT RoomBeside(const Sibling& label, const std::vector<Sibling>& siblings, const RECT& parent) {
    RECT frame = parent;
    for (const Sibling& other : siblings) {
        if (other.window == label.window || !Contains(other.place, label.place)) continue;
        if (other.place.right - other.place.left < frame.right - frame.left) frame = other.place;
    }
    // The label's own distance from the frame's left edge, held between 0 and 8, is kept free on
    // both sides. In a frame from 0 to 300, a label at 12 gets a margin of 8 and room from 8 to
    // 292; one at 3 gets a margin of 3.
    const LONG margin = std::max<LONG>(0, std::min(label.place.left - frame.left, 8L));
    RECT room{frame.left + margin, label.place.top, frame.right - margin, label.place.bottom};
    for (const Sibling& other : siblings) {
        if (other.window == label.window || Contains(other.place, label.place) ||
            !RowsMeet(other.place, label.place) || other.place.left < label.place.right) {
            continue;
        }
        // The nearest control wins. One that starts exactly at the label's right edge leaves no
        // room to widen.
        room.right = std::min(room.right, other.place.left);
    }
    return room;
}

// Moves down what lies below line in the columns of place, and grows what spans it (the frames).
void PushDown(std::vector<Sibling>& siblings, HWND grown, const RECT& place, LONG line, LONG by) {
    // For a label grown from bottom 26 to 42, line is 26 and by is 16: a control with its top at
    // 30 moves to 46, a frame from 0 to 100 now ends at 116, and one that ends at 26 or higher
    // stays. The vector is changed along with the window, so labels fitted later see the new
    // places.
    for (Sibling& other : siblings) {
        if (other.window == grown || !ColumnsMeet(other.place, place)) continue;
        if (other.place.top >= line) {
            OffsetRect(&other.place, 0, by);
        } else if (other.place.bottom > line) {
            other.place.bottom += by;
        } else {
            continue;
        }
        Place(other.window, other.place);
    }
}

// How far to the right of a box width wide the ink of text reaches when drawn in it with format:
// drawn unclipped into a bitmap of its own, so that a glyph reaching past its advance counts.
int InkRight(HDC like, HFONT font, const std::wstring& text, UINT format, int width, int height) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(like, &metrics);
    // Free columns on both sides of the box catch ink that leaves it. With width 100 and spare 20
    // the bitmap has 140 columns and the box runs from 20 to 120.
    const int spare = std::max<int>(metrics.tmMaxCharWidth, 8);
    const int columns = width + 2 * spare;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = columns;
    // A negative height stores the rows from the top down, so row y starts at y * columns. At 32
    // bits a pixel the rows have no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC memory = CreateCompatibleDC(like);
    const HBITMAP bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int right = 0;
    if (memory != nullptr && bitmap != nullptr && bits != nullptr) {
        const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        const HGDIOBJ oldFont = SelectObject(memory, font);
        auto* pixels = static_cast<std::uint32_t*>(bits);
        // White paper: after the drawing, a pixel of another colour is ink.
        std::fill(pixels, pixels + static_cast<std::size_t>(columns) * height, 0xFFFFFFFFu);
        SetTextColor(memory, RGB(0, 0, 0));
        SetBkMode(memory, TRANSPARENT);
        RECT box{spare, 0, spare + width, height};
        DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOCLIP);
        // GDI may batch its drawing; the pixels are read directly below, so it has to be finished
        // first.
        GdiFlush();
        for (int y = 0; y < height; ++y) {
            // Scans each row from its right end and stops at the furthest ink found so far, so
            // right can only grow. In the example of 100 and 20, ink in column 122 gives 122 + 1 -
            // 20 = 103, three pixels past the box.
            for (int x = columns - 1; x >= spare + right; --x) {
                // The top byte of a pixel holds no colour and is masked off.
                if ((pixels[static_cast<std::size_t>(y) * columns + x] & 0xFFFFFFu) != 0xFFFFFFu) {
                    right = x + 1 - spare;
                    break;
                }
            }
        }
        // The former objects go back first, because a bitmap still selected into a context cannot
        // be deleted.
        SelectObject(memory, oldFont);
        SelectObject(memory, oldBitmap);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    // Stays 0 when the bitmap could not be made or nothing was drawn; TextRoom then keeps the
    // width the system computed.
    return right;
}

// Fits the labels among the children of parent; returns how much lower its lowest child now
// reaches.
LONG FitChildren(HWND parent) {
    std::vector<Sibling> siblings;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // A panel first fits its own labels and grows to hold them.
        if (GetWindow(child, GW_CHILD) != nullptr &&
            _wcsicmp(ClassOf(child).c_str(), L"ComboBox")) {
            if (const LONG grown = FitChildren(child); grown > 0) {
                RECT place = PlaceIn(child);
                place.bottom += grown;
                Place(child, place);
            }
        }
        // Read after the panel has been fitted, so the vector holds its grown size.
        siblings.push_back({child, PlaceIn(child)});
    }
    RECT client;
    GetClientRect(parent, &client);
    LONG lowest = 0;
    for (const Sibling& sibling : siblings) lowest = std::max(lowest, sibling.place.bottom);

    // Indexes are sorted instead of the siblings, so label below can refer to an element of
    // siblings while PushDown changes the others in place. Going from the top down, a label is
    // fitted after those above it have pushed it.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (IsLabel(siblings[i].window) || IsCheckBox(siblings[i].window)) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&siblings](std::size_t one, std::size_t other) {
        return siblings[one].place.top < siblings[other].place.top;
    });
    for (const std::size_t at : order) {
        Sibling& label = siblings[at];
        RECT& place = label.place;
        const SIZE needed = NeededRoom(label.window);
        const bool rightAligned =
            !IsCheckBox(label.window) &&
            (GetWindowLongW(label.window, GWL_STYLE) & SS_TYPEMASK) == SS_RIGHT;
        const RECT room = RoomBeside(label, siblings, client);
        if (OnOneLine(label.window)) {
            if (needed.cx <= place.right - place.left) continue;
            if (rightAligned) {
                // Keeps the right edge: a label from 50 to 100 that needs 70 starts at 30, if the
                // room reaches that far.
                place.left = std::max(room.left, place.right - needed.cx);
            } else {
                // The outer max keeps a control from being narrowed when the room ends left of its
                // present edge.
                place.right = std::max(place.right, std::min(room.right, place.left + needed.cx));
            }
            Place(label.window, place);
            continue;
        }
        if (needed.cx <= place.right - place.left && needed.cy <= place.bottom - place.top) {
            continue;
        }
        // Wider first, as far as it needs and may; then higher.
        const std::wstring text = WindowText(label.window);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(label.window, WM_GETFONT, 0, 0));
        const LONG widest = std::max(place.right, room.right) - place.left;
        // Aims for the whole text on one line, within the room. A label 100 wide with a line of
        // 180 and room for 150 becomes 150 wide and wraps there.
        LONG width = std::max<LONG>(place.right - place.left,
                                    std::min<LONG>(widest, TextRoom(font, text).cx));
        // A line whose last glyph reaches past the edge: a little wider, where there is room.
        for (int attempt = 0; attempt < 3 && width < widest; ++attempt) {
            const LONG reach = TextRoom(font, text, static_cast<int>(width)).cx;
            if (reach <= width) break;
            width = std::min(widest, reach);
        }
        place.right = place.left + width;
        const LONG height = TextRoom(font, text, static_cast<int>(width)).cy;
        // The old bottom, taken before the label grows: PushDown compares the others with it.
        const LONG line = place.bottom;
        const LONG by = std::max<LONG>(0, height - (place.bottom - place.top));
        place.bottom += by;
        Place(label.window, place);
        if (by > 0) PushDown(siblings, label.window, place, line, by);
    }
    LONG now = 0;
    for (const Sibling& sibling : siblings) now = std::max(now, sibling.place.bottom);
    return std::max<LONG>(0, now - lowest);
}

}  // namespace

int TextAdvance(HFONT font, const std::wstring& text) {
    const WindowContext screen(nullptr);
    // A null window gives the context of the whole screen, so text can be measured without a
    // window of its own.
    const Selected chosen(screen.Dc(), font);
    SIZE size{};
    GetTextExtentPoint32W(screen.Dc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

SIZE TextRoom(HFONT font, const std::wstring& text, int wrapWidth) {
    const WindowContext screen(nullptr);
    const Selected chosen(screen.Dc(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen.Dc(), &metrics);
    UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT;
    // No wrap width means one line, where line breaks in the text do not start a new one.
    format |= wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
    RECT box{0, 0, std::max(wrapWidth, 0), 0};
    // DT_CALCRECT only computes the box and draws nothing; InkRight then draws with the same
    // format, without this flag.
    DrawTextW(screen.Dc(), text.c_str(), static_cast<int>(text.size()), &box, format | DT_CALCRECT);
    const int width = wrapWidth > 0 ? wrapWidth : static_cast<int>(box.right);
    // An empty text still takes the height of one line.
    const int height = std::max<int>(box.bottom, metrics.tmHeight);
    return {std::max<LONG>(box.right, InkRight(screen.Dc(), font, text, format, width, height)),
            height};
}

SIZE NeededRoom(HWND control) {
    const bool checkBox = IsCheckBox(control);
    if (!checkBox && !IsLabel(control)) return {0, 0};
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const std::wstring text = WindowText(control);
    if (checkBox) {
        const SIZE caption = TextRoom(font, text);
        return {
            GetSystemMetrics(SM_CXMENUCHECK) + Scaled(kCheckGap, WindowDpi(control)) + caption.cx,
            caption.cy};
    }
    RECT client;
    GetClientRect(control, &client);
    // A client rectangle starts at 0, so its right edge is the width to wrap at.
    return TextRoom(font, text, OnOneLine(control) ? 0 : client.right);
}

void FitLabels(HWND window) { FitChildren(window); }

}  // namespace tally::win32
