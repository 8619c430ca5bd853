// The Modbus view helpers: what a typed value becomes, the decode panel's texts for fixed words,
// value texts, register placement and write groups, the connection notices and the write entry.
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>
#include <mb_ui/views/connection_notices.hpp>
#include <mb_ui/views/decode_panel.hpp>
#include <mb_ui/views/fields.hpp>
#include <mb_ui/views/grid_cell.hpp>
#include <mb_ui/views/notices.hpp>
#include <mb_ui/views/placement.hpp>
#include <mb_ui/views/value_text.hpp>
#include <mb_ui/views/write_entry.hpp>
#include <mb_ui/views/write_parse.hpp>
#include <mb_ui/writes/write_value.hpp>

#include <mb_core/frame.hpp>
#include <mb_core/pdu.hpp>
#include <mb_core/value.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace {

using mb_core::Register;
using mb_core::RegisterKind;
using mb_core::Scale;
using mb_core::ValueType;
using mb_core::WordOrder;
namespace views = mb_ui::views;
namespace dev = mb_ui::views::device;

// A writable register at address 100, which is 0x64 in the request frames below. It is writable
// for every kind, so a refused input register or discrete input is refused for its table and not
// for the flag. Messages show the name with a capital, as in "Temp_room is not writable".
Register reg(ValueType type, RegisterKind kind = RegisterKind::Holding) {
    Register r;
    r.name = "temp_room";
    r.kind = kind;
    r.type = type;
    r.writable = true;
    r.address = 100;
    return r;
}

// Takes the register by value and returns the changed copy, so one base register can serve many
// cases without one case affecting the next.
template <class F>
Register with(Register r, F&& change) {
    change(r);
    return r;
}

// The reference frame for a request, made by the core library and not by the code under test.
std::vector<std::uint8_t> rtu(std::uint8_t unit, mb_core::pdu::Request request) {
    return mb_core::frame::build_rtu_frame(unit, request);
}

