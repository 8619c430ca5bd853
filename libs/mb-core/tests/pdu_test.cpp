/*
 * Checks Modbus request PDUs in both directions, along with the limits on them and the helpers for
 * bits, words and exception codes. One table pairs requests with their bytes and labels and is run
 * through encoding, size, parsing and labelling. A second table holds byte strings that parsing
 * must refuse, with both the error value and its text. Single tests cover what the tables leave
 * out: buffers that already hold data, empty writes, and building a register write from a list of
 * values.
 */
#include <mb_core/pdu.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::pdu::PduError;
using mb_core::pdu::Request;
using mb_core::pdu::Response;

// encode_request appends to its buffer, so the bytes of one request alone need an empty vector to
// start from.
std::vector<std::uint8_t> encoded(const Request& r) {
    std::vector<std::uint8_t> out;
    mb_core::pdu::encode_request(r, out);
    return out;
}

// Request PDUs both ways: encoding a request gives the bytes, parsing the bytes gives it back.
struct EncodingCase {
    const char* name;
    Request request;
    // Hex text that starts with the function code; there is no unit address or checksum around it.
    const char* pdu_hex;
    // Short text with the address range inclusive at both ends and the count in brackets.
    const char* label;
};

// Addresses and quantities are two bytes, high byte first: 00 14 00 0A is start 20, quantity 10,
// and the label ends at 20 + 10 - 1 = 29. read_to_the_top is the last start that fits 125
// registers, since 65411 + 125 - 1 = 65535. Writes of several values carry a byte count before the
// data: two bytes per register, or one per eight coils rounded up. In nine_coils_high_bit, coil 7
// sets 0x80 in the first byte and coil 8 sets 0x01 in the second.
const EncodingCase encoding_cases[] = {
    {"read_coils", {Request::ReadCoils{20, 10}}, "01 00 14 00 0A", "Read CO 20..29 (10)"},
    {"read_discrete", {Request::ReadDiscreteInputs{0, 2000}}, "02 00 00 07 D0", "Read DI 0..1999 (2000)"},
    {"read_holding", {Request::ReadHoldingRegisters{100, 10}}, "03 00 64 00 0A", "Read HR 100..109 (10)"},
    {"read_one_at_zero", {Request::ReadHoldingRegisters{0, 1}}, "03 00 00 00 01", "Read HR 0..0 (1)"},
    {"read_to_the_top", {Request::ReadInputRegisters{65411, 125}}, "04 FF 83 00 7D", "Read IR 65411..65535 (125)"},
    {"coil_on", {Request::WriteSingleCoil{172, true}}, "05 00 AC FF 00", "Write CO 172 = ON"},
    {"coil_off", {Request::WriteSingleCoil{172, false}}, "05 00 AC 00 00", "Write CO 172 = OFF"},
    {"single_register", {Request::WriteSingleRegister{7, 300}}, "06 00 07 01 2C", "Write HR 7 = 300 (0x012C)"},
    // States 1, 0, 1 and seven 0s: least significant bit first, the high bits of the last byte 0.
    {"ten_coils",
     {Request::WriteMultipleCoils{19, {true, false, true, false, false, false, false, false, false, false}}},
     "0F 00 13 00 0A 02 05 00", "Write CO\u00D7N 19..28 (10)"},
    {"nine_coils_high_bit",
     {Request::WriteMultipleCoils{0, {false, false, false, false, false, false, false, true, true}}},
     "0F 00 00 00 09 02 80 01", "Write CO\u00D7N 0..8 (9)"},
    {"registers", {Request::WriteMultipleRegisters{1, {0x000A, 0x0102}}}, "10 00 01 00 02 04 00 0A 01 02",
     "Write HR\u00D7N 1..2 (2)"},
};

class Encoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, EncodesParsesAndLabels) {
    const auto& c = GetParam();
    EXPECT_EQ(encoded(c.request), hvx_test::bytes(c.pdu_hex));
    // The size is computed apart from the encoding, so the two could drift; this holds them to the
    // same number.
    EXPECT_EQ(mb_core::pdu::encoded_size(c.request), hvx_test::bytes(c.pdu_hex).size());
    auto parsed = mb_core::pdu::parse_request(hvx_test::bytes(c.pdu_hex));
    ASSERT_TRUE(parsed) << parsed.error().message();
    EXPECT_EQ(*parsed, c.request);
    EXPECT_EQ(mb_core::pdu::short_label(c.request), c.label);
}

