/*
 * Runs a text editing control whose text and caret logic live in a TextEditor, while the code here
 * deals with the window. HandleMessage offers a message to KeyboardMessage, then to MouseMessage,
 * and then treats the rest itself. Handlers change the editor and finish with ShowState, directly
 * or through Done, which first reports an edit to the owner. ShowState passes the client size to
 * the editor, sets the scroll bars and the caret and asks for a repaint, and Paint draws the runs
 * the editor lays out. Text is held as CP1251 bytes and turned into UTF-16 at the system's edges.
 */
#include "common/win32/text_area.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "common/base/cp1251.h"
#include "common/editor/editor_keys.h"
#include "common/win32/dpi.h"
#include "common/win32/wide_text.h"

namespace tally::win32 {

namespace {

constexpr UINT_PTR kDragScrollTimer = 1;

// The clipboard's wide text as the units of the codec (common/base/cp1251.h): one wchar_t is one
// UTF-16 unit on Windows.
char16_t* Utf16Units(wchar_t* text) { return reinterpret_cast<char16_t*>(text); }

// The high bit tells that the key is down; the low bit is a toggle state and is masked off.
bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

KeyModifiers Modifiers() { return {Down(VK_SHIFT), Down(VK_CONTROL), Down(VK_MENU)}; }

// Letter keys carry the code of their capital letter, with or without Shift. A key not listed
// becomes Other.
EditorKey KeyOf(WPARAM key) {
    switch (key) {
        case VK_LEFT:
            return EditorKey::Left;
        case VK_RIGHT:
            return EditorKey::Right;
        case VK_UP:
            return EditorKey::Up;
        case VK_DOWN:
            return EditorKey::Down;
        case VK_PRIOR:
            return EditorKey::PageUp;
        case VK_NEXT:
            return EditorKey::PageDown;
        case VK_HOME:
            return EditorKey::Home;
        case VK_END:
            return EditorKey::End;
        case VK_RETURN:
            return EditorKey::Return;
        case VK_BACK:
            return EditorKey::Backspace;
        case VK_DELETE:
            return EditorKey::Delete;
        case VK_INSERT:
            return EditorKey::Insert;
        case 'A':
            return EditorKey::A;
        case 'C':
            return EditorKey::C;
        case 'V':
            return EditorKey::V;
        case 'X':
            return EditorKey::X;
        case 'Y':
            return EditorKey::Y;
        case 'Z':
            return EditorKey::Z;
        default:
            return EditorKey::Other;
    }
}

// The clipboard held open while it is read or filled.
class OpenClipboardScope {
  public:
    // Opening fails while another program holds the clipboard, so callers must ask IsOpen first.
    // Only a clipboard opened here is closed again.
    explicit OpenClipboardScope(HWND owner) : open_(OpenClipboard(owner) != 0) {}
    ~OpenClipboardScope() {
        if (open_) CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool IsOpen() const { return open_; }

  private:
    bool open_;
};

// Movable global memory has an address only while it is locked. Text is null when the lock failed,
// and then nothing is unlocked.
class GlobalLockScope {
  public:
    explicit GlobalLockScope(HGLOBAL memory) : memory_(memory), data_(GlobalLock(memory)) {}
    ~GlobalLockScope() {
        if (data_) GlobalUnlock(memory_);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    wchar_t* Text() const { return static_cast<wchar_t*>(data_); }

  private:
    HGLOBAL memory_;
    void* data_;
};

struct GlobalDeleter {
    void operator()(void* memory) const { GlobalFree(memory); }
};

// The system's clipboard in Unicode text, the text's lines written straight into it.
class Clipboard : public EditorClipboard {
  public:
    explicit Clipboard(HWND owner) : owner_(owner) {}

    // Needs no open clipboard, so it can be asked while a menu is being built.
    bool HasText() const override { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }

