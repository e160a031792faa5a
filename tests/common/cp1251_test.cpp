#include "common/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace tally {
namespace {

TEST(Cp1251, EveryByteToUtf8AndBackIsUnchanged) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    const std::string text = Cp1251ToUtf8(bytes);
    EXPECT_EQ(Utf8ToCp1251(text), bytes);
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < i; ++j) {
            ASSERT_NE(Cp1251ToUnicode(static_cast<unsigned char>(i)),
                      Cp1251ToUnicode(static_cast<unsigned char>(j)))
                << i << " and " << j;
        }
    }
}

TEST(Cp1251, Utf8OfNames) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"Old Tom", "Old Tom"},                            // ASCII is unchanged
        {"\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0", "Светлана"},  // Cyrillic letters
        {"\xA8\xB8\xB9\x88", "Ёё№€"},                      // the letters and signs off the block
        {"a\x98z", "a\xC2\x98z"},                          // the undefined byte is U+0098
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(c.bytes), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.bytes) << c.utf8;
    }
}

TEST(Cp1251, WhatTheCodePageLacksOrIsNoUtf8BecomesAQuestionMark) {
    EXPECT_EQ(Utf8ToCp1251("a\xC3\xA9"
                           "b"),
              "a?b");                                  // é
    EXPECT_EQ(Utf8ToCp1251("\xF0\x9F\x98\x80"), "?");  // one character outside the BMP
    EXPECT_EQ(Utf8ToCp1251("\xFF"
                           "a"),
              "?a");                            // a byte that starts nothing
    EXPECT_EQ(Utf8ToCp1251("\xD0"), "?");       // a sequence cut short
    EXPECT_EQ(Utf8ToCp1251("\xC0\xAF"), "??");  // an overlong "/"
    EXPECT_EQ(UnicodeToCp1251(0x0081), -1);
}

TEST(Cp1251, ControlBytesAreEscapedAndEverythingElseIsKept) {
    struct Case {
        std::string bytes;
        std::string escaped;
    };
    // The bytes 0x80 to 0x9F are letters and signs in 1251, but for the one it leaves undefined.
    std::string highLetters;
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        if (byte != 0x98) highLetters += static_cast<char>(byte);
    }
    const Case cases[] = {
        {"\x1B[31mRed\x1B[0m", "\\x1B[31mRed\\x1B[0m"},  // a colour change
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},      // a window title, ended by BEL
        {std::string("a\0b", 3), "a\\x00b"},
        {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
        {"\x1F \x7F", "\\x1F \\x7F"},
        {"a\x98z", "a\\x98z"},  // U+0098, a C1 control
        {"\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0 \xA0\xFF", "\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0 \xA0\xFF"},
        {highLetters, highLetters},
        {"C:\\Games\\out\\x1B.html", "C:\\Games\\out\\x1B.html"},  // a backslash stays as it is
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeControlBytes(c.bytes), c.escaped) << c.escaped;
}

}  // namespace
}  // namespace tally
