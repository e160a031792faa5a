/*
 * Chooses between two ways to run the generator. The command line is read first and may end the
 * program at once. With a display the program hands over to the window class; without one it runs
 * the core alone, and that result becomes the exit status.
 */
#include "common/qt/program_start.h"
#include "common/start/working_folder.h"
#include "common/system/command_line.h"
#include "common/system/display.h"
#include "generator/core/headless.h"
#include "generator/qt/main_window.h"

int main(int argc, char* argv[]) {
    static constexpr tally::ProgramDescription kProgram = {
        "Tallyhall",
        "[-C DIR] [--help] [--version]",
        "The ranking generator's window. Started in the folder that holds setup.txt, it\n"
        "shows the settings, the save files and the page templates; \"Top\" > \"configure\"\n"
        "writes TOP.html and the character pages. When the fourth line of setup.txt is\n"
        "\"0\" it ranks once by itself and closes. Without a display it builds no window:\n"
        "it ranks when that switch is on and exits 0 when the ranking was written, 1\n"
        "when the run failed, 2 when the switch is off. For scheduled runs,\n"
        "tallyhall-run ranks whatever the switch says. Started in the home folder\n"
        "without a setup.txt, as a desktop menu starts it, the window works in the\n"
        "user's own ranking folder (~/.local/share/tallyhall), made from the packaged\n"
        "example on the first start.",
        "  -C DIR     work in DIR instead of the current directory\n",
        true,
    };
    const tally::CommandLine line = tally::ReadCommandLine(argc, argv, kProgram);
    // A status that is set ends the program here, before any folder is entered or display looked
    // for.
    if (line.exitStatus) return *line.exitStatus;

    // Without a screen nothing can be shown: the core runs alone, building no widget. A run
    // without a display ranks only the folder it was given, never the user's own.
    if (!tally::DisplayAvailable()) {
        // Without -C the directory is empty, so the test stops there and the current directory
        // stays. With "-C ranks" that folder must be entered before the run; failing gives 1, the
        // status a failed run has too.
        if (!line.directory.empty() && !tally::EnterWorkingFolder(kProgram.name, line.directory)) {
            return 1;
        }
        return tally::RunHeadless(kProgram.name, tally::HeadlessRun::kAutomaticSwitch);
    }
    // The whole parsed line goes along because -C has not been acted on yet on this path.
    return tally::RunWindowProgram<tally::TForm1>(argc, argv, kProgram.name, line);
}
