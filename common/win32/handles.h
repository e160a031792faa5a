/*
 * Ties system resources to C++ scopes. The deleters plug into unique_ptr, so a handle is freed
 * when its owner goes, and the context classes pair a call in the constructor with its counterpart
 * in the destructor. Locals are destroyed in reverse order, so a Selected declared after its
 * context is undone while that context still exists.
 */
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace tally::win32 {

// Owners of the system's handles, each freed by its own function.
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct WindowDeleter {
    void operator()(HWND window) const { DestroyWindow(window); }
};
struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};

// HFONT and its like are pointers to structs; unique_ptr wants the struct's type and adds the
// pointer itself. It skips the deleter for a null handle.
template <typename Handle, typename Deleter>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Deleter>;

using FontHandle = Owned<HFONT, GdiObjectDeleter>;
using BrushHandle = Owned<HBRUSH, GdiObjectDeleter>;
using BitmapHandle = Owned<HBITMAP, GdiObjectDeleter>;
using WindowHandle = Owned<HWND, WindowDeleter>;
using MenuHandle = Owned<HMENU, MenuDeleter>;
using IconHandle = Owned<HICON, IconDeleter>;

// A device context a window painted on, released when done; and an object chosen into a context,
// put back when done.
class PaintContext {
  public:
    explicit PaintContext(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintContext() { EndPaint(window_, &paint_); }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    HDC Dc() const { return dc_; }

  private:
    HWND window_;
    PAINTSTRUCT paint_{};
    // Must stay declared after paint_: members are initialised in that order, and BeginPaint fills
    // paint_ while dc_ is being set.
    HDC dc_;
};

class WindowContext {
  public:
    explicit WindowContext(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowContext() { ReleaseDC(window_, dc_); }
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;
    HDC Dc() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

class Selected {
  public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), former_(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(dc_, former_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

  private:
    HDC dc_;
    HGDIOBJ former_;
};

}  // namespace tally::win32
