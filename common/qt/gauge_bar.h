#pragma once

#include <QWidget>

namespace tally {

// A horizontal bar gauge, black on white, with the percentage done written in its middle; the
// text turns white where the bar lies under it, so it stays readable at every position.
class GaugeBar : public QWidget {
  public:
    explicit GaugeBar(QWidget* parent = nullptr);

    int Percent() const { return percent_; }
    // Repaints at once: the bar must move while a handler is still busy.
    void SetPercent(int percent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int percent_ = 0;
};

}  // namespace tally
