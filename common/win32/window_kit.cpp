/*
 * Supplies the Win32 pieces the windows are built from: fonts, windows backed by C++ objects,
 * system controls, message boxes and a progress bar painted by hand. For an object's window,
 * CreateWindowExW carries the object's pointer to WM_NCCREATE, the window's user data holds it
 * until WM_NCDESTROY, and in between messages go to the virtual HandleMessage. The progress bar is
 * such an object. Text in 1251 or UTF-8 becomes UTF-16 before it reaches the system, and warnings
 * gather in a list until one box shows them together.
 */
#include "common/win32/window_kit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/system/system.h"
#include "common/win32/wide_text.h"

namespace tally::win32 {

FontHandle MakeFont(const layout::Font& font) {
    // The family, and its free stand-in where the system lacks it, as Wine's may.
    for (const std::string_view family : {font.family, font.standIn}) {
        const std::wstring name = WideFromUtf8(family);
        LOGFONTW wanted{};
        // A negative height asks for the character height; a positive one would mean the whole
        // cell and give smaller letters.
        wanted.lfHeight = -font.pixelHeight;
        wanted.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        wanted.lfCharSet = RUSSIAN_CHARSET;
        wanted.lfPitchAndFamily = static_cast<BYTE>(font.serif ? FF_ROMAN : FF_SWISS);
        wcsncpy(wanted.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        FontHandle made(CreateFontIndirectW(&wanted));
        const WindowContext screen(nullptr);
        const Selected chosen(screen.Dc(), made.get());
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(screen.Dc(), LF_FACESIZE, face);
        if (_wcsicmp(face, name.c_str()) == 0 || family == font.standIn) return made;
    }
    return nullptr;
}

void WindowObject::Create(const wchar_t* className, DWORD exStyle, std::wstring_view caption,
                          DWORD style, RECT outer, HWND parent, HMENU menuOrId, UINT classStyle) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW known{};
    known.cbSize = sizeof(known);
    // The first window of a class name registers it; classStyle in later calls with the same name
    // has no effect.
    if (!GetClassInfoExW(instance, className, &known)) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = classStyle;
        windowClass.lpfnWndProc = &WindowObject::Procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        RegisterClassExW(&windowClass);
    }
    const std::wstring text(caption);
    // Passing this lets Procedure find the object. Messages sent during this call already reach
    // HandleMessage, so a derived class must have its members ready before it calls Create.
    CreateWindowExW(exStyle, className, text.c_str(), style, outer.left, outer.top,
                    outer.right - outer.left, outer.bottom - outer.top, parent, menuOrId, instance,
                    this);
    // Procedure stored the handle in window_ during the call above, so ownership is taken from
    // there.
    owned_.reset(window_);
}

LRESULT WindowObject::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK WindowObject::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<WindowObject*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<WindowObject*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is
    // stored yet; they get the default handling.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The order matters: the stored pointer goes first, so no later message reaches the
        // object; Destroyed gives up ownership, so the handle is not destroyed twice; window_ is
        // cleared only after HandleMessage, whose default still passes it to the system.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->Destroyed();
        const LRESULT result = self->HandleMessage(message, wParam, lParam);
        self->window_ = nullptr;
        return result;
    }
    return self->HandleMessage(message, wParam, lParam);
}

RECT ToRect(layout::Rect place) { return {place.left, place.top, place.Right(), place.Bottom()}; }

