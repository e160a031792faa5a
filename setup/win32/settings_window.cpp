/*
 * Builds the settings window from Windows controls at the places of setup_layout and connects it
 * to a SettingsBinding. Control notifications arrive in HandleMessage, those from the panels by
 * way of Panel, and Command turns them into calls on binding_; the binding writes its state back
 * through the Show methods. Tab, Enter and Escape take another path: RunMessageLoop offers them to
 * TakeKey before they are dispatched. The controls are laid out at 96 DPI and then scaled, with
 * Rescaled correcting those whose size depends on their text.
 */
#include "setup/win32/settings_window.h"

#include <commctrl.h>

#include <algorithm>

#include "common/base/vocabulary.h"
#include "common/win32/wide_text.h"
#include "setup/win32/control_ids.h"
#include "setup/win32/stock_glyphs.h"

namespace tally::win32 {

namespace {

namespace shape = setup_layout;

// WS_CLIPSIBLINGS keeps overlapping controls from painting over one another, which matters here
// because the ignore list and the paths panel cover other controls.
constexpr DWORD kChild = WS_VISIBLE | WS_CLIPSIBLINGS;
// Between a check box's square and its caption, and after the caption.
constexpr int kCheckGap = 6;
// The height of the sort field's dropped list.
constexpr int kDroppedListHeight = 200;

bool IsPressed(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The width of text in font, in pixels.
int TextWidth(HWND window, HFONT font, const std::wstring& text) {
    const WindowContext context(window);
    // The width is that of the font selected into the device context, so callers must pass the
    // font the control will be drawn with.
    const Selected chosen(context.Dc(), font);
    SIZE size{};
    GetTextExtentPoint32W(context.Dc(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// A stock glyph, drawn for 16 by 16 pixels, scaled to dpi with its top left corner at at.
void DrawScaledGlyph(HDC dc, setup_layout::Glyph glyph, POINT at, UINT dpi, bool enabled) {
    // Saved and restored around the drawing, so that neither the advanced mode nor the transform
    // reaches the caption that is drawn next.
    const int savedDc = SaveDC(dc);
    // SetWorldTransform fails unless the device context is in advanced mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    const auto scale = static_cast<FLOAT>(dpi) / static_cast<FLOAT>(kLayoutDpi);
    // Scales and moves in one step, so the glyph can be drawn at 0, 0. At 144 DPI the scale is 1.5
    // and the 16 pixel glyph covers 24 pixels from the given corner.
    const XFORM transform{scale, 0, 0, scale, static_cast<FLOAT>(at.x), static_cast<FLOAT>(at.y)};
    SetWorldTransform(dc, &transform);
    DrawStockGlyph(dc, glyph, 0, 0, enabled);
    RestoreDC(dc, savedDc);
}

// A button's caption, in place, embossed where the button is disabled, as the system greys one.
void DrawCaption(HDC dc, const std::wstring& caption, RECT place, bool enabled) {
    // Otherwise the text would be drawn on a box of background colour over the button's face.
    SetBkMode(dc, TRANSPARENT);
    // Takes the rectangle by value because DrawTextW wants one it may write to. DT_NOPREFIX shows
    // an ampersand as it is instead of underlining the next letter.
    const auto draw = [&](RECT at) {
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &at,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    if (!enabled) {
        // The light copy, one pixel down and to the right, is drawn first so that the grey text
        // lies over it.
        RECT embossed = place;
        OffsetRect(&embossed, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        draw(embossed);
    }
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    draw(place);
}

}  // namespace

Panel::Panel(HWND parent, layout::Rect place, int id) {
    // For a child window the menu argument carries the control's id, hence the cast.
    Create(L"TPanel", WS_EX_CONTROLPARENT, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
           ToRect(place), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            const PaintContext paint(Handle());
            RECT edge;
            GetClientRect(Handle(), &edge);
            DrawEdge(paint.Dc(), &edge, BDR_RAISEDINNER, BF_RECT);
            return 0;
        }
        // Controls report to their direct parent, which for those on a panel is the panel. Handing
        // the messages up lets SettingsWindow::Command see the skill boxes and the path fields;
        // without it their changes would be lost.
        case WM_COMMAND:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return SendMessageW(GetParent(Handle()), message, wParam, lParam);
        default:
            return WindowObject::HandleMessage(message, wParam, lParam);
    }
}

// The window is made with its layout size, filled, and then scaled to its monitor, which is why it
// is placed twice. boxes is held by reference and must outlive the window. The order of the steps
// matters: controls, font tracking, Apply, Rescaled, final placing, and the binding's Create at
// the end.
SettingsWindow::SettingsWindow(MessageBoxes& boxes)
    : ProgramWindow(shape::kOuterSize),
      boxes_(boxes),
      binding_(*this, boxes),
      windowFont_(MakeFont(layout::kWindowFont)),
      controlFont_(MakeFont(shape::kControlFont)),
      titleFont_(MakeFont(shape::kTitleFont)) {
    // In the middle of the screen's work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Half of the space left over goes to each side: a work area 1920 wide starting at 0 and a
    // window 700 wide give a left edge of 610. Adding work.left counts when a taskbar takes up the
    // left side.
    const int left = work.left + (work.right - work.left - shape::kOuterSize.width) / 2;
    const int top = work.top + (work.bottom - work.top - shape::kOuterSize.height) / 2;
    // The system menu and the close button, nothing else; a frame that does not resize.
    Create(L"TForm1", WS_EX_CONTROLPARENT, WideFromUtf8(shape::kCaption),
           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
           {left, top, left + shape::kOuterSize.width, top + shape::kOuterSize.height}, nullptr,
           nullptr);
    BuildSelectionControls();
    BuildSkillsPanel();
    // Has to be the last of the three builders, since it also puts the window's children made so
    // far into their stacking order.
    BuildIgnoreListAndPaths();
    // Made at 96 DPI, shown at the DPI of its monitor, in the middle of its work area.
    scale_.Track(windowFont_, layout::kWindowFont);
    scale_.Track(controlFont_, shape::kControlFont);
    scale_.Track(titleFont_, shape::kTitleFont);
    scale_.Apply(Handle(), WindowDpi(Handle()), {left, top});
    // Needs the DPI that Apply has just set, as it reads scale_ throughout.
    Rescaled();
    // The scaled window no longer has the size used above, so the middle is worked out again from
    // its real size.
    const SIZE outer = scale_.OuterSize();
    SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - outer.cx) / 2,
                 work.top + (work.bottom - work.top - outer.cy) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Comes after the building because the Show methods it may call use their controls straight
    // away, some without a null check.
    binding_.Create();
}

SettingsWindow::~SettingsWindow() = default;

// The focus is set after the window is shown, since Windows gives it on activation and the first
// control of the tab order should end up with it. That first stop must be a control that is
// visible and enabled at the start.
void SettingsWindow::Show(int how) {
    ShowWindow(Handle(), how);
    UpdateWindow(Handle());
    boxes_.SetOwner(Handle());
    SetFocus(TabStopWindow(shape::kTabOrder.front()));
}

void SettingsWindow::BuildSelectionControls() {
    const HFONT controlFont = controlFont_.get();
    for (const shape::Bevel& bevel : shape::kBevels) {
        // Takes the number from the last character of the name, '3' - '0' being 3. The names must
        // therefore end in a single digit; a twelfth frame would be taken for number 2. The
        // captions below follow the same rule.
        const int number = bevel.name.back() - '0';
        MakeControl(Handle(), L"STATIC", L"", kChild | SS_SUNKEN, bevel.rect,
                    setup_ids::Bevel(number), nullptr);
    }

    RECT client;
    GetClientRect(Handle(), &client);
    MakeControl(Handle(), L"STATIC", WideFromUtf8(shape::kTitleText),
                kChild | SS_CENTER | SS_NOPREFIX, {0, 0, client.right, shape::kTitleHeight},
                setup_ids::Label(1), titleFont_.get());
    // SS_CENTERIMAGE centres a text vertically but keeps it on one line, so captions that wrap go
    // without it.
    for (const shape::Caption& caption : shape::kCaptions) {
        const int number = caption.name.back() - '0';
        MakeControl(Handle(), L"STATIC", WideFromUtf8(caption.text),
                    kChild | SS_LEFT | SS_NOPREFIX | (caption.wrapped ? 0 : SS_CENTERIMAGE),
                    caption.rect, setup_ids::Label(number), controlFont);
    }

    for (int column = 0; column < kColumnCount; ++column) {
        const int number = ColumnBox(column);
        const layout::Rect place = shape::ColumnBoxPlace(column);
        checkBoxes_[static_cast<std::size_t>(number)] = MakeControl(
            Handle(), L"BUTTON", WideFromCp1251(kColumnKeys[column]),
            kChild | WS_TABSTOP | BS_AUTOCHECKBOX, place, setup_ids::CheckBox(number), controlFont);
        const std::wstring label = WideFromUtf8(ColumnLabels[column]);
        // Measured with the font for 96 DPI; Rescaled measures again once the font has changed.
        const int width = TextWidth(Handle(), controlFont, label) + 2;
        MakeControl(Handle(), L"STATIC", label, kChild | SS_RIGHT | SS_NOPREFIX | SS_CENTERIMAGE,
                    {shape::kStaticTextRight - width, place.top, width, place.height},
                    setup_ids::StaticText(column + 1), controlFont);
    }

    // The height given is that of the dropped list; the closed field keeps the described height.
    layout::Rect comboPlace = shape::kComboBox1;
    comboPlace.height = kDroppedListHeight;
    comboBox1_ =
        MakeControl(Handle(), L"COMBOBOX", L"", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                    comboPlace, setup_ids::kComboBox1, windowFont_.get());
    // Repeated in Rescaled, because the closed height depends on font and DPI.
    FitComboBox();

    checkBoxes_[kSkillTableBox] =
        MakeControl(Handle(), L"BUTTON", WideFromUtf8(shape::kSkillTableCaption),
                    kChild | WS_TABSTOP | BS_AUTOCHECKBOX, shape::kSkillTableSwitch,
                    setup_ids::CheckBox(kSkillTableBox), controlFont);

    // Owner-drawn buttons send WM_DRAWITEM, which DrawButton answers with glyph and caption. The
    // style takes the place of the system's default button style, so DrawButton adds the dark
    // outline and TakeKey handles Enter.
    for (const shape::Button& button : shape::kButtons) {
        bitBtns_[static_cast<std::size_t>(button.number)] = MakeControl(
            Handle(), L"BUTTON", WideFromUtf8(button.caption), kChild | WS_TABSTOP | BS_OWNERDRAW,
            button.rect, setup_ids::BitBtn(button.number), controlFont);
    }
}

void SettingsWindow::FitComboBox() {
    // The closed field is as high as its text field plus its frame, so the text field is set to
    // what makes the whole the described height; measured again, since systems count the text
    // field's height differently.
    RECT dropped;
    GetWindowRect(comboBox1_, &dropped);
    const int width = dropped.right - dropped.left;
    // The item number -1 means the closed field, not a line of the list.
    LRESULT field = SendMessageW(comboBox1_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    // The limit of three rounds ends the loop on a system where the height does not settle.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT closed;
        GetWindowRect(comboBox1_, &closed);
        // If 24 pixels are wanted and 21 are measured, 3 are missing, and a text field of 15 is
        // set to 18. The next round measures 24 and stops. A negative difference shrinks the field
        // in the same way.
        const LONG missing = scale_(shape::kComboBox1.height) - (closed.bottom - closed.top);
        if (missing == 0) break;
        field += missing;
        SendMessageW(comboBox1_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        // The height given to a combo box is that of its dropped list, so the scaled list height
        // is passed here and not the closed one.
        SetWindowPos(comboBox1_, nullptr, 0, 0, width, scale_(kDroppedListHeight),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Corrects what plain scaling leaves wrong: the heading across the client area, the text widths
// and the height of the sort field. It must run after scale_ and the fonts have taken the new DPI,
// because it measures with those fonts.
void SettingsWindow::Rescaled() {
    RECT client;
    GetClientRect(Handle(), &client);
    SetWindowPos(GetDlgItem(Handle(), setup_ids::Label(1)), nullptr, 0, 0, client.right,
                 scale_(shape::kTitleHeight), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Beyond 96 DPI, where the layout stands as given, a caption on one line is at least as wide
    // as its text, which grows by a few pixels more than the layout.
    for (const shape::Caption& caption : shape::kCaptions) {
        if (caption.wrapped || scale_.Dpi() == kLayoutDpi) continue;
        const HWND label = GetDlgItem(Handle(), setup_ids::Label(caption.name.back() - '0'));
        // The wider of the scaled layout and the measured text wins. At 144 DPI a caption 100 wide
        // becomes 150; if its text measures 153, the label gets 155 so that the end is not cut
        // off.
        const int width = std::max(scale_(caption.rect.width),
                                   TextWidth(Handle(), controlFont_.get(), WindowText(label)) + 2);
        SetWindowPos(label, nullptr, 0, 0, width, scale_(caption.rect.height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The column labels as wide as their texts in the font of this DPI, right-aligned.
    for (int column = 0; column < kColumnCount; ++column) {
        const HWND label = GetDlgItem(Handle(), setup_ids::StaticText(column + 1));
        const int width = TextWidth(Handle(), controlFont_.get(), WindowText(label)) + 2;
        const layout::Rect place = shape::ColumnBoxPlace(column);
        // The right edge is scaled and the new width taken off it. At 144 DPI an edge at 200 moves
        // to 300, and a label 90 wide starts at 210.
        SetWindowPos(label, nullptr, scale_(shape::kStaticTextRight) - width, scale_(place.top),
                     width, scale_(place.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitComboBox();
    scale_.HoldControls(Handle());
}

void SettingsWindow::BuildSkillsPanel() {
    panel1_ = std::make_unique<Panel>(Handle(), shape::kPanel1, setup_ids::Panel(1));
    for (int skill = 0; skill < kSkillCount; ++skill) {
        const int number = SkillBox(skill);
        const std::wstring caption = WideFromCp1251(kSkillList[skill]);
        // A box needs its square, the gap and the caption: 13 + 6 + 50 makes 69 pixels.
        // SkillBoxPlace works from this sum.
        const int needed = GetSystemMetrics(SM_CXMENUCHECK) + kCheckGap +
                           TextWidth(Handle(), controlFont_.get(), caption);
        // The panel is the parent, so places count from its corner, and its notifications reach
        // the window through Panel::HandleMessage.
        checkBoxes_[static_cast<std::size_t>(number)] = MakeControl(
            panel1_->Handle(), L"BUTTON", caption, kChild | WS_TABSTOP | BS_AUTOCHECKBOX,
            shape::SkillBoxPlace(skill, needed), setup_ids::CheckBox(number), controlFont_.get());
    }
    gauge1_ =
        std::make_unique<GaugeBar>(Handle(), shape::kGauge1, setup_ids::kGauge1, windowFont_.get());
}

void SettingsWindow::BuildIgnoreListAndPaths() {
    // Long lines wrap on screen only; the keys, the Russian context menu and the undo are those of
    // every text area.
    memo3Area_ = std::make_unique<TextArea>(
        binding_.Memo3Text(), [this] { binding_.Memo3Edited(); }, Handle(), shape::kMemo3,
        setup_ids::kMemo3, windowFont_.get());
    memo3Area_->SetWrapping(true);
    memo3_ = memo3Area_->Handle();
    ShowWindow(memo3_, SW_HIDE);
    panel2_ = std::make_unique<Panel>(Handle(), shape::kPanel2, setup_ids::Panel(2));
    ShowWindow(panel2_->Handle(), SW_HIDE);
    for (int number = 1; number <= kEditCount; ++number) {
        const shape::Field& field = shape::kFields[number - 1];
        MakeControl(panel2_->Handle(), L"STATIC", WideFromUtf8(field.label),
                    kChild | SS_LEFT | SS_NOPREFIX, field.labelRect, -1, controlFont_.get());
        // ES_AUTOHSCROLL lets a path grow longer than the field is wide; without it typing would
        // stop at the right edge.
        edits_[static_cast<std::size_t>(number)] = MakeControl(
            panel2_->Handle(), L"EDIT", L"", kChild | WS_TABSTOP | ES_AUTOHSCROLL, field.editRect,
            setup_ids::Edit(number), controlFont_.get(), WS_EX_CLIENTEDGE);
    }
    // Stacked as they were made, later ones over earlier ones (the frames under everything, the
    // paths panel on top): a control made later would lie under those made before it.
    std::vector<HWND> made;
    // The handles are gathered first because SetWindowPos changes the very order that GetWindow
    // walks. GW_CHILD and GW_HWNDNEXT stay on one level, so controls inside the panels are left
    // alone.
    for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        made.push_back(child);
    }
    // Raising the children one after another leaves the last on top: A, B, C end with C over B
    // over A.
    for (const HWND child : made) {
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Finds the window behind an entry of the tab order, for Show and FocusNext alike. It may return
// null for a slot without a control, which Focusable then turns down.
HWND SettingsWindow::TabStopWindow(const shape::TabStop& stop) const {
    const auto number = static_cast<std::size_t>(stop.number);
    switch (stop.kind) {
        case shape::Kind::CheckBox:
            return checkBoxes_[number];
        case shape::Kind::BitBtn:
            return bitBtns_[number];
        case shape::Kind::ComboBox:
            return comboBox1_;
        case shape::Kind::Memo3:
            return memo3_;
        case shape::Kind::Edit:
            return edits_[number];
    }
    return nullptr;
}

bool SettingsWindow::Focusable(HWND control) {
    // IsWindowVisible also looks at the parents, so a box on a hidden panel does not count as
    // focusable although it carries the visible style itself.
    return IsWindowVisible(control) && IsWindowEnabled(control);
}

// Walks the tab order from the given control, wrapping at the ends, to the first one that can take
// the focus. If none can, the focus stays as it is.
void SettingsWindow::FocusNext(HWND from, bool backwards) {
    const std::size_t count = shape::kTabOrder.size();
    // Starting at the last place covers a control that is not in the order: with 10 stops, a step
    // forward from 9 leads to 0, the first stop.
    std::size_t at = count - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (TabStopWindow(shape::kTabOrder[i]) == from) at = i;
    }
    for (std::size_t step = 1; step <= count; ++step) {
        // Adding count before subtracting keeps the unsigned value from going below zero: from
        // place 0 of 10, one step back is (0 + 10 - 1) % 10 = 9. The last step returns to the
        // start itself.
        const std::size_t next = backwards ? (at + count - step) % count : (at + step) % count;
        const HWND control = TabStopWindow(shape::kTabOrder[next]);
        if (Focusable(control)) {
            SetFocus(control);
            // A field entered by Tab is selected whole, so that typing replaces it.
            const auto edit = std::find(edits_.begin(), edits_.end(), control);
            if (edit != edits_.end()) SendMessageW(control, EM_SETSEL, 0, -1);
            return;
        }
    }
}

// Gets the keys before the controls do and returns true for those it has used up. Messages for
// other windows, and keys sent to the window itself, pass through, as IsChild is true for
// descendants alone.
bool SettingsWindow::TakeKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || !IsChild(Handle(), message.hwnd)) return false;
    const HWND focused = GetFocus();
    // While the list is dropped, Enter and Escape belong to it, for taking or leaving a pick, and
    // must not press a button of the window.
    const bool dropped =
        focused == comboBox1_ && SendMessageW(comboBox1_, CB_GETDROPPEDSTATE, 0, 0);
    switch (message.wParam) {
        case VK_TAB:
            // The high bit of GetKeyState means that the key is held down. Tab with Ctrl is left
            // to the focused control.
            if (GetKeyState(VK_CONTROL) & 0x8000) return false;
            FocusNext(focused, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
            return true;
        case VK_RETURN: {
            // The buttons and the ignore list take Enter themselves; elsewhere it presses the
            // default button.
            if (focused == memo3_ || dropped) return false;
            const auto button = std::find(bitBtns_.begin(), bitBtns_.end(), focused);
            // The place in the array is the button's number, so the focus on bitBtns_[4] presses
            // 4. The null test keeps a missing focus from matching an empty slot.
            Press(button != bitBtns_.end() && focused != nullptr
                      ? static_cast<int>(button - bitBtns_.begin())
                      : shape::kDefaultButton);
            return true;
        }
        case VK_ESCAPE:
            if (dropped) return false;
            // The ignore list takes Escape and does nothing with it.
            if (focused != memo3_) Press(shape::kCancelButton);
            return true;
        default:
            return false;
    }
}

void SettingsWindow::Press(int button) {
    const HWND control = bitBtns_[static_cast<std::size_t>(button)];
    // As the button's own click, but leaving the focus where it is.
    if (IsWindowEnabled(control)) {
        SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(setup_ids::BitBtn(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
    }
}

// Sorts the notifications: sort field and path fields by id, check boxes by handle, and a click
// that matches none of them goes to the binding as a button. A new kind of control that sends
// clicks therefore needs its own branch before the end.
void SettingsWindow::Command(int id, int code, HWND control) {
    if (id == setup_ids::kComboBox1) {
        // Gaining the focus counts as entering the field, except while WM_ACTIVATE is giving it
        // back.
        if (code == CBN_SETFOCUS && !restoringFocus_) {
            binding_.EnterComboBox1();
        } else if (code == CBN_SELCHANGE) {
            binding_.PickComboBox1(static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0)));
        }
        return;
    }
    for (int number = 1; number <= kEditCount; ++number) {
        // Windows sends EN_CHANGE for SetWindowTextW as well as for typing, so a text written by
        // ShowEdit comes back to the binding here.
        if (id == setup_ids::Edit(number) && code == EN_CHANGE) {
            binding_.Edit(number, Cp1251FromWide(WindowText(control)));
            return;
        }
    }
    // Owner-drawn buttons also report double clicks and other events; dropping these codes keeps
    // them from counting as clicks.
    if (code != BN_CLICKED) return;
    for (std::size_t number = 0; number < checkBoxes_.size(); ++number) {
        if (checkBoxes_[number] != control || control == nullptr) continue;
        // An automatic check box has already changed over when its click is reported, so this
        // reads the new state.
        binding_.Check(static_cast<int>(number), IsPressed(control));
        return;
    }
    // Turns the id back into the button's number: 2004 - 2000 gives 4.
    binding_.Click(id - setup_ids::BitBtn(0));
}

void SettingsWindow::ShowCheckBox(int number, bool checked) {
    const HWND box = checkBoxes_[static_cast<std::size_t>(number)];
    if (box != nullptr && IsPressed(box) != checked) {
        // BM_SETCHECK sends no click notification, so showing a state does not lead back into
        // Command.
        SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void SettingsWindow::ShowPanel(int number, bool visible) {
    // SW_SHOWNA shows the panel without activating it. Any number but 1 means the paths panel.
    ShowWindow((number == 1 ? panel1_ : panel2_)->Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void SettingsWindow::EnableSkillButtons(bool enabled) {
    for (const int number : {2, 3})
        EnableWindow(bitBtns_[static_cast<std::size_t>(number)], enabled);
}

// Reads the entries back and compares them with the wanted ones, and refills the list only on a
// difference. A differing count settles it without reading a single text.
void SettingsWindow::ShowComboBox1(const std::vector<std::string>& items, int index) {
    bool same =
        static_cast<std::size_t>(SendMessageW(comboBox1_, CB_GETCOUNT, 0, 0)) == items.size();
    for (std::size_t i = 0; same && i < items.size(); ++i) {
        // One place more than the text length, for the closing null that the control writes. A
        // text of 3 characters needs 4 places and is cut back to the 3 that CB_GETLBTEXT returns,
        // or the comparison would fail.
        std::wstring shown(
            static_cast<std::size_t>(SendMessageW(comboBox1_, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        shown.resize(static_cast<std::size_t>(
            SendMessageW(comboBox1_, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(shown.data()))));
        same = shown == WideFromCp1251(items[i]);
    }
    if (!same) {
        SendMessageW(comboBox1_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : items) {
            SendMessageW(comboBox1_, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(WideFromCp1251(item).c_str()));
        }
    }
    // Setting the pick by message sends no CBN_SELCHANGE, so it is not mistaken for the operator's
    // choice. An index of -1 clears the pick.
    SendMessageW(comboBox1_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SettingsWindow::ShowGauge(int percent) { gauge1_->SetPercent(percent); }

void SettingsWindow::ShowMemo3(bool visible, bool replaced) {
    if (replaced) memo3Area_->ShowFromTop();
    ShowWindow(memo3_, visible ? SW_SHOWNA : SW_HIDE);
}

void SettingsWindow::ShowEdit(int number, const std::string& text) {
    SetWindowTextW(edits_[static_cast<std::size_t>(number)], WideFromCp1251(text).c_str());
}

void SettingsWindow::StateShown() {
    // A control hidden or disabled under the focus hands it on.
    const HWND focused = GetFocus();
    // Acts just on a focus inside this window, so another window's focus is not taken away. The
    // search starts from the lost control's own place, which leads to its nearest usable
    // successor.
    if (focused != nullptr && IsChild(Handle(), focused) && !Focusable(focused)) {
        FocusNext(focused, false);
    }
}

// Paints a button from the back to the front: outline, face, glyph, caption, focus frame. The
// state comes from the item that Windows passes, so nothing has to be remembered between two
// paintings.
void SettingsWindow::DrawButton(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    RECT face = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool enabled = (item.itemState & ODS_DISABLED) == 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const int number = static_cast<int>(item.CtlID) - setup_ids::BitBtn(0);
    // The default button wears a dark outline, as the system draws it.
    if (number == shape::kDefaultButton) {
        FrameRect(dc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The face shrinks by a pixel on each side, or the push button drawn next would cover the
        // outline.
        InflateRect(&face, -1, -1);
    }
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));

    // Glyph and caption side by side, centred together.
    const std::wstring caption = WindowText(item.hwndItem);
    // DrawCaption selects no font itself, so this selection has to last until the caption is
    // drawn; it also makes the measured width match.
    const Selected font(dc, controlFont_.get());
    SIZE text{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    const int spacing = scale_(4);
    const int glyphSize = scale_(kGlyphSize);
    const int shift = pressed ? scale_(1) : 0;
    // Centres glyph, gap and text as one block. With a face from 0 to 100, a glyph of 16, a gap of
    // 4 and a text of 40, the block is 60 wide and starts at 20, or at 21 while pressed. The
    // caption then begins 20 pixels further on.
    const int left = (face.left + face.right - (glyphSize + spacing + text.cx)) / 2 + shift;
    const int middle = (face.top + face.bottom) / 2 + shift;
    // The result is used without a check for the end of the table. That holds because the
    // owner-drawn buttons are made from kButtons; any other owner-drawn control would need a
    // branch of its own.
    const shape::Glyph glyph =
        std::find_if(std::begin(shape::kButtons), std::end(shape::kButtons),
                     [number](const shape::Button& button) { return button.number == number; })
            ->glyph;
    DrawScaledGlyph(dc, glyph, {left, middle - glyphSize / 2}, scale_.Dpi(), enabled);
    DrawCaption(dc, caption,
                {left + glyphSize + spacing, face.top + shift, face.right, face.bottom + shift},
                enabled);
    if (focused) {
        RECT focus = face;
        InflateRect(&focus, -4, -4);
        // DrawFocusRect inverts pixels, and a second call on the same place would erase the frame.
        // It works here because the face has been painted afresh just before.
        DrawFocusRect(dc, &focus);
    }
}

LRESULT SettingsWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DRAWITEM:
            DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                focusToRestore_ = GetFocus();
            } else if (focusToRestore_ != nullptr && IsWindow(focusToRestore_)) {
                // Coming back gives the focus back without entering the control anew.
                restoringFocus_ = true;
                // The combo box reports its new focus before SetFocus returns, so the flag has to
                // be raised around this one call.
                SetFocus(focusToRestore_);
                restoringFocus_ = false;
            }
            // The message stops here because the system's default handling would put the focus on
            // the window itself.
            return 0;
        default:
            return ProgramWindow::HandleMessage(message, wParam, lParam);
    }
}

int RunMessageLoop(SettingsWindow& window) {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so testing for more than 0 ends the
    // loop in both cases.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A key used up by TakeKey is not translated either, so no character message follows it
        // into the focused field.
        if (window.TakeKey(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // After WM_QUIT, wParam holds the exit code that was given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

}  // namespace tally::win32