INSTANTIATE_TEST_SUITE_P(Pdu, Encoding, testing::ValuesIn(encoding_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The byte 0x11 must survive in front, so a caller can put its own leading bytes in the buffer
// before encoding.
TEST(RequestBuffer, AppendsAfterWhatTheBufferHolds) {
    std::vector<std::uint8_t> out{0x11};
    mb_core::pdu::encode_request(Request{Request::ReadHoldingRegisters{0, 10}}, out);
    EXPECT_EQ(out, hvx_test::bytes("11 03 00 00 00 0A"));
}

TEST(RequestBuffer, EmptyWriteEncodesAndLabelsWithoutWrapping) {
    const Request empty{Request::WriteMultipleRegisters{0, {}}};
    EXPECT_EQ(encoded(empty), hvx_test::bytes("10 00 00 00 00 00"));
    EXPECT_EQ(mb_core::pdu::encoded_size(empty), 6u);
    EXPECT_EQ(mb_core::pdu::short_label(empty), "Write HR\u00D7N 0..0 (0)");
}

// Request PDUs a server refuses, with the text the frame log shows.
struct RefusalCase {
    const char* name;
    const char* pdu_hex;
    // In Length and ByteCount the expected number comes first and the received one second;
    // Quantity holds the upper limit and then the received quantity.
    PduError error;
    const char* text;
};

// When several limits are broken, the order of the checks decides which is named. In registers_124
// the byte count 0xF8 fits 124 registers but no data follows, so the length is reported (6 + 248 =
// 254) and not the quantity. In read_overrun, 65412 + 125 - 1 = 65536 lies one past the last
// address. The code 0x83 is function 3 with the exception bit set and is refused like any other
// unsupported code.
const RefusalCase refusal_cases[] = {
    {"empty", "", {PduError::Empty{}}, "empty PDU"},
    {"unsupported", "2B 0E 01 00", {PduError::Unsupported{0x2B}}, "unsupported function code 0x2B"},
    {"exception_bit_is_unsupported", "83 00 00 00 01", {PduError::Unsupported{0x83}}, "unsupported function code 0x83"},
    {"short", "03 00 00 00", {PduError::Length{5, 4}}, "PDU length 4, expected 5"},
    {"read_too_long", "03 00 00 00 01 00", {PduError::Length{5, 6}}, "PDU length 6, expected 5"},
    {"read_quantity_zero", "01 00 00 00 00", {PduError::Quantity{2000, 0}}, "quantity 0 outside 1..=2000"},
    {"read_quantity_2001", "02 00 00 07 D1", {PduError::Quantity{2000, 2001}}, "quantity 2001 outside 1..=2000"},
    {"read_quantity_126", "04 00 00 00 7E", {PduError::Quantity{125, 126}}, "quantity 126 outside 1..=125"},
    {"read_overrun", "03 FF 84 00 7D", {PduError::Overrun{65412, 125}}, "address 65412 + quantity 125 runs past 65535"},
    {"coil_value", "05 00 01 00 FF", {PduError::CoilValue{0x00FF}}, "coil value 0x00FF is neither FF00 nor 0000"},
    {"single_register_long", "06 00 01 00 02 03", {PduError::Length{5, 6}}, "PDU length 6, expected 5"},
    {"multiple_without_count", "10 00 00 00 02", {PduError::Length{6, 5}}, "PDU length 5, expected 6"},
    {"registers_byte_count", "10 00 00 00 02 03 00 01 02", {PduError::ByteCount{4, 3}}, "byte count 3, expected 4"},
    {"registers_short_data", "10 00 00 00 02 04 00 01 02", {PduError::Length{10, 9}}, "PDU length 9, expected 10"},
    {"registers_zero", "10 00 00 00 00 00", {PduError::Quantity{123, 0}}, "quantity 0 outside 1..=123"},
    {"registers_124", "10 00 00 00 7C F8", {PduError::Length{254, 6}}, "PDU length 6, expected 254"},
    {"registers_overrun", "10 FF FF 00 02 04 00 01 00 02", {PduError::Overrun{65535, 2}},
     "address 65535 + quantity 2 runs past 65535"},
    {"coils_byte_count", "0F 00 00 00 0A 01 05", {PduError::ByteCount{2, 1}}, "byte count 1, expected 2"},
    {"coils_zero", "0F 00 00 00 00 00", {PduError::Quantity{1968, 0}}, "quantity 0 outside 1..=1968"},
    {"coils_overrun", "0F FF FF 00 02 01 03", {PduError::Overrun{65535, 2}},
     "address 65535 + quantity 2 runs past 65535"},
};

class RequestRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RequestRefusal, NamesTheBrokenLimit) {
    const auto& c = GetParam();
    auto parsed = mb_core::pdu::parse_request(hvx_test::bytes(c.pdu_hex));
    ASSERT_FALSE(parsed) << "parsed a request that should fail";
    // The value and the text are both checked, so a wrong number in the error shows up even if the
    // message reads well.
    EXPECT_EQ(parsed.error(), c.error);
    EXPECT_EQ(parsed.error().message(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Pdu, RequestRefusal, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequestLimits, TooManyCoils) {
    std::vector<std::uint8_t> pdu = hvx_test::bytes("0F 00 00 07 B1 F7");  // 1969 coils in 247 bytes
    // Fills in the data up to the announced 247 bytes after the 6 header bytes. Without it the PDU
    // would be refused for its length before the quantity is looked at.
    pdu.resize(6 + 247, 0xFF);
    auto parsed = mb_core::pdu::parse_request(pdu);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message(), "quantity 1969 outside 1..=1968");
}

// A single coil write has no quantity that could run past the end, so the top address 65535 is
// accepted.
TEST(RequestLimits, CoilWriteIgnoresTheAddressRange) {
    EXPECT_TRUE(mb_core::pdu::parse_request(hvx_test::bytes("05 FF FF FF 00")));
}

TEST(WriteRegistersRequest, ChecksCountAndRange) {
    // 123 registers is the most one write may carry, and from 65411 they end at 65533, inside the
    // range.
    auto ok = mb_core::pdu::write_registers_request(65411, std::vector<std::uint16_t>(123, 7));
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->count(), 123u);

    auto many = mb_core::pdu::write_registers_request(0, std::vector<std::uint16_t>(124, 0));
    ASSERT_FALSE(many);
    EXPECT_EQ(many.error().message(), "quantity 124 outside 1..=123");
    // An empty list is refused here with the same error as a parsed quantity of 0, although
    // encode_request itself would encode it.
    auto none = mb_core::pdu::write_registers_request(0, {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), (PduError{PduError::Quantity{123, 0}}));
    // Ten registers from 65530 would end at 65539, past the last address.
    auto past = mb_core::pdu::write_registers_request(65530, std::vector<std::uint16_t>(10, 0));
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message(), "address 65530 + quantity 10 runs past 65535");
}

