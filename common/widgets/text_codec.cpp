/*
 * Converts between 1251 bytes and UTF-16 units through one table for each direction, built at its
 * first use and then kept. The Into functions do the work in the caller's room; the other two size
 * a string and pass its buffer on. One byte always stands against one unit, so the input's length
 * is the output's too.
 */
#include "common/widgets/text_codec.h"

#include <array>
#include <cstdint>

#include "common/byte_scan.h"
#include "common/cp1251.h"

namespace tally {

namespace {

// Both ways one look-up a character, for texts of millions: the 1251 byte of every UTF-16 unit (or
// -1), and the unit of every byte.
const std::array<std::int16_t, 0x10000>& BytesOfUnits() {
    // Sixteen bits an entry, so that -1 stays apart from the bytes 128 to 255.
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

// Save files are mostly ASCII, which both ways maps to itself: sixteen characters at a time where
// the processor allows, the others one by one.
QChar* DecodeCp1251Into(std::string_view bytes, QChar* out) {
    const std::array<char16_t, 256>& units = UnitsOfBytes();
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
#ifdef TALLY_HAVE_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; end - in >= 16; in += 16, out += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        // The mask gathers the top bit of each byte: not zero means some byte is 0x80 or more, and
        // the whole block goes through the table.
        if (_mm_movemask_epi8(block) != 0) {
            for (int k = 0; k < 16; ++k) out[k] = QChar(units[static_cast<unsigned char>(in[k])]);
            continue;
        }
        // Interleaving with zero widens the bytes, 0x41 to 0x0041: the first eight here, the last
        // eight below.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    // The last bytes, fewer than sixteen, or the whole text where there is no SSE2.
    for (; in < end; ++in) *out++ = QChar(units[static_cast<unsigned char>(*in)]);
    return out;
}

char* EncodeCp1251Into(QStringView text, char* out) {
    // Unit by unit: half of a surrogate pair is no character of 1251 either.
    const std::array<std::int16_t, 0x10000>& bytes = BytesOfUnits();
    const QChar* in = text.data();
    const QChar* const end = in + text.size();
    const auto encode = [&bytes](QChar c) {
        const std::int16_t byte = bytes[c.unicode()];
        return byte < 0 ? '?' : static_cast<char>(byte);
    };
#ifdef TALLY_HAVE_SSE2
    // The bits an ASCII unit leaves clear: 0x0041 gives 0, 0x0410 gives 0x0400.
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; end - in >= 16; in += 16, out += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
        const __m128i wide = _mm_and_si128(_mm_or_si128(low, high), notAscii);
        // The two halves are joined by OR, so one test covers sixteen units; all mask bits are set
        // only when none of them went beyond 0x7F.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) != 0xFFFF) {
            for (int k = 0; k < 16; ++k) out[k] = encode(in[k]);
            continue;
        }
        // Packing saturates at 255, which values below 0x80 never reach.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
    }
#endif
    for (; in < end; ++in) *out++ = encode(*in);
    return out;
}

QString DecodeCp1251(std::string_view bytes) {
    // Left uninitialized because the decoder writes every unit.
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
