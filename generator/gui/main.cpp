#include <QApplication>

#include "common/command_line.h"
#include "common/display.h"
#include "generator/gui/main_window.h"
#include "generator/headless.h"
#include "generator/program.h"

int main(int argc, char* argv[]) {
    static constexpr const tally::ProgramDescription& kProgram = tally::kTallyhallProgram;
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, kProgram);
    if (line.exitStatus) return *line.exitStatus;

    // Without a screen nothing can be shown: the core runs alone, building no widget.
    if (!tally::DisplayAvailable()) {
        return tally::RunHeadless(kProgram.name, tally::HeadlessRun::kAutomaticSwitch);
    }

    QApplication application(argc, argv);
    // The name alone: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(QStringLiteral("Tallyhall"));
    tally::TForm1 form1;
    form1.show();
    return QApplication::exec();
}
