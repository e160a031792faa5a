/*
 * Builds message texts in English and Russian, the Russian held as 1251 bytes converted from UTF-8
 * literals.
 */
#include "common/base/failure.h"

#include "common/base/cp1251.h"

namespace tally {

std::string Russian(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::string ErrorText(const std::string& message) {
    // The cast matters: as negative chars, Russian letters would compare below '.' and get no full
    // stop. Endings such as "!" or a space also count as finished.
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
    return message + '.';
}

Message ErrorText(const Message& message) {
    return {ErrorText(message.english),
            message.russian.empty() ? std::string() : ErrorText(message.russian)};
}

Message OutOfMemory() { return {"Out of memory", Russian("Недостаточно памяти")}; }

std::string WarningsText(const std::vector<std::string>& warnings, bool russian) {
    std::string text;
    for (std::size_t i = 0; i < warnings.size() && i < kShownWarnings; ++i) {
        text += warnings[i] + "\n";
    }
    // With three warnings over the limit, the last line reads "... and 3 more".
    if (warnings.size() > kShownWarnings) {
        const std::string more = std::to_string(warnings.size() - kShownWarnings);
        text += russian ? Russian("... и ещё ") + more + "\n" : "... and " + more + " more\n";
    }
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace tally
