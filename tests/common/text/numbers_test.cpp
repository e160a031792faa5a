/*
 * Pins the text forms of numbers and error messages: strict parsing of 32-bit integers, decimal
 * output of integers and doubles, and the full stop put after messages. Integer parsing runs as
 * one parameterized test fed by two tables, where a row with a value must convert and a row
 * without one must throw. The other tests loop over local tables or check directly. The decimal
 * separator is a setting that outlives a call, so the double test sets it before each pass.
 */
#include "common/text/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/base/failure.h"
#include "tests/support/gtest_extra.h"

namespace tally {
namespace {

struct IntegerCase {
    std::string text;
    std::optional<std::int32_t> value;  // nothing: the conversion fails
};

// Control and high bytes escaped, so that test names stay one plain line.
void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << "'";
    for (const char ch : c.text) {
        // Plain char may be signed, and a negative value would fail the range test and index
        // before the digits. As unsigned, 0xEF gives 14 and 15, printed as \xEF.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            *out << ch;
        } else {
            const char* digits = "0123456789ABCDEF";
            *out << "\\x" << digits[byte >> 4] << digits[byte & 15];
        }
    }
    *out << "'";
}

class StrToIntCases : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(StrToIntCases, ConvertsOrFailsWithThePlatformMessage) {
    const IntegerCase& c = GetParam();
    // Asks whether a value is present, not whether it is nonzero, so the rows expecting 0 are
    // still compared.
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    // The message quotes the input unchanged, including blanks and an embedded NUL, which
    // std::string concatenation keeps.
    EXPECT_THROW_MSG(StrToInt(c.text), Failure, "'" + c.text + "' is not a valid integer value");
}

// Leading spaces, then one sign, then a hex prefix: "-$10" is -(1 * 16) = -16. Leading zeros do
// not count towards overflow, however many there are.
INSTANTIATE_TEST_SUITE_P(
    Accepted, StrToIntCases,
    ::testing::Values(IntegerCase{"50", 50}, IntegerCase{"-5", -5}, IntegerCase{"+5", 5},
                      IntegerCase{"  7", 7}, IntegerCase{" -7", -7}, IntegerCase{"0", 0},
                      IntegerCase{"-0", 0}, IntegerCase{"0050", 50}, IntegerCase{"$1F", 31},
                      IntegerCase{"$1f", 31}, IntegerCase{"x1f", 31}, IntegerCase{"X1F", 31},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"-$10", -16},
                      IntegerCase{"+$10", 16}, IntegerCase{"-0x10", -16},
                      IntegerCase{"00000000000000000001000", 1000},
                      IntegerCase{"$00000000000000001F", 31}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      IntegerCase{"$7FFFFFFF", 2147483647}));

// Here {} is an empty optional, not 0. "5\0" needs its explicit length, or the string would end at
// the NUL and be the valid "5". The byte-order mark is a separate literal because \xBF would
// otherwise take the 5 as another hex digit. "$80000000" is refused rather than wrapped to the
// minimum.
INSTANTIATE_TEST_SUITE_P(
    Refused, StrToIntCases,
    ::testing::Values(IntegerCase{"", {}}, IntegerCase{" ", {}}, IntegerCase{"5 ", {}},
                      IntegerCase{std::string("5\0", 2), {}}, IntegerCase{"abc", {}},
                      IntegerCase{"=5", {}}, IntegerCase{"- 5", {}}, IntegerCase{"--5", {}},
                      IntegerCase{"-", {}}, IntegerCase{"+", {}}, IntegerCase{"$", {}},
                      IntegerCase{"0x", {}}, IntegerCase{"x", {}}, IntegerCase{"$G", {}},
                      IntegerCase{"1F", {}}, IntegerCase{"1e3", {}}, IntegerCase{"1.5", {}},
                      IntegerCase{"\t5", {}}, IntegerCase{"5\t", {}}, IntegerCase{"12a", {}},
                      IntegerCase{"0x-5", {}}, IntegerCase{"$-5", {}},
                      IntegerCase{"2147483648", {}}, IntegerCase{"-2147483649", {}},
                      IntegerCase{"99999999999999999999", {}}, IntegerCase{"$80000000", {}},
                      IntegerCase{"$100000000", {}}, IntegerCase{"1,000", {}},
                      IntegerCase{"\xEF\xBB\xBF"
                                  "5",
                                  {}}));

TEST(IntToStr, PrintsPlainDecimalDigits) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(50), "50");
    EXPECT_EQ(IntToStr(1234567), "1234567");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int32_t>::max()), "2147483647");
    // The minimum has no positive counterpart in 32 bits, so negating before printing would
    // overflow.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

struct FloatCase {
    double value;
    const char* withComma;
};

TEST(FloatToStr, PrintsTheShortestFormWithTheChosenSeparator) {
    // Negative zero loses its sign, and the last product, beyond 32 bits, prints without exponent
    // or grouping.
    const FloatCase cases[] = {
        {100, "100"},
        {1000.0 / 10, "100"},
        {567.0 / 10, "56,7"},
        {0, "0"},
        {-0.0, "0"},
        {-5.0 / 10, "-0,5"},
        {-50.0 / 10, "-5"},
        {7005, "7005"},
        {3, "3"},
        {2147483647.0 / 10, "214748364,7"},
        {-2147483648.0 / 10, "-214748364,8"},
        {13848, "13848"},
        {1.0 / 10, "0,1"},
        {50.0 * 2147483647.0, "107374182350"},
    };
    // The point comes last, so it stays in force when the test ends.
    for (const char separator : {',', '.'}) {
        SetDecimalSeparator(separator);
        EXPECT_EQ(DecimalSeparator(), separator);
        for (const FloatCase& c : cases) {
            // A copy, so that the table keeps its commas for the second pass: "56,7" becomes
            // "56.7" only here.
            std::string expected = c.withComma;
            for (char& ch : expected) {
                if (ch == ',') ch = separator;
            }
            EXPECT_EQ(FloatToStr(c.value), expected) << "value " << c.value;
        }
    }
}

// The stop is byte 0x2E: a comma (0x2C) or minus (0x2D) stays bare, while a slash (0x2F) gains
// one. Bytes compare as unsigned, since 0xE0 as a signed char would be -32 and gain none. An empty
// message stays empty.
TEST(ErrorText, AddsAFullStopUnlessTheLastByteSortsAtOrBeforeIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Cannot open file top.cfg", "Cannot open file top.cfg."},
        {"Stream write error", "Stream write error."},
        {"ends in a stop.", "ends in a stop."},
        {"ends in a blank ", "ends in a blank "},
        {"ends in a comma,", "ends in a comma,"},
        {"ends in a minus-", "ends in a minus-"},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in a digit 0", "ends in a digit 0."},
        {"quoted ''", "quoted ''"},
        {"tab\t", "tab\t"},
        {"\xE0", "\xE0."},
        {"high \xFF", "high \xFF."},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorText(message), shown) << message;
}

}  // namespace
}  // namespace tally
