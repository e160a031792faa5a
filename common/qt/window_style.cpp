/*
 * Builds the fonts of the Qt windows and fixes window sizes. Layout fonts go through the
 * four-argument PixelFont, which hands Qt both family names in order of preference, and get their
 * boldness afterwards.
 */
#include "common/qt/window_style.h"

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

QFont PixelFont(const layout::Font& font) {
    const auto name = [](std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    QFont shown = PixelFont(name(font.family), name(font.standIn),
                            font.serif ? QFont::Serif : QFont::SansSerif, font.pixelHeight);
    shown.setBold(font.bold);
    return shown;
}

QFont WindowFont() { return PixelFont(layout::kWindowFont); }

void FitOuterSize(QWidget& window, QSize outerSize, QSize smallestInside) {
    QMargins frame;
    if (const QWindow* handle = window.windowHandle()) frame = handle->frameMargins();
    // With an outer size of 400x300 and margins of 4 left, right and below and 24 above, the
    // inside is 392x272. Without a native window the margins are 0 and the inside takes the whole
    // outer size.
    const QSize inside =
        (outerSize - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
            .expandedTo(smallestInside);
    if (window.minimumSize() != inside || window.maximumSize() != inside) {
        window.setFixedSize(inside);
    }
}

}  // namespace tally
