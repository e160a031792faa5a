#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tally {

// What a program says of itself on its command line.
struct ProgramDescription {
    const char* name;       // as the program is called: the prefix of its error lines
    const char* usage;      // the options, after the name
    const char* summary;    // what the program does, for --help
    const char* options;    // the program's own options, a line each, for --help
    bool takesDirectory;    // whether -C DIR is known
    bool takesLog = false;  // whether --log is known
};

// The outcome of reading the command line: either the program goes on (with the directory of -C,
// if any), or it ends at once with an exit status, having printed its help, its version or a
// one-line complaint with the usage.
struct CommandLine {
    std::optional<int> exitStatus;
    std::string directory;
    bool log = false;  // --log
};

// --help (the summary, the program's options, then --help and --version) and --version print to
// standard output and end with 0; an unknown option or a stray
// argument prints one line with the usage on standard error and ends with 2. No settings file is
// read and no display is needed for any of these.
CommandLine ReadCommandLine(int argc, char** argv, const ProgramDescription& program);
// The same, of the texts system::ProgramArguments gives.
CommandLine ReadCommandLine(std::vector<std::string> arguments, const ProgramDescription& program);

// The version every program prints.
const char* ProgramVersion();

}  // namespace tally
