/*
 * Runs start-up and then the automatic run on one form, whose errors a local reporter writes to
 * standard error.
 */
#include "generator/headless.h"

#include <cstdio>
#include <string>

#include "generator/form.h"

namespace tally {

namespace {

class StandardErrorReporter : public ErrorReporter {
  public:
    void ShowError(const std::string& text) override {
        const std::string line = "Tallyhall: " + text + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
};

}  // namespace

int RunHeadless() {
    // Declared before the form that is given it, so it is destroyed after the form.
    StandardErrorReporter reporter;
    GeneratorForm form(reporter);
    form.FormCreate();
    // The match is exact: "00" or an empty label also ends here with 2.
    if (form.Label(kAutoFlagLabel) != "0") {
        reporter.ShowError(
            "there is no display, and without one only the automatic mode runs: the fourth line "
            "of setup.txt must be \"0\"");
        return 2;
    }
    return form.Timer1Timer() ? 0 : 1;
}

}  // namespace tally
