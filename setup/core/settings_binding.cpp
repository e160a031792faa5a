/*
 * Carries a settings window's events to the editor and the editor's state back to the window. An
 * event calls an editor handler, and ShowState then redraws from the result, except where the
 * control already shows what the operator did. While ShowState runs, showingState_ keeps the
 * controls' own change events from coming back as input. Memo3Replaced and EditsFilled only set
 * flags, which the next ShowState acts on and clears.
 */
#include "setup/core/settings_binding.h"

#include <utility>

namespace tally {

// The editor's constructor only stores the reporter reference, so it can be given this object
// before construction is finished.
SettingsBinding::SettingsBinding(SettingsView& view, MessageReporter& reporter)
    : view_(view), reporter_(reporter), editor_(*this) {
    editor_.SetObserver(this);
}

SettingsBinding::~SettingsBinding() { editor_.SetObserver(nullptr); }

void SettingsBinding::Create() {
    editor_.FormCreate();
    ShowState();
}

void SettingsBinding::Check(int number, bool checked) {
    if (showingState_) return;
    editor_.SetChecked(number, checked);
    // Follows SetChecked, because CheckBox10Click reads the new state of the box to set the panel
    // and the buttons.
    if (number == kSkillTableBox) editor_.CheckBox10Click();
    ShowState();
}

void SettingsBinding::EnterComboBox1() {
    editor_.ComboBox1Enter();
    ShowState();
}

void SettingsBinding::PickComboBox1(int index) {
    if (!showingState_) editor_.PickComboBox1(index);
}

void SettingsBinding::Edit(int number, std::string text) {
    if (!showingState_) editor_.SetEdit(number, std::move(text));
}

void SettingsBinding::Click(int button) {
    switch (button) {
        case 1:
            editor_.BitBtn1Click();
            break;
        case 2:
            editor_.BitBtn2Click();
            break;
        case 3:
            editor_.BitBtn3Click();
            break;
        case 4:
            // Edited text has to reach the editor before BitBtn4Click, which writes the editor's
            // copy to the file when the area is open.
            if (editor_.Memo3Visible() && memo3Edited_) editor_.SetMemo3(memo3Text_);
            editor_.BitBtn4Click();
            break;
        case 5:
            editor_.BitBtn5Click();
            break;
        default:
            return;
    }
    ShowState();
}

void SettingsBinding::ShowState() {
    showingState_ = true;
    for (int number = 0; number <= kLastColumnBox; ++number) {
        view_.ShowCheckBox(number, editor_.Checked(number));
    }
    view_.ShowPanel(1, editor_.Panel1Visible());
    view_.EnableSkillButtons(editor_.SkillButtonsEnabled());
    view_.ShowComboBox1(editor_.ComboBox1Items(), editor_.ComboBox1Index());
    view_.ShowGauge(editor_.Gauge1Percent());
    if (memo3Replaced_) {
        // Copied before ShowMemo3, so that the view finds the new text; edits to the old text no
        // longer count.
        memo3Text_ = editor_.Memo3();
        memo3Edited_ = false;
    }
    view_.ShowMemo3(editor_.Memo3Visible(), memo3Replaced_);
    memo3Replaced_ = false;
    // The fields are rewritten only after the editor has filled them, so other redraws leave the
    // text being typed alone.
    if (editsFilled_) {
        for (int number = 1; number <= kEditCount; ++number) {
            view_.ShowEdit(number, editor_.Edit(number));
        }
        editsFilled_ = false;
    }
    view_.ShowPanel(2, editor_.Panel2Visible());
    showingState_ = false;
    view_.StateShown();
}

// Called from inside a handler, so the state shown is the one reached so far; Click shows it again
// when the handler returns.
void SettingsBinding::ShowError(const std::string& text) {
    // The box shows over the window as the handler left it, the progress bar included.
    ShowState();
    reporter_.ShowError(text);
}

void SettingsBinding::ShowNotice(const std::string& text) {
    ShowState();
    reporter_.ShowNotice(text);
}

void SettingsBinding::ShowWarning(const std::string& text) { reporter_.ShowWarning(text); }

void SettingsBinding::ShowFailure(const Message& text, const std::string& reason) {
    ShowState();
    reporter_.ShowFailure(text, reason);
}

void SettingsBinding::Warn(const Message& text) { reporter_.Warn(text); }

// A handler keeps the window's events waiting, so the bar paints now rather than when it returns.
void SettingsBinding::GaugeChanged() { view_.ShowGauge(editor_.Gauge1Percent()); }

}  // namespace tally
