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
    void ShowFailure(const std::string& text, const std::string& reason) override {
        ShowError(text);
        reasons.push_back(reason);
    }
    void ShowNotice(const std::string& text) override { notices.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }

    std::vector<std::string> errors;
    std::vector<std::string> reasons;  // of the errors that ended a handler, in their order
    std::vector<std::string> notices;
    std::vector<std::string> warnings;
};

}  // namespace tally::testing
