#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include "common/base/window_layout.h"

class QWidget;

namespace tally {

// A font of size pixels: family where the system has it, standIn (a free font of the same
// metrics) where it has not.
QFont PixelFont(const QString& family, const QString& standIn, QFont::StyleHint hint, int size);

// A font of the windows' layout, its stand-in where the system lacks it.
QFont PixelFont(const layout::Font& font);

// The font of both windows: "MS Sans Serif" 8 point, or Liberation Sans in its place.
QFont WindowFont();

// Keeps a window at a fixed outer size, title bar and borders included, but never smaller inside
// than smallestInside. The frame is known only once a window manager has framed the window, so
// call it again when the window is shown and moved.
void FitOuterSize(QWidget& window, QSize outerSize, QSize smallestInside = QSize(0, 0));

}  // namespace tally
