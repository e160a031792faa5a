#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace tally {

// The widget boundary: the system's 1251 bytes as the Unicode text widgets show, and back. Both
// follow the lossless mapping of common/cp1251.h; a typed character 1251 cannot hold becomes "?".
QString DecodeCp1251(std::string_view bytes);
std::string EncodeCp1251(const QString& text);

// The same one character a byte, into room the caller holds, for texts of hundreds of megabytes
// (the clipboard's): each writes bytes.size() or text.size() units and returns the end of them.
QChar* DecodeCp1251Into(std::string_view bytes, QChar* out);
char* EncodeCp1251Into(QStringView text, char* out);

}  // namespace tally
