#pragma once

#include <QApplication>
#include <QString>

#include "common/start/working_folder.h"
#include "common/system/command_line.h"

namespace tally {

// What both window programs do once they know a display is there: enter the folder named with
// -C, or the one the first start chooses, then show the window until it is closed. Returns the
// exit status; 1 when the folder named with -C cannot be entered.
template <typename Window>
int RunWindowProgram(int& argc, char* argv[], const char* programName, const CommandLine& line) {
    if (!EnterWorkingFolder(programName, line.directory)) return 1;
    QApplication application(argc, argv);
    // The name alone: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(QString::fromUtf8(programName));
    Window window;
    window.show();
    return QApplication::exec();
}

}  // namespace tally
