#pragma once

#include <QWidget>

#include "generator/gauge.h"

namespace tally {

// The progress bar of a run: a bar filled in proportion, black on white, with its percentage
// centred on it, the part of the text over the filled bar in white.
class ProgressGauge : public QWidget {
    Q_OBJECT
  public:
    ProgressGauge(const Gauge& gauge, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const Gauge& gauge_;
};

}  // namespace tally
