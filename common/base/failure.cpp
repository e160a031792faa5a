#include "common/base/failure.h"

namespace tally {

std::string ErrorText(const std::string& message) {
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
    return message + '.';
}

std::string WarningsText(const std::vector<std::string>& warnings) {
    std::string text;
    for (std::size_t i = 0; i < warnings.size() && i < kShownWarnings; ++i) {
        text += warnings[i] + "\n";
    }
    if (warnings.size() > kShownWarnings) {
        text += "... and " + std::to_string(warnings.size() - kShownWarnings) + " more\n";
    }
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace tally