    void Put(const TextEditor& editor) override {
        // Must be given the same line break as the write below, since this size alone decides how
        // much memory there is. Lines "ab" and "c" make 5 units with their break, and 6 are
        // allocated for the closing null.
        const std::size_t size = SelectionUtf16Size(editor, "\r\n");
        const OpenClipboardScope clipboard(owner_);
        if (!clipboard.IsOpen()) return;
        // Lets go of the former text before the new one is made, so that two copies of a large
        // text are never held at once.
        EmptyClipboard();
        std::unique_ptr<void, GlobalDeleter> memory(
            GlobalAlloc(GMEM_MOVEABLE, (size + 1) * sizeof(wchar_t)));
        if (!memory) return;
        {
            const GlobalLockScope locked(memory.get());
            *WriteSelectionUtf16(editor, "\r\n", Utf16Units(locked.Text())) = u'\0';
        }
        // Once this succeeds the system owns the memory, so it is released from the pointer and
        // not freed. After a failure the pointer still frees it. The lock's own block has ended by
        // then, as the memory must be handed over unlocked.
        if (SetClipboardData(CF_UNICODETEXT, memory.get())) memory.release();
    }

    std::optional<LineList> Take() override {
        const OpenClipboardScope clipboard(owner_);
        if (!clipboard.IsOpen()) return std::nullopt;
        // The handle remains the clipboard's: it is locked and read but not freed. The lock,
        // declared after the clipboard, is undone before the clipboard is closed.
        const HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (data == nullptr) return std::nullopt;
        const GlobalLockScope locked(data);
        if (locked.Text() == nullptr) return std::nullopt;
        // The text ends at its first null; the size of the memory block is not consulted.
        const std::wstring_view text(locked.Text());
        return LinesFromUtf16({Utf16Units(locked.Text()), text.size()});
    }