TEST(ParseWriteValue, EveryTypeOrderLimitAndMalformedText) {
    using Request = mb_core::pdu::Request;
    const Register u16 = reg(ValueType::U16);
    const Register i16 = reg(ValueType::I16);
    const Register coil = reg(ValueType::Bool, RegisterKind::Coil);
    // The limits are in the unit the user types, while the words hold the raw value: with a scale
    // of 0.1 the minimum of -40 is raw -400, and the maximum of 0.5 is raw 5.
    const Register limited = with(reg(ValueType::I16), [](Register& r) {
        r.min = -40;
        r.max = 0.5;
        r.unit = "°C";
        r.scale = Scale::mul(0.1);
    });
    struct Case {
        const char* what;
        Register reg;
        std::uint8_t unit;
        std::string text;
        std::vector<std::uint16_t> words;  // empty: an error is expected
        // A signed 64-bit field that also has to hold uint64 values, so those above the signed
        // range appear as the same bits read as negative: 18446744073709551615 is -1 here.
        std::int64_t raw = 0;
        // 5 writes a coil, 6 a single register and 16 a block. The number of words decides between
        // the last two.
        std::uint8_t function = 0;
        std::string error;
    };
    // Typed text loses its blanks and thousands commas, is unscaled, rounded and packed: "1,234.5"
    // becomes 1235, or 0x04D3, and 15 with an offset of 10 becomes 5. A comma must separate groups
    // of three digits, so "1,5" is refused instead of being read as 15. -40.00000001 lies a hair
    // below the minimum but rounds to raw -400 and passes. Word order acts last: 1.5 is
    // 0x3FC00000, which CDAB sends as 0x0000, 0x3FC0. The raw value keeps the order of the map's
    // number, not that of the wire.
    const Case cases[] = {
        {"thousands and blanks, rounded half away", u16, 1, "  1,234.5 ", {0x04D3}, 1235, 6, ""},
        {"plain", u16, 1, "65535", {0xFFFF}, 65535, 6, ""},
        {"exponent", u16, 1, "1e3", {1000}, 1000, 6, ""},
        {"plus sign", u16, 1, "+7", {7}, 7, 6, ""},
        {"two's complement", i16, 1, "-2", {0xFFFE}, -2, 6, ""},
        {"int16 range", i16, 1, "40000", {}, 0, 0, "Raw value 40000 outside -32768..=32767 for int16"},
        {"uint16 range", u16, 1, "-1", {}, 0, 0, "Raw value -1 outside 0..=65535 for uint16"},
        {"decimal comma", u16, 1, "1,5", {}, 0, 0, "Not a number"},
        {"group of two", u16, 1, "12,34", {}, 0, 0, "Not a number"},
        {"hex", u16, 1, "0x10", {}, 0, 0, "Not a number"},
        {"unit in the text", u16, 1, "12 °C", {}, 0, 0, "Not a number"},
        {"letters", u16, 1, "abc", {}, 0, 0, "Not a number"},
        {"empty", u16, 1, "", {}, 0, 0, "Not a number"},
        {"infinity", u16, 1, "inf", {}, 0, 0, "Not a number"},
        {"nan", u16, 1, "NaN", {}, 0, 0, "Not a number"},
        {"two signs", u16, 1, "+-3", {}, 0, 0, "Not a number"},
        {"at the minimum", limited, 1, "-40", {static_cast<std::uint16_t>(-400)}, -400, 6, ""},
        {"a hair below the minimum", limited, 1, "-40.00000001", {static_cast<std::uint16_t>(-400)}, -400, 6, ""},
        {"below the minimum", limited, 1, "-41", {}, 0, 0, "Below the map minimum -40 °C"},
        {"above the maximum", limited, 1, "0.6", {}, 0, 0, "Above the map maximum 0.5 °C"},
        {"scaled", limited, 1, "-0.2", {0xFFFE}, -2, 6, ""},
        {"read-only in the map", with(u16, [](Register& r) { r.writable = false; }), 1, "1", {}, 0, 0,
         "Temp_room is not writable"},
        {"input register", reg(ValueType::U16, RegisterKind::Input), 1, "1", {}, 0, 0, "Temp_room is not writable"},
        {"discrete input", reg(ValueType::Bool, RegisterKind::Discrete), 1, "1", {}, 0, 0, "Temp_room is not writable"},
        {"unit 248", u16, 248, "1", {}, 0, 0, "Unit 248 is outside 0..=247"},
        {"unit 0 passes", u16, 0, "1", {1}, 1, 6, ""},
        {"ascii", reg(ValueType::ascii(8)), 1, "5", {}, 0, 0, "Ascii:8 is not written as a number"},
        {"coil off", coil, 1, "0", {0}, 0, 5, ""},
        {"coil on", coil, 1, "1", {1}, 1, 5, ""},
        {"coil 2", coil, 1, "2", {1}, 1, 5, ""},
        {"coil -1", coil, 1, "-1", {1}, 1, 5, ""},
        {"bits", reg(ValueType::Bits), 1, "5", {5}, 5, 6, ""},
        {"enum code", reg(ValueType::Enum), 1, "-3", {0xFFFD}, 65533, 6, ""},
        {"time of day", reg(ValueType::TimeOfDay), 1, "485", {485}, 485, 6, ""},
        {"time of day as a clock", reg(ValueType::TimeOfDay), 1, "08:05", {}, 0, 0, "Not a number"},
        {"bcd", reg(ValueType::Bcd16), 1, "1234", {0x1234}, 1234, 6, ""},
        {"bcd range", reg(ValueType::Bcd16), 1, "10000", {}, 0, 0, "Raw value 10000 outside 0..=9999 for bcd16"},
        {"float32 CDAB", with(reg(ValueType::F32), [](Register& r) { r.order = WordOrder::CDAB; }), 1, "1.5",
         {0x0000, 0x3FC0}, 1069547520, 16, ""},
        {"float32 ABCD", reg(ValueType::F32), 1, "1", {0x3F80, 0x0000}, 0x3F800000, 16, ""},
        {"float64 negative", reg(ValueType::F64), 1, "-1", {0xBFF0, 0, 0, 0}, std::bit_cast<std::int64_t>(-1.0), 16, ""},
        {"uint32", reg(ValueType::U32), 3, "100000", {0x0001, 0x86A0}, 100000, 16, ""},
        {"int32 DCBA", with(reg(ValueType::I32), [](Register& r) { r.order = WordOrder::DCBA; }), 1, "1", {0x0100, 0x0000}, 1,
         16, ""},
        {"divisor", with(u16, [](Register& r) { r.scale = Scale::div(100); }), 1, "2.5", {250}, 250, 6, ""},
        // 64-bit integers are taken digit for digit: a double would round past 2^53.
        {"int64 past 2^53", reg(ValueType::I64), 1, "9007199254740993", {0x0020, 0x0000, 0x0000, 0x0001},
         9007199254740993, 16, ""},
        {"int64 grouped", reg(ValueType::I64), 1, "9,007,199,254,740,993", {0x0020, 0x0000, 0x0000, 0x0001},
         9007199254740993, 16, ""},
        {"int64 lowest", reg(ValueType::I64), 1, "-9223372036854775808", {0x8000, 0x0000, 0x0000, 0x0000},
         std::numeric_limits<std::int64_t>::min(), 16, ""},
        {"int64 range", reg(ValueType::I64), 1, "9223372036854775808", {}, 0, 0,
         "Raw value 9223372036854775808 outside -9223372036854775808..=9223372036854775807 for int64"},
        {"uint64 highest", reg(ValueType::U64), 1, "18446744073709551615", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, -1, 16, ""},
        {"uint64 DCBA", with(reg(ValueType::U64), [](Register& r) { r.order = WordOrder::DCBA; }), 1, "9223372036854775809",
         {0x0100, 0x0000, 0x0000, 0x0080}, std::numeric_limits<std::int64_t>::min() + 1, 16, ""},
        {"uint64 range", reg(ValueType::U64), 1, "18446744073709551616", {}, 0, 0,
         "Raw value 18446744073709551616 outside 0..=18446744073709551615 for uint64"},
        {"uint64 negative", reg(ValueType::U64), 1, "-1", {}, 0, 0, "Raw value -1 outside 0..=18446744073709551615 for uint64"},
        {"int64 scaled rounds", with(reg(ValueType::I64), [](Register& r) { r.scale = Scale::div(10); }), 1, "2.25",
         {0x0000, 0x0000, 0x0000, 0x0017}, 23, 16, ""},
        {"offset", with(u16, [](Register& r) { r.offset = 10; }), 1, "15", {5}, 5, 6, ""},
    };
    // No words in a case means a refusal, which is finished by the continue; a result without a
    // value must not be dereferenced. Every accepted case also has its frame checked for a valid
    // checksum and for the unit in the first byte.
    for (const auto& c : cases) {
        const auto got = views::parse_write_value(c.reg, c.unit, c.text);
        if (c.words.empty()) {
            ASSERT_FALSE(got) << c.what;
            EXPECT_EQ(got.error(), c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what << ": " << got.error();
        EXPECT_EQ(got->words, c.words) << c.what;
        EXPECT_EQ(got->raw, c.raw) << c.what;
        EXPECT_EQ(got->function, c.function) << c.what;
        EXPECT_TRUE(mb_core::frame::check_rtu(got->frame)) << c.what;
        EXPECT_EQ(got->frame.front(), c.unit) << c.what;
    }
    // The frames are the exact requests: FC05 with on and off, FC06 one word, FC16 the block.
    EXPECT_EQ(views::parse_write_value(coil, 1, "-1")->frame, rtu(1, Request{Request::WriteSingleCoil{100, true}}));
    EXPECT_EQ(views::parse_write_value(coil, 1, "0")->frame, rtu(1, Request{Request::WriteSingleCoil{100, false}}));
    // Unit 9 in place of 1 shows that the unit is taken from the argument, and -2 goes out as its
    // two's complement word.
    EXPECT_EQ(views::parse_write_value(i16, 9, "-2")->frame, rtu(9, Request{Request::WriteSingleRegister{100, 0xFFFE}}));
    // The block request by bytes: unit 3, function 0x10, address 0x0064, two registers, four data
    // bytes, then 100000 as 0x0001 0x86A0.
    const std::vector<std::uint8_t> head{3, 0x10, 0x00, 0x64, 0x00, 0x02, 0x04, 0x00, 0x01, 0x86, 0xA0};
    const auto block = views::parse_write_value(reg(ValueType::U32), 3, "100000")->frame;
    // An RTU frame ends with a two-byte checksum. It is left out of the comparison, as the loop
    // above has already checked this same request's frame.
    ASSERT_EQ(block.size(), head.size() + 2);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), block.begin()));
}

