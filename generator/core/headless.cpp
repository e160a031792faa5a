#include "generator/core/headless.h"

#include <string>
#include <vector>

#include "common/base/settings_files.h"
#include "common/system/system.h"
#include "generator/core/form.h"
#include "generator/core/run_log.h"

namespace tally {

namespace {

class StandardErrorReporter : public ErrorReporter {
  public:
    explicit StandardErrorReporter(const char* programName) : prefix_(programName) {
        prefix_ += ": ";
    }
    void ShowError(const std::string& text) override { Write(prefix_ + text); }
    // The first line as a box shows it, for scripts that read it; the reason on a line of its
    // own, indented and without the program's name, where one is known.
    void ShowFailure(const Message& text, const std::string& reason) override {
        ShowError(text.english);
        if (!reason.empty()) Write("  " + reason);
    }
    void ShowWarning(const std::string& text) override { ShowError(text); }

    // Keeps every line for the run's log too, with the moment it was given.
    void KeepLog() { keepLog_ = true; }
    const std::vector<std::string>& LogLines() const { return logLines_; }

  private:
    void Write(const std::string& line) {
        system::WriteErrorLine(line);
        if (keepLog_) logLines_.push_back(RunLogLine(line));
    }

    std::string prefix_;
    bool keepLog_ = false;
    std::vector<std::string> logLines_;
};

int Run(GeneratorForm& form, StandardErrorReporter& reporter, HeadlessRun when) {
    // Nobody sees the save files here: a run reads the character save file from disk.
    form.ReadSaveFilesFromDisk();
    form.FormCreate();
    if (when == HeadlessRun::kAlways) return form.configure1Click() ? 0 : 1;
    if (form.Label(kAutoFlagLabel) != "0") {
        reporter.ShowError(
            "there is no display, and without one only the automatic mode runs: the fourth line "
            "of setup.txt must be \"0\"");
        return 2;
    }
    return form.Timer1Timer() ? 0 : 1;
}

}  // namespace

int RunHeadless(const char* programName, HeadlessRun when, bool keepLog) {
    StandardErrorReporter reporter(programName);
    if (keepLog) reporter.KeepLog();
    GeneratorForm form(reporter);
    const int status = Run(form, reporter, when);
    if (keepLog) AppendRunLog(programName, reporter.LogLines(), status);
    return status;
}

}  // namespace tally
