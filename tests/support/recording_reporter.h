#pragma once

#include <string>
#include <vector>

#include "common/base/failure.h"

namespace tally::testing {

// Keeps, in order, what a program would show in its message boxes or on standard error, so a test
// can say which errors and notices an operation gave. Kept apart from gtest_extra.h so that the
// window tests, which run under Qt Test, can use it without GoogleTest.
class RecordingReporter : public MessageReporter {
  public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowFailure(const Message& text, const std::string& reason) override {
        ShowError(text.english);
        russianErrors.push_back(text.Shown());
        reasons.push_back(reason);
    }
    void Warn(const Message& text) override {
        ShowWarning(text.english);
        russianWarnings.push_back(text.Shown());
    }
    void ShowNotice(const std::string& text) override { notices.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }

    std::vector<std::string> errors;
    std::vector<std::string> reasons;  // of the errors that ended a handler, in their order
    std::vector<std::string> notices;
    std::vector<std::string> warnings;
    // What a window's boxes show of the failures and warnings above that have a Russian text.
    std::vector<std::string> russianErrors;
    std::vector<std::string> russianWarnings;
};

}  // namespace tally::testing