TEST(ValueText, ClassesDecimalsAndGroups) {
    // Formats the words as the register says, then splits the result into the main text, a second
    // text and a class. The second text brings its own leading blank, as in " 7", so a caller can
    // put the two side by side.
    const auto text = [](const Register& r, std::vector<std::uint16_t> words) {
        std::string t, s;
        const auto cls = views::push_value_text(r, mb_core::value::format_value(r, words), t, s);
        return std::tuple{t, s, cls};
    };
    using C = views::ValueClass;
    EXPECT_EQ(text(reg(ValueType::Bool, RegisterKind::Coil), {1}), std::tuple(std::string("ON"), std::string(), C::Word));
    EXPECT_EQ(text(reg(ValueType::Bool, RegisterKind::Coil), {0}), std::tuple(std::string("OFF"), std::string(), C::Word));
    // Only code 2 has a label. Code 7 reads as "unknown" with the number behind it, so the actual
    // value is not lost.
    const Register labelled = with(reg(ValueType::Enum), [](Register& r) { r.enum_labels = {{2, "auto"}}; });
    EXPECT_EQ(text(labelled, {7}), std::tuple(std::string("unknown"), std::string(" 7"), C::Word));
    EXPECT_EQ(text(labelled, {2}), std::tuple(std::string("auto"), std::string(" 2"), C::Word));
    EXPECT_EQ(std::get<0>(text(reg(ValueType::Bits), {5})), "0000 0101");
    // Eight digits are enough for 5 when no names are given. A ninth bit name needs a ninth digit,
    // so the whole word is shown, and so it is in the next case, where 0x0105 has a bit set in the
    // upper byte.
    const Register nine = with(reg(ValueType::Bits), [](Register& r) { r.bits.assign(9, "b"); });
    EXPECT_EQ(std::get<0>(text(nine, {5})), "0000 0000 0000 0101");
    EXPECT_EQ(std::get<0>(text(reg(ValueType::Bits), {0x0105})), "0000 0001 0000 0101");
    // The high word comes first by default: 0x0012 and 0xD687 make 0x0012D687, which is 1234567.
    EXPECT_EQ(text(reg(ValueType::U32), {0x0012, 0xD687}), std::tuple(std::string("1,234,567"), std::string(), C::Number));
    // 64-bit integers stay exact past 2^53, where a double would round 2^53 + 1 down.
    EXPECT_EQ(std::get<0>(text(reg(ValueType::I64), {0x0020, 0x0000, 0x0000, 0x0001})), "9,007,199,254,740,993");
    // The two's complement of 2^53 + 1, so the negative side has to stay exact too.
    EXPECT_EQ(std::get<0>(text(reg(ValueType::I64), {0xFFDF, 0xFFFF, 0xFFFF, 0xFFFF})), "-9,007,199,254,740,993");
    EXPECT_EQ(mb_ui::writes::words_value_text(reg(ValueType::U64), std::vector<std::uint16_t>{0x0020, 0x0000, 0x0000, 0x0001}),
              "9,007,199,254,740,993") << "the write dialog's current value";
    const float f = 21.46f;
    const auto fw = std::bit_cast<std::uint32_t>(f);
    // Splits the float's 32 bits into two words, high word first, to match the register's default
    // order.
    const std::vector<std::uint16_t> fwords{static_cast<std::uint16_t>(fw >> 16), static_cast<std::uint16_t>(fw)};
    // A float without a scale gets one decimal here, while the word order table below shows two.
    EXPECT_EQ(std::get<0>(text(reg(ValueType::F32), fwords)), "21.5");
    // The value rounds to zero at two decimals, and the minus sign has to go with it, or the text
    // would be "-0.00". A value that is no number at all becomes a dash.
    EXPECT_EQ(views::grouped_number(-0.004, 2), "0.00");
    EXPECT_EQ(views::grouped_number(std::nan(""), 2), "—");
    // The first letter is two bytes long in UTF-8, so it must be taken as one character; raising
    // the first byte alone would leave the letter as it was or break it.
    EXPECT_EQ(views::capitalize_first("ünit"), "Ünit");
    EXPECT_EQ(views::capitalize_first(""), "");
}

