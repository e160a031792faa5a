#include <QApplication>
#include <cstdio>

#include "common/command_line.h"
#include "common/display.h"
#include "setup/gui/settings_window.h"

int main(int argc, char* argv[]) {
    static constexpr tally::ProgramDescription kProgram = {
        "Tallyset",
        "[--help] [--version]",
        "The ranking's settings editor. Started in the folder that holds the settings files, it\n"
        "chooses the columns and skills of the pages and the sort column (top.cfg, skill.cfg),\n"
        "the characters to leave out (ignore.txt) and the paths (setup.txt). It needs a display.",
        "",
        false,
    };
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, kProgram);
    if (line.exitStatus) return *line.exitStatus;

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
