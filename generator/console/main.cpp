// tallyhall-run: the scheduled ranking without a window, for servers with no desktop and for
// Windows' Task Scheduler. It needs nothing but the C++ runtime.
#include "common/command_line.h"
#include "common/system.h"
#include "generator/headless.h"

namespace {

constexpr tally::ProgramDescription kProgram = {
    "tallyhall-run",
    "[-C DIR] [--help] [--version]",
    "Ranks the characters of the save file named in setup.txt once and writes\n"
    "TOP.html and the character pages, as Tallyhall's automatic run does, whatever\n"
    "the automatic switch says. Each error is a line on standard error, followed,\n"
    "where the reason is known, by an indented line with the reason. Exit status:\n"
    "0 the ranking was written (lines on standard error then tell of start-up\n"
    "errors and of characters without a page or left out); 1 the run failed;\n"
    "2 wrong usage.",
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
