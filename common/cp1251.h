#pragma once

#include <string>
#include <string_view>

namespace tally {

// The system's 8-bit texts are code page 1251 (Russian). These map them to Unicode and back,
// losslessly for all 256 byte values: the one byte 1251 leaves undefined (0x98) maps to U+0098, so
// a text shown and taken back unchanged is byte-identical.

// The Unicode code point of one 1251 byte.
char16_t Cp1251ToUnicode(unsigned char byte);
// The 1251 byte of a code point, or -1 when 1251 cannot hold it.
int UnicodeToCp1251(char32_t codePoint);

// 1251 bytes as UTF-8, for file names and messages on systems that speak UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);
// UTF-8 back to 1251 bytes. A character 1251 cannot hold, and a byte that is no valid UTF-8,
// becomes "?".
std::string Utf8ToCp1251(std::string_view text);

// The text with every control byte written as the four characters \xNN (upper-case hex): the C0
// bytes, DEL, and the bytes that 1251 maps to C1 controls. Names players chose reach the
// operator's terminal in messages; raw, such a byte could change its colours or its title.
std::string EscapeControlBytes(std::string_view text);

}  // namespace tally