TEST(DecodePanel, RowsForFixedWords) {
    const Register temp = with(reg(ValueType::I16), [](Register& r) {
        r.scale = Scale::mul(0.1);
        r.unit = "°C";
    });
    // Joins the pieces with single blanks, so a whole line can be compared without regard to where
    // it is divided.
    const auto joined = [](const std::vector<dev::TextPiece>& pieces) {
        std::string out;
        for (const auto& p : pieces) out += (out.empty() ? "" : " ") + p.text;
        return out;
    };
    // Each arrow is one step of the decoding: the word 0xFFFE read as int16 is -2, and the scale
    // of 0.1 makes it -0.2.
    EXPECT_EQ(joined(dev::decode_line(temp, std::vector<std::uint16_t>{0xFFFE})), "0xFFFE → int16 -2 → ×0.1 = -0.2 °C");
    // The same word read three ways: signed, unsigned, and with its two bytes swapped, where
    // 0xFFFE turns into 0xFEFF.
    const auto rows = dev::sixteen_bit_rows(0xFFFE);
    EXPECT_EQ(rows[0][1], "-2");
    EXPECT_EQ(rows[1][1], "65534");
    EXPECT_EQ(rows[2][1], "0xFEFF = 65279");
    EXPECT_EQ(joined(dev::decode_line(reg(ValueType::U16), std::vector<std::uint16_t>{7})), "0x0007 → uint16 7");
    EXPECT_EQ(joined(dev::decode_line(reg(ValueType::Bcd16), std::vector<std::uint16_t>{0x1234})), "0x1234 → uint16 1234");
    // A BCD word holds one decimal digit in every four bits. The A is not one, so the word is
    // shown in hex instead of as a wrong number.
    EXPECT_EQ(joined(dev::decode_line(reg(ValueType::Bcd16), std::vector<std::uint16_t>{0x12A4})), "0x12A4 → uint16 0x12A4");
    // The word counts minutes since midnight: 485 is 8 times 60 plus 5.
    EXPECT_EQ(joined(dev::decode_line(reg(ValueType::TimeOfDay), std::vector<std::uint16_t>{485})), "0x01E5 → uint16 485 = 08:05");
    // An enum code without a label gets a question mark, so the line doesn't end as though the
    // number were the meaning.
    EXPECT_EQ(joined(dev::decode_line(reg(ValueType::Enum), std::vector<std::uint16_t>{3})), "0x0003 → uint16 3 = ?");
    EXPECT_EQ(joined(dev::decode_line(reg(ValueType::Bool, RegisterKind::Coil), std::vector<std::uint16_t>{1})),
              "0x0001 → uint16 1");

    // Numbers of several words get the table of word orders. Text has no number to compare, so
    // eight characters, which fill four words, get nothing; two characters fit in one word and are
    // shown like any single word.
    EXPECT_EQ(dev::decode_kind(reg(ValueType::F32)), dev::DecodeKind::WordOrders);
    EXPECT_EQ(dev::decode_kind(reg(ValueType::Bits)), dev::DecodeKind::None);
    EXPECT_EQ(dev::decode_kind(reg(ValueType::ascii(8))), dev::DecodeKind::None);
    EXPECT_EQ(dev::decode_kind(reg(ValueType::ascii(2))), dev::DecodeKind::OneWord);
    EXPECT_EQ(dev::decode_kind(reg(ValueType::Bool, RegisterKind::Coil)), dev::DecodeKind::OneWord);

    const Register room = with(reg(ValueType::F32), [](Register& r) { r.label = "Room temperature"; });
    // 0x41C80000 is the float 25. The four rows take the same bytes in the orders ABCD, CDAB, BADC
    // and DCBA, so the second swaps the words, the third swaps the bytes within each word and the
    // fourth does both.
    const auto t = dev::word_order_table(room, std::vector<std::uint16_t>{0x41C8, 0x0000});
    EXPECT_EQ(t.on_the_wire, "on the wire: 41 C8 00 00");
    EXPECT_EQ(t.bytes_header, "bytes");
    EXPECT_EQ(t.other_header, "as uint32");
    EXPECT_TRUE(t.rows[0].own);
    EXPECT_FALSE(t.rows[1].own);
    EXPECT_EQ(t.rows[0].bytes, "41 C8 00 00");
    EXPECT_EQ(t.rows[0].value, "25.00");
    // The same four bytes as an unsigned number: 0x41C8 is 16840, and 16840 times 65536 is
    // 1103626240.
    EXPECT_EQ(t.rows[0].other, "1103626240");
    EXPECT_EQ(t.rows[1].bytes, "00 00 41 C8");
    EXPECT_EQ(t.rows[2].bytes, "C8 41 00 00");
    EXPECT_EQ(t.rows[3].bytes, "00 00 C8 41");
    // The label goes into the middle of the sentence, so its first letter is made small. The other
    // three orders give numbers close to zero or far below any room's temperature.
    EXPECT_EQ(t.note, "Map says ABCD, big endian, high word first. Only one row reads a plausible room temperature.");
    // For an integer register the headers change places: its own reading comes first and float32
    // is the comparison. The words 1 and 2 give 65536 + 2 in the map's order and 131072 + 1 with
    // the words swapped.
    const auto ints = dev::word_order_table(reg(ValueType::U32), std::vector<std::uint16_t>{0x0001, 0x0002});
    EXPECT_EQ(ints.bytes_header, "uint32");
    EXPECT_EQ(ints.other_header, "as float32");
    EXPECT_EQ(ints.rows[0].bytes, "65538");
    EXPECT_EQ(ints.rows[1].bytes, "131073");
    // Very large and very small numbers change to an exponent so that they fit the column. Zero is
    // small as well but keeps the plain form, and an infinity has to come out as text.
    EXPECT_EQ(dev::table_float(1e9), "1.00e9");
    EXPECT_EQ(dev::table_float(0.00005), "5.00e-5");
    EXPECT_EQ(dev::table_float(0), "0.00");
    EXPECT_EQ(dev::table_float(-1.0 / 0.0), "-inf");

    // The prefix is written once for the whole group of words, and the two zero words at the end
    // do not appear.
    EXPECT_EQ(dev::bits_header(std::vector<std::uint16_t>{0x4142, 0x4344, 0, 0}), "0x4142 4344");
    EXPECT_TRUE(dev::alarming_bit_name("probe1_fail"));
    EXPECT_TRUE(dev::alarming_bit_name("Door open"));
    EXPECT_FALSE(dev::alarming_bit_name("compressor"));
    EXPECT_FALSE(dev::alarming_bit_name("Alarm")) << "the tests are case-sensitive";

    // Has both ways of marking a reading as invalid, a list of special values and a bit in another
    // register, so there is one row for each.
    const Register probe = with(reg(ValueType::I16), [](Register& r) {
        r.sentinel = {32767, -32768};
        r.note = "Probe not fitted; reads 32767";
        r.invalid_when = mb_core::BitRef{3, 2};
    });
    const std::string reason = "sentinel 32767";
    // The reason says why the current reading is invalid. The row whose rule matches it is marked
    // "now" and the other "clear".
    const auto v = dev::validity_rows(probe, &reason);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].value, "32767, -32768 means no reading");
    EXPECT_EQ(v[0].hint, "now");
    EXPECT_EQ(v[1].value, "register 3 bit 2 set");
    EXPECT_EQ(v[1].hint, "clear");
    // Puts the reason in front of the map's note and makes the note's first letter small, because
    // it now stands inside a sentence.
    EXPECT_EQ(dev::invalid_note(probe, &reason),
              "sentinel 32767 · probe not fitted; reads 32767. The grid marks the value instead of showing a plausible number.");
    // Without a reason the reading counts as valid: there is no note, and the rows state their
    // rules without a hint about the present.
    EXPECT_FALSE(dev::invalid_note(probe, nullptr));
    EXPECT_EQ(dev::validity_rows(probe, nullptr)[0].hint, std::nullopt);
}

