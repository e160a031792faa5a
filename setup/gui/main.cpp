#include <QApplication>
#include <cstdio>

#include "common/display.h"
#include "setup/gui/settings_window.h"

int main(int argc, char* argv[]) {
    if (!tally::DisplayAvailable()) {
        std::fputs("Tallyset: needs a display; start it on a desktop\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyset"));
    tally::SettingsWindow window;
    window.show();
    return QApplication::exec();
}
