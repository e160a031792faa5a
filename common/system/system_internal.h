#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/system/system.h"

// What both system files share; nothing else includes it.
namespace tally::system::internal {

// A name with a NUL byte would reach a shorter name than the one given.
inline bool HasNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// The longest name of one file that the common file systems take: 255 bytes on POSIX, 255
// UTF-16 units on Windows.
inline constexpr std::size_t kLongestFileName = 255;

// Keeps why a call failed, for LastFailureReason.
void NoteFailure(std::string reason);
// The fault a test planted for this call, if it is to fail now; counts the call.
std::optional<Fault> TakePlantedFault(Call call);

// The system's own clock (nanoseconds since 1970) and pause, under the test clock.
std::int64_t SystemNow();
void SystemPause(std::chrono::nanoseconds duration);
// The local calendar date and time of a moment in whole seconds since 1970; false when the system
// cannot tell it.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
bool LocalTimeOf(std::int64_t seconds, LocalTime& time);

}  // namespace tally::system::internal
