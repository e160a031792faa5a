#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tally {

// Text to number as the save files and settings need it: optional leading blanks, an optional
// sign, then decimal digits (leading zeros allowed) or hexadecimal digits after "$", "x", "X",
// "0x" or "0X". The value must lie in the signed 32-bit range. Anything else, the empty text and
// a trailing blank included, fails with "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// The integer format of the pages: decimal digits, a leading minus when negative.
std::string IntToStr(std::int32_t value);

// The general format of the pages: the shortest plain decimal form with at most 15 significant
// digits, no trailing zeros, no separator for a whole number, no grouping, and the decimal
// separator of the user's regional settings.
std::string FloatToStr(double value);

// The decimal separator FloatToStr uses: taken once from the user's regional settings (a comma
// under Russian settings, a point under English ones or C). The window and the console program
// both take it here, so both always write the same pages.
char DecimalSeparator();
// Overrides the separator, for tests.
void SetDecimalSeparator(char separator);

}  // namespace tally
