#include <opc_core/base64.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opc_core::base64;

TEST(Base64, RoundTripsTheRfc4648Vectors) {
    // RFC 4648 §10.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(encode(bytes), encoded);
        EXPECT_EQ(decode(encoded), bytes) << encoded;
    }
    const std::vector<std::uint8_t> all_high = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(encode(all_high), "+/+/");
    EXPECT_EQ(decode("+/+/"), all_high);
}

struct Refusal {
    const char* text;
    DecodeError error;
};

const Refusal refusals[] = {
    {"Zg", {Fault::BadLength, 2}},
    {"Zm9vY", {Fault::BadLength, 5}},
    {"Zh==", {Fault::BadLastSymbol, 1}},   // "h" leaves bits an encoder never sets
    {"Zm9=", {Fault::BadLastSymbol, 2}},
    {"Z===", {Fault::BadPadding, 4}},
    {"====", {Fault::BadPadding, 4}},
    {"Zm-v", {Fault::BadSymbol, 2}},      // the URL-safe alphabet is not this one
    {"Zg==Zg==", {Fault::BadSymbol, 2}},  // padding only at the end
    {"Zm9v\n", {Fault::BadSymbol, 4}},
    {"Z*9v\n", {Fault::BadSymbol, 1}},   // the first bad symbol, not the stray last byte
    {"Zm 9v", {Fault::BadSymbol, 2}},
};

TEST(Base64, RefusesNonCanonicalText) {
    for (const Refusal& r : refusals) {
        auto got = decode(r.text);
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error(), r.error) << r.text;
    }
}

}  // namespace
