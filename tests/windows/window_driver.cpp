// Drives the programs' Windows windows from a test script, under Wine: finds a window by its
// caption, lists its controls with their places, reads their texts, presses buttons through the
// windows' own messages, and answers message boxes. (Menus are picked by real keys: under Wine a
// menu is the owning program's alone.) Texts are printed in
// UTF-8, one result a line.
//
//   window_driver wait CAPTION [SECONDS]      until a top-level window of that caption shows
//   window_driver gone CAPTION [SECONDS]      until no such window is left
//   window_driver controls CAPTION            every control: id, class, shown, place, text
//   window_driver outer CAPTION               the window's outer size and place, and its style
//   window_driver text CAPTION ID             the text of the control of that id
//   window_driver lines CAPTION ID            the lines a text area shows (EM_GETLINECOUNT)
//   window_driver visible CAPTION ID          how many lines of a text area are wholly in sight
//                                             (scrolled to the end and back to the top)
//   window_driver outside CAPTION             the id of every control that reaches out of the
//                                             window's client area, one a line
//   window_driver command CAPTION ID          a menu item or a button, as WM_COMMAND, at once
//   window_driver focus CAPTION ID            gives the control the focus
//   window_driver close CAPTION               asks the window to close
//   window_driver box CAPTION [SECONDS]       the text of the message box of that caption, its icon
//                                             (error, warning, none) and how many buttons it has;
//                                             presses OK
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring Wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

// Every window within this one, children of children included.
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

std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return L"";
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(copied);
    return text;
}

