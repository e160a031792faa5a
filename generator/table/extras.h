#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/failure.h"
#include "common/text/line_list.h"

namespace tally {

// extras.cfg, the operator's switches for what a run may do beyond its pages of old: a file of
// the working folder, read with the other settings at the start of every run. One setting a line,
// "key=value" (the key exact, the value the rest of the line), in the bytes of the other settings
// files; blank lines and lines beginning with "#" say nothing. A key may stand on several lines,
// which makes a list. A missing or empty file switches nothing on, so a run writes what it always
// wrote.
inline constexpr const char* kExtrasFile = "extras.cfg";

// The keys a run knows, each with what it switches. A key of the file that is none of these, or a
// switch whose value is neither "on" nor "off", is warned of once a run and otherwise ignored, so
// that a typing error does not pass unseen.
inline constexpr std::string_view kJsonKey = "json";  // "on": TOP.json and the ranks it moves by
// Repeatable, "<header line> <kind>": a further header that opens a character section, such as
// "[WORLDCHAR c_elf_male] elf", and the kind its rows get.
inline constexpr std::string_view kHeaderKey = "header";
// "on": "[WC name]", the short form of newer servers, read as "[WORLDCHAR name]".
inline constexpr std::string_view kShortHeadersKey = "short-headers";
inline constexpr std::string_view kExtrasKeys[] = {kJsonKey, kHeaderKey, kShortHeadersKey};
// The keys that are switches, and the two values a switch takes.
inline constexpr std::string_view kExtrasSwitches[] = {kJsonKey, kShortHeadersKey};
inline constexpr std::string_view kExtrasOn = "on";
inline constexpr std::string_view kExtrasOff = "off";

// The header lines of character sections, accepted or not: "[WORLDCHAR name]", and its short form
// "[WC name]", which newer servers write. A longer line is none.
inline constexpr std::string_view kCharacterHeaderHead = "[WORLDCHAR ";
inline constexpr std::string_view kShortHeaderHead = "[WC ";
inline constexpr std::size_t kLongestHeader = 64;
constexpr bool IsCharacterHeader(std::string_view line) {
    return line.size() <= kLongestHeader && line.ends_with(']') &&
           (line.starts_with(kCharacterHeaderHead) || line.starts_with(kShortHeaderHead));
}

// A value of the header key: the header line, up to its first "]", and the kind after one blank
// (empty when nothing follows). Nothing when the value does not begin with "[" or has no "]", or
// when what follows the "]" does not begin with a blank.
struct HeaderSetting {
    std::string_view line;
    std::string_view kind;
};
std::optional<HeaderSetting> ParseHeaderSetting(std::string_view value);

class Extras {
  public:
    Extras() = default;
    // In: the lines of extras.cfg. Keeps every setting of a known key; what is wrong with a line
    // (an unknown key, a switch neither on nor off) is handed to warn once, in the order of the
    // lines.
    template <typename Warn>
    static Extras FromLines(const LineList& lines, Warn&& warn);

    // The values of key, in the order of their lines; none when the file does not name it.
    std::vector<std::string_view> Values(std::string_view key) const;
    // Whether the key's last line gives it the value "on".
    bool On(std::string_view key) const;
    bool Empty() const { return settings_.empty(); }

  private:
    static bool Known(std::string_view key);
    static bool Switch(std::string_view key);
    // before, then text in double quotes.
    static std::string Quoted(std::string_view before, std::string_view text);
    std::vector<std::pair<std::string, std::string>> settings_;
};

// In: extras.cfg of the working folder, when there is one. Out: its settings; a warning through
// reporter for every key no run knows. Fails with "Cannot open file extras.cfg" when the file is
// there but cannot be read.
Extras LoadExtras(ErrorReporter& reporter, const std::string& fileName = kExtrasFile);

template <typename Warn>
Extras Extras::FromLines(const LineList& lines, Warn&& warn) {
    Extras extras;
    std::vector<std::string> warned;
    const auto warnOnce = [&](Message text) {
        if (std::find(warned.begin(), warned.end(), text.english) != warned.end()) return;
        warned.push_back(text.english);
        warn(text);
    };
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.Line(i);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        const std::string_view key = line.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
        if (!Known(key)) {
            warnOnce(
                {Quoted("unknown setting ", key), Quoted(Russian("неизвестная настройка "), key)});
            continue;
        }
        if (Switch(key) && value != kExtrasOn && value != kExtrasOff) {
            warnOnce({Quoted("", line) + " switches nothing on: a switch is \"on\" or \"off\"",
                      Quoted("", line) +
                          Russian(" ничего не включает: переключатель — \"on\" или \"off\"")});
        }
        extras.settings_.emplace_back(key, value);
    }
    return extras;
}

}  // namespace tally
