/*
 * Checks how the bytes of a Modbus frame are split into labelled fields with byte ranges. A table
 * gives each PDU in hex, the request behind it if it is a reply, and the exact field list
 * expected; one parameterised test feeds the rows through a small helper into parse_frame. Two
 * separate tests call parse_frame themselves, because they need a range other than the whole
 * buffer.
 */
#include <mb_core/explain.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::frame::Field;
using mb_core::pdu::Request;

// Runs parse_frame over the whole byte string and returns the fields it gathered in the context,
// whose list starts empty. The request decides how the bytes are read: with null, 03 00 6B 00 03
// is itself a request with address and quantity, while a read request makes the bytes after 03 a
// byte count and register values.
std::vector<Field> explain(const char* pdu_hex, const Request* request) {
    const auto bytes = hvx_test::bytes(pdu_hex);
    mb_core::frame::ExplainContext ctx{bytes, {}};
    mb_core::frame::parse_frame(ctx, 0, bytes.size(), request);
    return ctx.fields;
}

struct ExplainCase {
    const char* name;
    const char* pdu_hex;
    std::optional<Request> request;  // the request a reply answers
    // Each entry is text, label, begin and end, with the end exclusive: 1, 3 covers bytes 1 and 2
    // of the PDU, where byte 0 is the function code.
    std::vector<Field> fields;
};

// A read reply carries no addresses, so the 107, 108 and 109 in the expected register texts can
// only come from the start address here.
const Request read_107{Request::ReadHoldingRegisters{107, 3}};
const Request coils_20{Request::ReadCoils{20, 3}};

// Words are shown unsigned and signed: 0xFF38 is 65336, and 65336 - 65536 = -200. A "frame ends
// early" mark has an empty range at the point where the bytes ran out, such as 6, 6 after six
// bytes, while leftover bytes get a range that covers them. Bytes after an exception code are
// labelled Truncated, not Extra as after a normal reply.
const ExplainCase explain_cases[] = {
    {"read_request", "03 00 6B 00 03", std::nullopt,
     {{"0x03 Read holding registers", "Function", 0, 1},
      {"107 (0x006B)", "Start address", 1, 3},
      {"3 (0x0003)", "Quantity", 3, 5}}},
    {"read_reply", "03 06 02 2B 00 00 00 64", read_107,
     {{"0x03 Read holding registers", "Function", 0, 1},
      {"6", "Byte count", 1, 2},
      {"107: 0x022B = 555 / 555", "Register", 2, 4},
      {"108: 0x0000 = 0 / 0", "Register", 4, 6},
      {"109: 0x0064 = 100 / 100", "Register", 6, 8}}},
    {"signed_word", "04 02 FF 38", Request{Request::ReadInputRegisters{0, 1}},
     {{"0x04 Read input registers", "Function", 0, 1},
      {"2", "Byte count", 1, 2},
      {"0: 0xFF38 = 65336 / -200", "Register", 2, 4}}},
    {"reply_ends_early", "03 06 02 2B 00 00", read_107,
     {{"0x03 Read holding registers", "Function", 0, 1},
      {"6", "Byte count", 1, 2},
      {"107: 0x022B = 555 / 555", "Register", 2, 4},
      {"108: 0x0000 = 0 / 0", "Register", 4, 6},
      {"frame ends early", "Truncated", 6, 6}}},
    {"reply_extra", "03 02 00 01 AA BB", read_107,
     {{"0x03 Read holding registers", "Function", 0, 1},
      {"2", "Byte count", 1, 2},
      {"107: 0x0001 = 1 / 1", "Register", 2, 4},
      {"2 unexpected bytes", "Extra", 4, 6}}},
    {"reply_without_byte_count", "03", read_107,
     {{"0x03 Read holding registers", "Function", 0, 1}, {"frame ends early", "Truncated", 1, 1}}},
    {"exception", "83 02", read_107,
     {{"0x83 exception to Read holding registers", "Function", 0, 1},
      {"0x02 Illegal data address", "Exception code", 1, 2}}},
    {"exception_non_standard", "83 07", read_107,
     {{"0x83 exception to Read holding registers", "Function", 0, 1},
      {"0x07 Non-standard exception", "Exception code", 1, 2}}},
    {"exception_long", "83 02 00 00", read_107,
     {{"0x83 exception to Read holding registers", "Function", 0, 1},
      {"0x02 Illegal data address", "Exception code", 1, 2},
      {"2 unexpected bytes", "Truncated", 2, 4}}},
    {"exception_without_code", "83", read_107,
     {{"0x83 exception to Read holding registers", "Function", 0, 1}, {"frame ends early", "Truncated", 1, 1}}},
    {"coil_bits", "01 01 05", coils_20,
     {{"0x01 Read coils", "Function", 0, 1},
      {"1", "Byte count", 1, 2},
      {"20..27: 00000101 (LSB first)", "Bits", 2, 3}}},
    {"coil_on", "05 00 AC FF 00", std::nullopt,
     {{"0x05 Write single coil", "Function", 0, 1},
      {"172 (0x00AC)", "Address", 1, 3},
      {"FF00 (ON)", "Value", 3, 5}}},
    {"coil_invalid", "05 00 AC 12 34", std::nullopt,
     {{"0x05 Write single coil", "Function", 0, 1},
      {"172 (0x00AC)", "Address", 1, 3},
      {"1234 (invalid)", "Value", 3, 5}}},
    {"single_register_extra", "06 00 07 01 2C 99", std::nullopt,
     {{"0x06 Write single register", "Function", 0, 1},
      {"7 (0x0007)", "Address", 1, 3},
      {"300 (0x012C)", "Value", 3, 5},
      {"1 unexpected bytes", "Extra", 5, 6}}},
    // A 16-bit field cut in half: its byte is marked and the explanation stops there.
    {"read_request_cut", "03 00 6B 00", std::nullopt,
     {{"0x03 Read holding registers", "Function", 0, 1},
      {"107 (0x006B)", "Start address", 1, 3},
      {"1 unexpected bytes", "Truncated", 3, 4}}},
    {"read_request_missing_quantity", "03 00 6B", std::nullopt,
     {{"0x03 Read holding registers", "Function", 0, 1},
      {"107 (0x006B)", "Start address", 1, 3},
      {"frame ends early", "Truncated", 3, 3}}},
    {"write_registers_request", "10 00 01 00 02 04 00 0A 01 02", std::nullopt,
     {{"0x10 Write multiple registers", "Function", 0, 1},
      {"1 (0x0001)", "Start address", 1, 3},
      {"2 (0x0002)", "Quantity", 3, 5},
      {"4", "Byte count", 5, 6},
      {"1: 0x000A = 10 / 10", "Value", 6, 8},
      {"2: 0x0102 = 258 / 258", "Value", 8, 10}}},
    // Data short of its byte count gets no early-end mark; the odd byte after the last word is extra.
    {"write_registers_odd_byte", "10 00 01 00 02 04 00 0A 01", std::nullopt,
     {{"0x10 Write multiple registers", "Function", 0, 1},
      {"1 (0x0001)", "Start address", 1, 3},
      {"2 (0x0002)", "Quantity", 3, 5},
      {"4", "Byte count", 5, 6},
      {"1: 0x000A = 10 / 10", "Value", 6, 8},
      {"1 unexpected bytes", "Extra", 8, 9}}},
    {"write_coils_request", "0F 00 13 00 0A 02 05 00", std::nullopt,
     {{"0x0F Write multiple coils", "Function", 0, 1},
      {"19 (0x0013)", "Start address", 1, 3},
      {"10 (0x000A)", "Quantity", 3, 5},
      {"2", "Byte count", 5, 6},
      {"19..26: 00000101 (LSB first)", "Coils", 6, 7},
      {"27..34: 00000000 (LSB first)", "Coils", 7, 8}}},
    {"write_coils_without_byte_count", "0F 00 13 00 0A", std::nullopt,
     {{"0x0F Write multiple coils", "Function", 0, 1},
      {"19 (0x0013)", "Start address", 1, 3},
      {"10 (0x000A)", "Quantity", 3, 5},
      {"frame ends early", "Truncated", 5, 5}}},
    {"write_registers_echo", "10 00 01 00 02", Request{Request::WriteMultipleRegisters{1, {1, 2}}},
     {{"0x10 Write multiple registers", "Function", 0, 1},
      {"1 (0x0001)", "Start address", 1, 3},
      {"2 (0x0002)", "Quantity", 3, 5}}},
    {"unknown_function", "2B 0E 01 00", std::nullopt,
     {{"0x2B Unknown function", "Function", 0, 1}, {"3 bytes", "Data", 1, 4}}},
    {"read_write_multiple", "17 00", std::nullopt,
     {{"0x17 Read/write multiple registers", "Function", 0, 1}, {"1 bytes", "Data", 1, 2}}},
    {"empty", "", std::nullopt, {{"frame ends early", "Truncated", 0, 0}}},
};

