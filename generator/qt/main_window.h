#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <memory>

#include "generator/core/form.h"
#include "generator/core/window_binding.h"

class QLabel;

namespace tally {

class TextArea;
class MessageBoxReporter;
class GaugeBar;

// The generator's window: shows the core's text areas, labels and progress bar at their fixed
// places, forwards the menu commands and the timer to the core's handlers, and closes when the
// automatic run asks it to.
class TForm1 : public QMainWindow, private FormView {
    Q_OBJECT
  public:
    // Runs start-up before returning. Errors go to reporter, or to an error box when none is
    // given.
    explicit TForm1(ErrorReporter* reporter = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    GeneratorForm& Form() { return form_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void ShowArea(Area area, bool loaded) override;
    void ShowLabel(int number) override;
    void ShowGauge() override;

    void BuildMenu();
    void BuildControls();
    QSize SmallestInside() const;
    void Timer1Timer();
    // Runs a handler of the core, bringing the text areas it changed up to date once it returns.
    void RunHandler(bool (GeneratorForm::*handler)());

    std::unique_ptr<MessageBoxReporter> errorBox_;
    GeneratorForm form_;
    std::array<QLabel*, 8> labels_{};   // Label1 to Label7; slot 0 unused
    std::array<TextArea*, 6> memos_{};  // Memo1 to Memo5; slot 0 unused
    GaugeBar* gauge1_ = nullptr;
    QTimer* timer1_ = nullptr;
    WindowBinding binding_;
};

}  // namespace tally
