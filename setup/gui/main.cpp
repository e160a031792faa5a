#include <QApplication>
#include <cstdio>

#include "common/command_line.h"
#include "common/display.h"
#include "setup/gui/settings_window.h"
#include "setup/program.h"

int main(int argc, char* argv[]) {
    static constexpr const tally::ProgramDescription& kProgram = tally::kTallysetProgram;
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, kProgram);
    if (line.exitStatus) return *line.exitStatus;

    if (!tally::DisplayAvailable()) {
        std::fputs(tally::kTallysetNeedsDisplay, stderr);
        std::fputs("\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyset"));
    tally::SettingsWindow window;
    window.show();
    return QApplication::exec();
}