std::string Escaped(const std::wstring& text) {
    std::string out;
    for (const char c : Utf8(text)) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

struct Search {
    std::wstring caption;
    std::wstring className;  // empty: any
    HWND found = nullptr;
};

BOOL CALLBACK TopLevel(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    if (IsWindowVisible(window) && TextOf(window) == search.caption &&
        (search.className.empty() || search.className == className)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND Find(const std::wstring& caption, const std::wstring& className = L"") {
    Search search{caption, className};
    EnumWindows(&TopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Wait(const std::wstring& caption, double seconds, const std::wstring& className = L"") {
    for (double waited = 0; waited <= seconds; waited += 0.05) {
        if (HWND window = Find(caption, className)) return window;
        Sleep(50);
    }
    return nullptr;
}

HWND Control(HWND window, int id) {
    struct Wanted {
        int id;
        HWND found;
    } wanted{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Wanted*>(data);
            if (GetDlgCtrlID(child) != wanted.id) return TRUE;
            wanted.found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

// An icon as it shows on the screen: the error icon is red, the warning icon yellow. (Its handle
// tells nothing here: under Wine icons belong to the program that loaded them.)
std::string IconShown(HWND icon) {
    RECT place;
    GetWindowRect(icon, &place);
    const HDC screen = GetDC(nullptr);
    const COLORREF background = GetPixel(screen, place.left, place.top);
    int red = 0;
    int yellow = 0;
    int drawn = 0;
    for (LONG y = place.top; y < place.bottom; ++y) {
        for (LONG x = place.left; x < place.right; ++x) {
            const COLORREF pixel = GetPixel(screen, x, y);
            if (pixel != background) ++drawn;
            const int r = GetRValue(pixel);
            const int g = GetGValue(pixel);
            const int b = GetBValue(pixel);
            if (r > 150 && g < 90 && b < 90) ++red;
            if (r > 180 && g > 150 && b < 90) ++yellow;
        }
    }
    ReleaseDC(nullptr, screen);
    if (red > yellow && red > 20) return "error";
    if (yellow > 20) return "warning";
    return drawn > 20 ? "icon" : "none";
}

int Fail(const char* what) {
    std::fprintf(stderr, "window_driver: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) return Fail("usage: window_driver COMMAND CAPTION [ARGUMENT]");
    const std::string command = argv[1];
    const std::wstring caption = Wide(argv[2]);
    const double seconds = argc > 3 ? std::atof(argv[3]) : 20;

    if (command == "gone") {
        for (double waited = 0; waited <= seconds; waited += 0.05) {
            if (!Find(caption)) return 0;
            Sleep(50);
        }
        return Fail("the window is still there");
    }
    if (command == "box") {
        const HWND box = Wait(caption, seconds, L"#32770");
        if (!box) return Fail("no message box");
        std::string icon = "none";
        int buttons = 0;
        std::wstring text;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[64] = {};
            GetClassNameW(child, className, 64);
            const std::wstring kind = className;
            if (kind == L"Button") ++buttons;
            if (kind == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                // The handle means nothing in this program, but none is none.
                const bool hasIcon = SendMessageW(child, STM_GETICON, 0, 0) != 0;
                if (IsWindowVisible(child) && hasIcon) icon = IconShown(child);
            } else if (kind == L"Static" && GetDlgCtrlID(child) == 0xFFFF) {
                text = TextOf(child);
            }
        }
        std::printf("%s\n%s\n%d button%s\n", Escaped(text).c_str(), icon.c_str(), buttons,
                    buttons == 1 ? "" : "s");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return 0;
    }

    const HWND window = Wait(caption, command == "wait" ? seconds : 20);
    if (!window) return Fail("no window of that caption");
    if (command == "wait") return 0;
    if (command == "outer") {
        RECT outer;
        GetWindowRect(window, &outer);
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        std::printf("%ld %ld %ld %ld minimize=%d maximize=%d sizable=%d\n", outer.left, outer.top,
                    outer.right - outer.left, outer.bottom - outer.top,
                    (style & WS_MINIMIZEBOX) != 0, (style & WS_MAXIMIZEBOX) != 0,
                    (style & WS_THICKFRAME) != 0);
        return 0;
    }
    if (command == "controls") {
        const std::vector<HWND> children = Descendants(window);
        for (const HWND child : children) {
            wchar_t className[64] = {};
            GetClassNameW(child, className, 64);
            RECT place;
            GetWindowRect(child, &place);
            MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
            std::printf("%d %s %d %ld %ld %ld %ld %s\n", GetDlgCtrlID(child),
                        Utf8(className).c_str(), IsWindowVisible(child) ? 1 : 0, place.left,
                        place.top, place.right - place.left, place.bottom - place.top,
                        Escaped(TextOf(child)).c_str());
        }
        return 0;
    }
    if (command == "outside") {
        RECT client;
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        const std::vector<HWND> children = Descendants(window);
        for (const HWND child : children) {
            RECT place;
            GetWindowRect(child, &place);
            // A drop-down list's own height is that of its dropped list, shown over the window.
            wchar_t className[64] = {};
            GetClassNameW(child, className, 64);
            if (std::wstring(className) == L"ComboBox") {
                place.bottom =
                    place.top + static_cast<LONG>(SendMessageW(child, CB_GETITEMHEIGHT,
                                                               static_cast<WPARAM>(-1), 0));
            }
            if (place.left < client.left || place.top < client.top || place.right > client.right ||
                place.bottom > client.bottom) {
                std::printf("%d\n", GetDlgCtrlID(child));
            }
        }
        return 0;
    }
    if (command == "close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (argc < 4) return Fail("which control?");
    const int id = std::atoi(argv[3]);
    if (command == "command") {
        // Posted, so that a handler that shows a box does not hold the driver.
        PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return 0;
    }
    const HWND control = Control(window, id);
    if (!control) return Fail("no control of that id");
    if (command == "text") {
        std::printf("%s\n", Escaped(TextOf(control)).c_str());
        return 0;
    }
    if (command == "visible") {
        // At the end, the first line in sight is the line count less the lines in sight.
        DWORD_PTR lines = 0;
        DWORD_PTR first = 0;
        SendMessageTimeoutW(control, WM_VSCROLL, SB_BOTTOM, 0, SMTO_NORMAL, 60000, nullptr);
        SendMessageTimeoutW(control, EM_GETLINECOUNT, 0, 0, SMTO_NORMAL, 60000, &lines);
        SendMessageTimeoutW(control, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_NORMAL, 60000, &first);
        SendMessageTimeoutW(control, WM_VSCROLL, SB_TOP, 0, SMTO_NORMAL, 60000, nullptr);
        std::printf("%llu\n", static_cast<unsigned long long>(lines - first));
        return 0;
    }
    if (command == "lines") {
        DWORD_PTR lines = 0;
        SendMessageTimeoutW(control, EM_GETLINECOUNT, 0, 0, SMTO_NORMAL, 60000, &lines);
        std::printf("%llu\n", static_cast<unsigned long long>(lines));
        return 0;
    }
    if (command == "focus") {
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
        SetForegroundWindow(window);
        SetFocus(control);
        AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
        return 0;
    }
    return Fail("unknown command");
}
