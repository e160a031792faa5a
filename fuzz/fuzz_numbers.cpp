// StrToInt and the number formats of the pages.
//
// Input: the whole input is a text for StrToInt; its first bytes are also taken as the numbers
// for the formats. Properties:
// - StrToInt returns what the integer rules give, or throws tally::Failure with exactly
//   "'<text>' is not a valid integer value" and nothing else;
// - IntToStr prints plain decimal digits with a minus when negative, and StrToInt reads it back;
// - FloatToStr prints the whole numbers (sums of 50 values of 32 bits) and the tenths (a 32-bit
//   value divided by 10) of the pages exactly, with the separator chosen and never an exponent,
//   and prints any other number with at most 15 significant digits that read back close.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/base/failure.h"
#include "common/text/numbers.h"
#include "fuzz/support.h"

namespace {

using namespace tally::fuzz;

// The integer rules, written plainly: blanks, a sign, then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X", and a value in the signed 32-bit range.
std::optional<std::int32_t> IntegerReference(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == text.npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int base = 10;
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 2) == "0x" || rest.substr(0, 2) == "0X") {
        base = 16;
        i += 2;
    } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        base = 16;
        i += 1;
    }
    const std::string_view digits = text.substr(i);
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return std::nullopt;
    unsigned long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
    const long long value =
        negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return static_cast<std::int32_t>(value);
}

void CheckStrToInt(std::string_view text) {
    const std::optional<std::int32_t> expected = IntegerReference(text);
    try {
        const std::int32_t value = tally::StrToInt(text);
        Require(expected.has_value(), "StrToInt refuses what the rules refuse", text);
        Require(value == *expected, "StrToInt reads the value the rules give", text);
    } catch (const tally::Failure& failure) {
        Require(!expected.has_value(), "StrToInt takes what the rules take", text);
        Require(failure.Message() == "'" + std::string(text) + "' is not a valid integer value",
                "StrToInt fails with the integer message", failure.Message());
    }
}

void CheckIntToStr(std::int32_t value) {
    const std::string text = tally::IntToStr(value);
    const std::string_view digits = std::string_view(text).substr(value < 0 ? 1 : 0);
    Require(value >= 0 || text[0] == '-', "IntToStr puts a minus before a negative value", text);
    Require(!digits.empty() && digits.find_first_not_of("0123456789") == digits.npos &&
                (digits[0] != '0' || digits.size() == 1),
            "IntToStr prints plain decimal digits", text);
    Require(tally::StrToInt(text) == value, "StrToInt reads IntToStr back", text);
}

// The decimal digits of a magnitude.
std::string Digits(unsigned long long magnitude) { return std::to_string(magnitude); }

void CheckFloatToStr(std::int64_t whole, std::int32_t tenths, double any, char separator) {
    tally::SetDecimalSeparator(separator);

    const std::string wholeText = tally::FloatToStr(static_cast<double>(whole));
    const unsigned long long wholeMagnitude = whole < 0
                                                  ? 0ULL - static_cast<unsigned long long>(whole)
                                                  : static_cast<unsigned long long>(whole);
    Require(wholeText == (whole < 0 ? "-" : "") + Digits(wholeMagnitude),
            "FloatToStr prints a whole number as its digits", wholeText);

    const std::string tenthsText = tally::FloatToStr(static_cast<double>(tenths) / 10);
    const unsigned long long tenthsMagnitude =
        tenths < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<std::int64_t>(tenths))
                   : static_cast<unsigned long long>(tenths);
    std::string expected = (tenths < 0 ? "-" : "") + Digits(tenthsMagnitude / 10);
    if (tenthsMagnitude % 10 != 0) {
        expected += separator;
        expected += static_cast<char>('0' + tenthsMagnitude % 10);
    }
    Require(tenthsText == expected, "FloatToStr prints tenths as digits, separator and one digit",
            tenthsText + " for " + std::to_string(tenths) + " / 10");

    if (!std::isfinite(any)) {
        tally::FloatToStr(any);
        return;
    }
    std::string text = tally::FloatToStr(any);
    Require(!text.empty(), "FloatToStr prints something", text);
    std::size_t significant = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        if (c != '0') leading = false;
        if (!leading) ++significant;
    }
    Require(significant <= 15, "FloatToStr prints at most 15 significant digits", text);
    for (char& c : text) {
        if (c == separator) c = '.';
    }
    // Read back wider than a double: the largest doubles round up past the double range.
    char* end = nullptr;
    const long double back = std::strtold(text.c_str(), &end);
    Require(end == text.c_str() + text.size(), "FloatToStr prints a number", text);
    Require(std::fabs(back - static_cast<long double>(any)) <=
                std::fabs(static_cast<long double>(any)) * 1e-14L,
            "FloatToStr reads back close", text);
}

template <typename T>
T Take(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T) && offset + i < size; ++i) bytes[i] = data[offset + i];
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckStrToInt(std::string_view(reinterpret_cast<const char*>(data), size));

    const auto value = Take<std::int32_t>(data, size, 0);
    CheckIntToStr(value);
    // A skill sum adds 50 values of 32 bits; the count of skills at the GM level is 0 to 50.
    const std::int64_t sum = std::int64_t{value} * (Take<std::uint8_t>(data, size, 4) % 51);
    const double any = Take<double>(data, size, 5);
    for (const char separator : {'.', ','}) {
        CheckFloatToStr(sum, value, any, separator);
        CheckFloatToStr(Take<std::uint8_t>(data, size, 13) % 51, value / -3, any, separator);
    }
    return 0;
}