// For a child window the menu argument carries the control's id. The control does not own the
// font, so the font must outlive its use there.
HWND MakeControl(HWND parent, const wchar_t* className, std::wstring_view text, DWORD style,
                 layout::Rect place, int id, HFONT font, DWORD exStyle) {
    const std::wstring caption(text);
    HWND control = CreateWindowExW(exStyle, className, caption.c_str(), WS_CHILD | style,
                                   place.left, place.top, place.width, place.height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SetFont(control, font);
    return control;
}

void SetFont(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

std::wstring WindowText(HWND window) {
    // One unit more than the length, for the terminator GetWindowTextW writes; the resize keeps
    // just the units reported as copied, so a window without text gives an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

MessageBoxes::MessageBoxes(std::string_view title) : title_(title), caption_(WideFromUtf8(title)) {}

void MessageBoxes::ShowError(const std::string& text) {
    MessageBoxW(owner_, WideFromCp1251(text).c_str(), caption_.c_str(), MB_OK | MB_ICONERROR);
}

void MessageBoxes::ShowNotice(const std::string& text) {
    MessageBoxW(owner_, WideFromCp1251(text).c_str(), caption_.c_str(), MB_OK);
}

void MessageBoxes::ShowWarning(const std::string& text) {
    system::WriteErrorLine(title_ + ": " + text);
    warnings_.push_back(text);
}

void MessageBoxes::ShowFailure(const Message& text, const std::string& /*reason*/) {
    ShowError(text.Shown());
}

void MessageBoxes::Warn(const Message& text) {
    system::WriteErrorLine(title_ + ": " + text.english);
    warnings_.push_back(text.Shown());
}

void MessageBoxes::ShowWarnings() {
    if (warnings_.empty()) return;
    // A box of its own thread waits for the operator without holding up the window; when the
    // program ends, it goes with it.
    std::thread([caption = caption_, text = WideFromCp1251(WarningsText(warnings_, true))] {
        // The thread has its own copies of caption and text, so it touches neither this object nor
        // warnings_. With no owner, the box disables no window.
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    }).detach();
    warnings_.clear();
}

namespace {

std::wstring PathShown(const std::filesystem::path& path) { return path.wstring(); }

// Where the pages of the folder just entered go: the fifth line of its setup.txt, which names a
// folder (with its separator) or the start of the page names, from the folder when relative.
std::wstring PagesFolder(const std::filesystem::path& folder) {
    // The name is relative, so the process must already be working in folder.
    std::ifstream setup("setup.txt", std::ios::binary);
    std::string line;
    for (int number = 0; number <= 4 && std::getline(setup, line); ++number) {
    }
    // Binary reading keeps the carriage return of a CR LF file, which would otherwise end up in
    // the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::wstring output = WideFromCp1251(line);
    // A drive letter or a leading double backslash counts as absolute: "D:\pages\" is returned as
    // it is, while "html/" in C:\rank becomes "C:\rank\html\".
    const bool absolute =
        output.size() >= 2 && (output[1] == L':' || output.rfind(L"\\\\", 0) == 0);
    return absolute ? output : (folder / output).make_preferred().wstring();
}

}  // namespace

void ShowFirstStart(std::string_view title, const FirstStart& start) {
    using Outcome = FirstStart::Outcome;
    if (start.outcome == Outcome::kStayed) return;
    const std::wstring caption = WideFromUtf8(title);
    const std::wstring folder = PathShown(start.folder);
    if (start.outcome == Outcome::kMade) {
        const std::wstring text =
            L"Создана ваша папка рейтинга, копия примера:\n" + folder +
            L"\n\nВ ней файлы настроек (setup.txt, top.cfg, skill.cfg, ignore.txt) и шаблоны "
            L"страниц; Tallyhall и Tallyset, запущенные не из папки рейтинга, работают в ней. "
            L"Страницы пишутся в папку, которую называет пятая строка setup.txt:\n" +
            PagesFolder(start.folder);
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    system::WriteErrorLine(std::string(title) + ": " + Cp1251FromWide(WideFromUtf8(start.error)));
    std::wstring text;
    switch (start.outcome) {
        case Outcome::kNoExample:
            text = L"Не удалось создать папку рейтинга\n" + folder +
                   L"\nрядом с программой нет примера, из которого она делается:\n" +
                   PathShown(start.example);
            break;
        case Outcome::kCannotMake:
            text = L"Не удалось создать папку рейтинга\n" + folder + L"\n" +
                   WideFromUtf8(start.reason) + L".";
            break;
        default:
            text = L"Не удалось перейти в папку рейтинга\n" + folder + L"\n" +
                   WideFromUtf8(start.reason) + L".";
            break;
    }
    // With an error code, current_path gives an empty path on failure instead of throwing.
    std::error_code ignored;
    text += L"\n\nОкно работает в папке, из которой запущено:\n" +
            std::filesystem::current_path(ignored).wstring();
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

// Create runs in the constructor body, when font_ and percent_ are set and virtual calls already
// reach GaugeBar's HandleMessage.
GaugeBar::GaugeBar(HWND parent, layout::Rect place, int id, HFONT font) : font_(font) {
    Create(L"TallyGauge", 0, L"", WS_CHILD | WS_VISIBLE, ToRect(place), parent,
           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

// Values out of range are clamped, so 130 is stored as 100, and an unchanged one causes no
// repaint. No erase is asked for, since Paint covers the whole client area.
void GaugeBar::SetPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_) return;
    percent_ = percent;
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
}

LRESULT GaugeBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_GETTEXT: {
            // The percentage it shows, for whoever reads the control's text.
            const std::wstring text = std::to_wstring(percent_) + L"%";
            // wParam is the room including the terminator; with 0 nothing may be written, and
            // wParam - 1 below would wrap round. At 45 percent with room for 3, count is min(3, 2)
            // = 2, so "45" and the terminator are written.
            if (wParam == 0) return 0;
            const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
            std::copy_n(text.c_str(), count, reinterpret_cast<wchar_t*>(lParam));
            reinterpret_cast<wchar_t*>(lParam)[count] = L'\0';
            return static_cast<LRESULT>(count);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(std::to_wstring(percent_).size() + 1);
        case WM_SETFONT:
            font_ = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) InvalidateRect(Handle(), nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        default:
            return WindowObject::HandleMessage(message, wParam, lParam);
    }
}

void GaugeBar::Paint() {
    const PaintContext paint(Handle());
    const HDC dc = paint.Dc();
    RECT whole;
    GetClientRect(Handle(), &whole);
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT inside = whole;
    InflateRect(&inside, -1, -1);
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT done = inside;
    // Multiplying before dividing keeps the fraction in whole numbers: 200 pixels at 45 percent
    // give 9000 / 100 = 90, while 45 / 100 alone would be 0.
    done.right = inside.left + (inside.right - inside.left) * percent_ / 100;
    FillRect(dc, &done, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    const Selected font(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    std::wstring text = std::to_wstring(percent_) + L"%";
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    RECT rest = inside;
    rest.left = done.right;
    // The text is drawn twice at the same centred place, white clipped to the filled part and
    // black to the rest, so a digit crossing the edge changes colour exactly there.
    for (const auto& [part, colour] : {std::pair{done, RGB(255, 255, 255)}, {rest, RGB(0, 0, 0)}}) {
        // IntersectClipRect can only narrow the clip, so without restoring the saved state the
        // second pass would be left with the empty overlap of the two parts.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
        SetTextColor(dc, colour);
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &inside, format);
        RestoreDC(dc, saved);
    }
}

}  // namespace tally::win32
