/*
 * Reads a program's options with getopt_long and turns them into a CommandLine. Help, version and
 * refusals return at once with an exit status; otherwise the loop gathers directory and log and
 * leaves exitStatus empty, which tells the caller to go on. getopt_long keeps its state in
 * globals, so two threads must not read command lines at once.
 */
#include "common/system/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/system/system.h"

#ifndef TALLY_VERSION
#define TALLY_VERSION "0.0.0"
#endif

namespace tally {

namespace {

CommandLine Refuse(const ProgramDescription& program, const std::string& complaint) {
    // The complaint quotes what was given, which may hold anything a terminal would obey.
    system::WriteArgumentsErrorLine(std::string(program.name) + ": " + complaint +
                                    "; usage: " + program.name + " " + program.usage);
    return CommandLine{2, {}};
}

}  // namespace

const char* ProgramVersion() { return TALLY_VERSION; }

CommandLine ReadCommandLine(int argc, char** argv, const ProgramDescription& program) {
    // Values from 1000 up lie beyond any character, so a long option cannot be taken for 'C', ':'
    // or '?'.
    enum : int { kHelp = 1000, kVersion, kLog };
    static const option kLongOptions[] = {
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"log", no_argument, nullptr, kLog},
        {nullptr, 0, nullptr, 0},
    };
    // "+": stop at the first operand, as POSIX asks; ":": report a missing argument apart.
    const char* shortOptions = program.takesDirectory ? "+:C:" : "+:";
    CommandLine line;
    // Silences getopt's own message, leaving the line from Refuse as the only one.
    opterr = 0;
    // Starts the scan at the first argument again, so a second call in the same process does not
    // go on where the last one ended.
    optind = 1;
    for (;;) {
        // getopt_long moves optind on, so the index of the word being read is kept for the
        // complaint about a missing argument.
        const int previous = optind;
        const int option = getopt_long(argc, argv, shortOptions, kLongOptions, nullptr);
        if (option == -1) break;
        switch (option) {
            case kHelp:
                std::printf(
                    "Usage: %s %s\n%s\n\n%s"
                    "  --help     show this help and exit\n"
                    "  --version  show the version and exit\n",
                    program.name, program.usage, program.summary, program.options);
                std::fflush(stdout);
                return CommandLine{0, {}};
            case kVersion:
                std::printf("%s %s\n", program.name, ProgramVersion());
                std::fflush(stdout);
                return CommandLine{0, {}};
            case 'C':
                line.directory = optarg;
                break;
            case kLog:
                // The option table is shared by all programs, so one that takes no log refuses the
                // option here.
                if (!program.takesLog) return Refuse(program, "unknown option '--log'");
                line.log = true;
                break;
            case ':':
                return Refuse(program,
                              std::string("option '") + argv[previous] + "' needs an argument");
            // For "-x" optopt holds the letter; for "--foo" it is 0 and optind has passed the
            // word, which is then argv[optind - 1].
            default: {
                // A short option is known by its letter, a long one by the word as given.
                const std::string given = optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                                      : std::string(argv[optind - 1]);
                return Refuse(program, "unknown option '" + given + "'");
            }
        }
    }
    if (optind < argc)
        return Refuse(program, std::string("unexpected argument '") + argv[optind] + "'");
    return line;
}

CommandLine ReadCommandLine(std::vector<std::string> arguments, const ProgramDescription& program) {
    // The pointers lead into the strings of arguments, which outlive the inner call; the directory
    // it returns is a copy.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return ReadCommandLine(static_cast<int>(arguments.size()), argv.data(), program);
}

}  // namespace tally
