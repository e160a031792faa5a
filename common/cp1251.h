#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tally {

// The widget boundary's mapping between the 8-bit texts of the system (Russian in code page 1251)
// and the Unicode text widgets show. It is lossless for all 256 byte values: the one byte 1251
// leaves undefined (0x98) maps to U+0098, so a text shown and taken back unchanged is
// byte-identical. A typed character 1251 cannot hold becomes "?".
QString DecodeCp1251(std::string_view bytes);
std::string EncodeCp1251(const QString& text);

}  // namespace tally
