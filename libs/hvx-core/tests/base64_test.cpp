#include <hvx_core/base64.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// RFC 4648 §10 test vectors.
TEST(Base64, EncodesTheRfcVectorsAndReadsThemBack) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(hvx_core::base64::encode(bytes_of(plain)), encoded);
        auto back = hvx_core::base64::decode(encoded);
        ASSERT_TRUE(back) << encoded << ": " << back.error();
        EXPECT_EQ(*back, bytes_of(plain));
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[std::size_t(i)] = std::uint8_t(i);
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + std::ptrdiff_t(n));
        auto back = hvx_core::base64::decode(hvx_core::base64::encode(part));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, part);
    }
}

struct RefusedCase {
    const char* name;
    const char* text;
    const char* error;
};

const RefusedCase refused_cases[] = {
    {"stray_line_feed_named_first", "A*AA\n", "Invalid symbol 10, offset 4."},
    {"bad_symbol", "AA*A", "Invalid symbol 42, offset 2."},
    {"one_symbol", "A", "Invalid input length: 1"},
    {"one_symbol_after_a_quad", "AAAAA", "Invalid input length: 5"},
    {"padding_after_one_symbol", "A===", "Invalid symbol 61, offset 1."},
    {"symbol_after_padding", "AA=A", "Invalid symbol 61, offset 2."},
    {"padding_inside_the_text", "AA==AAAA", "Invalid symbol 61, offset 2."},
    {"padding_missing", "AA", "Invalid padding"},
    {"padding_short", "AA=", "Invalid padding"},
    {"three_symbols_unpadded", "AAA", "Invalid padding"},
    {"trailing_bits_after_one_byte", "AB==", "Invalid last symbol 66, offset 1."},
    {"trailing_bits_after_two_bytes", "AAB=", "Invalid last symbol 66, offset 2."},
    {"url_safe_alphabet", "-_8=", "Invalid symbol 45, offset 0."},
};

class Base64Refuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(Base64Refuses, WithTheDecodersMessage) {
    auto got = hvx_core::base64::decode(GetParam().text);
    ASSERT_FALSE(got) << "decoded a text that is not canonical Base64";
    EXPECT_EQ(got.error(), GetParam().error);
}

TEST_P(Base64Refuses, WithAStructuredErrorThatGivesTheSameText) {
    auto got = hvx_core::base64::decode_detailed(GetParam().text);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, Base64Refuses, testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Base64, StructuredErrorsCarryTheFaultOffsetAndByte) {
    using hvx_core::base64::DecodeError;
    using hvx_core::base64::Fault;
    const std::pair<const char*, DecodeError> cases[] = {
        {"AA*A", {Fault::invalid_symbol, 2, '*'}},
        {"AAAAA", {Fault::invalid_length, 5, 0}},
        {"AB==", {Fault::invalid_last_symbol, 1, 'B'}},
        {"AAAAAA=", {Fault::invalid_padding, 7, 0}},
    };
    for (const auto& [text, error] : cases) {
        auto got = hvx_core::base64::decode_detailed(text);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error(), error) << text;
    }
    EXPECT_EQ(hvx_core::base64::decode_detailed("Zm9v"), bytes_of("foo"));
}

}  // namespace
