#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

// The log a scheduled run keeps in its ranking folder when started with --log, as the Windows
// installer's task starts it: the Task Scheduler keeps nothing of what a run prints. Each error
// and warning line of a run, after the local date and time, then one line with the run's exit
// status, in UTF-8 with a byte order mark and CR LF breaks, so that Notepad shows the Cyrillic
// letters on any Windows. Past kRunLogLimit bytes the log becomes kOldRunLogFile, replacing the
// one before, and a new log begins.
inline constexpr const char* kRunLogFile = "tallyhall-run.log";
inline constexpr const char* kOldRunLogFile = "tallyhall-run.old.log";
inline constexpr std::uintmax_t kRunLogLimit = 1 << 20;

// A line of the log: the moment, then the text (1251) in UTF-8 with its control bytes escaped.
std::string RunLogLine(std::string_view text);

// Appends the lines a run gave (each made by RunLogLine when it was given) and its status line to
// the log in the working directory. A log that cannot be written is said on standard error; the
// run's status stays what it was.
void AppendRunLog(const char* programName, const std::vector<std::string>& lines, int status);

// The last run of a log's text, when it failed and no window has shown it yet: its lines without
// their moments, the first of them the moment it failed at.
struct LoggedFailure {
    std::string when;
    std::vector<std::string> lines;  // UTF-8
};
std::optional<LoggedFailure> UnshownFailure(std::string_view logText);

// Notes in the log that a window has shown its last failure, so that no window shows it again.
void NoteFailureShown(const char* programName);

}  // namespace tally
