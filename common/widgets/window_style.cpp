/*
 * Builds the pixel-sized fonts of widget windows, and fixes a window's size from the outer size it
 * should have, frame included.
 */
#include "common/widgets/window_style.h"

#include <QWidget>
#include <QWindow>

namespace tally {

QFont PixelFont(const QString& family, const QString& standIn, QFont::StyleHint hint, int size) {
    QFont font;
    font.setFamilies({family, standIn});
    font.setStyleHint(hint);
    font.setPixelSize(size);
    return font;
}

QFont WindowFont() {
    return PixelFont(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                     QFont::SansSerif, 11);
}

// Until the window has a native handle the margins stay zero, so the whole outer size goes inside;
// a later call subtracts the real frame.
void FitOuterSize(QWidget& window, QSize outerSize, QSize smallestInside) {
    QMargins frame;
    if (const QWindow* handle = window.windowHandle()) frame = handle->frameMargins();
    const QSize inside =
        (outerSize - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
            .expandedTo(smallestInside);
    if (window.minimumSize() != inside || window.maximumSize() != inside) {
        window.setFixedSize(inside);
    }
}

}  // namespace tally
