// The frame logic behind the offline decoder and the traffic views: framing detection, the field
// breakdown on byte fixtures, the frame texts as tables, and register blobs against a map.
#include <mb_ui/plugin/commands.hpp>
#include <mb_ui/decoder/blob.hpp>
#include <mb_ui/traffic/fields.hpp>
#include <mb_ui/traffic/frame_texts.hpp>
#include <mb_ui/views/serial_adapter.hpp>
#include <mb_ui/views/view_utils.hpp>

#include <mb_core/frame.hpp>

#include <hvx_test/support.hpp>

#include <fmt/format.h>
#include <mb_ui_testing/registers.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using mb_core::Notation;
using mb_core::RegisterKind;
namespace traffic = mb_ui::traffic;
namespace dec = mb_ui::decoder;
using traffic::FieldRow;
using traffic::RowCheck;
using traffic::RowGroup;
using traffic::RowSeverity;

}  // namespace

namespace mb_ui::traffic {
// GoogleTest finds this printer by argument-dependent lookup, so it has to be in the namespace of
// FieldRow and not in the unnamed one. The three enums are printed as bare digits, in the order
// check, severity, group.
void PrintTo(const FieldRow& r, std::ostream* os) {
    *os << '{' << r.label << " | " << r.address << " | " << r.value << " | " << r.start << '-' << r.end << " | "
        << int(r.check) << int(r.severity) << int(r.group) << '}';
}
}  // namespace mb_ui::traffic

namespace {

// Puts the unit in front and the CRC behind, so fixtures list only the function code and its data.
// Unit 0x11 with 03 00 6B 00 03 becomes the frame 11 03 00 6B 00 03 76 87.
Bytes rtu(std::uint8_t unit, Bytes pdu) { return mb_core::frame::rtu_frame(unit, pdu); }

// The defaults stand for a frame seen alone: no map to name registers and no request to pair it
// with. With no request, a frame is laid out as a request, so tests of read replies have to pass
// one.
std::vector<FieldRow> rows_of(const Bytes& frame, bool tcp, Notation n = Notation::ZeroBased,
                              const mb_core::Map* map = nullptr, const mb_core::pdu::Request* request = nullptr) {
    return traffic::fields::breakdown(frame, tcp, request, map, n);
}

using mb_ui_test::reg;

TEST(FrameDetection, RtuByCrcFirstThenMbap) {
    // A correct RTU frame whose CRC is 0x8776, sent low byte first. The variants below change one
    // thing each: the last CRC byte, or the order of the two.
    const Bytes good = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87};
    Bytes wrong_crc = good;
    wrong_crc.back() = 0x88;
    const Bytes mbap = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    Bytes mbap_long = mbap;
    mbap_long[5] = 0x07;
    Bytes three = rtu(1, {0x03});
    three.erase(three.begin());  // 3 bytes ending in the CRC of the first one
    // Unit, function code and CRC make four bytes, a frame without any data that is still
    // detected.
    const auto crc_of_two = mb_core::frame::rtu_frame(0x01, Bytes{0x83});
    Bytes swapped = good;
    std::swap(swapped[6], swapped[7]);
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(good), "mb-rtu");
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(crc_of_two), "mb-rtu");
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(wrong_crc), std::nullopt);
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(swapped), std::nullopt);
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(mbap), "mb-tcp");
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(mbap_long), std::nullopt);
    // The length field is consistent here: it says 1 and one byte follows. That byte is the unit,
    // so there is no function code and the frame is not taken as Modbus TCP.
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01}), std::nullopt);
    // Three bytes cannot hold a unit, a function code and a CRC, let alone an MBAP header.
    EXPECT_EQ(mb_ui::plugin::ops::detect_framing(Bytes{0x01, 0x81, 0x90}), std::nullopt);
}

TEST(FieldBreakdown, AValidRtuRequestInEveryRowAndItsCrc) {
    const Bytes frame = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87};
    const auto rows = rows_of(frame, false);
    ASSERT_EQ(rows.size(), 5u);
    // Rows carry byte ranges with an exclusive end: the unit covers 0 to 1, and the CRC covers 6
    // to 8 in this eight-byte frame.
    EXPECT_EQ(rows[0], (FieldRow{"slave address", "", "17", 0, 1, RowCheck::None, RowSeverity::Normal, RowGroup::Address}));
    EXPECT_EQ(rows[1].value, "03 · Read holding registers");
    EXPECT_EQ(rows[1].group, RowGroup::Function);
    EXPECT_EQ(rows[2].label, "start address");
    // 0x006B is 107. With one-based notation, checked further down, the row shows 108 and adds the
    // protocol address 107 so that both can be read.
    EXPECT_EQ(rows[2].value, "107");
    EXPECT_EQ(rows[3].value, "3 registers");
    EXPECT_EQ(rows[4], (FieldRow{"CRC", "", "0x8776", 6, 8, RowCheck::Matches, RowSeverity::Ok, RowGroup::Check}));
    EXPECT_EQ(traffic::FieldRows(rows).get(4).note, "matches computed, low byte first");
    EXPECT_EQ(rows_of(frame, false, Notation::OneBased)[2].value, "108  protocol 107");
    // One class per byte of the frame, so the result is as long as the input: 3 for the unit, 4
    // for the function code, 0 for the start and count bytes, 7 for the two CRC bytes.
    EXPECT_EQ(traffic::frame_classes(frame, false), (Bytes{3, 4, 0, 0, 0, 0, 7, 7}));
}

