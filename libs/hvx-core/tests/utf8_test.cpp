#include <hvx_core/utf8.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Valid, RefusesMalformedSequences) {
    EXPECT_TRUE(hvx_core::utf8::valid(""));
    EXPECT_TRUE(hvx_core::utf8::valid("Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"})
        EXPECT_FALSE(hvx_core::utf8::valid(bad)) << bad;
}

TEST(Utf8TakeScalars, CountsCharactersNotBytes) {
    std::string euros;
    for (int i = 0; i < 5; ++i) euros += "\xE2\x82\xAC";
    EXPECT_EQ(hvx_core::utf8::take_scalars(euros, 2), "\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(hvx_core::utf8::take_scalars(euros, 99), euros);
    EXPECT_EQ(hvx_core::utf8::take_scalars("ab\xFF" "cd", 3), "ab\xFF");
    EXPECT_EQ(hvx_core::utf8::take_scalars("abc", 0), "");
}

}  // namespace

namespace {

TEST(Utf8FirstInvalid, NamesTheOffendingOffset) {
    EXPECT_EQ(hvx_core::utf8::first_invalid("plain \xE2\x82\xAC"), std::nullopt);
    EXPECT_EQ(hvx_core::utf8::first_invalid("ab\xFF" "cd"), 2u);
    EXPECT_EQ(hvx_core::utf8::first_invalid("\xE2\x82\xAC\xE2\x82"), 3u) << "a sequence cut short";
}

}  // namespace
