/*
 * Builds the generator's window from the layout tables and keeps its controls in step with form_.
 * Menu commands and the timer tick go through RunHandler to binding_; changes are shown through
 * ShowArea, ShowLabel and ShowGauge. Start-up has a fixed order: window, menu, controls, scaling,
 * then FormCreate, and Show after the constructor because it arms the timer. RunMessageLoop takes
 * Tab for itself before dispatching and leaves the other messages to their windows.
 */
#include "generator/win32/main_window.h"

#include <map>
#include <string_view>

#include "common/win32/wide_text.h"
#include "generator/core/window_layout.h"
#include "generator/win32/control_ids.h"

namespace tally::win32 {

namespace {

namespace shape = generator_layout;

constexpr UINT_PTR kTimer1 = 1;

}  // namespace

// Members are initialised in the order the class declares them, so form_ and both fonts exist
// before binding_ is given the form.
TForm1::TForm1(MessageBoxes& reporter)
    : ProgramWindow(shape::kOuterSize),
      reporter_(reporter),
      form_(reporter),
      windowFont_(MakeFont(layout::kWindowFont)),
      memoFont_(MakeFont(shape::kMemoFont)),
      binding_(form_, *this) {
    const RECT outer{shape::kOpenAt.left, shape::kOpenAt.top,
                     shape::kOpenAt.left + shape::kOuterSize.width,
                     shape::kOpenAt.top + shape::kOuterSize.height};
    // The system menu, a minimise button and no maximise button; a frame that does not resize.
    Create(L"TForm1", 0, WideFromUtf8(shape::kCaption),
           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, outer,
           nullptr, nullptr);
    BuildMenu();
    BuildControls();
    // Made at 96 DPI, shown at the DPI of its monitor.
    scale_.Track(windowFont_, layout::kWindowFont);
    scale_.Track(memoFont_, shape::kMemoFont);
    const UINT dpi = WindowDpi(Handle());
    scale_.Apply(Handle(), dpi,
                 {Scaled(shape::kOpenAt.left, dpi), Scaled(shape::kOpenAt.top, dpi)});
    // BuildControls measured the labels before scaling, so they are measured again here.
    Rescaled();

    // ShowArea dereferences its slot of memos_ without a test, so the controls have to exist
    // before the form can report a change.
    form_.FormCreate();
    for (const std::unique_ptr<TextArea>& memo : memos_) {
        // Slot 0 is empty, hence the test.
        if (memo) memo->TextChanged();
    }
}

void TForm1::Show(int how) {
    ShowWindow(Handle(), how);
    UpdateWindow(Handle());
    reporter_.SetOwner(Handle());
    SetFocus(memos_[1]->Handle());
    // Armed only now, so that its first tick finds start-up finished and the window running.
    SetTimer(Handle(), kTimer1, shape::kTimerInterval, nullptr);
    timerArmed_ = true;
}

// An entry without a handler becomes a submenu, and submenus.at throws for a parent not yet met,
// so kMenu has to list each parent before its children.
void TForm1::BuildMenu() {
    MenuHandle bar(CreateMenu());
    std::map<std::string_view, HMENU> submenus;
    for (std::size_t i = 0; i < std::size(shape::kMenu); ++i) {
        const shape::MenuEntry& entry = shape::kMenu[i];
        const HMENU parent = entry.parent.empty() ? bar.get() : submenus.at(entry.parent);
        const std::wstring caption = WideFromUtf8(entry.caption);
        if (entry.handler == nullptr) {
            // Owned by the menu it is appended to.
            const HMENU submenu = CreatePopupMenu();
            AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                        caption.c_str());
            submenus[entry.name] = submenu;
        } else {
            // The id carries the entry's index: the entry at index 3 gets 103, and HandleMessage
            // finds the same entry again from that number.
            AppendMenuW(parent, MF_STRING, static_cast<UINT_PTR>(generator_ids::MenuItem(i)),
                        caption.c_str());
        }
    }
    if (SetMenu(Handle(), bar.get())) bar.release();  // now the window's
}

