#pragma once

#include <string_view>

namespace tally {

// The settings files, named without a directory: both programs take them from the working
// directory they are started in.
inline constexpr const char* kSetupFile = "setup.txt";
inline constexpr const char* kColumnFile = "top.cfg";
inline constexpr const char* kSkillFile = "skill.cfg";
inline constexpr const char* kIgnoreFile = "ignore.txt";

// Lines of setup.txt.
inline constexpr int kAccountSavePathLine = 0;
inline constexpr int kCharacterSavePathLine = 1;
inline constexpr int kMainTemplatePathLine = 2;
inline constexpr int kAutoFlagLine = 3;
inline constexpr int kOutputDirLine = 4;
inline constexpr int kCharacterTemplatePathLine = 5;
inline constexpr int kFreeTextLine = 6;

// Lines of top.cfg after the ten column lines.
inline constexpr int kSortKeyLine = 10;
inline constexpr int kSkillPagesLine = 11;
inline constexpr int kColumnSwitchCount = 12;
inline constexpr std::string_view kSkillPagesOn = "skill";

// A switch is on by its key text and off by "-". The shown test asks for the key text itself; the
// read test takes anything but "-", the empty line included.
inline constexpr std::string_view kSwitchOff = "-";
inline bool IsShown(std::string_view line, std::string_view key) { return line == key; }
inline bool IsRead(std::string_view line) { return line != kSwitchOff; }

}  // namespace tally
