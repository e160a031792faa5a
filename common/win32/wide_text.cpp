/*
 * Each byte maps to exactly one UTF-16 unit and back, so a result is as long as its input. The
 * string-returning functions size their buffer from that and let the pointer versions fill it;
 * UTF-8 goes through 1251 first.
 */
#include "common/win32/wide_text.h"

#include "common/cp1251.h"

namespace tally::win32 {

// Writes no terminator, so out needs room for bytes.size() units.
wchar_t* WideFromCp1251Into(std::string_view bytes, wchar_t* out) {
    for (const char c : bytes) *out++ = Cp1251ToUnicode(static_cast<unsigned char>(c));
    return out;
}

char* Cp1251FromWideInto(std::wstring_view text, char* out) {
    for (const wchar_t unit : text) {
        // Unit by unit: half of a surrogate pair is no character of 1251 either.
        const int byte = UnicodeToCp1251(static_cast<char16_t>(unit));
        *out++ = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

std::wstring WideFromCp1251(std::string_view bytes) {
    std::wstring text(bytes.size(), L'\0');
    WideFromCp1251Into(bytes, text.data());
    return text;
}

std::string Cp1251FromWide(std::wstring_view text) {
    std::string bytes(text.size(), '\0');
    Cp1251FromWideInto(text, bytes.data());
    return bytes;
}

// The detour limits captions to the characters 1251 has.
std::wstring WideFromUtf8(std::string_view text) { return WideFromCp1251(Utf8ToCp1251(text)); }

}  // namespace tally::win32