void TForm1::BuildControls() {
    std::vector<HWND> stacked;
    for (const shape::StackedControl& control : shape::kControls) {
        const int number = control.place.number;
        if (!control.memo) {
            labels_[static_cast<std::size_t>(number)] = MakeControl(
                Handle(), L"STATIC", L"", WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX,
                control.place.rect, generator_ids::Label(number), windowFont_.get());
            ShowLabel(number);
            stacked.push_back(labels_[static_cast<std::size_t>(number)]);
            continue;
        }
        // Area counts from 1 as the memos do, so the control's number converts directly.
        const auto area = static_cast<Area>(number);
        auto memo = std::make_unique<TextArea>(
            form_.Memo(area), [this, area] { form_.AreaEdited(area); }, Handle(),
            control.place.rect, generator_ids::Memo(number), memoFont_.get());
        // The handle is taken before the move, which leaves memo null.
        stacked.push_back(memo->Handle());
        memos_[static_cast<std::size_t>(number)] = std::move(memo);
    }
    gauge1_ = std::make_unique<GaugeBar>(Handle(), shape::kGaugePlace, generator_ids::kGauge1,
                                         windowFont_.get());
    gauge1_->SetPercent(form_.Gauge1().Percent());
    stacked.push_back(gauge1_->Handle());
    // Later ones over earlier ones; a control made later would lie under those made before it.
    for (const HWND control : stacked) {
        // Each control is raised above those before it, so the gauge, pushed last, ends on top.
        SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TForm1::ShowLabel(int number) {
    const HWND label = labels_[static_cast<std::size_t>(number)];
    const std::wstring text = WideFromCp1251(form_.Label(number));
    SetWindowTextW(label, text.c_str());
    // As wide and high as its caption.
    const WindowContext context(label);
    // Without the label's own font selected, the text would be measured in the context's default
    // font.
    const Selected font(context.Dc(), windowFont_.get());
    SIZE size{};
    GetTextExtentPoint32W(context.Dc(), text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context.Dc(), &metrics);
    // The height comes from the font and not from the text, so an empty caption still has the
    // height of a line.
    SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

void TForm1::Rescaled() {
    for (std::size_t number = 0; number < labels_.size(); ++number) {
        if (labels_[number] != nullptr) ShowLabel(static_cast<int>(number));
    }
    // Comes last, once the labels have their new sizes.
    scale_.HoldControls(Handle());
}

void TForm1::RunHandler(bool (GeneratorForm::*handler)()) {
    binding_.Run(handler);
    reporter_.ShowWarnings();
}

// The area has to be one of Memo1 to Memo5, since memos_ ends at slot 5 and the index is not
// checked.
void TForm1::ShowArea(Area area, bool loaded) {
    TextArea& memo = *memos_[static_cast<std::size_t>(area)];
    if (loaded) memo.ShowFromTop();
    memo.TextChanged();
}

// A run keeps the message loop waiting, so the bar paints now rather than when the run returns.
void TForm1::ShowGauge() { gauge1_->SetPercent(form_.Gauge1().Percent()); }

// Runs the automatic handler once. KillTimer does not remove a WM_TIMER already in the queue, so
// timerArmed_ turns away a late tick, and it is cleared before the handler starts in case messages
// are handled meanwhile.
void TForm1::Timer1Timer() {
    KillTimer(Handle(), kTimer1);
    if (!timerArmed_) return;
    timerArmed_ = false;
    RunHandler(&GeneratorForm::Timer1Timer);
    if (form_.CloseRequested()) DestroyWindow(Handle());
}

void TForm1::FocusNextArea(bool backwards) {
    const HWND focused = GetFocus();
    // When no text area has the focus, the step is counted from Memo1.
    std::size_t at = 1;
    for (std::size_t number = 1; number < memos_.size(); ++number) {
        if (memos_[number]->Handle() == focused) at = number;
    }
    const std::size_t count = memos_.size() - 1;
    // Numbers run from 1 to count and wrap at both ends. With five areas, forwards from 5 gives 5
    // % 5 + 1 = 1, and backwards from 1 gives (1 + 5 - 2) % 5 + 1 = 5.
    at = backwards ? (at + count - 2) % count + 1 : at % count + 1;
    SetFocus(memos_[at]->Handle());
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            for (std::size_t i = 0; i < std::size(shape::kMenu); ++i) {
                // Menu ids start at 100, above those of the memos, labels and gauge, so a
                // control's notification matches no entry and goes on to ProgramWindow.
                if (generator_ids::MenuItem(i) == id && shape::kMenu[i].handler) {
                    RunHandler(shape::kMenu[i].handler);
                    return 0;
                }
            }
            break;
        }
        case WM_TIMER:
            if (wParam == kTimer1) {
                Timer1Timer();
                return 0;
            }
            break;
        default:
            break;
    }
    return ProgramWindow::HandleMessage(message, wParam, lParam);
}

int RunMessageLoop(TForm1& window) {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 on failure; either ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
            IsChild(window.Handle(), message.hwnd)) {
            // The key is swallowed before TranslateMessage can turn it into a tab character for
            // the text area. The high bit of GetKeyState says that Shift is down.
            window.FocusNextArea((GetKeyState(VK_SHIFT) & 0x8000) != 0);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace tally::win32
