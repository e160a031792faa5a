/*
 * Repaints the whole bar from the gauge's current values on every paint event, drawing the
 * percentage twice under complementary clips so it contrasts with both halves.
 */
#include "generator/gui/progress_gauge.h"

#include <QPainter>
#include <cstdint>

namespace tally {

ProgressGauge::ProgressGauge(const Gauge& gauge, QWidget* parent)
    : QWidget(parent), gauge_(gauge) {}

void ProgressGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    // Differences are taken in 64 bits. With limits 0 and 200, progress 50 and 100 pixels inside,
    // the fill is 100 * 50 / 200 = 25 pixels; an empty range draws none instead of dividing by
    // zero.
    const std::int64_t range = std::int64_t{gauge_.Max()} - gauge_.Min();
    const std::int64_t done = std::int64_t{gauge_.Progress()} - gauge_.Min();
    const int filledWidth = range > 0 ? static_cast<int>(inside.width() * done / range) : 0;
    const QRect filled(inside.left(), inside.top(), filledWidth, inside.height());
    painter.fillRect(filled, Qt::black);

    const QString text = QString::number(gauge_.Percent()) + u'%';
    painter.setClipRect(inside.adjusted(filledWidth, 0, 0, 0));
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, text);
}

}  // namespace tally