  private:
    HWND owner_;
};

}  // namespace

TextArea::TextArea(LineList& text, std::function<void()> edited, HWND parent, layout::Rect place,
                   int id, HFONT font)
    : font_(font), editor_(text), edited_(std::move(edited)) {
    // The window must exist before TakeMetrics and ShowState, which use its context and client
    // size. CS_DBLCLKS is needed for double click messages to arrive, and a child window takes its
    // id in the place of a menu.
    Create(L"TallyTextArea", WS_EX_CLIENTEDGE, L"",
           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, ToRect(place), parent,
           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), CS_DBLCLKS);
    TakeMetrics();
    ShowState();
}

// For a change of the text made outside this area. The owner may also call it from within edited_,
// when Done has raised editing_, and then it does nothing.
void TextArea::TextChanged() {
    if (editing_) return;  // our own edit already set the caret and the ranges
    editor_.TextReplaced();
    ShowState();
}

void TextArea::SetWrapping(bool wrapping) {
    editor_.SetWrapping(wrapping);
    ShowScrollBar(Handle(), SB_HORZ, !wrapping);
    ShowState();
}

void TextArea::ShowFromTop() {
    editor_.TextLoaded();
    ShowState();
}

// Measures each of the 256 byte values once, so that the editor can place characters without a
// device context. Has to run again whenever font_ changes.
void TextArea::TakeMetrics() {
    const WindowContext context(Handle());
    const Selected chosen(context.Dc(), font_);
    TextMetrics taken;
    for (int byte = 0; byte < 256; ++byte) {
        const wchar_t character = Cp1251ToUnicode(static_cast<unsigned char>(byte));
        SIZE size{};
        GetTextExtentPoint32W(context.Dc(), &character, 1, &size);
        taken.advance[static_cast<std::size_t>(byte)] = size.cx;
    }
    TEXTMETRICW font{};
    GetTextMetricsW(context.Dc(), &font);
    // At least 1, as is the line height below, so no size the editor works with is zero. A tab is
    // eight average characters: 56 pixels when the average is 7.
    taken.averageCharWidth = std::max<LONG>(1, font.tmAveCharWidth);
    taken.tabWidth = 8 * taken.averageCharWidth;
    const LONG line = std::max<LONG>(1, font.tmHeight);
    // Set by the first call alone and kept as the base for later fonts. If it is 16 and the DPI is
    // one and a half times kLayoutDpi, the scaled line is 24: a font line of 23 is raised to 24,
    // while one of 25 stays 25.
    if (layoutLineHeight_ == 0) layoutLineHeight_ = line;
    // At another DPI a line is the first font's line scaled, unless the font needs more: a font's
    // metrics round by whole pixels, and the area shows as many lines at every DPI.
    taken.lineHeight = std::max<double>(
        line, layoutLineHeight_ * WindowDpi(Handle()) / static_cast<double>(kLayoutDpi));
    editor_.SetMetrics(taken);
}

// Brings the window in line with the editor, and is called after whatever may have changed the
// text, the caret, the scroll position or the size. The view size goes first, because the bars and
// the caret are asked for after it.
void TextArea::ShowState() {
    RECT inside;
    GetClientRect(Handle(), &inside);
    editor_.SetViewSize(inside.right, inside.bottom);
    // The system's bar counts the page within its range, the core's does not.
    const auto show = [this](int bar, const TextEditor::ScrollBar& state) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        // A bar with nothing to scroll is disabled instead of hidden, so the client area keeps its
        // size.
        info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        info.nPage = static_cast<UINT>(state.page);
        // The system lets a bar reach nMax - nPage + 1. A last position of 100 with a page of 20
        // gives nMax 119, and 119 - 20 + 1 is 100 again. The comparison subtracts, so the sum is
        // not formed when it would overflow.
        info.nMax = state.maximum > INT_MAX - state.page ? INT_MAX : state.maximum + state.page - 1;
        info.nPos = state.position;
        SetScrollInfo(Handle(), bar, &info, TRUE);
    };
    show(SB_VERT, editor_.VerticalBar());
    if (!editor_.Wrapping()) show(SB_HORZ, editor_.HorizontalBar());
    PlaceCaret();
    // FALSE leaves out erasing, as Paint covers the whole area itself.
    InvalidateRect(Handle(), nullptr, FALSE);
}

// The common end of an input that may have edited the text. editing_ is up only while the owner is
// being told, so that a TextChanged from there does not reset the caret.
void TextArea::Done(bool edited) {
    if (edited && edited_) {
        editing_ = true;
        edited_();
        editing_ = false;
    }
    ShowState();
}

void TextArea::PlaceCaret() {
    // The caret is created when the focus comes and destroyed when it goes, so without the focus
    // there is none of ours to move.
    if (!focused_) return;
    // Out of sight, the caret is put out of the area rather than hidden: hiding counts.
    const std::optional<TextEditor::Box> box = editor_.CaretBox();
    SetCaretPos(box ? static_cast<int>(box->x) : -1000, box ? static_cast<int>(box->top) : -1000);
}

void TextArea::Paint() {
    const PaintContext paint(Handle());
    RECT inside;
    GetClientRect(Handle(), &inside);
    // Drawn off screen first, so that typing and scrolling do not flicker.
    const HDC screen = paint.Dc();
    const HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen and not dc: a new memory context holds a monochrome bitmap, and one
    // matching it would have no colours. The size is at least 1 by 1 for an area shrunk to
    // nothing.
    const BitmapHandle bitmap(CreateCompatibleBitmap(screen, std::max<LONG>(1, inside.right),
                                                     std::max<LONG>(1, inside.bottom)));
    {
        // The enclosing block puts the former bitmap and font back before DeleteDC, and before
        // bitmap is freed at the end of the method.
        const Selected chosenBitmap(dc, bitmap.get());
        const Selected chosenFont(dc, font_);
        FillRect(dc, &inside, GetSysColorBrush(COLOR_WINDOW));
        SetBkMode(dc, TRANSPARENT);
        const double lineHeight = editor_.Metrics().lineHeight;
        const TextMetrics& metrics = editor_.Metrics();
        // Like an edit control, the selection shows while the area has the focus.
        std::wstring text;
        std::vector<INT> advances;
        editor_.VisitRunsInView([&](double top, const TextEditor::Run& run) {
            const bool selected = run.selected && focused_;
            if (selected) {
                // Rounded outwards, down on the left and up on the right, so that neighbouring
                // selected runs leave no gap between their bands.
                const RECT band{static_cast<LONG>(std::floor(run.x)), static_cast<LONG>(top),
                                static_cast<LONG>(std::ceil(run.x + run.width)),
                                static_cast<LONG>(top + lineHeight)};
                FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
            // A tab has no glyph, so its band, drawn above when selected, is its whole picture.
            if (run.tab || run.bytes.empty()) return;
            SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            // In CP1251 one byte is one character and becomes one wchar_t, so the text and the
            // advances have as many entries as the run has bytes.
            text.assign(run.bytes.size(), L'\0');
            WideFromCp1251Into(run.bytes, text.data());
            // Each character where the core places it, rounded without drifting.
            advances.resize(run.bytes.size());
            // x keeps the exact sum and only its rounded value is drawn. An advance is the
            // difference of two rounded places, so rounding errors do not add up along the run.
            double x = run.x;
            int drawnX = static_cast<int>(std::lround(run.x));
            for (std::size_t i = 0; i < run.bytes.size(); ++i) {
                x += metrics.advance[static_cast<unsigned char>(run.bytes[i])];
                const int next = static_cast<int>(std::lround(x));
                advances[i] = next - drawnX;
                drawnX = next;
            }
            // The advances are handed over explicitly, so glyphs stand where the editor expects
            // them for the caret, the selection and clicks.
            ExtTextOutW(dc, static_cast<int>(std::lround(run.x)), static_cast<int>(top), 0, nullptr,
                        text.data(), static_cast<UINT>(text.size()), advances.data());
        });
        BitBlt(screen, 0, 0, inside.right, inside.bottom, dc, 0, 0, SRCCOPY);
    }
    DeleteDC(dc);
}

// Returns false for a key the editor does not take, and the message then goes on to the other
// handlers. An edit is reported to the owner through Done.
bool TextArea::KeyDown(WPARAM key) {
    Clipboard clipboard(Handle());
    const KeyResult result = PressKey(editor_, KeyOf(key), Modifiers(), clipboard);
    if (result.taken) Done(result.edited);
    return result.taken;
}

// The vertical bar counts in lines and the horizontal one in pixels, so a step is one line or one
// average character.
void TextArea::Scroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    // The track position is read from here because the message itself carries only 16 bits of it.
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle(), bar, &info);
    const double step = bar == SB_VERT ? 1 : editor_.Metrics().averageCharWidth;
    const double page = bar == SB_VERT ? static_cast<double>(editor_.VisibleLineCount())
                                       : static_cast<double>(info.nPage);
    double position =
        bar == SB_VERT ? static_cast<double>(editor_.FirstVisibleLine()) : editor_.ScrollX();
    switch (request) {
        case SB_LINEUP:
            position -= step;
            break;
        case SB_LINEDOWN:
            position += step;
            break;
        case SB_PAGEUP:
            position -= page;
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            position = info.nMax;
            break;
        default:
            // Requests that name no movement, such as the end of a scroll, leave the view as it
            // is.
            return;
    }
    position = std::max(0.0, position);
    if (bar == SB_VERT) {
        editor_.ScrollTo(static_cast<std::size_t>(position), editor_.ScrollX());
    } else {
        // Each bar changes its own direction and passes the other's present position back
        // unchanged.
        editor_.ScrollTo(editor_.FirstVisibleLine(), position);
    }
    ShowState();
}

