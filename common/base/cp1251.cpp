/*
 * Converts text between code page 1251, UTF-16 and UTF-8, and tests or escapes raw bytes. Decoding
 * reads the 128-entry table for the upper half; encoding uses a reverse table derived from that
 * decoder, so the two directions cannot disagree. The UTF-8 routines pass through single code
 * points, while the UTF-16 ones work on blocks of sixteen where SSE2 exists and fall back to the
 * same per-character look-ups for blocks with other than ASCII. Apart from the reverse table,
 * filled on first use and constant afterwards, the functions share no state.
 */
#include "common/base/cp1251.h"

#include <array>
#include <cstdint>

#include "common/base/byte_scan.h"

namespace tally {

namespace {

// Unicode of the bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Both ways one look-up a character: the 1251 byte of every UTF-16 unit (or -1).
const std::array<std::int16_t, 0x10000>& BytesOfUnits() {
    // Being a function-local static, the table is filled once, on the first call, and the language
    // makes that initialization safe when several threads arrive together. It takes 128 KiB: 65536
    // entries of two bytes.
    static const std::array<std::int16_t, 0x10000> table = [] {
        std::array<std::int16_t, 0x10000> bytes;
        // The fill must come before the loop: units that no byte maps to keep -1, which callers
        // test as "not in 1251". A zero there would read as a valid NUL byte.
        bytes.fill(-1);
        for (int byte = 0; byte < 256; ++byte) {
            bytes[Cp1251ToUnicode(static_cast<unsigned char>(byte))] =
                static_cast<std::int16_t>(byte);
        }
        return bytes;
    }();
    return table;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Handles one to three bytes only, which is enough for what Cp1251ToUnicode returns. For example
// 0x0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        // Every code point of 1251 lies in the Basic Multilingual Plane.
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i past it. Returns -1 for a byte that starts no
// valid sequence (and advances past that byte only).
long NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t codePoint = 0;
    // The smallest value that needs this length. It turns down overlong forms: C0 80 decodes to 0,
    // which is below 0x80.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, codePoint = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, codePoint = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    // Continuation bytes are read through j so that i stays just past the lead byte on failure.
    // The caller then resumes at the next byte and loses no valid character that follows a broken
    // sequence.
    std::size_t j = i;
    for (int k = 0; k < more; ++k, ++j) {
        if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) return -1;
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return -1;
    }
    i = j;
    return static_cast<long>(codePoint);
}

}  // namespace

char16_t Cp1251ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t{byte} : kHighHalf[byte - 0x80];
}

int UnicodeToCp1251(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    // The range test guards the index, since the table ends at 0xFFFF.
    return codePoint < 0x10000 ? BytesOfUnits()[codePoint] : -1;
}

char16_t* Cp1251ToUtf16Into(std::string_view bytes, char16_t* out) {
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
#ifdef TALLY_HAVE_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; end - in >= 16; in += 16, out += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        // The mask collects the top bit of each byte, so nonzero means at least one byte is 0x80
        // or above, and the whole block goes through the table.
        if (_mm_movemask_epi8(block) != 0) {
            for (int k = 0; k < 16; ++k)
                out[k] = Cp1251ToUnicode(static_cast<unsigned char>(in[k]));
            continue;
        }
        // Interleaving with zero bytes widens each ASCII byte to a little-endian 16-bit unit: 0x41
        // becomes 41 00, which is U+0041. The low eight bytes fill the first half, the high eight
        // the second.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; in < end; ++in) *out++ = Cp1251ToUnicode(static_cast<unsigned char>(*in));
    return out;
}

char* Utf16ToCp1251Into(std::u16string_view text, char* out) {
    const std::array<std::int16_t, 0x10000>& bytes = BytesOfUnits();
    const char16_t* in = text.data();
    const char16_t* const end = in + text.size();
    // One character; a pair of surrogates is one, and none of 1251.
    const auto encodeOne = [&] {
        const char16_t unit = *in++;
        // Skipping the low half here makes a pair yield one "?". The first half needs no special
        // case, as surrogates hold -1 in the table.
        if (IsHighSurrogate(unit) && in < end && IsLowSurrogate(*in)) ++in;
        const std::int16_t byte = bytes[unit];
        *out++ = byte < 0 ? '?' : static_cast<char>(byte);
    };
#ifdef TALLY_HAVE_SSE2
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end - in >= 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
        const __m128i wide = _mm_and_si128(_mm_or_si128(low, high), notAscii);
        // Each unit below 0x80 compares equal to zero after masking and sets two mask bits, so
        // 0xFFFF means all sixteen are ASCII.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) != 0xFFFF) {
            // A pair at the block's end takes the next block's first unit with it.
            const char16_t* const blockEnd = in + 16;
            while (in < blockEnd) encodeOne();
            continue;
        }
        // The pack saturates, but units below 0x80 pass through unchanged, so it only drops their
        // zero upper bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
        in += 16;
        out += 16;
    }
#endif
    while (in < end) encodeOne();
    return out;
}

std::u16string Cp1251ToUtf16(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    Cp1251ToUtf16Into(bytes, text.data());
    return text;
}

std::string Utf16ToCp1251(std::u16string_view text) {
    std::string bytes(text.size(), '\0');
    // Each pair leaves the output one byte shorter than the input, so the string is cut to what
    // was written.
    bytes.resize(static_cast<std::size_t>(Utf16ToCp1251Into(text, bytes.data()) - bytes.data()));
    return bytes;
}

std::size_t Utf16PieceEnd(std::u16string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    // With a pair at units 4 and 5, a cut at 5 moves back to 4. With a pair at the very start, a
    // cut at 1 gives 0, so a piece needs room for two units to be sure of progress.
    return at > 0 && IsHighSurrogate(text[at - 1]) && IsLowSurrogate(text[at]) ? at - 1 : at;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) AppendUtf8(text, Cp1251ToUnicode(static_cast<unsigned char>(c)));
    return text;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const long codePoint = NextCodePoint(text, i);
        const int byte = codePoint < 0 ? -1 : UnicodeToCp1251(static_cast<char32_t>(codePoint));
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

std::string EscapeControlBytes(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char16_t unicode = Cp1251ToUnicode(byte);
        // The test is on the code point, not the byte: 0x85 maps to U+2026 and stays, while 0x98
        // maps to U+0098 and is written as \x98.
        if (unicode < 0x20 || (unicode >= 0x7F && unicode <= 0x9F)) {
            escaped += "\\x";
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

bool LooksLikeUtf8(std::string_view bytes) {
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;   // the least and most the second byte may be: no overlong forms,
        unsigned char high = 0xBF;  // no surrogates, nothing past U+10FFFF
        // C0 and C1 are left out because they could only begin overlong forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            // Only the second byte has the narrowed range; later ones take 0x80 to 0xBF. So E0 80
            // 80 fails at its second byte.
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        multiByte = true;
        i += length;
    }
    // Plain ASCII and empty input end here with false, as they read the same in either encoding.
    return multiByte;
}

}  // namespace tally
