#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tally {

// The widget boundary: the system's 1251 bytes as the Unicode text widgets show, and back. Both
// follow the lossless mapping of common/cp1251.h; a typed character 1251 cannot hold becomes "?".
QString DecodeCp1251(std::string_view bytes);
std::string EncodeCp1251(const QString& text);

}  // namespace tally
