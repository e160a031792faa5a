#include "common/base/cp1251.h"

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

TEST(Cp1251, EveryByteToUtf16AndBackIsUnchanged) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    const std::u16string text = Cp1251ToUtf16(bytes);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(text[0xC0], u'\u0410');  // А
    EXPECT_EQ(text[0x98], u'\u0098');  // the one byte 1251 leaves undefined
    EXPECT_EQ(Utf16ToCp1251(text), bytes);
}

// One rule for what 1251 lacks, whichever way the text came: one "?" a character.
TEST(Cp1251, WhatTheCodePageLacksInUtf16BecomesOneQuestionMarkACharacter) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"a\u00E9b", "a?b"},
        {u"\u0081\u4E2D", "??"},
        {u"a\U0001F600b", "a?b"},         // a surrogate pair is one character
        {u"\U0001F600\U0001F600", "??"},  // two pairs side by side
        {u"a\xD83D"
         u"b",
         "a?b"},  // a lone high surrogate
        {u"a\xDE00"
         u"b",
         "a?b"},                  // a lone low surrogate
        {u"\xDE00\xD83D", "??"},  // low before high is no pair
        {u"a\xD83D", "a?"},       // a high surrogate at the end
        {u"\u0401\u2116\u20AC", "\xA8\xB9\x88"},
        {u"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16ToCp1251(c.text), c.bytes) << c.bytes;
    // The same rule as from UTF-8, which file names and captions come in.
    EXPECT_EQ(Utf8ToCp1251("a\xF0\x9F\x98\x80"
                           "b"),
              Utf16ToCp1251(u"a\U0001F600b"));
}

// Long texts go sixteen characters at a time where all are ASCII: a character of any other kind
// at any place of such a block, a pair across two blocks included, must still map as it does
// alone, both ways.
TEST(Cp1251, ACharacterAmongAsciiMapsAsItDoesAlone) {
    const std::u16string others[] = {u"\u0416", u"\u8000",     u"\uFFFD", u"\u00E9",
                                     u"\u0098", u"\U0001F600", u"\xD83D"};
    for (const std::u16string& other : others) {
        const std::string alone = Utf16ToCp1251(other);
        ASSERT_EQ(alone.size(), 1u);
        for (std::size_t at = 0; at < 40; ++at) {
            std::u16string text(40, u'a');
            text.replace(at, 1, other);
            std::string expected(40, 'a');
            expected[at] = alone[0];
            const std::string bytes = Utf16ToCp1251(text);
            ASSERT_EQ(bytes, expected) << static_cast<int>(other[0]) << " at " << at;
            if (alone != "?") {
                ASSERT_EQ(Cp1251ToUtf16(bytes), text) << static_cast<int>(other[0]) << " at " << at;
            }
        }
    }
}

TEST(Cp1251, PiecesOfUtf16EndBetweenCharacters) {
    const std::u16string text = u"ab\U0001F600c";  // the pair at 2 and 3
    EXPECT_EQ(Utf16PieceEnd(text, 2), 2u);
    EXPECT_EQ(Utf16PieceEnd(text, 3), 2u);  // not between the halves of the pair
    EXPECT_EQ(Utf16PieceEnd(text, 4), 4u);
    EXPECT_EQ(Utf16PieceEnd(text, 99), text.size());
    std::string joined;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = Utf16PieceEnd(text, at + 3);
        joined += Utf16ToCp1251(std::u16string_view(text).substr(at, end - at));
        at = end;
    }
    EXPECT_EQ(joined, "ab?c");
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

TEST(Cp1251, Utf8IsToldFromCyrillic1251) {
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", false},
        {"Bob\r\nEve\r\n", false},                        // ASCII is both
        {"\xD1\xE2\xE5\xF2\xEB\xE0\xED\xE0\r\n", false},  // Светлана in 1251
        {"\xD0\xA1\xD0\xB2\xD0\xB5\xD1\x82\r\n", true},   // Свет in UTF-8
        {"\xEF\xBB\xBF"
         "STR\r\n",
         true},                       // a byte-order mark
        {"\xE2\x82\xAC", true},       // three bytes
        {"\xF0\x9F\x98\x80", true},   // four bytes
        {"\xD0\xA1 \xD1", false},     // cut short at the end
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xD0\xA1\xC2\xE2", false},  // then a 1251 pair
        {"\xD0\xAB", true},           // "Р«" in 1251: told as UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeUtf8(c.bytes), c.utf8) << EscapeControlBytes(c.bytes);
}

}  // namespace
}  // namespace tally