std::optional<EditCommand> TrackEditMenu(HWND owner, POINT at,
                                         const std::vector<EditMenuItem>& items) {
    const MenuHandle menu(CreatePopupMenu());
    for (const EditMenuItem& item : items) {
        if (item.separatorBefore) AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
        // Ids are the command's number plus one, because TrackPopupMenu returns 0 when the menu is
        // closed without a choice. A command numbered 0 travels as 1 and is turned back below.
        AppendMenuW(menu.get(), MF_STRING | (item.enabled ? 0 : MF_GRAYED),
                    static_cast<UINT_PTR>(item.command) + 1, WideFromCp1251(item.caption).c_str());
    }
    const auto chosen = static_cast<UINT_PTR>(
        TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
    if (chosen == 0) return std::nullopt;
    return static_cast<EditCommand>(chosen - 1);
}

void TextArea::ContextMenu(LPARAM at) {
    SetFocus(Handle());
    Clipboard clipboard(Handle());
    // These macros keep the sign, which matters on a monitor left of or above the main one, where
    // screen coordinates are negative.
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {  // from the keyboard
        const TextEditor::Point caret = editor_.CaretMenuPoint();
        point = {static_cast<LONG>(caret.x), static_cast<LONG>(caret.y)};
        // The caret's place is relative to the client area, while the menu wants screen
        // coordinates, as a mouse message already gives.
        ClientToScreen(Handle(), &point);
    }
    const std::optional<EditCommand> chosen =
        TrackEditMenu(Handle(), point, editor_.ContextMenu(clipboard.HasText()));
    if (chosen) Done(RunEditCommand(editor_, *chosen, clipboard));
}

// room counts the closing null, so at most room - 1 units of text are written and the number
// returned leaves the null out. With room 4 and the lines "ab" and "cd" the result is "ab" and a
// carriage return, and 3 is returned.
LRESULT TextArea::GetText(WPARAM room, wchar_t* out) const {
    if (room == 0) return 0;
    std::size_t written = 0;
    bool first = true;
    editor_.Text().ForEachLine([&](std::string_view line) {
        // The break is written before each line but the first, so none follows the last line here.
        const std::string_view pieces[] = {first ? std::string_view() : "\r\n", line};
        first = false;
        for (std::string_view piece : pieces) {
            // written never exceeds room - 1, so the subtraction cannot wrap. Once the room is
            // used up, the remaining pieces are cut to nothing.
            piece = piece.substr(0, std::min(piece.size(), room - 1 - written));
            written = WideFromCp1251Into(piece, out + written) - out;
        }
    });
    // Adds the final break that the loop leaves out, cut to the room in the same way. TextLength
    // counts by the same rule.
    if (editor_.Text().EndsWithBreak() && !editor_.Text().Empty()) {
        const std::string_view end =
            std::string_view("\r\n").substr(0, std::min<std::size_t>(2, room - 1 - written));
        written = WideFromCp1251Into(end, out + written) - out;
    }
    out[written] = L'\0';
    return static_cast<LRESULT>(written);
}

void TextArea::Focus(bool gained) {
    focused_ = gained;
    if (gained) {
        // Creating a caret replaces the former one, so calling this again while focused gives it
        // the new line height. It starts hidden, hence ShowCaret.
        CreateCaret(Handle(), nullptr, 1, static_cast<int>(editor_.Metrics().lineHeight));
        PlaceCaret();
        ShowCaret(Handle());
    } else {
        DestroyCaret();
    }
    // The selection is drawn only with the focus, so both gaining and losing it need a repaint.
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TextArea::TypeUnit(wchar_t unit) {
    // A character beyond the first plane comes as two messages, one a surrogate: typed once the
    // pair is whole, so that it becomes one "?" as a pasted one does.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return;
    }
    const wchar_t pair[] = {highSurrogate_, unit};
    // The character U+1F600, for one, comes as D83D and then DE00: the first is kept above and
    // nothing is typed, the second completes the pair.
    const bool paired = highSurrogate_ != 0 && unit >= 0xDC00 && unit <= 0xDFFF;
    // Cleared whether or not it was used, so a high half left alone cannot join a later unit.
    highSurrogate_ = 0;
    if (!TypesText(unit, Modifiers())) return;
    Done(editor_.Type(
        Cp1251FromWide(paired ? std::wstring_view(pair, 2) : std::wstring_view(&unit, 1))));
}

void TextArea::Press(LPARAM at, bool extend) {
    SetFocus(Handle());
    // With the capture, moves and the button's release arrive even from outside the window. Drag
    // works only while it is held.
    SetCapture(Handle());
    editor_.PressAt(GET_X_LPARAM(at), GET_Y_LPARAM(at), extend);
    Done(false);
}

// The second press of a double click arrives as this message in place of an ordinary press. No
// capture is taken, so Drag ignores the moves that follow.
void TextArea::DoubleClick(LPARAM at) {
    editor_.DoubleClickAt(GET_X_LPARAM(at), GET_Y_LPARAM(at));
    Done(false);
}

// Acts only on a change of state. Setting a running timer again would restart its interval, and
// steady mouse moves could keep it from ever firing.
void TextArea::DragScrolling(bool on) {
    if (on && !dragTimer_)
        SetTimer(Handle(), kDragScrollTimer, TextEditor::kDragScrollIntervalMs, nullptr);
    if (!on && dragTimer_) KillTimer(Handle(), kDragScrollTimer);
    dragTimer_ = on;
}

bool TextArea::Drag(WPARAM buttons, LPARAM at) {
    if ((buttons & MK_LBUTTON) == 0 || GetCapture() != Handle()) return false;
    // The editor's answer decides whether the timer runs, so that the text can go on scrolling
    // while the mouse is held still.
    DragScrolling(editor_.DragTo(GET_X_LPARAM(at), GET_Y_LPARAM(at)));
    ShowState();
    return true;
}

void TextArea::DragScrollStep() {
    // Each tick asks the editor again, and the timer stops as soon as it answers no.
    DragScrolling(editor_.DragScrollStep());
    ShowState();
}

// Reached both when the button goes up and when the capture is lost. ReleaseCapture itself causes
// the second message, which comes back with buttonUp false and so does not release again.
void TextArea::Release(bool buttonUp) {
    editor_.Release();
    DragScrolling(false);
    if (buttonUp && GetCapture() == Handle()) ReleaseCapture();
}

void TextArea::Wheel(WPARAM wParam) {
    // Three lines a notch stand if the system's setting cannot be read.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
    const double first =
        static_cast<double>(editor_.FirstVisibleLine()) - static_cast<double>(notches) * lines;
    editor_.ScrollTo(static_cast<std::size_t>(std::max(0.0, first)), editor_.ScrollX());
    ShowState();
}

LRESULT TextArea::TextLength() const {
    std::size_t length = 0;
    // Counts two units of break for each line, then takes the last pair off unless the text ends
    // with a break. Lines "ab" and "c" give 4 + 3 - 2 = 5, the length GetText writes when there is
    // room.
    editor_.Text().ForEachLine([&](std::string_view line) { length += line.size() + 2; });
    if (!editor_.Text().EndsWithBreak() && length >= 2) length -= 2;
    return static_cast<LRESULT>(length);
}

// An empty result means the message was not dealt with and goes further, while 0 is an answer. The
// comma form calls a method that returns nothing and then answers 0.
std::optional<LRESULT> TextArea::KeyboardMessage(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return Focus(message == WM_SETFOCUS), 0;
        case WM_KEYDOWN:
            if (KeyDown(wParam)) return 0;
            break;
        case WM_SYSKEYDOWN:
            // Alt+Backspace undoes; other Alt keys are the menu's.
            if (wParam == VK_BACK && KeyDown(wParam)) return 0;
            break;
        case WM_CHAR:
            return TypeUnit(static_cast<wchar_t>(wParam)), 0;
        case WM_SYSCHAR:
            if (wParam == VK_BACK) return 0;  // the undo above; no beep
            break;
        case WM_GETDLGCODE:
            // Asks a dialog for arrows and characters but not for Tab, which can go on moving the
            // focus between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            break;
    }
    return std::nullopt;
}

