#pragma once

#include <string>
#include <string_view>

namespace tally::win32 {

// The window boundary on Windows: the system's 1251 bytes as the UTF-16 text the wide functions
// take, and back, by the one codec of common/base/cp1251.h whatever the system's code page. A
// character 1251 cannot hold becomes "?".
std::wstring WideFromCp1251(std::string_view bytes);
std::string Cp1251FromWide(std::wstring_view text);
// The same into room the caller holds; returns the end of what it wrote: one unit a byte, and at
// most one byte a unit.
wchar_t* WideFromCp1251Into(std::string_view bytes, wchar_t* out);
char* Cp1251FromWideInto(std::wstring_view text, char* out);

// The windows' own captions, which the layouts keep in UTF-8.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace tally::win32
