// The Windows windows' text boundary: 1251 bytes to UTF-16 and back by the fixed mapping,
// whatever the system's code page.
#include "common/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tally::win32 {
namespace {

TEST(WideTextTest, EveryByteComesBackAsItWas) {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
    const std::wstring shown = WideFromCp1251(bytes);
    ASSERT_EQ(shown.size(), bytes.size());
    EXPECT_EQ(shown[0xC0], L'\u0410');  // А
    EXPECT_EQ(shown[0xB8], L'\u0451');  // ё
    EXPECT_EQ(shown[0x88], L'\u20AC');  // €
    EXPECT_EQ(shown[0x98], L'\u0098');  // the one byte 1251 leaves undefined
    EXPECT_EQ(Cp1251FromWide(shown), bytes);
}

TEST(WideTextTest, WhatCodePage1251CannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(Cp1251FromWide(L"a\u4E2Db\U0001F600c"), "a?b?c");
}

TEST(WideTextTest, CaptionsInUtf8ShowAsTheirCharacters) {
    EXPECT_EQ(WideFromUtf8("Снять всё"), L"Снять всё");
}

}  // namespace
}  // namespace tally::win32