std::optional<LRESULT> TextArea::MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR:
            // Over the scroll bars and the border the system picks the cursor.
            if (LOWORD(lParam) != HTCLIENT) break;
            SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32513)));  // IDC_IBEAM
            return TRUE;
        case WM_LBUTTONDOWN:
            return Press(lParam, (wParam & MK_SHIFT) != 0), 0;
        case WM_LBUTTONDBLCLK:
            return DoubleClick(lParam), 0;
        case WM_MOUSEMOVE:
            if (Drag(wParam, lParam)) return 0;
            break;
        case WM_TIMER:
            // Timers with another id are not ours and are passed on.
            if (wParam != kDragScrollTimer) break;
            return DragScrollStep(), 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            return Release(message == WM_LBUTTONUP), 0;
        case WM_MOUSEWHEEL:
            return Wheel(wParam), 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
            return Scroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam)), 0;
        case WM_CONTEXTMENU:
            return ContextMenu(lParam), 0;
        default:
            break;
    }
    return std::nullopt;
}

LRESULT TextArea::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<LRESULT> result = KeyboardMessage(message, wParam)) return *result;
    if (const std::optional<LRESULT> result = MouseMessage(message, wParam, lParam)) return *result;
    switch (message) {
        case WM_PAINT:
            return Paint(), 0;
        case WM_ERASEBKGND:
            // Claims the background is erased, though nothing is drawn: Paint fills it off screen,
            // and erasing here would flicker.
            return 1;
        case WM_SIZE:
            return ShowState(), 0;
        case WM_SETFONT:
            // The window's font at another DPI: the metrics follow it, and the caret.
            font_ = reinterpret_cast<HFONT>(wParam);
            // The metrics come before ShowState and Focus, which use the new line height. Focus
            // makes a new caret, since the height of an existing one is fixed.
            TakeMetrics();
            ShowState();
            if (focused_) Focus(true);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        case WM_GETTEXTLENGTH:
            return TextLength();
        case WM_GETTEXT:
            return GetText(wParam, reinterpret_cast<wchar_t*>(lParam));
        case EM_GETFIRSTVISIBLELINE:
            return static_cast<LRESULT>(editor_.FirstVisibleLine());
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(editor_.ShownLineCount());
        default:
            return WindowObject::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace tally::win32
