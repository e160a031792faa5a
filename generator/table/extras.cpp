// The operator's switches of extras.cfg.
#include "generator/table/extras.h"

#include <algorithm>

#include "common/system/system.h"
#include "common/text/text_file.h"
#include "generator/table/form_storage.h"

namespace tally {

std::optional<HeaderSetting> ParseHeaderSetting(std::string_view value) {
    const std::size_t close = value.find(']');
    if (!value.starts_with('[') || close == std::string_view::npos) return std::nullopt;
    const std::string_view rest = value.substr(close + 1);
    if (!rest.empty() && rest.front() != ' ') return std::nullopt;
    return HeaderSetting{value.substr(0, close + 1), rest.empty() ? rest : rest.substr(1)};
}

bool Extras::Known(std::string_view key) {
    return std::find(std::begin(kExtrasKeys), std::end(kExtrasKeys), key) != std::end(kExtrasKeys);
}

bool Extras::Switch(std::string_view key) {
    return std::find(std::begin(kExtrasSwitches), std::end(kExtrasSwitches), key) !=
           std::end(kExtrasSwitches);
}

std::string Extras::Quoted(std::string_view before, std::string_view text) {
    std::string quoted(before);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

std::vector<std::string_view> Extras::Values(std::string_view key) const {
    std::vector<std::string_view> values;
    for (const auto& [name, value] : settings_) {
        if (name == key) values.emplace_back(value);
    }
    return values;
}

bool Extras::On(std::string_view key) const {
    const std::vector<std::string_view> values = Values(key);
    return !values.empty() && values.back() == kExtrasOn;
}

Extras LoadExtras(ErrorReporter& reporter, const std::string& fileName) {
    // Without the file a run is the run of old; a file that is there must be read, or the
    // operator's switches would go unseen without a word.
    const std::size_t separator = system::LastSeparator(fileName);
    const std::string bare =
        separator == std::string::npos ? fileName : fileName.substr(separator + 1);
    const std::vector<std::string> found = system::ListDirectoryOf(fileName, bare);
    if (std::none_of(found.begin(), found.end(), [&](const std::string& entry) {
            return system::FileNameKey(entry) == system::FileNameKey(bare);
        })) {
        return Extras();
    }
    const LineList lines = ReadLineFile(fileName);
    // Named as the other settings files are: a kind in UTF-8 reaches the pages as other letters.
    FormStorage::WarnIfUtf8(reporter, fileName, lines);
    return Extras::FromLines(lines, [&](const Message& problem) {
        reporter.Warn(ErrorText(
            Message{fileName + ": " + problem.english, fileName + ": " + problem.russian}));
    });
}

}  // namespace tally
