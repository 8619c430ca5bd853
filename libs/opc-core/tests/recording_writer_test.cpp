/*
 * Checks the two forms in which recorded data is written: chunks as pcapng Enhanced Packet Blocks
 * and sampled values as CSV lines. The packet tests compare whole blocks or fixed offsets, so a
 * change to the field order, padding or flags shows up as a byte difference. The row tests run a
 * table through write_values_row, and a last test checks how values_row builds such a row from a
 * DataValue.
 */
#include <opc_core/recording/writer.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::recording::writer;

// The captured length is 34: a 24-byte header of version, flags, two zero bytes and five 32-bit
// numbers, then the 10 chunk bytes. Two bytes of padding follow. With 28 bytes in front and the
// repeated length at the end, the block takes 28 + 34 + 2 + 4 = 68. Both lengths inside the block
// leave the padding out.
TEST(ChunkPacket, IsAnEnhancedPacketBlockWithTheChunkHeader) {
    CaptureRecord record;
    record.chunk = hvx_test::bytes("4d 53 47 46 0a 00 00 00 aa bb");  // 10 bytes
    record.flags = 1;
    record.first_number = 0x11223344;
    record.optional_number = 5;
    record.second_number = 6;
    record.request_id = 0x0708;
    record.optional_wide_number = 0xFFFFFFFFu;  // fits 32 bits: counts

    // The 64-bit timestamp is split into two words with the upper one first, each little-endian.
    const auto got = write_chunk_packet(record, 0x0000000112345678ull);
    EXPECT_EQ(got, hvx_test::bytes("06000000 44000000 00000000"  // type 6, total length 68, interface 0
                                   "01000000 78563412"           // timestamp upper, lower
                                   "22000000 22000000"           // captured and original length 34
                                   "01 07 0000"                  // version 1, flags 1 + 2 + 4
                                   "44332211 05000000 06000000 08070000 ffffffff"
                                   "4d 53 47 46 0a 00 00 00 aa bb"
                                   "0000"                        // padding to 4 bytes
                                   "44000000"));
}

TEST(ChunkPacket, LeavesOutNumbersThatAreAbsentOrTooWide) {
    CaptureRecord record;
    record.chunk = hvx_test::bytes("01 02 03 04");
    record.request_id = 3;
    record.optional_wide_number = 0x100000000ull;  // beyond 32 bits: written as 0, flag not set

    // The data is 24 + 4 = 28 bytes, already a multiple of 4, so no padding is added and the block
    // ends at 60.
    const auto got = write_chunk_packet(record, 0);
    ASSERT_EQ(got.size(), 12u + 20u + 28u);
    EXPECT_EQ(got[28], 1);  // version
    EXPECT_EQ(got[29], 0);  // no flag
    // Absent numbers keep their four-byte slots as zeros, so the offsets never shift; the request
    // id stays in the fourth slot. Only the flags byte tells an absent number from a real zero.
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 32, got.begin() + 52),
              hvx_test::bytes("00000000 00000000 00000000 03000000 00000000"));
}

struct RowCase {
    const char* name;
    ValuesRow row;
    const char* line;
};

// The row time is in milliseconds since 1970, while the last two fields are in 100 ns ticks since
// 1601. 1709294400000 ms plus the 11644473600 s between the epochs is 133537680000000000 ticks, so
// both print as the same moment. A fraction finer than a millisecond prints seven digits, and a
// tick count of 0 prints as empty.
const RowCase row_cases[] = {
    {"epoch_without_status_or_timestamps", {0, "ns=2;s=a", "1.5", 0, std::nullopt, std::nullopt},
     "1970-01-01T00:00:00.000Z,ns=2;s=a,1.5,Good,,\n"},
    {"comma_in_node", {0, "a,b", "x", 0, std::nullopt, std::nullopt}, "1970-01-01T00:00:00.000Z,\"a,b\",x,Good,,\n"},
    {"quote_in_value", {0, "n", "say \"hi\"", 0, std::nullopt, std::nullopt},
     "1970-01-01T00:00:00.000Z,n,\"say \"\"hi\"\"\",Good,,\n"},
    {"line_breaks_in_value", {0, "n", "a\r\nb", 0, std::nullopt, std::nullopt},
     "1970-01-01T00:00:00.000Z,n,\"a\r\nb\",Good,,\n"},
    {"status_and_timestamps", {1709294400000, "n", "", 0x80340000, 133537680000000000, 133537680001234567},
     "2024-03-01T12:00:00.000Z,n,,Bad_NodeIdUnknown,2024-03-01T12:00:00.000Z,2024-03-01T12:00:00.1234567Z\n"},
    // A time before 1601 has no text, and one far beyond the ticks' range saturates: neither fails.
    {"time_out_of_range", {-11644473600001, "n", "v", 0, 0, std::nullopt}, ",n,v,Good,,\n"},
    {"time_saturating", {INT64_MAX, "n", "v", 0, std::nullopt, std::nullopt}, ",n,v,Good,,\n"},
    // A server's texts never become formulas in a spreadsheet; numbers stay numbers.
    {"formula_in_value", {0, "n", "=1+2", 0, std::nullopt, std::nullopt}, "1970-01-01T00:00:00.000Z,n,'=1+2,Good,,\n"},
    {"formula_in_node", {0, "@SUM(A1)", "+cmd|' /C calc'!A0", 0, std::nullopt, std::nullopt},
     "1970-01-01T00:00:00.000Z,'@SUM(A1),'+cmd|' /C calc'!A0,Good,,\n"},
    {"quoted_formula", {0, "n", "=HYPERLINK(\"x\",\"y\")", 0, std::nullopt, std::nullopt},
     "1970-01-01T00:00:00.000Z,n,\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",Good,,\n"},
    {"negative_number", {0, "n", "-2.5", 0, std::nullopt, std::nullopt}, "1970-01-01T00:00:00.000Z,n,-2.5,Good,,\n"},
    {"minus_text", {0, "n", "-2+3", 0, std::nullopt, std::nullopt}, "1970-01-01T00:00:00.000Z,n,'-2+3,Good,,\n"},
};

// Runs once per row of the table. A field is quoted when it holds a comma, a quote or a line
// break, with inner quotes doubled. The apostrophe put before a formula goes inside those quotes,
// so it becomes the first character of the field.
class ValuesLine : public testing::TestWithParam<RowCase> {};

TEST_P(ValuesLine, IsOneCsvLine) {
    // The text already in `out` shows that the function appends and does not clear what the caller
    // has collected.
    std::string out = "kept,";
    write_values_row(GetParam().row, out);
    EXPECT_EQ(out, std::string("kept,") + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Rows, ValuesLine, testing::ValuesIn(row_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the server timestamp is set, so it must land in the last field and leave the source
// timestamp before it empty. An empty DataValue still gives a row: its text is empty and its
// status is 0, which is written as Good.
TEST(ValuesRow, TakesTheValueTextStatusAndTimestampsOfADataValue) {
    DataValue sample;
    sample.value = Value{Variant{2.5}};
    sample.status = 0x80000000;
    sample.server_timestamp = 133537680000000000;
    EXPECT_EQ(values_row(7, "n", sample), (ValuesRow{7, "n", "2.5", 0x80000000, std::nullopt, 133537680000000000}));
    EXPECT_EQ(values_row(7, "n", DataValue{}), (ValuesRow{7, "n", "", 0, std::nullopt, std::nullopt}));
}

}  // namespace
