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

// 1251 bytes as the UTF-16 text both window systems and the Windows system functions take, and
// back. A character 1251 cannot hold becomes one "?": a surrogate pair is one character, and so is
// a lone surrogate. Save files and pastes run to hundreds of megabytes of mostly ASCII, which both
// ways take sixteen characters at a time where the processor allows.
std::u16string Cp1251ToUtf16(std::string_view bytes);
std::string Utf16ToCp1251(std::u16string_view text);
// The same into room the caller holds, returning the end of what was written: decoding writes
// bytes.size() units, encoding at most text.size() bytes (fewer where surrogate pairs stand).
char16_t* Cp1251ToUtf16Into(std::string_view bytes, char16_t* out);
char* Utf16ToCp1251Into(std::u16string_view text, char* out);
// Where a text taken in pieces may be cut so that no surrogate pair falls apart: at or one before
// at, which is at most text.size().
std::size_t Utf16PieceEnd(std::u16string_view text, std::size_t at);

// 1251 bytes as UTF-8, for file names and messages on systems that speak UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);
// UTF-8 back to 1251 bytes. A character 1251 cannot hold, and a byte that is no valid UTF-8,
// becomes "?".
std::string Utf8ToCp1251(std::string_view text);

// Whether the bytes read as UTF-8 (at least one character of two bytes or more, and every byte
// above 127 part of a well-formed one): a settings file or template saved so by mistake. A
// Cyrillic 1251 text is almost never well-formed UTF-8.
bool LooksLikeUtf8(std::string_view bytes);

// The text with every control byte written as the four characters \xNN (upper-case hex): the C0
// bytes, DEL, and the bytes that 1251 maps to C1 controls. Names players chose reach the
// operator's terminal in messages; raw, such a byte could change its colours or its title.
std::string EscapeControlBytes(std::string_view text);

}  // namespace tally
