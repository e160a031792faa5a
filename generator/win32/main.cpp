#include <windows.h>

#include "common/system/command_line.h"
#include "common/win32/program_start.h"
#include "generator/core/headless.h"
#include "generator/core/program.h"
#include "generator/core/window_layout.h"
#include "generator/win32/main_window.h"

namespace {

// A window station no one sees, such as that of a task the Task Scheduler runs whether its user is
// logged on or not: a box there would wait for ever.
bool DesktopVisible() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = GetProcessWindowStation();
    if (station == nullptr ||
        !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr)) {
        return true;
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, tally::kTallyhallProgram);
    if (line.exitStatus) return *line.exitStatus;

    // Nobody to show a window to: the core runs alone, as without a display on Linux.
    if (!DesktopVisible()) {
        return tally::RunHeadless(tally::kTallyhallProgram.name,
                                  tally::HeadlessRun::kAutomaticSwitch);
    }

    return tally::win32::RunWindowProgram<tally::win32::TForm1>(tally::generator_layout::kTitle);
}
