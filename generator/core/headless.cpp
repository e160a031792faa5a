#include "generator/core/headless.h"

#include <string>

#include "common/base/settings_files.h"
#include "common/system/system.h"
#include "generator/core/form.h"

namespace tally {

namespace {

class StandardErrorReporter : public ErrorReporter {
  public:
    explicit StandardErrorReporter(const char* programName) : prefix_(programName) {
        prefix_ += ": ";
    }
    void ShowError(const std::string& text) override { system::WriteErrorLine(prefix_ + text); }
    // The first line as a box shows it, for scripts that read it; the reason on a line of its
    // own, indented and without the program's name, where one is known.
    void ShowFailure(const std::string& text, const std::string& reason) override {
        ShowError(text);
        if (!reason.empty()) system::WriteErrorLine("  " + reason);
    }
    void ShowWarning(const std::string& text) override { ShowError(text); }

  private:
    std::string prefix_;
};

}  // namespace

int RunHeadless(const char* programName, HeadlessRun when) {
    StandardErrorReporter reporter(programName);
    GeneratorForm form(reporter);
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

}  // namespace tally
