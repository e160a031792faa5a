/*
 * Writes the run's log and reads it back. Every write to it goes through Append, which opens the
 * file by way of OpenLog and so rotates it first when it has grown too large. UnshownFailure
 * parses what AppendRunLog and NoteFailureShown wrote, so the two marker texts and the width of
 * the moment are shared by writer and reader and must change together.
 */
#include "generator/core/run_log.h"

#include "common/base/cp1251.h"
#include "common/system/system.h"

namespace tally {

namespace {

constexpr std::string_view kStatus = ": exit status ";
constexpr std::string_view kShown = ": shown in the window";
// "2027-01-03 00:10:00 " before every text.
constexpr std::size_t kMomentLength = 20;

// The log past its limit becomes the old one; a log that cannot be rotated grows on, as losing
// a run's lines is worse than a long log.
system::File OpenLog() {
    system::File log = system::OpenForAppending(kRunLogFile);
    // The size is checked before the new text goes in: a log of exactly 1048576 bytes is still
    // appended to, and one run may carry it past the limit.
    if (!log || log.Size() <= kRunLogLimit) return log;
    log.Close();
    system::Remove(kOldRunLogFile);
    system::Replace(kRunLogFile, kOldRunLogFile, false);
    return system::OpenForAppending(kRunLogFile);
}

void Append(const char* programName, const std::string& text) {
    system::File log = OpenLog();
    // Only an empty log gets the byte order mark; a failed open or a failed mark skips the text.
    const bool written = log && (log.Size() != 0 || log.Write("\xEF\xBB\xBF")) && log.Write(text);
    // Close stands first so that it is called even after a failed write, and its own failure
    // counts as one.
    if (!log.Close() || !written) {
        system::WriteErrorLine(std::string(programName) + ": cannot write " + kRunLogFile);
    }
}

bool Holds(std::string_view line, std::string_view part) {
    return line.find(part) != std::string_view::npos;
}

}  // namespace

std::string RunLogLine(std::string_view text) {
    return system::LocalTimeText(system::Now()) + " " + Cp1251ToUtf8(EscapeControlBytes(text));
}

void AppendRunLog(const char* programName, const std::vector<std::string>& lines, int status) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    text += RunLogLine(std::string(programName) + std::string(kStatus) + std::to_string(status));
    Append(programName, text + "\r\n");
}

std::optional<LoggedFailure> UnshownFailure(std::string_view logText) {
    if (logText.substr(0, 3) == "\xEF\xBB\xBF") logText.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!logText.empty()) {
        const std::size_t end = logText.find('\n');
        std::string_view line = logText.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        logText.remove_prefix(end + 1);
    }
    std::optional<LoggedFailure> found;
    std::size_t blockStart = 0;
    // Each status or shown line ends a block and discards what was found before, so the last
    // marker decides: status 1 followed by status 0 yields nothing. Lines after the last marker
    // belong to no finished run and change nothing.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (Holds(line, kShown)) {
            found.reset();
            blockStart = i + 1;
        } else if (const std::size_t at = line.rfind(kStatus); at != std::string_view::npos) {
            found.reset();
            if (line.substr(at + kStatus.size()) != "0" && line.size() > kMomentLength) {
                LoggedFailure failure;
                // The first 19 characters, without the blank that ends the moment.
                failure.when = std::string(line.substr(0, kMomentLength - 1));
                for (std::size_t j = blockStart; j < i; ++j) {
                    const std::string_view text = lines[j];
                    failure.lines.emplace_back(
                        text.size() > kMomentLength ? text.substr(kMomentLength) : text);
                }
                found = failure;
            }
            blockStart = i + 1;
        }
    }
    return found;
}

void NoteFailureShown(const char* programName) {
    Append(programName, RunLogLine(std::string(programName) + std::string(kShown)) + "\r\n");
}

}  // namespace tally
