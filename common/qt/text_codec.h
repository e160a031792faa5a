#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace tally {

// The widget boundary: the system's 1251 bytes as the Unicode text widgets show, and back, by the
// one codec of common/base/cp1251.h (lossless for all 256 bytes; a typed character 1251 cannot hold
// becomes "?").
QString DecodeCp1251(std::string_view bytes);
std::string EncodeCp1251(QStringView text);

// A QString's units as the codec reads and writes them, for texts of hundreds of megabytes (the
// clipboard's) that are mapped straight into room the caller holds.
inline char16_t* Utf16Units(QString& text) { return reinterpret_cast<char16_t*>(text.data()); }
inline std::u16string_view Utf16View(QStringView text) {
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

}  // namespace tally
