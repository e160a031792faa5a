// The table of key and mouse cases (tests/support/editor_cases.h) against the Windows text area,
// with the messages the system sends it for those keys and clicks. Needs a screen: run.sh runs it
// under Wine on Xvfb. The Qt area meets the same table under Qt's offscreen platform.
#include "common/win32/text_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/win32/wide_text.h"
#include "generator/core/window_layout.h"
#include "tests/support/editor_cases.h"

namespace tally::testing {
namespace {

WPARAM VirtualKeyOf(EditorKey key) {
    switch (key) {
        case EditorKey::Left:
            return VK_LEFT;
        case EditorKey::Right:
            return VK_RIGHT;
        case EditorKey::Up:
            return VK_UP;
        case EditorKey::Down:
            return VK_DOWN;
        case EditorKey::PageUp:
            return VK_PRIOR;
        case EditorKey::PageDown:
            return VK_NEXT;
        case EditorKey::Home:
            return VK_HOME;
        case EditorKey::End:
            return VK_END;
        case EditorKey::Return:
            return VK_RETURN;
        case EditorKey::Backspace:
            return VK_BACK;
        case EditorKey::Delete:
            return VK_DELETE;
        case EditorKey::Insert:
            return VK_INSERT;
        case EditorKey::A:
            return 'A';
        case EditorKey::C:
            return 'C';
        case EditorKey::V:
            return 'V';
        case EditorKey::X:
            return 'X';
        case EditorKey::Y:
            return 'Y';
        case EditorKey::Z:
            return 'Z';
        case EditorKey::Other:
            break;
    }
    return 0;
}

// The modifier keys as the area reads them (GetKeyState), held while the key goes down.
class HeldModifiers {
  public:
    explicit HeldModifiers(KeyModifiers modifiers) {
        GetKeyboardState(before_);
        BYTE held[256];
        GetKeyboardState(held);
        held[VK_SHIFT] = modifiers.shift ? 0x80 : 0;
        held[VK_CONTROL] = modifiers.control ? 0x80 : 0;
        held[VK_MENU] = modifiers.alt ? 0x80 : 0;
        SetKeyboardState(held);
    }
    ~HeldModifiers() { SetKeyboardState(before_); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

  private:
    BYTE before_[256];
};

LPARAM PointOf(TextEditor& editor, LineList::Place place) {
    const double x = editor.Metrics().leftMargin + editor.XOf(place) - editor.ScrollX();
    const double y = editor.LineTop(place.line) + editor.Metrics().lineHeight / 2;
    return MAKELPARAM(static_cast<int>(std::lround(x)), static_cast<int>(y));
}

void Send(win32::TextArea& area, const EditorStep& step) {
    const HWND window = area.Handle();
    switch (step.kind) {
        case EditorStep::Kind::Key: {
            const HeldModifiers held(step.modifiers);
            // With Alt held the system sends the key as a system key.
            SendMessageW(window, step.modifiers.alt ? WM_SYSKEYDOWN : WM_KEYDOWN,
                         VirtualKeyOf(step.key), 1);
            return;
        }
        case EditorStep::Kind::Type:
            for (const wchar_t unit : win32::WideFromUtf8(step.text)) {
                SendMessageW(window, WM_CHAR, unit, 1);
            }
            return;
        case EditorStep::Kind::Click: {
            const LPARAM at = PointOf(area.Editor(), step.at);
            const HeldModifiers held(step.modifiers);
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | (step.modifiers.shift ? MK_SHIFT : 0),
                         at);
            SendMessageW(window, WM_LBUTTONUP, 0, at);
            return;
        }
        case EditorStep::Kind::DoubleClick: {
            const LPARAM at = PointOf(area.Editor(), step.at);
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(window, WM_LBUTTONUP, 0, at);
            SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            SendMessageW(window, WM_LBUTTONUP, 0, at);
            return;
        }
    }
}

// A top-level window on the screen to hold the area, as a program's window does.
class Holder : public win32::WindowObject {
  public:
    Holder() {
        Create(L"TallyTextAreaTest", 0, L"text area test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
               RECT{0, 0, 400, 200}, nullptr, nullptr);
    }
};

class WindowsTextArea : public ::testing::TestWithParam<EditorCase> {};

TEST_P(WindowsTextArea, DoesWhatTheOperatorAsks) {
    const EditorCase& c = GetParam();
    const Holder holder;
    LineList text = LineList::FromBytes(c.before);
    int edits = 0;
    const win32::FontHandle font(win32::MakeFont(generator_layout::kMemoFont));
    win32::TextArea area(
        text, [&edits] { ++edits; }, holder.Handle(), {0, 0, 300, 100}, 1, font.get());
    SetFocus(area.Handle());
    for (const EditorStep& step : c.steps) Send(area, step);
    EXPECT_EQ(text.Bytes(), c.after);
    EXPECT_EQ(area.Editor().Anchor(), c.anchor);
    EXPECT_EQ(area.Editor().Caret(), c.caret);
    EXPECT_EQ(edits > 0, c.edited);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsTextArea, ::testing::ValuesIn(EditorCases()));

// A long text scrolled down as far as the wheel and each part of the scroll bar go stops with its
// last line at the area's bottom, and the bar's thumb at its end: no row below the text shows.
TEST(WindowsTextAreaScrolling, StopsWithTheLastLineAtTheBottom) {
    const Holder holder;
    std::string bytes;
    for (int line = 0; line < 200; ++line) bytes += "line " + std::to_string(line) + "\r\n";
    LineList text = LineList::FromBytes(bytes);
    const win32::FontHandle font(win32::MakeFont(generator_layout::kMemoFont));
    win32::TextArea area(
        text, [] {}, holder.Handle(), {0, 0, 300, 100}, 1, font.get());
    const HWND window = area.Handle();
    const TextEditor& editor = area.Editor();
    ASSERT_GT(editor.RowCount(), editor.VisibleLineCount());
    const std::size_t last = editor.RowCount() - editor.VisibleLineCount();
    struct Way {
        const char* name;
        UINT message;
        WPARAM wParam;
        int times;
    };
    const Way ways[] = {
        {"the wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 200},
        {"the arrow", WM_VSCROLL, SB_LINEDOWN, 400},
        {"the track below the thumb", WM_VSCROLL, SB_PAGEDOWN, 100},
        {"the bottom", WM_VSCROLL, SB_BOTTOM, 1},
    };
    for (const Way& way : ways) {
        SendMessageW(window, WM_VSCROLL, SB_TOP, 0);
        ASSERT_EQ(editor.FirstVisibleLine(), 0u);
        for (int time = 0; time < way.times; ++time) {
            SendMessageW(window, way.message, way.wParam, 0);
        }
        EXPECT_EQ(editor.FirstVisibleLine(), last) << way.name;
        SCROLLINFO bar{};
        bar.cbSize = sizeof(bar);
        bar.fMask = SIF_ALL;
        GetScrollInfo(window, SB_VERT, &bar);
        EXPECT_EQ(bar.nPos + static_cast<int>(bar.nPage), bar.nMax + 1) << way.name;
    }
}

// What the context menu showed when it opened, read from within its own loop.
struct MenuSeen {
    std::vector<std::wstring> captions;
    std::vector<bool> enabled;
};
MenuSeen* seenMenu = nullptr;

void CALLBACK ReadMenuAndPickTheLast(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const HWND shown = FindWindowW(L"#32768", nullptr);
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0));
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(item), MF_BYPOSITION);
        if (state & MF_SEPARATOR) continue;
        wchar_t caption[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(item), caption, 64, MF_BYPOSITION);
        seenMenu->captions.emplace_back(caption);
        seenMenu->enabled.push_back((state & MF_GRAYED) == 0);
    }
    // Up from no item comes to the last, "Выделить все".
    PostMessageW(shown, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(shown, WM_KEYDOWN, VK_RETURN, 0);
}

