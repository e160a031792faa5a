/*
 * Converts 1251 and UTF-8 bytes to wide strings, and wide strings to 1251, by viewing wchar_t
 * buffers as char16_t for the shared codec.
 */
#include "common/win32/wide_text.h"

#include "common/base/cp1251.h"

namespace tally::win32 {

// On Windows a wchar_t is one UTF-16 unit.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

wchar_t* WideFromCp1251Into(std::string_view bytes, wchar_t* out) {
    return reinterpret_cast<wchar_t*>(Cp1251ToUtf16Into(bytes, reinterpret_cast<char16_t*>(out)));
}

char* Cp1251FromWideInto(std::wstring_view text, char* out) {
    return Utf16ToCp1251Into({reinterpret_cast<const char16_t*>(text.data()), text.size()}, out);
}

std::wstring WideFromCp1251(std::string_view bytes) {
    std::wstring text(bytes.size(), L'\0');
    WideFromCp1251Into(bytes, text.data());
    return text;
}

std::string Cp1251FromWide(std::wstring_view text) {
    std::string bytes(text.size(), '\0');
    // The string was made at the upper limit, one byte a unit; the end pointer tells how many
    // bytes were written, and the resize drops the rest.
    bytes.resize(static_cast<std::size_t>(Cp1251FromWideInto(text, bytes.data()) - bytes.data()));
    return bytes;
}

std::wstring WideFromUtf8(std::string_view text) { return WideFromCp1251(Utf8ToCp1251(text)); }

}  // namespace tally::win32
