// Decoders of outside bytes hold up on every prefix of a good input and on random bytes: they
// return a value or an error, and every explained field stays inside the frame.
#include <mb_core/decoder.hpp>
#include <mb_core/explain.hpp>
#include <mb_core/frame.hpp>
#include <mb_core/map.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <random>

namespace {

using mb_core::pdu::Request;

const Request requests[] = {
    Request{Request::ReadCoils{20, 10}},
    Request{Request::ReadHoldingRegisters{107, 3}},
    Request{Request::WriteSingleCoil{172, true}},
    Request{Request::WriteSingleRegister{7, 300}},
    Request{Request::WriteMultipleCoils{19, std::vector<bool>(10, true)}},
    Request{Request::WriteMultipleRegisters{1, {1, 2, 3}}},
};

// Runs every byte decoder on `bytes` and checks what must hold whatever they are.
void decode_everything(std::span<const std::uint8_t> bytes) {
    (void)mb_core::pdu::parse_request(bytes);
    for (const auto& r : requests) (void)mb_core::pdu::parse_response(r, bytes);
    (void)mb_core::frame::check_rtu(bytes);
    (void)mb_core::frame::check_mbap(bytes);
    for (const Request* r : {static_cast<const Request*>(nullptr), &requests[1], &requests[0], &requests[5]}) {
        mb_core::frame::ExplainContext ctx{bytes, {}};
        mb_core::frame::parse_frame(ctx, bytes.empty() ? 0 : 1, bytes.size() < 2 ? bytes.size() : bytes.size() - 2, r);
        ASSERT_FALSE(ctx.fields.empty());
        for (const auto& f : ctx.fields) {
            ASSERT_LE(f.start, f.end) << f.label;
            ASSERT_LE(f.end, bytes.size()) << f.label;
        }
    }
}

TEST(Property, EveryPrefixOfGoodFramesDecodesOrFails) {
    for (const auto& r : requests) {
        std::vector<std::uint8_t> pdu;
        mb_core::pdu::encode_request(r, pdu);
        const auto rtu = mb_core::frame::build_rtu_frame(5, r);
        const auto mbap = mb_core::frame::build_mbap_frame(9, 5, r);
        const std::vector<std::uint8_t>* wholes[] = {&pdu, &rtu, &mbap};
        for (const auto* whole : wholes) {
            for (std::size_t len = 0; len <= whole->size(); ++len) {
                const std::span<const std::uint8_t> prefix(whole->data(), len);
                decode_everything(prefix);
                if (len == whole->size()) continue;
                if (whole == &mbap) {
                    EXPECT_FALSE(mb_core::frame::check_mbap(prefix)) << len;
                }
                if (whole == &pdu) {
                    EXPECT_FALSE(mb_core::pdu::parse_request(prefix)) << len;
                }
            }
        }
        EXPECT_EQ(mb_core::pdu::parse_request(pdu), r);
        EXPECT_TRUE(mb_core::frame::check_rtu(rtu));
        EXPECT_TRUE(mb_core::frame::check_mbap(mbap));
    }
}

TEST(Property, RandomBytesNeverBreakTheDecoders) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes(rng() % 300);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        // Real-looking heads reach deeper paths than pure noise.
        if (!bytes.empty() && round % 2) bytes[0] = static_cast<std::uint8_t>(std::array{1, 2, 3, 4, 5, 6, 15, 16, 0x83}[rng() % 9]);
        decode_everything(bytes);
        const std::string text(bytes.begin(), bytes.end());
        (void)mb_core::decoder::parse_hex(text);
        (void)mb_core::Map::from_json(text);
    }
}

TEST(Property, EveryPrefixOfAMapDocumentFailsUntilItsClosingBrace) {
    mb_core::Map m;
    m.title = "T\u00E9st";
    mb_core::Register r;
    r.name = "a";
    r.enum_labels = {{1, "one"}};
    r.accepts = std::pair{0.0, 1.5};
    r.invalid_when = mb_core::BitRef{2, 3};
    m.registers = {r, r};
    const auto text = m.to_json();
    ASSERT_TRUE(text);
    for (std::size_t len = 0; len <= text->size(); ++len) {
        auto got = mb_core::Map::from_json(std::string_view(*text).substr(0, len));
        EXPECT_EQ(got.has_value(), len >= text->size() - 1) << len;  // only the final line feed may go
        auto hex = mb_core::decoder::parse_hex(std::string_view(*text).substr(0, len));
        EXPECT_FALSE(hex && len > 0) << len;  // a map is not hex text
    }
}

}  // namespace
