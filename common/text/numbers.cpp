/*
 * Converts between text and numbers, in both directions. StrToInt leaves the parsing to
 * ParseInteger, which reports bad input as an empty optional, and turns that into a Failure
 * quoting the whole text. FloatToStr formats with a point and then swaps in the separator kept in
 * one function-local static, which is filled on first use or by SetDecimalSeparator.
 */
#include "common/text/numbers.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "common/base/failure.h"
#include "common/system/system.h"

namespace tally {

namespace {

int DigitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hexadecimal) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hexadecimal = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hexadecimal = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexadecimal = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is refused here; a lone "0"
    // goes on as decimal.
    if (i >= text.size()) return std::nullopt;
    const std::int64_t base = hexadecimal ? 16 : 10;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    // Hexadecimal follows the same limits, so "$FFFFFFFF" is refused rather than wrapped to -1.
    const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], hexadecimal);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after every digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<char>& SeparatorOverride() {
    static std::optional<char> separator;
    return separator;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    if (const auto value = ParseInteger(text)) return *value;
    throw Failure("'" + std::string(text) + "' is not a valid integer value");
}

std::string IntToStr(std::int32_t value) { return std::to_string(value); }

char DecimalSeparator() {
    // A separator set beforehand means the system is not asked.
    if (!SeparatorOverride()) SeparatorOverride() = system::UserDecimalSeparator();
    return *SeparatorOverride();
}

void SetDecimalSeparator(char separator) { SeparatorOverride() = separator; }

std::string FloatToStr(double value) {
    if (value == 0.0) return "0";  // also keeps a negative zero from printing a sign
    // General format with 15 significant digits, as printf's %.15g prints it in the C locale:
    // no trailing zeros, and no exponent for the whole numbers and tenths printed here.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    // to_chars writes no terminating zero, so result.ptr marks the end.
    std::string text(buffer, result.ptr);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text[point] = DecimalSeparator();
    return text;
}

}  // namespace tally