TEST(FieldBreakdown, AWrongCrcShowsBothValuesAsAnError) {
    const auto rows = rows_of({0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x88}, false);
    // The bytes 76 88 are read low byte first as 0x8876. The row gives both values, so the reader
    // can see which byte differs.
    EXPECT_EQ(rows.back().value, "received 0x8876 ≠ computed 0x8776");
    EXPECT_EQ(rows.back().check, RowCheck::Mismatch);
    EXPECT_EQ(rows.back().severity, RowSeverity::Error);
    // value() also requires that a check was made: a row without one would throw here instead of
    // counting as a mismatch.
    EXPECT_FALSE(traffic::FieldRows(rows).get(rows.size() - 1).check.value());
}

TEST(FieldBreakdown, MbapHeaderRowsAndAWrongLength) {
    // The length 6 covers the unit and the five bytes of the request. It does not cover the six
    // header bytes up to and including the length itself.
    const Bytes good = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
    auto rows = rows_of(good, true);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0].value, "1  matches the reply");
    EXPECT_EQ(rows[1].value, "0 (Modbus)");
    EXPECT_EQ(rows[2].value, "6 bytes follow");
    EXPECT_EQ(rows[3].value, "17 (0x11)");
    EXPECT_EQ(rows[0].group, RowGroup::Header);
    // Passing the request makes the same bytes count as the reply, so the transaction row now
    // names the request as its counterpart. Without it the frame is taken as a request and the row
    // names the reply.
    mb_core::pdu::Request request{mb_core::pdu::Request::ReadHoldingRegisters{107, 3}};
    EXPECT_EQ(rows_of(good, true, Notation::ZeroBased, nullptr, &request)[0].value, "1  matches the request");

    Bytes bad = good;
    bad[5] = 0x09;  // claims 9 bytes, 6 follow
    bad[3] = 0x05;
    // A wrong protocol number and a wrong length each appear in their own row; neither stops the
    // breakdown.
    rows = rows_of(bad, true);
    EXPECT_EQ(rows[1].value, "5 (not Modbus)");
    EXPECT_EQ(rows[2].value, "9 (but 6 bytes follow)");
    // On TCP the unit byte belongs to the header, so seven bytes have class 1, where the RTU frame
    // gave its unit class 3. A wrong length does not change the classes.
    EXPECT_EQ(traffic::frame_classes(bad, true), (Bytes{1, 1, 1, 1, 1, 1, 1, 4, 0, 0, 0, 0}));
}

TEST(FieldBreakdown, AnExceptionReplyIsMarkedAsAnError) {
    // 0x83 is function 3 with the high bit set, which marks an exception. The next byte is the
    // reason, not data. The CRC is valid, so the errors below come from the reply and not from
    // transmission.
    const auto rows = rows_of({0x11, 0x83, 0x02, 0xC1, 0x34}, false);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].value, "83 · exception reply to FC03");
    EXPECT_EQ(rows[1].severity, RowSeverity::Error);
    EXPECT_EQ(rows[2].label, "exception code");
    EXPECT_EQ(rows[2].value, "02 · Illegal data address");
    EXPECT_EQ(rows[2].severity, RowSeverity::Error);
    EXPECT_EQ(rows[3].check, RowCheck::Matches);
}

TEST(FieldBreakdown, ShortFramesEndInATruncatedRow) {
    auto rows = rows_of({}, false);
    // Even an empty frame gives a row, with the empty range 0 to 0, so a view has something to
    // show.
    EXPECT_EQ(rows, (std::vector<FieldRow>{{"truncated", "", "frame ends early", 0, 0, RowCheck::None, RowSeverity::Error}}));
    // Three bytes are fewer than the seven of an MBAP header, so no field is read and one row
    // covers them all.
    rows = rows_of({0x00, 0x01, 0x00}, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, "3 unexpected bytes");
    EXPECT_EQ(rows[0].end, 3u);
    // Both frames are too short for a CRC after the function code. The unit is still shown, and
    // the truncated row starts at byte 1, right after it.
    for (const Bytes& frame : {Bytes{0x11, 0x03}, Bytes{0x00, 0x03, 0x00}}) {
        rows = rows_of(frame, false);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].label, "truncated");
        EXPECT_EQ(rows[1].value, "frame ends early");
        EXPECT_EQ(rows[1].start, 1u);
    }
    // The rows are still those of the last loop pass, whose unit is 0, the broadcast address.
    EXPECT_EQ(rows[0].value, "0 broadcast");
}

