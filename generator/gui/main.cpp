#include <QApplication>

#include "common/display.h"
#include "generator/gui/main_window.h"
#include "generator/headless.h"

int main(int argc, char* argv[]) {
    // Without a screen nothing can be shown: the core runs alone, building no widget.
    if (!tally::DisplayAvailable()) return tally::RunHeadless();

    QApplication application(argc, argv);
    // The name alone: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(QStringLiteral("Tallyhall"));
    tally::TForm1 form1;
    form1.show();
    return QApplication::exec();
}
