/*
 * Checks the two Modbus framings, RTU with its CRC and MBAP with its header, and the decoding of
 * replies. Builders are compared with fixed bytes, and the checkers are given both good and
 * damaged frames. A table then pairs replies with the requests they answer and runs them through
 * parse_response. Refusals are mostly compared by message text, so a change of wording breaks
 * these tests.
 */
#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::frame::FrameError;
using mb_core::pdu::PduError;
using mb_core::pdu::Request;
using mb_core::pdu::Response;

TEST(Crc, StandardVectorGoesOutLowByteFirst) {
    // The value 0xCDC5 appears as C5 CD at the end of the frame built below, which is what fixes
    // the byte order on the wire.
    EXPECT_EQ(mb_core::frame::crc16(hvx_test::bytes("01 03 00 00 00 0A")), 0xCDC5);
    // CRC-16/MODBUS check value of the CRC catalogue: the ASCII digits "123456789".
    const std::string digits = "123456789";
    // The span covers the nine characters without the terminating null, which would change the
    // CRC.
    EXPECT_EQ(mb_core::frame::crc16(std::span(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size())),
              0x4B37);
    EXPECT_EQ(mb_core::frame::build_rtu_frame(1, Request{Request::ReadHoldingRegisters{0, 10}}),
              hvx_test::bytes("01 03 00 00 00 0A C5 CD"));
    EXPECT_EQ(mb_core::frame::rtu_frame(1, hvx_test::bytes("03 00 6B 00 03")), hvx_test::bytes("01 03 00 6B 00 03 74 17"));
}

TEST(CheckRtu, SplitsUnitAndPduOrNamesTheFault) {
    auto frame = hvx_test::bytes("01 03 00 6B 00 03 74 17");
    auto ok = mb_core::frame::check_rtu(frame);
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->unit, 1);
    EXPECT_EQ(std::vector(ok->pdu.begin(), ok->pdu.end()), hvx_test::bytes("03 00 6B 00 03"));

    auto short_frame = mb_core::frame::check_rtu(hvx_test::bytes("01 03 00"));
    ASSERT_FALSE(short_frame);
    EXPECT_EQ(short_frame.error().message(), "frame too short");

    // Four bytes with a good CRC: the PDU is the function code alone.
    auto four = mb_core::frame::rtu_frame(7, hvx_test::bytes("03"));
    // Unit, function code and two CRC bytes make four, the shortest length expected to pass; the
    // three bytes above fall below it.
    ASSERT_EQ(four.size(), 4u);
    auto minimal = mb_core::frame::check_rtu(four);
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->pdu.size(), 1u);

    // The first frame again with other CRC bytes: 76 87 is read low byte first as 0x8776, while
    // the computed 0x1774 would have gone out as 74 17.
    auto bad = mb_core::frame::check_rtu(hvx_test::bytes("01 03 00 6B 00 03 76 87"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), (FrameError{FrameError::Crc{0x1774, 0x8776}}));
    EXPECT_EQ(bad.error().message(), "CRC mismatch: computed 0x1774, received 0x8776");
}

TEST(Mbap, BuildsAndChecksTheHeader) {
    const Request read{Request::ReadHoldingRegisters{107, 3}};
    const auto frame = mb_core::frame::build_mbap_frame(0x1234, 17, read);
    // Transaction 12 34, protocol id 00 00, length 00 06, unit 11 (17 in decimal), then five PDU
    // bytes. The length counts the unit and the PDU, 1 + 5 = 6.
    EXPECT_EQ(frame, hvx_test::bytes("12 34 00 00 00 06 11 03 00 6B 00 03"));
    EXPECT_EQ(mb_core::frame::mbap_frame(0x1234, 17, hvx_test::bytes("03 00 6B 00 03")), frame);
    // Write frames grow with their data: 13 + 2n for FC16, 13 + ceil(n / 8) for FC15.
    EXPECT_EQ(mb_core::frame::build_mbap_frame(1, 1, Request{Request::WriteMultipleRegisters{0, {1, 2, 3}}}).size(), 19u);
    // Nine coils need two data bytes and so an eight-byte PDU: seven header bytes make that 15,
    // while the unit and CRC of an RTU frame make it 11.
    EXPECT_EQ(mb_core::frame::build_mbap_frame(1, 1, Request{Request::WriteMultipleCoils{0, std::vector<bool>(9)}}).size(),
              15u);
    EXPECT_EQ(mb_core::frame::build_rtu_frame(1, Request{Request::WriteMultipleCoils{0, std::vector<bool>(9)}}).size(), 11u);

    const auto reply = hvx_test::bytes("12 34 00 00 00 05 11 03 02 00 2A");
    auto ok = mb_core::frame::check_mbap(reply);
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->transaction, 0x1234);
    EXPECT_EQ(ok->unit, 17);
    EXPECT_EQ(std::vector(ok->pdu.begin(), ok->pdu.end()), hvx_test::bytes("03 02 00 2A"));

    // The first row ends before the unit id. The second has a correct length of 3, so only the
    // protocol id can be refused. The third announces five bytes, but only 11 83 02 follow.
    struct {
        const char* hex;
        const char* text;
    } refusals[] = {
        {"12 34 00 00 00 05", "frame too short"},
        {"12 34 00 01 00 03 11 83 02", "MBAP protocol id 1, expected 0"},
        {"12 34 00 00 00 05 11 83 02", "MBAP length 5, but 3 bytes follow"},
    };
    for (const auto& r : refusals) {
        const auto bytes = hvx_test::bytes(r.hex);
        auto got = mb_core::frame::check_mbap(bytes);
        ASSERT_FALSE(got) << r.hex;
        EXPECT_EQ(got.error().message(), r.text);
    }
}

