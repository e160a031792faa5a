#pragma once

#include <string>
#include <vector>

#include "common/base/failure.h"
#include "common/text/line_list.h"
#include "setup/core/settings_editor.h"

namespace tally {

// What a settings window shows of its editor, each window system in its own widgets.
class SettingsView {
  public:
    virtual ~SettingsView() = default;
    // A check box by control number; a number without a box is ignored.
    virtual void ShowCheckBox(int number, bool checked) = 0;
    // Panel1 (the skills) or Panel2 (the paths).
    virtual void ShowPanel(int number, bool visible) = 0;
    // BitBtn2 and BitBtn3.
    virtual void EnableSkillButtons(bool enabled) = 0;
    // The sort field's items, filled anew only where they differ from those shown, and the one
    // picked (-1 for none).
    virtual void ShowComboBox1(const std::vector<std::string>& items, int index) = 0;
    // At once: also in the middle of a handler, when the window handles no other events.
    virtual void ShowGauge(int percent) = 0;
    // The ignore list's area over the binding's Memo3Text; replaced: the text is new and shows
    // from its top line.
    virtual void ShowMemo3(bool visible, bool replaced) = 0;
    virtual void ShowEdit(int number, const std::string& text) = 0;
    // Every control shows the editor's state.
    virtual void StateShown() {}
};

// The one binding of a settings window to its editor, the same for every window system: it holds
// the editor, is its observer and its reporter, turns the window's events into the editor's
// handlers and shows the state each leaves. A change the window makes to its own controls while it
// shows that state is no operator's, and is not handed back.
class SettingsBinding : private EditorObserver, private MessageReporter {
  public:
    // Errors and notices go to reporter once the window shows the state the handler left.
    SettingsBinding(SettingsView& view, MessageReporter& reporter);
    ~SettingsBinding() override;
    SettingsBinding(const SettingsBinding&) = delete;
    SettingsBinding& operator=(const SettingsBinding&) = delete;

    SettingsEditor& Editor() { return editor_; }
    // The ignore list as its text area edits it: a copy of the editor's, handed back to it only
    // once edited, so that an unedited list stays the one loaded, byte for byte.
    LineList& Memo3Text() { return memo3Text_; }
    void Memo3Edited() { memo3Edited_ = true; }

    // FormCreate, then the state it leaves.
    void Create();
    void Check(int number, bool checked);
    // Entering the sort field, by mouse or keyboard, rebuilds it.
    void EnterComboBox1();
    void PickComboBox1(int index);
    void Edit(int number, std::string text);
    // BitBtn1 to BitBtn5.
    void Click(int button);
    // Brings every control in line with the editor.
    void ShowState();

  private:
    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowFailure(const Message& text, const std::string& reason) override;
    void Warn(const Message& text) override;
    void GaugeChanged() override;
    void Memo3Replaced() override { memo3Replaced_ = true; }
    void EditsFilled() override { editsFilled_ = true; }

    SettingsView& view_;
    MessageReporter& reporter_;
    SettingsEditor editor_;
    LineList memo3Text_;
    bool memo3Edited_ = false;
    // The editor replaced these texts since they were last shown.
    bool memo3Replaced_ = false;
    bool editsFilled_ = false;
    bool showingState_ = false;
};

}  // namespace tally
