#include "generator/core/run_log.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/base/cp1251.h"
#include "common/system/system.h"

namespace tally {

namespace {

constexpr std::string_view kStatus = ": exit status ";
constexpr std::string_view kShown = ": shown in the window";
// "2027-01-03 00:10:00 " before every text.
constexpr std::size_t kMomentLength = 20;

std::string Moment() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void Append(const char* programName, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code failure;
    const std::uintmax_t size = fs::file_size(kRunLogFile, failure);
    if (!failure && size > kRunLogLimit) {
        std::error_code ignored;
        fs::remove(kOldRunLogFile, ignored);
        fs::rename(kRunLogFile, kOldRunLogFile, ignored);
    }
    std::error_code ignored;
    const bool fresh = !fs::exists(kRunLogFile, ignored);
    std::ofstream log(kRunLogFile, std::ios::binary | std::ios::app);
    if (fresh) log << "\xEF\xBB\xBF";
    log << text;
    log.close();
    if (!log) {
        system::WriteErrorLine(std::string(programName) + ": cannot write " + kRunLogFile);
    }
}

bool Holds(std::string_view line, std::string_view part) {
    return line.find(part) != std::string_view::npos;
}

}  // namespace

std::string RunLogLine(std::string_view text) {
    return Moment() + " " + Cp1251ToUtf8(EscapeControlBytes(text));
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
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (Holds(line, kShown)) {
            found.reset();
            blockStart = i + 1;
        } else if (const std::size_t at = line.rfind(kStatus); at != std::string_view::npos) {
            found.reset();
            if (line.substr(at + kStatus.size()) != "0" && line.size() > kMomentLength) {
                LoggedFailure failure;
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
