#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tally {

// A line is a key line of a key when it starts with the key text, byte for byte, and carries at
// most longestTail characters after it. Its value text is what follows the key text and the one
// character after it (normally "="), which is not examined; it is empty for a line that has
// nothing more.
inline std::optional<std::string_view> KeyLineValue(std::string_view line, std::string_view key,
                                                    std::size_t longestTail) {
    if (line.size() < key.size() || line.size() - key.size() > longestTail) return std::nullopt;
    if (line.compare(0, key.size(), key) != 0) return std::nullopt;
    if (line.size() <= key.size() + 1) return std::string_view();
    return line.substr(key.size() + 1);
}

}  // namespace tally
