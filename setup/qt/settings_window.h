#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "setup/core/settings_editor.h"
#include "setup/core/window_layout.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tally {

class GaugeBar;
class TextArea;

// The settings editor's window: shows the state of a SettingsEditor, hands the operator's changes
// and events to its handlers, and shows its messages. Every control carries its name as object
// name ("CheckBox1", "ComboBox1", "BitBtn1", "Memo3", "Panel2", "Edit4", "Gauge1", ...).
class SettingsWindow : public QWidget, private MessageReporter, private EditorObserver {
    Q_OBJECT
  public:
    // The outer size, title bar and borders included.
    static constexpr QSize kOuterSize{setup_layout::kOuterSize.width,
                                      setup_layout::kOuterSize.height};

    // reporter receives the errors and notices; without one they go to message boxes. Runs
    // FormCreate, so the window opens with what top.cfg and skill.cfg hold.
    explicit SettingsWindow(MessageReporter* reporter = nullptr, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsEditor& Editor() { return editor_; }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowError(const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void GaugeChanged() override;
    void Memo3Replaced() override;
    void EditsFilled() override;

    void BuildSelectionControls();
    void BuildSkillsPanel();
    void BuildIgnoreListAndPaths();
    void ChainFocus();
    void Connect();
    void CentreOnScreen();

    // Brings every control in line with the editor.
    void ShowEditorState();
    // Hands the ignore-list text to the editor when the operator changed it.
    void TakeIgnoreListEdit();

    std::unique_ptr<MessageReporter> messageBoxes_;
    MessageReporter& reporter_;
    SettingsEditor editor_;

    QLabel* label1_ = nullptr;
    std::array<QCheckBox*, kLastColumnBox + 1> checkBoxes_{};  // by control number
    QComboBox* comboBox1_ = nullptr;
    std::array<QPushButton*, 6> bitBtns_{};  // BitBtn1 to BitBtn5; slot 0 unused
    QFrame* panel1_ = nullptr;
    GaugeBar* gauge1_ = nullptr;
    // The ignore list: the text area of the windows over a copy of the editor's list, wrapping.
    TextArea* memo3_ = nullptr;
    LineList memo3Text_;
    bool memo3Edited_ = false;
    QFrame* panel2_ = nullptr;
    std::array<QLineEdit*, kEditCount + 1> edits_{};  // Edit1 to Edit6; slot 0 unused
    // The editor replaced these texts since they were last shown.
    bool memo3Replaced_ = false;
    bool editsFilled_ = false;
    bool showingState_ = false;
};

}  // namespace tally