// The area's own menu, in Russian whatever the system's language (run.sh runs this under an
// English code page too), the commands enabled where they apply, and the one chosen done.
TEST(WindowsTextAreaMenu, IsTheMemosRussianMenuOnEverySystem) {
    const Holder holder;
    LineList text = LineList::FromBytes("one two");
    const win32::FontHandle font(win32::MakeFont(generator_layout::kMemoFont));
    win32::TextArea area(text, nullptr, holder.Handle(), {0, 0, 300, 100}, 1, font.get());
    SetFocus(area.Handle());
    if (OpenClipboard(area.Handle())) {
        EmptyClipboard();
        CloseClipboard();
    }
    MenuSeen seen;
    seenMenu = &seen;
    SetTimer(nullptr, 0, 200, ReadMenuAndPickTheLast);
    SendMessageW(area.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(area.Handle()), -1);
    seenMenu = nullptr;
    EXPECT_EQ(seen.captions,
              (std::vector<std::wstring>{L"&Отменить", L"Вы&резать", L"&Копировать", L"Вст&авить",
                                         L"&Удалить", L"Выделить &все"}));
    EXPECT_EQ(seen.enabled, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(area.Editor().SelectionStart(), (LineList::Place{0, 0}));
    EXPECT_EQ(area.Editor().SelectionEnd(), (LineList::Place{0, 7}));
}

}  // namespace
}  // namespace tally::testing