TEST(RegisterPlacement, NextFreeAddressAndUniqueNames) {
    using views::next_free_address;
    const auto at = [](std::uint16_t address, ValueType type, RegisterKind kind = RegisterKind::Holding) {
        Register r = reg(type, kind);
        r.address = address;
        return r;
    };
    const std::vector<Register> none;
    EXPECT_EQ(next_free_address(none, RegisterKind::Holding, 0, 1), 0);
    // The int16 takes address 0 and the float32 takes 1 and 2, so 3 is the first free one.
    const std::vector<Register> two{at(0, ValueType::I16), at(1, ValueType::F32)};
    EXPECT_EQ(next_free_address(two, RegisterKind::Holding, 1, 1), 3);
    // Two words from 65535 would run past the end of the table, so the search starts over from the
    // bottom.
    EXPECT_EQ(next_free_address(two, RegisterKind::Holding, 65535, 2), 3) << "nothing fits above: the lowest gap";
    // A start beyond the table is allowed too and ends in the same search from the bottom.
    EXPECT_EQ(next_free_address(two, RegisterKind::Holding, 70000, 1), 3);
    EXPECT_EQ(next_free_address(two, RegisterKind::Coil, 0, 1), 0) << "tables never block each other";
    std::vector<Register> full;
    // Registers of four words at every fourth address leave no gap. The counter is 32 bits wide
    // because a 16-bit one would wrap to 0 at the end and the loop would not stop.
    for (std::uint32_t a = 0; a < 65536; a += 4) full.push_back(at(static_cast<std::uint16_t>(a), ValueType::U64));
    EXPECT_EQ(next_free_address(full, RegisterKind::Holding, 0, 1), std::nullopt);

    std::vector<Register> named{at(0, ValueType::U16), at(1, ValueType::U16)};
    named[0].name = "temp";
    named[1].name = "temp_2";
    // The plain name and the suffix 2 are taken, so counting goes on to 3. A name that differs
    // only in letter case is free and is returned unchanged.
    EXPECT_EQ(views::unique_register_name(named, "temp"), "temp_3");
    EXPECT_EQ(views::unique_register_name(named, "Temp"), "Temp");
    EXPECT_EQ(views::unique_register_name(named, "flow"), "flow");
}

TEST(WriteGroups, TheFirstWritableGroupWithItsMembersByAddress) {
    using views::device::block::group_registers;
    const auto member = [](std::uint16_t address, std::optional<std::string> group, bool writable) {
        Register r = reg(ValueType::U16);
        r.address = address;
        r.group = std::move(group);
        r.writable = writable;
        return r;
    };
    // A register without a group and a group without a writable member both leave nothing to write
    // as a group.
    EXPECT_FALSE(group_registers(std::vector<Register>{member(1, std::nullopt, true)}));
    EXPECT_FALSE(group_registers(std::vector<Register>{member(1, "a", false)}));
    // The register at 40 is the first writable one with a group, so it decides the name. From
    // there on, entries with that same name join, which adds 30 and 10. The one at 5 has the name
    // but comes earlier and is read-only. The list is in map order here and must come out sorted
    // by address.
    const std::vector<Register> map{member(5, "setpoints", false), member(40, "setpoints", true), member(10, "Setpoints", true),
                                    member(30, "setpoints", false), member(10, "setpoints", true), member(2, "other", true)};
    const auto g = group_registers(map);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, "setpoints");
    std::vector<std::uint16_t> addresses;
    for (const Register& r : g->members) addresses.push_back(r.address);
    EXPECT_EQ(addresses, (std::vector<std::uint16_t>{10, 30, 40}))
        << "read-only before the first writable one is out, after it in; letter case makes another group";
}

TEST(ConnectionNotices, HeadlinesAndWhichWriteSectionAConnectionGets) {
    using views::connection_error_headline;
    // The match ignores letter case, and the rest of the system's message is dropped in favour of
    // the short wording with the target behind it.
    EXPECT_EQ(connection_error_headline("Connection REFUSED (os error 111)", "/dev/ttyUSB0"), "Connection refused /dev/ttyUSB0");
    EXPECT_EQ(connection_error_headline("operation TIMED OUT", std::nullopt), "Connection timed out");
    // When both phrases occur, the refusal wins over the timeout.
    EXPECT_EQ(connection_error_headline("refused after it timed out", std::nullopt), "Connection refused");
    EXPECT_EQ(connection_error_headline("No such file or directory", "/dev/ttyUSB3"), "Port not found /dev/ttyUSB3");
    // The last argument selects the wording for a network host; without it, the missing device
    // file above is called a port.
    EXPECT_EQ(connection_error_headline("host not found", "plc:502", true), "Host not found plc:502");
    EXPECT_EQ(connection_error_headline("", std::nullopt), "Connection failed");
    // A message that matches nothing is shown as it is, and only an empty one gets the general
    // headline.
    EXPECT_EQ(connection_error_headline("Permission denied", std::nullopt), "Permission denied");

    mb_engine::ConnectionProfile tcp;
    tcp.name = "Plant A";
    tcp.transport.value = mb_engine::TcpTransport{};
    mb_engine::ConnectionProfile guarded = tcp;
    guarded.read_only = true;
    mb_engine::ConnectionProfile sim = tcp;
    sim.transport.value = mb_engine::SimulatorTransport{};
    const Register rw = reg(ValueType::U16);
    const Register ro = with(rw, [](Register& r) { r.writable = false; });
    // Made from the read-only register, so the kind is all that sets it apart from ro.
    const Register input = with(ro, [](Register& r) { r.kind = RegisterKind::Input; });
    using S = dev::WriteSection;
    // The register and the connection are judged together. A writable register gets the entry, or
    // the reason the connection gives against it. A read-only one is explained on a plain
    // connection only, because on a guarded or simulated one that reason would be beside the
    // point. An input register can't be written by the protocol, so it gets no section at all.
    EXPECT_EQ(dev::write_section(rw, tcp), S::Entry);
    EXPECT_EQ(dev::write_section(rw, guarded), S::ReadOnlyConnection);
    EXPECT_EQ(dev::write_section(rw, sim), S::Simulator);
    EXPECT_EQ(dev::write_section(ro, tcp), S::ReadOnlyInMap);
    EXPECT_EQ(dev::write_section(ro, guarded), S::None);
    EXPECT_EQ(dev::write_section(ro, sim), S::None);
    EXPECT_EQ(dev::write_section(input, tcp), S::None);

    // A failed parse has no function code to show. The caption must then come from the register
    // alone, and has to be the same as after a good parse, as the two float32 lines show.
    const auto bad = std::expected<views::ParsedWrite, std::string>(std::unexpected(std::string("Not a number")));
    EXPECT_EQ(dev::write_caption(rw, bad), "FC06 · single register");
    EXPECT_EQ(dev::write_caption(reg(ValueType::Bool, RegisterKind::Coil), bad), "FC05 · single coil");
    EXPECT_EQ(dev::write_caption(reg(ValueType::F32), bad), "FC16 · 2 registers");
    EXPECT_EQ(dev::write_caption(reg(ValueType::F32), views::parse_write_value(reg(ValueType::F32), 1, "2")), "FC16 · 2 registers");
    std::string raw;
    for (const auto& piece : dev::raw_line(*views::parse_write_value(reg(ValueType::I16), 1, "-2"))) raw += piece.text;
    // The pieces are joined without blanks here, so the spacing is part of the pieces. The note on
    // two's complement explains how -2 and 65534 can be the same word.
    EXPECT_EQ(raw, "raw -2 two's complement → 0xFFFE (65534)");
}