// The size a header announces, and the sizes a peer in step can announce: a unit id and 1 to 253
// PDU bytes. A length field of 0xFFFF must not wrap.
TEST(Mbap, AnnouncedSizeAndItsLimits) {
    // The announced size is the length field plus the six bytes up to its end: 6 + 2 = 8 is the
    // smallest possible, 6 + 0x00FE = 260 the largest. 0xFFFF gives 65541, which 16-bit arithmetic
    // would turn into 5. The unit id is not needed for this, so most headers here stop before it.
    const struct {
        const char* header;
        std::size_t size;
        bool possible;
    } cases[] = {
        {"00 01 00 00 00 00", 6, false},     {"00 01 00 00 00 01", 7, false},
        {"00 01 00 00 00 02", 8, true},      {"00 01 00 00 00 06 11", 12, true},
        {"00 01 00 00 00 FE", 260, true},    {"00 01 00 00 00 FF", 261, false},
        {"00 01 00 00 01 00", 262, false},   {"00 01 00 00 FF FF", 65541, false},
    };
    for (const auto& c : cases) {
        const auto header = hvx_test::bytes(c.header);
        const std::size_t size = mb_core::frame::mbap_announced_size(header);
        EXPECT_EQ(size, c.size) << c.header;
        EXPECT_EQ(mb_core::frame::mbap_size_possible(size), c.possible) << c.header;
    }
    EXPECT_EQ(mb_core::frame::build_mbap_frame(1, 1, Request{Request::ReadHoldingRegisters{0, 1}}).size(),
              mb_core::frame::mbap_announced_size(hvx_test::bytes("00 01 00 00 00 06")))
        << "a built frame is as long as its header says";
}

// Replies checked against their requests.
struct ReplyCase {
    const char* name;
    // Sets what the reply is held against: the function code, the byte count or PDU length, and
    // for writes the echoed address and value or quantity.
    Request request;
    const char* pdu_hex;
    std::optional<Response> response;
    // Null means the row must decode, and then response must hold a value, since the test
    // dereferences it.
    const char* error;  // when it does not decode
};

std::optional<Response> reply(auto alternative) { return Response{alternative}; }
const std::optional<Response> refused;