TEST(FieldBreakdown, RegisterWordsNamedByTheMapOrNotInMap) {
    // A reply of 3 words to a read from 0: a float32 at 0 covers two of them.
    const Bytes reply = rtu(1, {0x03, 0x06, 0x41, 0x20, 0x00, 0x00, 0x04, 0xD2});
    // A read reply does not say which registers it holds. The start address comes from the
    // request, and without it the words could not be matched with a map.
    mb_core::pdu::Request request{mb_core::pdu::Request::ReadHoldingRegisters{0, 3}};
    auto rows = rows_of(reply, false, Notation::ZeroBased, nullptr, &request);
    // Unit, function, byte count, three words and the CRC make seven rows.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[2].value, "6 = 3 registers");
    // The third word starts at byte 7: three bytes come before the data, then two words of two
    // bytes each.
    EXPECT_EQ(rows[5], (FieldRow{"not in map", "2", "1234  0x04D2", 7, 9, RowCheck::None, RowSeverity::Muted}));

    mb_core::Map map;
    auto temp = reg(0, "temp", mb_core::ValueType::F32);
    temp.unit = "°C";
    // The second register is placed so that it needs words 2 and 3, while the reply ends with word
    // 2.
    map.registers = {temp, reg(2, "nan_here", mb_core::ValueType::F32)};
    rows = rows_of(reply, false, Notation::ZeroBased, &map, &request);
    // One row fewer than before: the float takes two words and their rows merge into one.
    // 0x41200000 is 10, and its range is four bytes, 3 to 7.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[3].label, "temp");
    EXPECT_EQ(rows[3].value, "10 °C");
    EXPECT_EQ(rows[3].start, 3u);
    EXPECT_EQ(rows[3].end, 7u);
    EXPECT_EQ(rows[4].label, "not in map");  // the float32 at 2 needs a word the reply lacks

    // 0x7FC00000 is a float NaN. The map names the register, but the value is unusable, so the row
    // is marked as an error.
    const Bytes nan = rtu(1, {0x03, 0x04, 0x7F, 0xC0, 0x00, 0x00});
    EXPECT_EQ(rows_of(nan, false, Notation::ZeroBased, &map, &request)[3].severity, RowSeverity::Error);
    map.registers = {reg(0, "level", mb_core::ValueType::U16)};
    // A sentinel is a value the device sends in place of a reading. The word FFFF equals 65535 and
    // is marked as an error although it is a valid uint16.
    map.registers[0].sentinel = {65535};
    const Bytes sentinel = rtu(1, {0x03, 0x02, 0xFF, 0xFF});
    EXPECT_EQ(rows_of(sentinel, false, Notation::ZeroBased, &map, &request)[3].severity, RowSeverity::Error);
}

TEST(FieldBreakdown, AReplyWithoutItsRequestIsReadWithTheRequestLayout) {
    const auto rows = rows_of(rtu(1, {0x03, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}), false);
    // The row count is still six, because the bytes left over after the supposed count are
    // gathered in one "extra" row: 02 00 03, just before the CRC.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].value, "1536");  // byte count and first data byte
    EXPECT_EQ(rows[3].value, "256 registers");
    EXPECT_EQ(rows[4].label, "extra");
    EXPECT_EQ(rows[4].severity, RowSeverity::Error);
}

// A frame and the one-line text expected for it. The reply flag is false where no answer is due,
// as for a broadcast.
struct SummaryCase {
    Bytes request;
    bool reply_expected;
    traffic::fmt::Layout layout;
    std::string text;
};

TEST(FrameTexts, RequestSummaries) {
    using traffic::fmt::Layout;
    mb_core::Map map;
    map.registers = {reg(100, "temp_set", mb_core::ValueType::U16)};
    mb_core::Map input_map;
    // The same name and address in the input table. It is used further down to show that a write
    // to a holding register does not pick up an input register's name.
    input_map.registers = {reg(100, "temp_set", mb_core::ValueType::U16, RegisterKind::Input)};
    // Some cases worth tracing: coil 0x13 is 19, and only FF00 reads as ON, so 1234 reads as OFF.
    // Function 0x88 is shown as its full value 136, while 0x83 is still named as a holding
    // register read, without a range. Ten registers from 65530 would run past the end, so the
    // range stops at 65535 but the count stays 10.
    const SummaryCase cases[] = {
        {rtu(1, {0x03, 0x00, 0x00, 0x00, 0x0A}), true, Layout::Rtu, "Read HR 0–9 (10)"},
        {rtu(0, {0x03, 0x00, 0x00, 0x00, 0x0A}), false, Layout::Rtu, "Read HR 0–9 (10) broadcast"},
        {rtu(1, {0x05, 0x00, 0x13, 0xFF, 0x00}), true, Layout::Rtu, "Write coil 19 ON"},
        {rtu(1, {0x05, 0x00, 0x13, 0x12, 0x34}), true, Layout::Rtu, "Write coil 19 OFF"},
        {rtu(1, {0x06, 0x00, 0x64, 0x01, 0xF4}), true, Layout::Rtu, "Write HR 100 = 0x01F4 temp_set"},
        {Bytes{1, 2, 3}, false, Layout::Rtu, "malformed request"},
        {Bytes{0, 1, 0, 0, 0, 1, 1}, true, Layout::Mbap, "malformed request"},
        {rtu(1, {0x08, 0x00, 0x00, 0xA5, 0x37}), true, Layout::Rtu, "FC 8"},
        {rtu(1, {0x88, 0x00, 0x00, 0xA5, 0x37}), true, Layout::Rtu, "FC 136"},
        {rtu(1, {0x83, 0x00, 0x00, 0xA5}), true, Layout::Rtu, "Read HR"},
        {mb_core::frame::mbap_frame(7, 1, Bytes{0x04, 0xFF, 0xFA, 0x00, 0x0A}), true, Layout::Mbap, "Read IR 65530–65535 (10)"},
    };
    for (const auto& c : cases) {
        std::string out;
        traffic::fmt::request_summary(c.request, c.reply_expected, c.layout, Notation::ZeroBased, &map, out);
        EXPECT_EQ(out, c.text);
    }
    std::string out;
    traffic::fmt::request_summary(rtu(1, {0x06, 0x00, 0x64, 0x01, 0xF4}), true, Layout::Rtu, Notation::ZeroBased, &input_map, out);
    EXPECT_EQ(out, "Write HR 100 = 0x01F4");
    out.clear();
    // In Modicon notation holding register 0 is 40001. One register is written without a range,
    // and a null map is accepted.
    traffic::fmt::request_summary(rtu(1, {0x03, 0x00, 0x00, 0x00, 0x01}), true, Layout::Rtu, Notation::Modicon, nullptr, out);
    EXPECT_EQ(out, "Read HR 40001 (1)");
}

