/*
 * Checks that code page 1251 bytes survive decoding and encoding, and that other characters become
 * question marks.
 */
#include "common/qt/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace tally {
namespace {

TEST(TextCodec, EveryByteShownAndTakenBackIsUnchanged) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    const QString text = DecodeCp1251(bytes);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeCp1251(text), bytes);
    // No two bytes may share a character.
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < i; ++j) ASSERT_NE(text[i], text[j]) << i << " and " << j;
    }
}

TEST(TextCodec, RussianTextMapsToCyrillic) {
    EXPECT_EQ(DecodeCp1251("\xD4\xE0\xE9\xEB \xED\xE0\xF1\xF2\xF0\xEE\xE5\xEA:"),
              QString::fromUtf8("Файл настроек:"));
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("Ёё№€")), "\xA8\xB8\xB9\x88");
    // Code page 1251 leaves 0x98 unassigned; it maps to U+0098 so the byte can return.
    EXPECT_EQ(DecodeCp1251("\x98"), QString(QChar(0x0098)));
}

TEST(TextCodec, ACharacterTheCodePageLacksBecomesAQuestionMark) {
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("aéb")), "a?b");
    EXPECT_EQ(EncodeCp1251(QString(QChar(0x0081))), "?");
    // A surrogate pair is two QChars but must give one question mark.
    EXPECT_EQ(EncodeCp1251(QString::fromUtf8("\xF0\x9F\x98\x80")), "?");  // one character
}

}  // namespace
}  // namespace tally
