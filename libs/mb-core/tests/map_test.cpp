/*
 * Checks the parts a register map is built from, without reading a map file: type names, word
 * counts, Modbus read functions, scales, status bits, equality and number text. Several tests walk
 * a local table of inputs and expected results. Type names and JSON numbers are also read back
 * after writing, so the text and the reader are held to each other. No test depends on another.
 */
#include <mb_core/map.hpp>
#include <mb_core/number_text.hpp>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

using mb_core::RegisterKind;
using mb_core::Scale;
using mb_core::ValueType;

// Case and outer blanks are ignored, including the Unicode blanks U+00A0 and U+2003. The length
// after "ascii:" may have leading zeros, a plus sign or blanks around it, and runs from 1 to 255.
TEST(ValueType, ParsesAliasesCaseAndBlanks) {
    struct {
        const char* text;
        ValueType type;
    } accepted[] = {
        {"INT16", ValueType::I16},  {"Float32", ValueType::F32},       {" u16 ", ValueType::U16},
        {"coil", ValueType::Bool},  {"real", ValueType::F32},          {"double", ValueType::F64},
        {"tod", ValueType::TimeOfDay}, {"bitfield", ValueType::Bits},  {"s64", ValueType::I64},
        {"bcd", ValueType::Bcd16},  {"\u00A0enum\u2003", ValueType::Enum},
        {"ascii:08", ValueType::ascii(8)}, {"ascii: 8 ", ValueType::ascii(8)}, {"Ascii:8", ValueType::ascii(8)},
        {"ascii:+255", ValueType::ascii(255)}, {"ASCII:1", ValueType::ascii(1)},
    };
    for (const auto& a : accepted) {
        auto got = ValueType::parse(a.text);
        ASSERT_TRUE(got) << a.text;
        EXPECT_EQ(*got, a.type) << a.text;
    }
    // On failure the error is the trimmed input with its case kept, so "  Int17 " gives "Int17"
    // and a string of blanks gives an empty one.
    struct {
        const char* text;
        const char* kept;
    } refused[] = {
        {"ascii8", "ascii8"}, {"ascii", "ascii"}, {"ascii:0", "ascii:0"}, {"ascii:256", "ascii:256"},
        {"ascii:-1", "ascii:-1"}, {"ascii:", "ascii:"}, {"  Int17 ", "Int17"}, {"", ""}, {" \t", ""},
    };
    for (const auto& r : refused) {
        auto got = ValueType::parse(r.text);
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error(), r.kept);
    }
    EXPECT_EQ(mb_core::value_type_error("Int17"),
              "unknown data type \"Int17\" (int16, uint16, int32, uint32, float32, int64, uint64, float64, bits, "
              "enum, time_of_day, bcd16, bool, ascii:N)");
}

TEST(ValueType, WritesTheJsonText) {
    const char* texts[] = {"bool",  "int16", "uint16", "int32", "uint32",      "float32", "int64",
                           "uint64", "float64", "bits", "enum", "time_of_day", "bcd16"};
    // Casts 0 to 12 to the tag, so the names above must stand in the order of the tag values. The
    // ascii type is checked separately because it also carries a length.
    for (std::uint8_t t = 0; t < 13; ++t) {
        const ValueType type(static_cast<ValueType::Tag>(t));
        EXPECT_EQ(type.fmt(), texts[t]);
        EXPECT_EQ(ValueType::parse(type.fmt()), type);
    }
    EXPECT_EQ(ValueType::ascii(20).fmt(), "ascii:20");
}

// The table decides first: a coil or discrete input counts as 1 whatever its type, even a 64-bit
// one. Text packs two characters in a word and rounds up, so 7 characters take 4 words and 255
// take 128.
TEST(Register, WordCountByTableAndType) {
    auto count = [](RegisterKind kind, ValueType type) {
        mb_core::Register r;
        r.kind = kind;
        r.type = type;
        return r.word_count();
    };
    EXPECT_EQ(count(RegisterKind::Coil, ValueType::F64), 1u);
    EXPECT_EQ(count(RegisterKind::Discrete, ValueType::ascii(20)), 1u);
    EXPECT_EQ(count(RegisterKind::Holding, ValueType::ascii(1)), 1u);
    EXPECT_EQ(count(RegisterKind::Holding, ValueType::ascii(7)), 4u);
    EXPECT_EQ(count(RegisterKind::Input, ValueType::ascii(255)), 128u);
    EXPECT_EQ(count(RegisterKind::Input, ValueType::ascii(0)), 1u);  // broken length still takes a word
    EXPECT_EQ(count(RegisterKind::Holding, ValueType::F32), 2u);
    EXPECT_EQ(count(RegisterKind::Holding, ValueType::U64), 4u);
    EXPECT_EQ(count(RegisterKind::Holding, ValueType::Bcd16), 1u);
}

