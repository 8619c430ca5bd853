#include <hvx_core/utf8.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

TEST(Utf8TakeBytes, CutsBeforeACharacterThatWouldCrossTheLimit) {
    const std::string text = "a\xE2\x82\xAC" "b";  // 1 + 3 + 1 bytes
    EXPECT_EQ(hvx_core::utf8::take_bytes(text, 5), text);
    EXPECT_EQ(hvx_core::utf8::take_bytes(text, 4), "a\xE2\x82\xAC");
    EXPECT_EQ(hvx_core::utf8::take_bytes(text, 3), "a");
    EXPECT_EQ(hvx_core::utf8::take_bytes(text, 1), "a");
    EXPECT_EQ(hvx_core::utf8::take_bytes(text, 0), "");
}

}  // namespace

namespace {

TEST(Utf8FirstInvalid, NamesTheOffendingOffset) {
    EXPECT_EQ(hvx_core::utf8::first_invalid("plain \xE2\x82\xAC"), std::nullopt);
    EXPECT_EQ(hvx_core::utf8::first_invalid("ab\xFF" "cd"), 2u);
    EXPECT_EQ(hvx_core::utf8::first_invalid("\xE2\x82\xAC\xE2\x82"), 3u) << "a sequence cut short";
}

}  // namespace

namespace {

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedPartOnce) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a\x80z", "a\uFFFDz"},
        {"a\xe2\x82z", "a\uFFFDz"},              // a cut three-byte sequence is one replacement
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate: the second byte is already wrong
        {"\xc0\xaf", "\uFFFD\uFFFD"},            // an overlong lead begins nothing
        {"\xf0\x9f\x98", "\uFFFD"},
        {"\xf0\x9f\x98\x80\xff", "\xf0\x9f\x98\x80\uFFFD"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(hvx_core::utf8::lossy(in), out) << in;
}

}  // namespace

namespace {

TEST(Utf8Steps, DecodeWellFormedScalarsAndStepOverBadBytesOneByOne) {
    struct Case {
        std::string text;
        std::size_t at;
        hvx_core::utf8::Scalar want;
    };
    const Case cases[] = {
        {"a", 0, {U'a', 1, true}},
        {"x\xC3\xA9", 1, {U'\u00E9', 2, true}},
        {"\xE2\x82\xAC", 0, {U'\u20AC', 3, true}},
        {"\xF0\x9F\x98\x80", 0, {U'\U0001F600', 4, true}},
        {"\xE2\x82", 0, {0xE2, 1, false}},          // cut short
        {"\xC0\xAF", 0, {0xC0, 1, false}},          // overlong
        {"\xED\xA0\x80", 0, {0xED, 1, false}},      // a surrogate
        {"\xF4\x90\x80\x80", 0, {0xF4, 1, false}},  // past U+10FFFF
        {"\x80", 0, {0x80, 1, false}},
        {"\xC3z", 0, {0xC3, 1, false}},
    };
    for (const Case& t : cases) {
        const hvx_core::utf8::Scalar got = hvx_core::utf8::scalar_at(t.text, t.at);
        EXPECT_EQ(got.value, t.want.value) << t.text;
        EXPECT_EQ(got.length, t.want.length) << t.text;
        EXPECT_EQ(got.valid, t.want.valid) << t.text;
    }
}

TEST(Utf8Append, WritesEachScalarBackAsItWasRead) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\xDF\xBF\xEF\xBF\xBF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const hvx_core::utf8::Scalar s = hvx_core::utf8::scalar_at(text, i);
        ASSERT_TRUE(s.valid) << i;
        hvx_core::utf8::append(out, s.value);
        i += s.length;
    }
    EXPECT_EQ(out, text);
}

}  // namespace
