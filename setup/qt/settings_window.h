#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "setup/core/settings_binding.h"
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
class SettingsWindow : public QWidget, private SettingsView {
    Q_OBJECT
  public:
    // The outer size, title bar and borders included.
    static constexpr QSize kOuterSize{setup_layout::kOuterSize.width,
                                      setup_layout::kOuterSize.height};

    // reporter receives the errors and notices; without one they go to message boxes. Runs
    // FormCreate, so the window opens with what top.cfg and skill.cfg hold.
    explicit SettingsWindow(MessageReporter* reporter = nullptr, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsEditor& Editor() { return binding_.Editor(); }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowCheckBox(int number, bool checked) override;
    void ShowPanel(int number, bool visible) override;
    void EnableSkillButtons(bool enabled) override;
    void ShowComboBox1(const std::vector<std::string>& items, int index) override;
    void ShowGauge(int percent) override;
    void ShowMemo3(bool visible, bool replaced) override;
    void ShowEdit(int number, const std::string& text) override;

    void BuildSelectionControls();
    // The columns' check boxes, each with its caption; the buttons with their glyphs.
    void BuildColumnBoxes(const QFont& controlFont);
    void BuildButtons(const QFont& controlFont);
    void BuildSkillsPanel();
    void BuildIgnoreListAndPaths();
    void ChainFocus();
    void Connect();
    void CentreOnScreen();

    std::unique_ptr<MessageReporter> messageBoxes_;
    MessageReporter& reporter_;
    SettingsBinding binding_;

    QLabel* label1_ = nullptr;
    std::array<QCheckBox*, kLastColumnBox + 1> checkBoxes_{};  // by control number
    QComboBox* comboBox1_ = nullptr;
    std::array<QPushButton*, 6> bitBtns_{};  // BitBtn1 to BitBtn5; slot 0 unused
    QFrame* panel1_ = nullptr;
    GaugeBar* gauge1_ = nullptr;
    // The ignore list: the text area of the windows over the binding's copy, wrapping.
    TextArea* memo3_ = nullptr;
    QFrame* panel2_ = nullptr;
    std::array<QLineEdit*, kEditCount + 1> edits_{};  // Edit1 to Edit6; slot 0 unused
};

}  // namespace tally