TEST(NoticeStrip, ButtonsBesideTheTextFrom480AndBelowItUnder) {
    tessel_ui::testing::Harness harness;
    // Draws the notice in an area of the given width and returns where its button ended up, so the
    // two layouts can be compared by position alone.
    const auto strip = [&](float width) {
        tessel_ui::Rect connect;
        harness.frame([&](tessel_ui::Ui& ui) {
            ui.child(tessel_ui::Rect({0, 0}, {width, 400}), [&](tessel_ui::Ui& area) {
                views::not_connected_notice(area, "Plant A");
            });
        });
        return harness.rect("Connect");
    };
    const auto wide = strip(480);
    EXPECT_NEAR(wide.max.x, 12 + 460, 1) << "at the right end of the content";
    // Just under the limit of 480, which shows that 480 itself still belongs to the wide layout.
    const auto narrow = strip(479.9f);
    EXPECT_NEAR(narrow.min.x, 12 + 22, 1) << "under the text, past the glyph";
    EXPECT_GT(narrow.min.y, wide.min.y);
}

TEST(WriteEntry, FilledOnceLiveCheckedAndWriteSetsTheFlag) {
    tessel_ui::testing::Harness harness;
    mb_engine::ConnectionProfile tcp;
    tcp.transport.value = mb_engine::TcpTransport{};
    const Register r = with(reg(ValueType::U16), [](Register& x) {
        x.min = 0;
        x.max = 100;
        x.unit = "%";
    });
    // Lives outside the frames, since the panel is drawn anew each time and keeps the field's text
    // here under the register's index, 4 in this test.
    dev::WriteEntryMemory memory;
    bool write = false;
    // Passes pointers to the profile, the memory and the flag, so all three have to outlive the
    // frames that use it.
    const dev::WriteEntryInput in{&tcp, 1, 4, "cold-room.json", &memory, &write};
    // The drawing below refers to this vector, so a new value here acts as a new reading in the
    // next frame.
    std::vector<std::uint16_t> words{42};
    const auto draw = [&](tessel_ui::Ui& ui) {
        ui.child(tessel_ui::Rect({0, 0}, {380, 600}), [&](tessel_ui::Ui& area) {
            dev::decode_panel(area, {r, words, nullptr, mb_core::Notation::ZeroBased, in});
        });
    };
    harness.frame(draw);
    EXPECT_EQ(memory.edit_texts[4], "42");
    // If the field followed every reading, a poll would overwrite what the user is typing.
    words = {43};
    harness.frame(draw);
    EXPECT_EQ(memory.edit_texts[4], "42") << "later readings leave the field alone";
    const auto button = harness.rect("Write…");
    harness.click(button.centre(), draw);
    EXPECT_TRUE(write);

    // Lowered by hand, so the check after the second click sees what that click did and not what
    // the first one left.
    write = false;
    memory.edit_texts[4] = "abc";
    // Stands for typing: the text and the mark that the user changed it belong together. Without
    // the mark the field could be filled from the reading again.
    memory.edited.insert(4);
    harness.frame(draw);
    harness.click(harness.rect("Write…").centre(), draw);
    EXPECT_FALSE(write) << "an invalid entry cannot be written";
    // The panel keeps its last parse, so the error can be read from there without parsing the text
    // again.
    ASSERT_TRUE(memory.parse_cache);
    EXPECT_EQ(memory.parse_cache->result.error(), "Not a number");

    // The edited mark is still set, which is how an emptied field is told from one that has not
    // been filled yet.
    memory.edit_texts[4] = "";
    harness.frame(draw);
    EXPECT_EQ(memory.edit_texts[4], "") << "a field the user cleared stays empty";
}