// The byte count is judged before the length: 03 02 00 2A is also too short, but is reported by
// its byte count. The expected length is function, byte count and data, so two registers give 1 +
// 1 + 4 = 6. An exception sets the top bit of the function code, so 0x83 decodes to function 3 and
// 0x84 is refused as an answer to it. In ten_coils the lowest bit comes first: 05 sets the first
// and third states, and bit 1 of FE is the tenth.
const ReplyCase reply_cases[] = {
    {"two_registers", {Request::ReadHoldingRegisters{0, 2}}, "03 04 00 2A FF FF", reply(Response::Registers{{42, 65535}}),
     nullptr},
    {"byte_count_short", {Request::ReadHoldingRegisters{0, 2}}, "03 02 00 2A", refused, "byte count 2, expected 4"},
    {"data_short", {Request::ReadHoldingRegisters{0, 2}}, "03 04 00 2A FF", refused, "PDU length 5, expected 6"},
    {"data_long", {Request::ReadInputRegisters{0, 1}}, "04 02 00 2A FF", refused, "PDU length 5, expected 4"},
    {"only_function", {Request::ReadInputRegisters{0, 2}}, "04", refused, "PDU length 1, expected 6"},
    {"empty", {Request::ReadInputRegisters{0, 2}}, "", refused, "empty PDU"},
    // Ten coils need two bytes; the six bits after the tenth state are ignored.
    {"ten_coils", {Request::ReadCoils{20, 10}}, "01 02 05 FE",
     reply(Response::Bits{{true, false, true, false, false, false, false, false, false, true}}), nullptr},
    {"discrete_byte_count", {Request::ReadDiscreteInputs{0, 10}}, "02 01 05", refused, "byte count 1, expected 2"},
    {"exception", {Request::ReadHoldingRegisters{0, 2}}, "83 02",
     reply(Response::Exception{3, mb_core::pdu::ExceptionCode::IllegalDataAddress}), nullptr},
    {"exception_non_standard", {Request::ReadHoldingRegisters{0, 2}}, "83 07",
     reply(Response::Exception{3, static_cast<mb_core::pdu::ExceptionCode>(7)}), nullptr},
    {"exception_long", {Request::ReadHoldingRegisters{0, 2}}, "83 02 00", refused, "PDU length 3, expected 2"},
    {"exception_to_another_function", {Request::ReadHoldingRegisters{0, 2}}, "84 02", refused,
     "function code 0x84 in reply, expected 0x03"},
    {"function_mismatch", {Request::ReadHoldingRegisters{0, 2}}, "04 04 00 2A FF FF", refused,
     "function code 0x04 in reply, expected 0x03"},
    {"coil_echo", {Request::WriteSingleCoil{172, true}}, "05 00 AC FF 00", reply(Response::WriteSingleCoil{172, true}),
     nullptr},
    {"coil_echo_other_value", {Request::WriteSingleCoil{172, true}}, "05 00 AC 00 00", refused,
     "reply does not echo the request"},
    {"coil_echo_other_address", {Request::WriteSingleCoil{172, false}}, "05 00 AD 00 00", refused,
     "reply does not echo the request"},
    {"register_echo", {Request::WriteSingleRegister{7, 300}}, "06 00 07 01 2C",
     reply(Response::WriteSingleRegister{7, 300}), nullptr},
    {"register_echo_other_value", {Request::WriteSingleRegister{7, 300}}, "06 00 07 01 2D", refused,
     "reply does not echo the request"},
    {"write_echo_long", {Request::WriteSingleRegister{7, 300}}, "06 00 07 01 2C 00", refused,
     "PDU length 6, expected 5"},
    {"multiple_echo", {Request::WriteMultipleRegisters{1, {1, 2}}}, "10 00 01 00 02", reply(Response::WriteMultiple{1, 2}),
     nullptr},
    {"multiple_echo_other_quantity", {Request::WriteMultipleRegisters{1, {1, 2}}}, "10 00 01 00 03", refused,
     "reply does not echo the request"},
    {"coils_echo", {Request::WriteMultipleCoils{19, std::vector<bool>(10)}}, "0F 00 13 00 0A",
     reply(Response::WriteMultiple{19, 10}), nullptr},
};

class Reply : public testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, DecodesOrExplains) {
    const auto& c = GetParam();
    // The byte vector is a temporary that is gone after this statement, while got is read below,
    // so the result must not refer into it.
    auto got = mb_core::pdu::parse_response(c.request, hvx_test::bytes(c.pdu_hex));
    if (c.error) {
        ASSERT_FALSE(got) << "decoded a reply that should fail";
        EXPECT_EQ(got.error().message(), c.error);
    } else {
        ASSERT_TRUE(got) << got.error().message();
        EXPECT_EQ(*got, *c.response);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Reply, testing::ValuesIn(reply_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyError, ErrorsKeepTheirNumbers) {
    auto got = mb_core::pdu::parse_response(Request{Request::ReadHoldingRegisters{0, 2}}, hvx_test::bytes("03 02 00 2A"));
    ASSERT_FALSE(got);
    // The fields are expected 4, then received 2, the reverse of their order in the message "byte
    // count 2, expected 4".
    EXPECT_EQ(got.error(), (PduError{PduError::ByteCount{4, 2}}));
}

}  // namespace
