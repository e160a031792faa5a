#pragma once

#include <cstddef>
#include <string_view>

// What both system files share; nothing else includes it.
namespace tally::system::internal {

// A name with a NUL byte would reach a shorter name than the one given.
inline bool HasNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// The longest name of one file that the common file systems take: 255 bytes on POSIX, 255
// UTF-16 units on Windows.
inline constexpr std::size_t kLongestFileName = 255;

}  // namespace tally::system::internal
