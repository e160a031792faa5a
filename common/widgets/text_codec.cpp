#include "common/widgets/text_codec.h"

#include "common/cp1251.h"

namespace tally {

QString DecodeCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) *out++ = QChar(Cp1251ToUnicode(static_cast<unsigned char>(c)));
    return text;
}

std::string EncodeCp1251(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        // Unit by unit: half of a surrogate pair is no character of 1251 either.
        const int byte = UnicodeToCp1251(c.unicode());
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

}  // namespace tally