class Explain : public testing::TestWithParam<ExplainCase> {};

// The request pointer refers into the row itself, which outlives the call; rows without a request
// pass null. Comparing whole vectors also catches a missing, added or reordered field.
TEST_P(Explain, FieldsCoverTheirBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(explain(c.pdu_hex, c.request ? &*c.request : nullptr), c.fields);
}

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(Frames, Explain, testing::ValuesIn(explain_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExplainOffsets, OffsetsAreIntoTheWholeFrame) {
    // An RTU frame: unit first, CRC last; the PDU lies between.
    const auto frame = hvx_test::bytes("01 03 00 6B 00 03 74 17");
    mb_core::frame::ExplainContext ctx{frame, {}};
    // The range skips the unit at offset 0 and stops before the two CRC bytes: the frame has 8
    // bytes, so the PDU runs from 1 up to 6.
    mb_core::frame::parse_frame(ctx, 1, frame.size() - 2, nullptr);
    ASSERT_EQ(ctx.fields.size(), 3u);
    // In the bare PDU this field is 1, 3; the unit byte in front moves it to 2, 4, and the
    // quantity then ends at 6, where the CRC starts.
    EXPECT_EQ(ctx.fields[1], (Field{"107 (0x006B)", "Start address", 2, 4}));
    EXPECT_EQ(ctx.fields[2].end, 6u);
}

TEST(ExplainOffsets, EndPastTheFrameIsCut) {
    const auto frame = hvx_test::bytes("06 00 07");
    mb_core::frame::ExplainContext ctx{frame, {}};
    // Three bytes with a requested end of 100: the end has to be cut to 3, or fields would point
    // beyond the buffer.
    mb_core::frame::parse_frame(ctx, 0, 100, nullptr);
    for (const auto& f : ctx.fields) EXPECT_LE(f.end, frame.size()) << f.label;
    EXPECT_EQ(ctx.fields.back(), (Field{"frame ends early", "Truncated", 3, 3}));
}

}  // namespace