// Holding registers are read with function 3 and input registers with 4, the reverse of their
// leading digits in Modicon addresses (4 and 3).
TEST(RegisterKind, ReadFunctionPerTable) {
    EXPECT_EQ(mb_core::read_function(RegisterKind::Coil), 1);
    EXPECT_EQ(mb_core::read_function(RegisterKind::Discrete), 2);
    EXPECT_EQ(mb_core::read_function(RegisterKind::Input), 4);
    EXPECT_EQ(mb_core::read_function(RegisterKind::Holding), 3);
}

TEST(Scale, FactorAndText) {
    EXPECT_EQ(Scale::div(10).factor(), 0.1);
    EXPECT_EQ(Scale::div(1.0).factor(), 1.0);
    EXPECT_EQ(Scale::mul(1.0).factor(), 1.0);
    // The text starts with a division or multiplication sign and writes the number in full without
    // an exponent, even for 1e20. The JSON number text tested below does use exponents.
    EXPECT_EQ(Scale::div(10).fmt(), "\u00F710");
    EXPECT_EQ(Scale::mul(0.1).fmt(), "\u00D70.1");
    EXPECT_EQ(Scale::mul(0.0000001).fmt(), "\u00D70.0000001");
    EXPECT_EQ(Scale::mul(1e20).fmt(), "\u00D7100000000000000000000");
}

// Bit 15 is the highest of a 16-bit word. A larger bit number gives false even when the word is
// all ones; it does not wrap round to a lower bit.
TEST(BitRef, BitsPastFifteenNeverRead) {
    EXPECT_TRUE((mb_core::BitRef{3, 15}.is_set(0x8000)));
    EXPECT_FALSE((mb_core::BitRef{3, 14}.is_set(0x8000)));
    EXPECT_FALSE((mb_core::BitRef{3, 16}.is_set(0xFFFF)));
    EXPECT_FALSE((mb_core::BitRef{3, 255}.is_set(0xFFFF)));
}

TEST(Register, EqualityComparesEveryField) {
    mb_core::Register a;
    a.name = "temp";
    a.enum_labels = {{10, "ten"}, {-1, "off"}, {2, "two"}};
    EXPECT_EQ(a.enum_labels.begin()->first, -1);  // labels iterate by value
    EXPECT_EQ(std::prev(a.enum_labels.end())->first, 10);

    mb_core::Register b = a;
    EXPECT_EQ(a, b);
    b.scale = Scale::div(1.0);  // the same factor, another scale
    EXPECT_NE(a, b);
    b = a;
    b.offset = -0.0;  // numbers compare as numbers
    EXPECT_EQ(a, b);
    b.min = std::numeric_limits<double>::quiet_NaN();
    // A copy, yet unequal: NaN differs from itself, so a register with a NaN limit does not equal
    // its own copy.
    mb_core::Register c = b;
    EXPECT_NE(b, c);
    // Back to a before the next change, so that a single field decides each comparison.
    b = a;
    b.invalid_when = mb_core::BitRef{1, 2};
    EXPECT_NE(a, b);
    b = a;
    b.enum_labels[10] = "TEN";
    EXPECT_NE(a, b);
}

// Whole numbers keep ".0". Plain digits are used from 0.00001 up to 1e15 in these rows, and an
// exponent from 1e16 upwards and at 0.000001 and below. Infinity and NaN become null.
TEST(NumberText, JsonNumbersKeepPointZeroAndRoundTrip) {
    struct {
        double value;
        const char* text;
    } cases[] = {
        {10.0, "10.0"}, {-40.0, "-40.0"}, {0.1, "0.1"},  {0.0, "0.0"},  {-0.0, "-0.0"},
        {1e15, "1000000000000000.0"}, {1e16, "1e16"}, {1.5e300, "1.5e300"}, {0.00001, "0.00001"},
        {0.000001, "1e-6"}, {1.25e-7, "1.25e-7"}, {123.456, "123.456"}, {5e-324, "5e-324"},
        {std::numeric_limits<double>::infinity(), "null"}, {std::nan(""), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mb_core::json_number(c.value), c.text);
        // The text "null" holds no number to read back.
        if (!std::isfinite(c.value)) continue;
        double back = 0;
        const std::string_view t = c.text;
        std::from_chars(t.data(), t.data() + t.size(), back);
        // The comparison is exact, without a tolerance. It cannot tell -0.0 from 0.0, so the sign
        // of zero is checked by the text comparison above.
        EXPECT_EQ(back, c.value) << c.text;
    }
}

}  // namespace