TEST(FrameTexts, ResultsHexCsvAndTimeOfDay) {
    using O = mb_engine::FrameOutcome;
    // Exception codes are written as two hex digits, so 0x0B gives "0B". Code 7 still gets a text,
    // the one for codes without a standard name. The two numbers inside the CRC mismatch do not
    // appear.
    const std::pair<O, std::string> results[] = {
        {O{O::Ok{}}, "ok"},
        {O{O::Exception{2}}, "exception 02 Illegal data address"},
        {O{O::Exception{0x0B}}, "exception 0B Gateway target failed to respond"},
        {O{O::Exception{7}}, "exception 07 Non-standard exception"},
        {O{O::Timeout{}}, "timeout"},
        {O{O::CrcMismatch{1, 2}}, "CRC mismatch"},
        {O{O::Malformed{"short"}}, "malformed: short"},
    };
    for (const auto& [outcome, text] : results) {
        std::string out;
        traffic::fmt::result_text(outcome, true, out);
        EXPECT_EQ(out, text);
    }
    std::string out;
    // The same outcome with no reply expected: for a broadcast, "ok" would claim an answer that
    // cannot come.
    traffic::fmt::result_text(O{O::Ok{}}, false, out);
    EXPECT_EQ(out, "broadcast");

    out.clear();
    traffic::fmt::hex_bytes(Bytes{0x01, 0x0A, 0xFF}, out);
    EXPECT_EQ(out, "01 0A FF");
    out.clear();
    // No bytes give an empty text, without a stray separator.
    traffic::fmt::hex_bytes(Bytes{}, out);
    EXPECT_EQ(out, "");

    // The time is 23:59:59.9996. The milliseconds are cut off, not rounded, otherwise this would
    // become 24:00:00.000.
    EXPECT_EQ(traffic::fmt::time_of_day(86'399'999'600), "23:59:59.999");
    // One microsecond before the epoch wraps to the end of the previous day; a plain remainder
    // would be negative here.
    EXPECT_EQ(traffic::fmt::time_of_day(-1), "23:59:59.999");
    // 3723.004 seconds are one hour, two minutes, three seconds and four milliseconds.
    EXPECT_EQ(traffic::fmt::time_of_day(3'723'004'000), "01:02:03.004");
}

TEST(ViewUtilities, AddressRangesAndNumbers) {
    // A count of 0 is shown like a count of 1. The last address is first + count - 1, so 65530
    // with ten registers would give 65539 and is held at 65535.
    const std::tuple<std::uint16_t, std::uint16_t, Notation, std::string> ranges[] = {
        {100, 1, Notation::ZeroBased, "100"},
        {100, 0, Notation::ZeroBased, "100"},
        {65530, 10, Notation::ZeroBased, "65530–65535"},
        {0, 2, Notation::Modicon, "40001–40002"},
    };
    for (const auto& [first, count, notation, text] : ranges) {
        std::string out;
        mb_ui::views::push_address_range(first, count, RegisterKind::Holding, notation, out);
        EXPECT_EQ(out, text);
    }
    // Whole numbers get no decimals, 3.14159 keeps two and 123.456 keeps one. The minus is the
    // typographic sign, not a hyphen, and negative zero loses its sign.
    const std::pair<double, std::string> numbers[] = {
        {12, "12"}, {3.14159, "3.14"}, {-2.5, "−2.50"}, {123.456, "123.5"}, {-0.0, "0"}};
    for (const auto& [value, text] : numbers) {
        std::string out;
        mb_ui::views::sim::push_number(out, value);
        EXPECT_EQ(out, text);
    }
}

// Registers 0..9 of holding registers: uint16 at 0 with a sentinel, int16 at 1 with -1, float32
// at 2-3, bcd16 at 4, uint16 at 5 invalid when bit 0 of register 6 is set, uint16 at 6..9.
mb_core::Map blob_map() {
    mb_core::Map map;
    map.title = "Test";
    auto level = reg(0, "level", mb_core::ValueType::U16);
    level.sentinel = {65535};
    auto offset = reg(1, "offset", mb_core::ValueType::I16);
    // Compared with the signed value, so this sentinel matches the word FFFF.
    offset.sentinel = {-1};
    auto temp = reg(2, "temp", mb_core::ValueType::F32);
    temp.unit = "°C";
    auto flow = reg(5, "flow", mb_core::ValueType::U16);
    // Register 6 is both the status word for this value and a row of its own, w6, added by the
    // loop below.
    flow.invalid_when = mb_core::BitRef{6, 0};
    map.registers = {level, offset, temp, reg(4, "code", mb_core::ValueType::Bcd16), flow};
    for (std::uint16_t a = 6; a < 10; ++a) map.registers.push_back(reg(a, "w" + std::to_string(a), mb_core::ValueType::U16));
    // A coil at address 0, the same address as "level". It adds neither a row nor a register when
    // a blob is decoded: ten registers in nine rows, as the float covers two.
    map.registers.push_back(reg(0, "pump", mb_core::ValueType::Bool, RegisterKind::Coil));
    return map;
}

TEST(BlobDecoding, TheShapesOfPastedBytes) {
    // Four bytes that form no frame are taken as bare registers.
    EXPECT_TRUE(std::holds_alternative<dec::RegisterBlob::Positional>(dec::classify(Bytes{0x00, 0x41, 0x01, 0x90}).value));
    const Bytes response = rtu(1, {0x03, 0x04, 0x00, 0x01, 0x00, 0x02});
    EXPECT_TRUE(std::holds_alternative<dec::RegisterBlob::RtuResponse>(dec::classify(response).value));
    // The CRC is correct, but three data bytes are no whole number of registers, so the RTU frame
    // is not accepted as a register reply. The TCP frame below is accepted with an odd count.
    EXPECT_TRUE(std::holds_alternative<dec::RegisterBlob::Positional>(dec::classify(rtu(1, {0x03, 0x03, 0, 1, 2})).value));
    const Bytes tcp = mb_core::frame::mbap_frame(9, 1, Bytes{0x04, 0x05, 0, 1, 0, 2, 7});
    // Kept in a variable because get_if returns a pointer into it.
    const auto tcp_blob = dec::classify(tcp);
    const auto* t = std::get_if<dec::RegisterBlob::TcpResponse>(&tcp_blob.value);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->words, (std::vector<std::uint16_t>{1, 2}));  // the even part of an odd byte count
    Bytes tcp_long = mb_core::frame::mbap_frame(9, 1, Bytes{0x04, 0x04, 0, 1, 0, 2});
    // Raises the low byte of the length field by one. The header then disagrees with the size, and
    // the bytes fall back to a plain blob.
    tcp_long[5] += 1;
    EXPECT_TRUE(std::holds_alternative<dec::RegisterBlob::Positional>(dec::classify(tcp_long).value));
}

TEST(BlobDecoding, HeadersAndNotes) {
    const auto map = blob_map();
    // Four bytes are eight hex characters and two registers. The map needs registers 0 to 9, so
    // the last eight are missing.
    auto d = dec::decode_blob(Bytes{0x00, 0x41, 0x01, 0x90}, map, 0, Notation::ZeroBased, "t.json");
    EXPECT_EQ(d.header->text, "positional blob · 8 hex chars = 2 registers");
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0].text,
              "Length mismatch: 2 registers pasted, the map expects 10 from 0. The last 8 are missing; check the block "
              "length the gateway publishes.");
    d = dec::decode_blob(Bytes{0x00, 0x41, 0x01, 0x90, 0x07}, map, 0, Notation::ZeroBased, "t.json");
    EXPECT_EQ(d.header->text, "positional blob · 10 hex chars = 2 registers");
    // The note about the odd byte comes before any note on the length. The fifth byte is still
    // counted among the ten hex characters, but not as a register.
    EXPECT_EQ(d.notes[0].text, "Odd byte count: the last byte has no partner and is ignored.");
    d = dec::decode_blob(Bytes{0x07}, map, 0, Notation::ZeroBased, "t.json");
    EXPECT_EQ(d.header->text, "positional blob · 2 hex chars = 0 registers");
    ASSERT_EQ(d.rows.size(), 9u);  // the coil takes no part
    for (const auto& row : d.rows) EXPECT_EQ(row.status, (dec::DecodedRow::Status{dec::DecodedRow::Missing{"not in blob"}}));

    Bytes response = rtu(1, {0x03, 0x04, 0x00, 0x01, 0x00, 0x02});
    d = dec::decode_blob(response, map, 0, Notation::ZeroBased, "t.json");
    EXPECT_EQ(d.header->kind, dec::BannerKind::Plain);
    EXPECT_EQ(d.header->text, "RTU response frame · unit 1 · FC03 · 2 registers · CRC ok");
    // Byte 4 is the low byte of the first word, after the unit, function, byte count and high
    // byte. The word changes from 1 to 0, while the CRC at the end stays the old one.
    response[4] ^= 0x01;
    d = dec::decode_blob(response, map, 0, Notation::ZeroBased, "t.json");
    // A wrong CRC does not turn the frame into a plain blob: its shape still fits, so it is
    // decoded and reported as a problem.
    EXPECT_EQ(d.header->kind, dec::BannerKind::Problem);
    // The CRC covers everything before its own two bytes. The received one is put together low
    // byte first, as RTU sends it.
    const std::uint16_t computed = mb_core::frame::crc16(std::span(response).first(response.size() - 2));
    const auto received = static_cast<std::uint16_t>(response[response.size() - 2] | response.back() << 8);
    EXPECT_EQ(d.header->text, fmt::format("RTU response frame · unit 1 · FC03 · 2 registers · CRC mismatch: expected "
                                          "0x{:04X}, got 0x{:04X}", computed, received));
    EXPECT_EQ(d.notes[0].kind, dec::NoteKind::Problem);
    EXPECT_EQ(d.rows[0].value, "0");  // the flipped word as it arrived

    // An exception frame carries a code and no registers, so there are no rows. Its CRC bytes are
    // wrong on purpose, and the header adds that to the exception text.
    Bytes exception = {0x01, 0x83, 0x02, 0x00, 0x00};
    d = dec::decode_blob(exception, map, 0, Notation::ZeroBased, "t.json");
    EXPECT_EQ(d.header->kind, dec::BannerKind::Warning);
    EXPECT_EQ(d.header->text, "RTU exception frame · unit 1 · FC03 → 02 Illegal data address · CRC mismatch");
    EXPECT_TRUE(d.rows.empty());

    mb_core::Map coils;
    coils.registers = {reg(0, "pump", mb_core::ValueType::Bool, RegisterKind::Coil)};
    d = dec::decode_blob(Bytes{0, 1}, coils, 0, Notation::ZeroBased, "coils.json");
    EXPECT_EQ(d.notes.back().text, "coils.json has no registers (coils only); pick another map.");
    EXPECT_TRUE(d.rows.empty());

    // Parentheses give 24 zero bytes, which are twelve registers; braces would make a list of the
    // two numbers.
    Bytes twelve(24, 0);
    d = dec::decode_blob(twelve, map, 0, Notation::ZeroBased, "t.json");
    EXPECT_EQ(d.notes[0].text,
              "Length mismatch: 12 registers pasted, the map covers 10 from 0. 2 trailing registers are not in the map.");
}

TEST(BlobDecoding, RowsValuesAndTheirChecks) {
    const auto map = blob_map();
    // level FFFF, offset FFFF, temp 7FC0 0000 (NaN), code 0x12A4 (not BCD), flow 5, status word 1.
    const Bytes block = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x00, 0x00, 0x12, 0xA4, 0x00, 0x05, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
    auto d = dec::decode_blob(block, map, 0, Notation::ZeroBased, "t.json");
    ASSERT_EQ(d.rows.size(), 9u);
    EXPECT_EQ(d.rows[0].raw, "FFFF");
    EXPECT_EQ(d.rows[0].status, (dec::DecodedRow::Status{dec::DecodedRow::Problem{"sentinel 65535"}}));
    // The value column uses the typographic minus, while the sentinel text below uses a plain
    // hyphen. The two are not interchangeable when comparing.
    EXPECT_EQ(d.rows[1].value, "−1");
    EXPECT_EQ(d.rows[1].status, (dec::DecodedRow::Status{dec::DecodedRow::Problem{"sentinel -1"}}));
    EXPECT_EQ(d.rows[2].type_text, "float32 ABCD");
    // A value of two registers shows its words separately, in the order they were pasted.
    EXPECT_EQ(d.rows[2].raw, "7FC0 0000");
    EXPECT_EQ(d.rows[2].unit, "°C");
    EXPECT_EQ(d.rows[2].status, (dec::DecodedRow::Status{dec::DecodedRow::Problem{"NaN"}}));
    // 0x12A4 contains the digit A, which binary-coded decimal does not allow. Only the kind of
    // status is checked, not its words.
    EXPECT_TRUE(std::holds_alternative<dec::DecodedRow::Problem>(d.rows[3].status));
    // The value 5 is fine in itself. It is rejected because register 6 holds 1, so bit 0 is set.
    EXPECT_EQ(d.rows[4].status, (dec::DecodedRow::Status{dec::DecodedRow::Problem{"status bit 0 of register 6 is set"}}));
    // The status word itself is an ordinary uint16 row and is not a problem because of its own
    // bit.
    EXPECT_EQ(d.rows[5].status, (dec::DecodedRow::Status{dec::DecodedRow::Fine{}}));

    // From 2 on, registers 0 and 1 lie before the block; the float at the block's last word is cut.
    d = dec::decode_blob(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, map, 2, Notation::OneBased, "t.json");
    // Registers before the block keep their rows and say why they have no value, so row indexes
    // are the same as in a full decode.
    EXPECT_EQ(d.rows[0].status, (dec::DecodedRow::Status{dec::DecodedRow::Missing{"before first"}}));
    EXPECT_EQ(d.rows[1].status, (dec::DecodedRow::Status{dec::DecodedRow::Missing{"before first"}}));
    // Register 2, the first in the block, shown in one-based notation.
    EXPECT_EQ(d.rows[2].address, "3");
    mb_core::Map last_float;
    last_float.registers = {reg(0, "a", mb_core::ValueType::U16), reg(1, "b", mb_core::ValueType::F32)};
    d = dec::decode_blob(Bytes{0, 1, 0, 2}, last_float, 0, Notation::ZeroBased, "f.json");
    // The float needs registers 1 and 2, and two words from 0 end at register 1. Half a value is
    // not decoded.
    EXPECT_EQ(d.rows[1].status, (dec::DecodedRow::Status{dec::DecodedRow::Missing{"not in blob"}}));
}

// The values table shows an enum's label and code; a word for a negative code shows that code.
TEST(BlobDecoding, EnumLabelsOfNegativeCodes) {
    mb_core::Map map;
    auto probe = reg(0, "probe", mb_core::ValueType::Enum);
    // The label for -1 matches the word FFFF, since that word read as a signed number is -1.
    probe.enum_labels = {{-1, "sensor fault"}, {0, "ok"}};
    auto mode = reg(1, "mode", mb_core::ValueType::Enum);
    mode.enum_labels = {{0, "off"}};
    map.registers = {probe, mode};
    // Both registers get the same word FFFF, so the different results come only from their labels.
    const auto d = dec::decode_blob(Bytes{0xFF, 0xFF, 0xFF, 0xFF}, map, 0, Notation::ZeroBased, "e.json");
    ASSERT_EQ(d.rows.size(), 2u);
    // The escape takes exactly four hex digits: it is the minus sign U+2212, followed by the digit
    // 1.
    EXPECT_EQ(d.rows[0].value, "sensor fault \u22121");
    // No label of this enum is negative or fits the word, so the code is shown as the unsigned
    // number 65535.
    EXPECT_EQ(d.rows[1].value, "unknown 65535");
}

// Input registers 0..9 (in0..in9) and holding registers 0..11 (hr0..hr11), uint16 each.
mb_core::Map two_table_map() {
    // Both tables start at address 0, so an address alone does not tell them apart. Their sizes
    // differ, ten and twelve, so a length note reveals which table was compared.
    mb_core::Map map;
    for (std::uint16_t a = 0; a < 10; ++a)
        map.registers.push_back(reg(a, "in" + std::to_string(a), mb_core::ValueType::U16, RegisterKind::Input));
    for (std::uint16_t a = 0; a < 12; ++a) map.registers.push_back(reg(a, "hr" + std::to_string(a), mb_core::ValueType::U16));
    return map;
}

// `count` words counting up from `value`, high byte first, after a read reply's function code and byte count
// (or alone when `function` is 0).
Bytes counting_words(std::uint8_t function, std::uint16_t value, std::size_t count) {
    Bytes out;
    // The byte count is one byte, so at most 127 words can be described. The tests use up to
    // twelve.
    if (function) out = {function, static_cast<std::uint8_t>(2 * count)};
    for (std::size_t i = 0; i < count; ++i) {
        // The sum is wider than 16 bits, so it is cut back to one word before it is split into
        // bytes.
        const auto w = static_cast<std::uint16_t>(value + i);
        out.push_back(static_cast<std::uint8_t>(w >> 8));
        out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return out;
}

// "name=value" for `count` registers named prefix0.. whose values count up from `value`.
std::vector<std::string> counting_rows(const std::string& prefix, std::size_t count, std::uint16_t value) {
    std::vector<std::string> out;
    // The index is both the register's number in its name and its offset from the first value;
    // this fits because the tables start at 0. With prefix "in" and value 100 the first two
    // entries are "in0=100" and "in1=101".
    for (std::size_t i = 0; i < count; ++i) out.push_back(fmt::format("{}{}={}", prefix, i, value + i));
    return out;
}

TEST(BlobDecoding, AReadReplyLinesUpOnlyTheTableItsFunctionCodeReads) {
    const auto map = two_table_map();
    const std::string trailing = "Length mismatch: 12 registers pasted, the map covers 10 from 0. 2 trailing registers are "
                                 "not in the map.";
    // Bare words do not say which table they come from, so both are lined up from the first word:
    // in0 and hr0 are both 200. Input rows come first, as in the map.
    auto both = counting_rows("in", 10, 200);
    std::ranges::copy(counting_rows("hr", 12, 200), std::back_inserter(both));
    // The same words go through both framings. Function 4 gives input rows and function 3 holding
    // rows. Twelve words are too many for the ten input registers but fit the twelve holding
    // registers, so only that FC04 case has a note.
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<std::string> rows;
        std::vector<std::string> notes;
    } cases[] = {
        {"RTU FC04", rtu(1, counting_words(4, 100, 10)), counting_rows("in", 10, 100), {}},
        {"TCP FC04", mb_core::frame::mbap_frame(7, 1, counting_words(4, 100, 10)), counting_rows("in", 10, 100), {}},
        {"RTU FC04 past the input table", rtu(1, counting_words(4, 100, 12)), counting_rows("in", 10, 100), {trailing}},
        {"RTU FC03", rtu(1, counting_words(3, 200, 12)), counting_rows("hr", 12, 200), {}},
        {"TCP FC03", mb_core::frame::mbap_frame(7, 1, counting_words(3, 200, 12)), counting_rows("hr", 12, 200), {}},
        {"positional", counting_words(0, 200, 12), both, {}},
    };
    for (const auto& c : cases) {
        // Decoded from first register 0 each time, so the row number equals the position of the
        // word in the reply.
        const auto d = dec::decode_blob(c.bytes, map, 0, Notation::ZeroBased, "two.json");
        std::vector<std::string> rows, notes;
        for (const auto& row : d.rows) {
            rows.push_back(row.name + "=" + row.value);
            EXPECT_EQ(row.status, (dec::DecodedRow::Status{dec::DecodedRow::Fine{}})) << c.what << " " << row.name;
        }
        for (const auto& note : d.notes) notes.push_back(note.text);
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(notes, c.notes) << c.what;
    }

    // A reply of a table the map does not have lines up nothing; the map is not called coils only.
    const auto d = dec::decode_blob(rtu(1, counting_words(4, 1, 2)), blob_map(), 0, Notation::ZeroBased, "t.json");
    // The reply is of input registers, and this map has only holding registers and a coil. No row
    // is filled from the wrong table, and the note counts 0 covered registers.
    EXPECT_TRUE(d.rows.empty());
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(d.notes[0].text,
              "Length mismatch: 2 registers pasted, the map covers 0 from 0. 2 trailing registers are not in the map.");
}

// Creates missing parent folders first, since opening a file does not. The temporary stream is
// closed at the end of the statement, so the text is on disk before the function returns.
void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(SerialAdapter, LabelDeviceAndLatencyFromTheByIdLink) {
    hvx_test::TempDir dir;
    // A copy of the device folder's layout in a temporary directory. The depth matters: the link's
    // relative target goes two levels up from here to reach ttyUSB3.
    const auto by_id = dir / "serial" / "by-id";
    write_file(dir / "ttyUSB3", "");
    write_file(dir / "ttyACM0", "");
    std::filesystem::create_directories(by_id);
    const auto ftdi = by_id / "usb-FTDI_FT232R_USB_UART_A10K-if00-port0";
    std::filesystem::create_symlink("../../ttyUSB3", ftdi);
    // Only a path so far. The first check runs with no latency file present.
    const auto sysfs = dir / "sys";

    auto a = mb_ui::views::serial_adapter_label(ftdi, sysfs);
    // Without a latency file the adapter reports 16 and sets the last flag to say that this is an
    // assumption. The device comes from the link's target, the label from the link's name.
    EXPECT_EQ(a, (mb_ui::views::SerialAdapter{"ttyUSB3", "FTDI FT232R", true, 16, true}));
    // The space, the plus sign and the line break do not stop the number from being read. The
    // value is now 1 and no longer marked as assumed.
    write_file(sysfs / "bus/usb-serial/devices/ttyUSB3/latency_timer", " +1\n");
    a = mb_ui::views::serial_adapter_label(ftdi, sysfs);
    EXPECT_EQ(a, (mb_ui::views::SerialAdapter{"ttyUSB3", "FTDI FT232R", true, 1, false}));
    // This is 2 to the power of 32, one more than an unsigned 32-bit number can hold. It is not
    // wrapped to 0 but treated as unreadable, so the latency is assumed again.
    write_file(sysfs / "bus/usb-serial/devices/ttyUSB3/latency_timer", "4294967296");
    EXPECT_TRUE(mb_ui::views::serial_adapter_label(ftdi, sysfs).latency_assumed);

    // No link exists here, so there is no target to follow. The adapter still gets a device name
    // and a label, and no latency is assumed for it.
    EXPECT_EQ(mb_ui::views::serial_adapter_label("/nowhere/usb-1a86_USB_Serial-if00-port0", sysfs),
              (mb_ui::views::SerialAdapter{"ttyUSB0", "1a86", false, 0, false}));
    // A plain device path has no by-id name to take a label from, so the label is empty. For a
    // path that does not exist, the file name serves as the device.
    EXPECT_EQ(mb_ui::views::serial_adapter_label(dir / "ttyACM0", sysfs), (mb_ui::views::SerialAdapter{"ttyACM0", std::nullopt, false, 0, false}));
    EXPECT_EQ(mb_ui::views::serial_adapter_label("/nowhere/ttyS9", sysfs).device, "ttyS9");
}

TEST(FrameTexts, LocalTimeCountsTheZoneOffset) {
    const char* saved = std::getenv("TZ");
    // Copied at once, because changing the variable may overwrite the text that getenv pointed to.
    // After that the pointer is used only to tell whether the variable was set.
    const std::string before = saved ? saved : "";
    ::setenv("TZ", "XXX-02:00", 1);  // two hours east of UTC, no daylight saving
    ::tzset();
    const auto now_us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    // Compares the local clock with the given UTC time, so passing the present leaves only the
    // zone's offset.
    const std::int64_t offset = mb_ui::views::local_micros_since(now_us);
    // Restored before the checks, so a failure cannot leave the changed zone to later tests. A
    // variable that was not set is removed again, since an empty one is not the same as none.
    if (saved) ::setenv("TZ", before.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    // The two clock readings lie microseconds apart; the offset is the zone's two hours.
    EXPECT_GE(offset, 7'200'000'000);
    // Two hours are 7200 seconds. One second of slack allows for the time that passes between the
    // two clock readings.
    EXPECT_LT(offset, 7'201'000'000);
}

}  // namespace
