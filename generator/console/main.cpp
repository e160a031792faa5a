// tallyhall-run: the scheduled ranking without a window, for servers with no desktop and for
// Windows' Task Scheduler. It needs nothing but the C++ runtime.
#include <string>

#include "common/base/failure.h"
#include "common/base/settings_files.h"
#include "common/system/command_line.h"
#include "common/system/system.h"
#include "common/text/text_file.h"
#include "generator/core/headless.h"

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

// A text as one word of a shell command line, to be pasted.
std::string QuotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A run as root into a folder that another user owns (the schedule's) would leave pages that
// user's runs cannot replace, and every scheduled run after it would fail on them. Such a run is
// refused with the commands that rank as the schedule does, rather than made to hand its pages
// to that user: as root it would read files that players fill and write into a folder another
// user can change, which could lead it to write anywhere. The run itself says what is wrong
// with a setup.txt that cannot be read.
bool RefusedAsRoot() {
    std::string outputPrefix;
    try {
        outputPrefix =
            std::string(tally::ReadLineFile(tally::kSetupFile).Line(tally::kOutputDirLine));
    } catch (const tally::Failure&) {
        return false;
    }
    const auto owner = tally::system::OtherOwnerOfOutputForRoot(outputPrefix);
    if (!owner) return false;
    const std::string directory = QuotedForShell(owner->workingDirectory);
    tally::system::WriteErrorLine(
        std::string(kProgram.name) + ": the output folder " + owner->folder + " is " + owner->user +
        "'s: pages written as root there would stop " + owner->user +
        "'s runs. Rank as the schedule does instead, as root, with systemd "
        "or else as that user:");
    tally::system::WriteErrorLine("  systemctl start \"tallyhall-run@$(systemd-escape --path " +
                                  directory + ").service\"");
    tally::system::WriteErrorLine("  runuser -u " + QuotedForShell(owner->user) + " -- " +
                                  kProgram.name + " -C " + directory);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    const tally::CommandLine line =
        tally::ReadCommandLine(tally::system::ProgramArguments(argc, argv), kProgram);
    if (line.exitStatus) return *line.exitStatus;
    if (!line.directory.empty() && !tally::system::ChangeDirectory(kProgram.name, line.directory)) {
        return 1;
    }
    if (RefusedAsRoot()) return 1;
    return tally::RunHeadless(kProgram.name, tally::HeadlessRun::kAlways);
}