TEST(WriteEntry, AMapLoadedAgainWithAnotherRegisterAtTheIndexStartsItsFieldAfresh) {
    tessel_ui::testing::Harness harness;
    mb_engine::ConnectionProfile tcp;
    tcp.transport.value = mb_engine::TcpTransport{};
    const Register setpoint = with(reg(ValueType::U16), [](Register& x) {
        x.name = "setpoint";
        x.address = 7;
    });
    dev::WriteEntryMemory memory;
    bool write = false;
    // Index and map file stay the same for the whole test, so neither of them can tell the panel
    // that the register behind the index has changed.
    const dev::WriteEntryInput in{&tcp, 1, 4, "cold-room.json", &memory, &write};
    Register shown = setpoint;
    std::vector<std::uint16_t> words{20};
    const tessel_ui::Rect panel({0, 0}, {380, 600});
    const auto draw = [&](tessel_ui::Ui& ui) {
        ui.child(panel, [&](tessel_ui::Ui& area) {
            dev::decode_panel(area, {shown, words, nullptr, mb_core::Notation::ZeroBased, in});
        });
    };
    // The raw preview line under the field, as painted (spaces paint nothing).
    const auto preview = [&] {
        // Returns the first matching line, or an empty text when no preview was painted, so a
        // missing line fails the comparison.
        for (const auto& line : harness.text_lines_in(panel))
            if (line.starts_with("raw")) return line;
        return std::string();
    };

    struct Case {
        const char* what;
        Register now;  // at index 4 after the map was loaded again
        std::uint16_t word;
        std::string text;
        std::string preview;
    };
    // The first case changes the name and address but not the type, the second only the type. Each
    // has to be enough to drop the typed text, since an old entry could otherwise be written to
    // another register or packed in the wrong way.
    const Case cases[] = {
        {"another register",
         with(setpoint,
              [](Register& x) {
                  x.name = "mode";
                  x.address = 9;
              }),
         3, "3", "raw3→0x0003"},
        {"the same register as int16", with(setpoint, [](Register& x) { x.type = ValueType::I16; }), 0xFFFE, "-2",
         "raw-2two'scomplement→0xFFFE(65534)"},
    };
    for (const auto& c : cases) {
        // Every case begins with the setpoint again, so the second one doesn't inherit the first
        // one's register.
        shown = setpoint;
        words = {20};
        harness.frame(draw);
        memory.edit_texts[4] = "12";
        memory.edited.insert(4);
        harness.frame(draw);
        // Makes sure the text and its parse really belong to the setpoint before the exchange;
        // otherwise a later match would prove nothing.
        ASSERT_EQ(preview(), "raw12→0x000C") << c.what;
        // Only the register and its reading change. The memory still holds "12" and the edited
        // mark, and the panel has to notice on its own.
        shown = c.now;
        words = {c.word};
        harness.frame(draw);
        EXPECT_EQ(memory.edit_texts[4], c.text) << c.what << ": filled from its own reading";
        EXPECT_EQ(preview(), c.preview) << c.what;
        ASSERT_TRUE(memory.parse_cache && memory.parse_cache->result) << c.what;
        // The cached parse must be new as well: the button acts on a parsed value, and 12 would
        // still be a valid one.
        EXPECT_EQ(memory.parse_cache->result->words, std::vector<std::uint16_t>{c.word}) << c.what;
    }
    harness.frame(draw);
    // The opposite case: the int16 register stays, so the text typed for it must survive. Two
    // frames are drawn to show that it is not dropped with a delay.
    memory.edit_texts[4] = "-5";
    memory.edited.insert(4);
    harness.frame(draw);
    harness.frame(draw);
    EXPECT_EQ(memory.edit_texts[4], "-5") << "a text typed for the register that is there stays";
}

TEST(CaptionField, TakesTheGivenOrTheAvailableWidthAndSensesHoverOnly) {
    tessel_ui::testing::Harness harness;
    tessel_ui::Response fixed, full;
    harness.frame([&](tessel_ui::Ui& ui) {
        ui.child(tessel_ui::Rect({0, 0}, {500, 200}), [&](tessel_ui::Ui& area) {
            fixed = views::caption_field(area, "unit", "1", 92, true);
            // An infinite width means all that is available, which is the 500 of the surrounding
            // area.
            full = views::caption_field(area, "range", "0–19, 20–24", std::numeric_limits<float>::infinity(), false);
        });
    });
    EXPECT_FLOAT_EQ(fixed.rect.width(), 92);
    EXPECT_FLOAT_EQ(fixed.rect.height(), 30);
    EXPECT_FLOAT_EQ(full.rect.width(), 500);
    // The field shows a value and reacts to the pointer, but must not take clicks.
    EXPECT_EQ(fixed.sense, tessel_ui::Sense::Hover);
}

TEST(ViewToasts, TheLastToastOfAFrameWins) {
    hvx_test::TempDir dir;
    mb_ui::plugin::PluginOptions o;
    o.start_engine = false;
    // Reports a started scan without running the function, so no scan works in the background
    // during the test.
    o.spawn_scan = [](std::function<void()>) { return true; };
    mb_ui::plugin::ModbusPlugin plugin(mb_ui_test::folders_in(dir), o);
    mb_ui::plugin::ViewSink sink = plugin.page_ctx().sink;
    sink.toast("Could not delete", "permission denied", tessel_ui::icons::x_circle);
    sink.toast("Recording deleted", "", tessel_ui::icons::trash_2);
    std::vector<halvex::PluginRequest> requests;
    // Both toasts were given to the sink before this call, which turns what is left into requests.
    // Only one arrives, and its empty body shows that nothing of the first was mixed in.
    mb_ui_test::PluginProbe::action_flow(plugin).apply(requests);
    ASSERT_EQ(requests.size(), 1u);
    const auto* toast = std::get_if<halvex::request::ShowToast>(&requests[0]);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->title, "Recording deleted");
    EXPECT_EQ(toast->body, "");
    EXPECT_EQ(toast->icon, tessel_ui::icons::trash_2);
}

TEST(GridCellEditor, EnterCommitsEscapeCancelsAndOpeningCommitsNothing) {
    tessel_ui::testing::Harness harness;
    const tessel_ui::Rect cell({0, 0}, {200, 24});
    std::optional<views::CellEdit> edit;
    std::optional<views::CellCommit> commit;
    // The result is replaced in every frame, so a commit can be seen only right after the frame
    // that made it.
    const auto draw = [&](tessel_ui::Ui& ui) { commit = views::grid_cell_editor(ui, cell, edit, false); };
    // The last value asks for the keyboard focus. The editor clears it in the first frame, so it
    // does not take the focus again in later ones.
    edit = views::CellEdit{3, 4, "", false, true};
    harness.frame(draw);
    EXPECT_FALSE(commit) << "the frame that asks for focus commits nothing";
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->take_focus);
    // One more frame before typing, so the field has the focus when the keys arrive.
    harness.frame(draw);
    harness.type_text("42");
    harness.frame(draw);
    EXPECT_EQ(edit->text, "42");
    harness.press_key(tessel_ui::Key::Enter);
    harness.frame(draw);
    ASSERT_TRUE(commit);
    EXPECT_EQ(commit->text, "42");
    // The commit brings its own row and column, because the edit that held them is gone by then.
    EXPECT_EQ(commit->row, 3u);
    EXPECT_EQ(commit->column, 4u);
    EXPECT_FALSE(edit) << "a commit closes the edit";

    // Starts with a text, so a commit on Escape would have something to deliver.
    edit = views::CellEdit{1, 1, "7", true, true};
    harness.frame(draw);
    harness.frame(draw);
    harness.press_key(tessel_ui::Key::Escape);
    harness.frame(draw);
    EXPECT_FALSE(commit) << "Escape cancels";
    EXPECT_FALSE(edit);
}

