/*
 * Draws the button pictures with GDI calls straight onto the caller's device context, with
 * coordinates relative to left, top. DrawStockGlyph passes each colour through one lambda that
 * greys it, then draws ellipses and arcs with a pen of its own and hands strokes to Lines, which
 * makes and selects another pen per call. Nothing is kept between calls.
 */
#include "setup/win32/stock_glyphs.h"

#include <vector>

#include "common/win32/handles.h"

namespace tally::win32 {

namespace {

// Shifts the points by left, top and joins them in order with one open stroke. Tick at 10, 20
// becomes 12,28 to 16,32 to 23,23.
void Lines(HDC dc, COLORREF colour, int width, int left, int top,
           std::initializer_list<POINT> points) {
    // The pen is declared before its selection, so it is destroyed after it; GDI objects must not
    // be deleted while selected into a device context.
    const Owned<HPEN, GdiObjectDeleter> pen(CreatePen(PS_SOLID, width, colour));
    const Selected chosen(dc, pen.get());
    std::vector<POINT> moved;
    for (const POINT point : points) moved.push_back({left + point.x, top + point.y});
    Polyline(dc, moved.data(), static_cast<int>(moved.size()));
}

void Tick(HDC dc, COLORREF colour, int left, int top) {
    Lines(dc, colour, 2, left, top, {{2, 8}, {6, 12}, {13, 3}});
}

}  // namespace

void DrawStockGlyph(HDC dc, setup_layout::Glyph glyph, int left, int top, bool enabled) {
    const auto colour = [enabled](COLORREF own) {
        return enabled ? own : GetSysColor(COLOR_GRAYTEXT);
    };
    const COLORREF green = colour(RGB(0, 128, 0));
    switch (glyph) {
        case setup_layout::Glyph::Ok:
            Tick(dc, green, left, top);
            break;
        case setup_layout::Glyph::All:
            // The offsets keep both ticks' points inside the square: x runs from 1 to 12 and from
            // 4 to 15.
            Tick(dc, green, left - 1, top - 2);
            Tick(dc, green, left + 2, top + 2);
            break;
        case setup_layout::Glyph::No: {
            const COLORREF red = colour(RGB(192, 0, 0));
            const Owned<HPEN, GdiObjectDeleter> pen(CreatePen(PS_SOLID, 2, red));
            const Selected chosen(dc, pen.get());
            // Ellipse fills with the selected brush; the null brush lets the button's face show
            // through the ring.
            const Selected hollow(dc, GetStockObject(NULL_BRUSH));
            Ellipse(dc, left + 2, top + 2, left + 14, top + 14);
            Lines(dc, red, 2, left, top, {{4, 4}, {12, 12}});
            break;
        }
        case setup_layout::Glyph::Ignore: {
            const COLORREF figure = colour(RGB(0, 96, 0));
            const Owned<HPEN, GdiObjectDeleter> pen(CreatePen(PS_SOLID, 1, figure));
            const Owned<HBRUSH, GdiObjectDeleter> brush(CreateSolidBrush(figure));
            const Selected chosenPen(dc, pen.get());
            const Selected chosenBrush(dc, brush.get());
            Ellipse(dc, left + 7, top + 0, left + 11, top + 4);
            Lines(dc, figure, 2, left, top, {{8, 5}, {7, 10}, {4, 15}});
            Lines(dc, figure, 2, left, top, {{7, 10}, {10, 15}});
            Lines(dc, figure, 2, left, top, {{4, 8}, {8, 6}, {12, 9}});
            break;
        }
        case setup_layout::Glyph::Retry: {
            const COLORREF arrow = colour(RGB(0, 0, 160));
            const Owned<HPEN, GdiObjectDeleter> pen(CreatePen(PS_SOLID, 2, arrow));
            const Selected chosen(dc, pen.get());
            Arc(dc, left + 2, top + 2, left + 14, top + 14, left + 14, top + 8, left + 8, top + 2);
            Lines(dc, arrow, 2, left, top, {{10, 12}, {14, 9}, {15, 14}});
            break;
        }
    }
}

}  // namespace tally::win32
