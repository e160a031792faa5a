/*
 * Clamps the percentage, repaints on a change and draws the text twice, each time clipped to one
 * side of the bar's edge, so a digit lying across it changes colour midway.
 */
#include "common/qt/gauge_bar.h"

#include <QPainter>
#include <algorithm>

namespace tally {

GaugeBar::GaugeBar(QWidget* parent) : QWidget(parent) {}

void GaugeBar::SetPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_) return;
    percent_ = percent;
    repaint();
}

void GaugeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, Qt::white);
    // Integer division rounds down: 198 pixels at 33 percent give 65, and the bar is full only at
    // 100.
    const QRect done(inside.left(), inside.top(), inside.width() * percent_ / 100, inside.height());
    painter.fillRect(done, Qt::black);

    const QString text = QString::number(percent_) + QLatin1Char('%');
    painter.setClipRect(done);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.setClipRect(
        QRect(done.right() + 1, inside.top(), inside.width() - done.width(), inside.height()));
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, text);
}

}  // namespace tally