TEST(GridCellPainter, AnEmptyCellDrawsNothing) {
    tessel_ui::testing::Harness harness;
    views::GridCell cell;
    cell.glyph = std::string(tessel_ui::icons::info);
    cell.glyph_colour = cell.text_colour = tessel_ui::theme::DARK.text;
    // Counts the vertices of a whole frame. The area is allocated with and without the painting,
    // so the difference comes from the cell alone.
    const auto vertices = [&](bool paint) {
        harness.frame([&](tessel_ui::Ui& ui) {
            const tessel_ui::Rect rect({0, 0}, {120, 24});
            ui.child(rect, [&](tessel_ui::Ui& area) {
                area.allocate(rect.size(), tessel_ui::Sense::Hover);
                if (paint) views::paint_grid_cell(area.painter(), rect, cell, true, 22);
            });
        });
        return harness.draw_data()->TotalVtxCount;
    };
    const int bare = vertices(false);
    // The glyph and both colours are set, so the missing text alone decides that nothing is drawn.
    EXPECT_EQ(vertices(true), bare) << "not even the glyph";
    cell.text = "a long register label that does not fit";
    EXPECT_GT(vertices(true), bare);
}

TEST(NotationPicker, AClickStoresTheRowsNotation) {
    tessel_ui::testing::Harness harness;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    const auto draw = [&](tessel_ui::Ui& ui) {
        ui.child(tessel_ui::Rect({0, 0}, {240, 200}), [&](tessel_ui::Ui& area) { views::notation_picker(area, notation); });
    };
    // The rows can be found by their labels only after a frame has placed them.
    harness.frame(draw);
    harness.click(harness.rect("4xxxx").centre(), draw);
    EXPECT_EQ(notation, mb_core::Notation::Modicon);
    // Clicked while another row is selected, so the choice is replaced in the caller's variable
    // and not just set once.
    harness.click(harness.rect("1-based").centre(), draw);
    EXPECT_EQ(notation, mb_core::Notation::OneBased);
}

TEST(ConnectionNotices, TheLinksNoticeFromHandBuiltStates) {
    using S = mb_engine::conn::ConnState;
    mb_engine::ConnectionProfile serial;
    serial.name = "Line 2";
    serial.transport.value = mb_engine::RtuTransport{"/dev/ttyUSB0", {}, false};
    mb_engine::ConnectionProfile tcp = serial;
    tcp.name = "Plant A";
    tcp.transport.value = mb_engine::TcpTransport{"10.0.0.5", 502, std::nullopt};

    // The last argument is the present time in microseconds; a connection that was never tried has
    // no age to show, so 0 will do.
    const auto down = views::link_notice(tcp, S{S::Disconnected{}}, 0);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->tone, views::Tone::Warning);
    EXPECT_EQ(down->title, "Not connected.");
    EXPECT_EQ(down->detail, "Plant A is not connected: nothing is polled, and the values below are the last read, if any.");
    EXPECT_EQ(down->buttons.front().label, "Connect");

    // Failed at 1 s and looked at after 13.5 s: the 12.5 s between them are cut to 12. For a
    // serial line the target in the title is the device path.
    const auto refused = views::link_notice(serial, S{S::Failed{"Connection refused", std::nullopt, 1'000'000}}, 13'500'000);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->tone, views::Tone::Error);
    EXPECT_EQ(refused->title, "Connection refused /dev/ttyUSB0.");
    EXPECT_EQ(refused->detail, "Last try 12 s ago; nothing is polled until it connects.");
    ASSERT_EQ(refused->buttons.size(), 2u);
    EXPECT_EQ(refused->buttons[0].label, "Edit connection");
    EXPECT_EQ(refused->buttons[1].label, "Retry");

    // 7200 million microseconds are 2 h, so the age changes to the larger unit. The hint is added
    // behind the standing sentence, and the target is now host and port.
    const auto hinted = views::link_notice(tcp, S{S::Failed{"host not found", std::string("Check the address."), 0}}, 7'200'000'000);
    EXPECT_EQ(hinted->title, "Host not found 10.0.0.5:502.");
    EXPECT_EQ(hinted->detail, "Last try 2 h ago; nothing is polled until it connects. Check the address.");

    // While connecting or connected there is nothing to act on, so no notice is made.
    EXPECT_FALSE(views::link_notice(tcp, S{S::Connecting{}}, 0));
    EXPECT_FALSE(views::link_notice(tcp, S{S::Connected{}}, 0));

    // The wait is 7.2 s and is shown as 8 s. It is rounded up, unlike the age above, so the next
    // try does not come later than promised.
    const auto silent = views::unit_silent_notice(3, 4, 300, 7'200'000, "14:07:02");
    EXPECT_EQ(silent.title, "Unit 3 is not answering.");
    EXPECT_EQ(silent.detail,
              "4 timeouts of 300 ms in a row; polling backs off and tries again in 8 s. Values below are the last good read, 14:07:02.");
    EXPECT_EQ(silent.buttons[0].label, "Bus");
    // Without an error text the detail just says that nothing was loaded; with one, the title
    // speaks of a failure.
    EXPECT_EQ(views::not_loaded_notice("Plant A", std::nullopt).detail, "not loaded");
    EXPECT_EQ(views::not_loaded_notice("Plant A", "bad JSON").title, "Plant A could not be loaded.");
}

}  // namespace