// The byte 05 is 00000101 in binary, so the first and third states are on. Of the second byte only
// two bits are used, because the count stops at 10.
TEST(Bits, UnpackLeastSignificantFirstAndStopAtTheCount) {
    EXPECT_EQ(mb_core::pdu::unpack_bits(hvx_test::bytes("05 FF"), 10),
              (std::vector<bool>{true, false, true, false, false, false, false, false, true, true}));
    // Past the bytes given, states read as off rather than from beyond the buffer.
    EXPECT_EQ(mb_core::pdu::unpack_bits(hvx_test::bytes("01"), 10), std::vector<bool>({true, false, false, false,
                                                                                       false, false, false, false,
                                                                                       false, false}));
    // Words are built high byte first, and the odd byte 07 at the end is dropped because it has no
    // partner.
    EXPECT_EQ(mb_core::pdu::be_words(hvx_test::bytes("01 02 FF FE 07")), (std::vector<std::uint16_t>{0x0102, 0xFFFE}));
}

TEST(Exceptions, NamesAndNonStandardCodes) {
    using mb_core::pdu::ExceptionCode;
    EXPECT_EQ(mb_core::pdu::exception_name(ExceptionCode::IllegalDataAddress), "Illegal data address");
    EXPECT_EQ(mb_core::pdu::exception_name(ExceptionCode::GatewayTargetFailed), "Gateway target failed to respond");
    // The values 7 and 9 are gaps inside the standard range, so a plain check for 1 to 11 would
    // not do. The others lie outside it, up to the largest value of a byte. Unknown codes still
    // get a name to show.
    for (int c : {0, 7, 9, 12, 255}) {
        EXPECT_FALSE(mb_core::pdu::is_standard(static_cast<ExceptionCode>(c))) << c;
        EXPECT_EQ(mb_core::pdu::exception_name(static_cast<ExceptionCode>(c)), "Non-standard exception") << c;
    }
    for (int c : {1, 2, 3, 4, 5, 6, 8, 10, 11}) EXPECT_TRUE(mb_core::pdu::is_standard(static_cast<ExceptionCode>(c)));
}

}  // namespace
