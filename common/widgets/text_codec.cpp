#include "common/widgets/text_codec.h"

#include <array>
#include <cstdint>

#include "common/cp1251.h"

namespace tally {

namespace {

// Both ways one look-up a character, for texts of millions: the 1251 byte of every UTF-16 unit (or
// -1), and the unit of every byte.
const std::array<std::int16_t, 0x10000>& BytesOfUnits() {
    static const std::array<std::int16_t, 0x10000> table = [] {
        std::array<std::int16_t, 0x10000> bytes;
        bytes.fill(-1);
        for (int byte = 0; byte < 256; ++byte) {
            bytes[Cp1251ToUnicode(static_cast<unsigned char>(byte))] =
                static_cast<std::int16_t>(byte);
        }
        return bytes;
    }();
    return table;
}

const std::array<char16_t, 256>& UnitsOfBytes() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> units;
        for (int byte = 0; byte < 256; ++byte) {
            units[static_cast<std::size_t>(byte)] =
                Cp1251ToUnicode(static_cast<unsigned char>(byte));
        }
        return units;
    }();
    return table;
}

}  // namespace

QChar* DecodeCp1251Into(std::string_view bytes, QChar* out) {
    const std::array<char16_t, 256>& units = UnitsOfBytes();
    for (const char c : bytes) *out++ = QChar(units[static_cast<unsigned char>(c)]);
    return out;
}

char* EncodeCp1251Into(QStringView text, char* out) {
    // Unit by unit: half of a surrogate pair is no character of 1251 either.
    const std::array<std::int16_t, 0x10000>& bytes = BytesOfUnits();
    for (const QChar c : text) {
        const std::int16_t byte = bytes[c.unicode()];
        *out++ = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

QString DecodeCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    DecodeCp1251Into(bytes, text.data());
    return text;
}

std::string EncodeCp1251(const QString& text) {
    std::string bytes(static_cast<std::size_t>(text.size()), '\0');
    EncodeCp1251Into(text, bytes.data());
    return bytes;
}

}  // namespace tally
