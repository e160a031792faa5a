// tallyhall-run: the scheduled ranking without a window, for servers with no desktop and for
// Windows' Task Scheduler. It needs nothing but the C++ runtime.
#include "common/system/command_line.h"
#include "common/system/system.h"
#include "generator/core/headless.h"

namespace {

constexpr tally::ProgramDescription kProgram = {
    "tallyhall-run",
    "[-C DIR] [--help] [--version]",
    "Ranks the characters of the save file named in setup.txt once and writes\n"
    "TOP.html and the character pages, as Tallyhall's automatic run does, whatever\n"
    "the automatic switch says. Errors go to standard error, one line each. Exit\n"
    "status: 0 the ranking was written (lines on standard error then tell of\n"
    "start-up errors and of characters without a page or left out); 1 the run\n"
    "failed; 2 wrong usage.",
    "  -C DIR     run in DIR instead of the current directory\n",
    true,
};

}  // namespace

int main(int argc, char* argv[]) {
    const tally::CommandLine line =
        tally::ReadCommandLine(tally::system::ProgramArguments(argc, argv), kProgram);
    if (line.exitStatus) return *line.exitStatus;
    if (!line.directory.empty() && !tally::system::ChangeDirectory(kProgram.name, line.directory)) {
        return 1;
    }
    return tally::RunHeadless(kProgram.name, tally::HeadlessRun::kAlways);
}
