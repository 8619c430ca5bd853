#include <mb_core/value.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

using mb_core::Register;
using mb_core::Scale;
using mb_core::ValueType;
using mb_core::WordOrder;
using mb_core::value::EncodeError;
using mb_core::value::Eng;
using mb_core::value::Value;
using Words = std::vector<std::uint16_t>;

Register reg(ValueType type, WordOrder order = WordOrder::ABCD, Scale scale = {}, double offset = 0.0) {
    Register r;
    r.type = type;
    r.order = order;
    r.scale = scale;
    r.offset = offset;
    return r;
}

struct DecodeCase {
    const char* name;
    Words words;
    ValueType type;
    WordOrder order;
    Value expected;
};

const DecodeCase decode_cases[] = {
    {"f32_abcd", {0x4148, 0x0000}, ValueType::F32, WordOrder::ABCD, {Value::Float{12.5}}},
    // The same words read with the words swapped: 0x00004148, a tiny denormal.
    {"f32_cdab_denormal", {0x4148, 0x0000}, ValueType::F32, WordOrder::CDAB,
     {Value::Float{std::bit_cast<float>(std::uint32_t{0x00004148})}}},
    {"f32_cdab", {0x0000, 0x4148}, ValueType::F32, WordOrder::CDAB, {Value::Float{12.5}}},
    {"f32_badc", {0x4841, 0x0000}, ValueType::F32, WordOrder::BADC, {Value::Float{12.5}}},
    {"f32_dcba", {0x0000, 0x4841}, ValueType::F32, WordOrder::DCBA, {Value::Float{12.5}}},
    {"f64_dcba", {0x0000, 0x0000, 0x0000, 0x2940}, ValueType::F64, WordOrder::DCBA, {Value::Float{12.5}}},
    {"i16_negative", {0xFF38}, ValueType::I16, WordOrder::ABCD, {Value::Int{-200}}},
    {"u16_badc_swaps_bytes", {0x0102}, ValueType::U16, WordOrder::BADC, {Value::UInt{0x0201}}},
    {"u16_cdab_one_word_unchanged", {0x0102}, ValueType::U16, WordOrder::CDAB, {Value::UInt{0x0102}}},
    {"i32_missing_word_is_zero", {0x0001}, ValueType::I32, WordOrder::ABCD, {Value::Int{65536}}},
    {"i32_cdab_negative", {0xFFFE, 0xFFFF}, ValueType::I32, WordOrder::CDAB, {Value::Int{-2}}},
    {"u32_extra_words_ignored", {0x0001, 0x0002, 0xFFFF}, ValueType::U32, WordOrder::ABCD, {Value::UInt{0x00010002}}},
    {"i64_negative", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE}, ValueType::I64, WordOrder::ABCD, {Value::Int{-2}}},
    {"u64_top_bit", {0x8000, 0, 0, 0}, ValueType::U64, WordOrder::ABCD, {Value::UInt{std::uint64_t{1} << 63}}},
    {"bool_any_bit", {0x0100}, ValueType::Bool, WordOrder::ABCD, {Value::UInt{1}}},
    {"bool_zero", {0x0000}, ValueType::Bool, WordOrder::DCBA, {Value::UInt{0}}},
    {"bits_badc", {0x0005}, ValueType::Bits, WordOrder::BADC, {Value::Flags{0x0500}}},
    {"enum_unsigned", {0xFFFF}, ValueType::Enum, WordOrder::ABCD, {Value::Int{65535}}},
    {"time_of_day", {605}, ValueType::TimeOfDay, WordOrder::ABCD, {Value::UInt{605}}},
    {"bcd", {0x1234}, ValueType::Bcd16, WordOrder::ABCD, {Value::UInt{1234}}},
    {"bcd_invalid", {0x12A4}, ValueType::Bcd16, WordOrder::ABCD, {Value::Text{"0x12A4"}}},
    {"ascii_abcd", {0x4142, 0x4344, 0x4500}, ValueType::ascii(5), WordOrder::ABCD, {Value::Text{"ABCDE"}}},
    // The fifth byte is the low byte of the third word, a NUL, which is padding.
    {"ascii_badc", {0x4142, 0x4344, 0x4500}, ValueType::ascii(5), WordOrder::BADC, {Value::Text{"BADC"}}},
    {"ascii_trailing_blanks_and_nuls", {0x4142, 0x2000, 0x2020}, ValueType::ascii(6), WordOrder::ABCD,
     {Value::Text{"AB"}}},
    {"ascii_inner_nul_is_unprintable", {0x4100, 0x4200}, ValueType::ascii(4), WordOrder::ABCD, {Value::Text{"A.B"}}},
    {"ascii_control_and_high_bytes", {0x07FF, 0x7E7F}, ValueType::ascii(4), WordOrder::ABCD, {Value::Text{"..~."}}},
    {"ascii_odd_length_keeps_len_bytes", {0x4142, 0x4344}, ValueType::ascii(3), WordOrder::ABCD, {Value::Text{"ABC"}}},
    {"ascii_zero_length", {0x4142}, ValueType::ascii(0), WordOrder::ABCD, {Value::Text{""}}},
    {"ascii_no_words", {}, ValueType::ascii(4), WordOrder::ABCD, {Value::Text{""}}},
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ReadsTheTypeInItsWordOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(mb_core::value::decode_words(c.words, c.type, c.order), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, Decode, testing::ValuesIn(decode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    Register reg;
    Words words;
    const char* text;
    Eng eng;
};

Register with_bits(std::vector<std::string> names) {
    Register r = reg(ValueType::Bits);
    r.bits = std::move(names);
    return r;
}

// "none" and "high temperature" for 0 and 1, with `more` labels beside them.
Register with_labels(std::map<std::int64_t, std::string> more = {}, WordOrder order = WordOrder::ABCD) {
    Register r = reg(ValueType::Enum, order);
    r.enum_labels = {{0, "none"}, {1, "high temperature"}};
    r.enum_labels.merge(more);
    return r;
}

const FormatCase format_cases[] = {
    {"i16_unscaled", reg(ValueType::I16), {0xFF38}, "-200", {Eng::Int{-200}}},
    {"i16_mul_tenth", reg(ValueType::I16, WordOrder::ABCD, Scale::mul(0.1)), {0xFF38}, "-20.0", {Eng::Number{-20.0}}},
    {"u16_div_100", reg(ValueType::U16, WordOrder::ABCD, Scale::div(100)), {1234}, "12.34", {Eng::Number{12.34}}},
    // round(-log10 0.5) = round(0.301) = 0 decimals.
    {"u16_mul_half", reg(ValueType::U16, WordOrder::ABCD, Scale::mul(0.5)), {1234}, "617", {Eng::Number{617}}},
    {"u16_mul_ten", reg(ValueType::U16, WordOrder::ABCD, Scale::mul(10)), {1234}, "12340", {Eng::Number{12340}}},
    {"decimals_capped_at_four", reg(ValueType::U16, WordOrder::ABCD, Scale::mul(1e-6)), {1234}, "0.0012",
     {Eng::Number{1234 * 1e-6}}},
    {"minus_zero_loses_its_sign", reg(ValueType::I16, WordOrder::ABCD, Scale::mul(0.1), -0.0001), {0}, "0.0",
     {Eng::Number{-0.0001}}},
    {"offset_alone_scales", reg(ValueType::I16, WordOrder::ABCD, {}, -40), {100}, "60", {Eng::Number{60}}},
    {"div_one_is_unscaled", reg(ValueType::U16, WordOrder::ABCD, Scale::div(1)), {7}, "7", {Eng::Int{7}}},
    {"u64_past_i64_as_number", reg(ValueType::U64), {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, "18446744073709551616",
     {Eng::Number{18446744073709551615.0}}},
    // 0.1 as a single is 0.100000001490116...; shown as the single it is.
    {"f32_shortest_single", reg(ValueType::F32), {0x3DCC, 0xCCCD}, "0.1",
     {Eng::Number{static_cast<double>(0.1f)}}},
    {"f32_no_exponent", reg(ValueType::F32), {0x3F8C, 0xCCCD}, "1.1", {Eng::Number{static_cast<double>(1.1f)}}},
    // 1e20 as a single is 100000002004087734272: the shortest single digits, written out.
    {"f32_large_plain", reg(ValueType::F32), {0x60AD, 0x78EC}, "100000000000000000000",
     {Eng::Number{static_cast<double>(1e20f)}}},
    {"f64_mul_two_one_decimal", reg(ValueType::F64, WordOrder::ABCD, Scale::mul(2)), {0x4029, 0, 0, 0}, "25.0",
     {Eng::Number{25.0}}},
    {"f32_div_100_two_decimals", reg(ValueType::F32, WordOrder::ABCD, Scale::div(100)), {0x414C, 0}, "0.13",
     {Eng::Number{0.1275}}},
    {"bcd", reg(ValueType::Bcd16), {0x1234}, "1234", {Eng::Int{1234}}},
    {"bcd_scaled", reg(ValueType::Bcd16, WordOrder::ABCD, Scale::div(10)), {0x1234}, "123.4", {Eng::Number{123.4}}},
    {"bcd_invalid_is_text", reg(ValueType::Bcd16, WordOrder::ABCD, Scale::div(10)), {0x12A4}, "0x12A4",
     {Eng::Text{"0x12A4"}}},
    {"bool_on", reg(ValueType::Bool, WordOrder::ABCD, Scale::mul(5)), {2}, "ON", {Eng::Bool{true}}},
    {"bool_off", reg(ValueType::Bool), {0}, "OFF", {Eng::Bool{false}}},
    {"time_midnight", reg(ValueType::TimeOfDay), {0}, "00:00", {Eng::Minutes{0}}},
    {"time_morning", reg(ValueType::TimeOfDay, WordOrder::ABCD, Scale::mul(0.1)), {605}, "10:05", {Eng::Minutes{605}}},
    {"time_not_wrapped", reg(ValueType::TimeOfDay), {1500}, "25:00", {Eng::Minutes{1500}}},
    {"bits_named_and_beyond", with_bits({"run", ""}), {0x0005}, "run, bit 2", {Eng::Flags{5}}},
    {"bits_empty_name", with_bits({"run", ""}), {0x0002}, "bit 1", {Eng::Flags{2}}},
    {"bits_none_set", with_bits({"run"}), {0}, "none", {Eng::Flags{0}}},
    {"bits_without_names", with_bits({}), {0x0005}, "0000000000000101", {Eng::Flags{5}}},
    {"enum_label", with_labels(), {1}, "high temperature", {Eng::Enum{1}}},
    {"enum_unknown", with_labels(), {7}, "unknown (7)", {Eng::Enum{7}}},
    // A word above 32767 stands for the negative code only where that code has a label.
    {"enum_negative_label", with_labels({{-1, "sensor fault"}}), {0xFFFF}, "sensor fault", {Eng::Enum{-1}}},
    {"enum_negative_label_swapped", with_labels({{-2, "open circuit"}}, WordOrder::BADC), {0xFEFF}, "open circuit",
     {Eng::Enum{-2}}},
    {"enum_own_label_first", with_labels({{-1, "sensor fault"}, {65535, "not ready"}}), {0xFFFF}, "not ready",
     {Eng::Enum{65535}}},
    {"enum_unsigned_without_negative_label", with_labels(), {0xFFFF}, "unknown (65535)", {Eng::Enum{65535}}},
    {"enum_negative_label_not_for_its_word", with_labels({{-1, "sensor fault"}}), {0xFFFE}, "unknown (65534)",
     {Eng::Enum{65534}}},
    {"ascii", reg(ValueType::ascii(5), WordOrder::ABCD, Scale::mul(3)), {0x4142, 0x4344, 0x4500}, "ABCDE",
     {Eng::Text{"ABCDE"}}},
};

class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, ShowsTextAndEngineeringValue) {
    const auto& c = GetParam();
    const auto got = mb_core::value::format_value(c.reg, c.words);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.eng, c.eng);
    EXPECT_EQ(got.raw, mb_core::value::decode_words(c.words, c.reg.type, c.reg.order));
}

INSTANTIATE_TEST_SUITE_P(Values, Format, testing::ValuesIn(format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative code of a map file's enum reads back from the word its write sends.
TEST(Format, ANegativeEnumCodeReadsBackAsWritten) {
    const auto map = mb_core::Map::from_json(
        R"({"registers": [{"address": 0, "name": "probe", "type": "enum", "enum": {"-1": "sensor fault", "0": "ok"}}]})");
    ASSERT_TRUE(map);
    const Register& probe = map->registers.at(0);
    const auto words = mb_core::value::encode_value(probe, -1);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, Words{0xFFFF});
    const auto back = mb_core::value::format_value(probe, *words);
    EXPECT_EQ(back.text, "sensor fault");
    EXPECT_EQ(back.eng, (Eng{Eng::Enum{-1}}));
    EXPECT_EQ(back.eng.numeric(), -1.0);
    EXPECT_EQ(back.raw, (Value{Value::Int{65535}}));  // the word itself stays unsigned
}

TEST(Format, FloatsThatAreNotFinite) {
    EXPECT_EQ(mb_core::value::format_value(reg(ValueType::F32), Words{0x7FC0, 0}).text, "NaN");
    EXPECT_EQ(mb_core::value::format_value(reg(ValueType::F32), Words{0xFF80, 0}).text, "-inf");
    EXPECT_EQ(mb_core::value::format_value(reg(ValueType::F32, WordOrder::ABCD, Scale::mul(0.1)), Words{0x7F80, 0}).text,
              "inf");
}

TEST(FormatDecimal, ExactDecimalsAndNoMinusZero) {
    using mb_core::value::format_decimal;
    EXPECT_EQ(format_decimal(12.345678, 4), "12.3457");
    EXPECT_EQ(format_decimal(1.005, 2), "1.00");  // 1.005 is 1.00499999999999989... as a double
    EXPECT_EQ(format_decimal(-0.04, 1), "0.0");
    EXPECT_EQ(format_decimal(-0.0, 0), "0");
    EXPECT_EQ(format_decimal(-0.06, 1), "-0.1");
    EXPECT_EQ(format_decimal(1e20, 0), "100000000000000000000");
    EXPECT_EQ(format_decimal(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
}

TEST(ValueText, DisplayForms) {
    EXPECT_EQ((Value{Value::Int{-5}}).fmt(), "-5");
    EXPECT_EQ((Value{Value::UInt{18446744073709551615u}}).fmt(), "18446744073709551615");
    EXPECT_EQ((Value{Value::Float{1e-7}}).fmt(), "0.0000001");
    EXPECT_EQ((Value{Value::Float{1e23}}).fmt(), "100000000000000000000000");  // digits of 1e23, not its exact value
    EXPECT_EQ((Value{Value::Float{-0.0}}).fmt(), "-0");
    EXPECT_EQ((Value{Value::Float{-std::numeric_limits<double>::infinity()}}).fmt(), "-inf");
    EXPECT_EQ((Value{Value::Flags{5}}).fmt(), "0b0000000000000101");
    EXPECT_EQ((Value{Value::Text{"AB"}}).fmt(), "AB");
}

TEST(EngNumeric, EveryFormButText) {
    EXPECT_EQ((Eng{Eng::Bool{true}}).numeric(), 1.0);
    EXPECT_EQ((Eng{Eng::Enum{-3}}).numeric(), -3.0);
    EXPECT_EQ((Eng{Eng::Minutes{605}}).numeric(), 605.0);
    EXPECT_EQ((Eng{Eng::Flags{0xFFFF}}).numeric(), 65535.0);
    EXPECT_EQ((Eng{Eng::Text{"12"}}).numeric(), std::nullopt);
}

struct EncodeCase {
    const char* name;
    Register reg;
    double value;
    Words words;                         // when it encodes
    std::optional<EncodeError> error;    // when it does not
};

EncodeError out_of_range(ValueType t, double v, double min, double max) {
    return {EncodeError::OutOfRange{t, v, min, max}};
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double two63 = 9223372036854775808.0;
const double float_max = 3.4028234663852886e38;

const EncodeCase encode_cases[] = {
    {"i16_tenth", reg(ValueType::I16, WordOrder::ABCD, Scale::mul(0.1)), 21.5, {0x00D7}, {}},
    {"i16_half_away_from_zero", reg(ValueType::I16, WordOrder::ABCD, Scale::mul(0.1)), 21.55, {216}, {}},
    {"i16_negative_half", reg(ValueType::I16, WordOrder::ABCD, Scale::mul(0.1)), -0.05, {0xFFFF}, {}},
    {"u16_div_100", reg(ValueType::U16, WordOrder::ABCD, Scale::div(100)), 12.34, {1234}, {}},
    {"offset_removed_first", reg(ValueType::I16, WordOrder::ABCD, Scale::mul(0.1), -40), -20, {200}, {}},
    {"i16_too_big", reg(ValueType::I16), 40000, {}, out_of_range(ValueType::I16, 40000, -32768, 32767)},
    {"u16_negative", reg(ValueType::U16), -1, {}, out_of_range(ValueType::U16, -1, 0, 65535)},
    {"zero_factor_is_not_finite", reg(ValueType::I16, WordOrder::ABCD, Scale::mul(0), 100), 100, {},
     EncodeError{EncodeError::NotFinite{}}},
    {"scaled_past_double", reg(ValueType::F64, WordOrder::ABCD, Scale::div(1e300)), 1e300, {},
     EncodeError{EncodeError::NotFinite{}}},
    {"f32_abcd", reg(ValueType::F32), 12.5, {0x4148, 0x0000}, {}},
    {"f32_cdab", reg(ValueType::F32, WordOrder::CDAB), 12.5, {0x0000, 0x4148}, {}},
    {"f32_badc", reg(ValueType::F32, WordOrder::BADC), 12.5, {0x4841, 0x0000}, {}},
    {"f32_dcba", reg(ValueType::F32, WordOrder::DCBA), 12.5, {0x0000, 0x4841}, {}},
    {"f32_not_rounded", reg(ValueType::F32), 0.1, {0x3DCC, 0xCCCD}, {}},
    {"f32_too_big", reg(ValueType::F32), 1e39, {}, out_of_range(ValueType::F32, 1e39, -float_max, float_max)},
    {"f64_dcba", reg(ValueType::F64, WordOrder::DCBA), 12.5, {0x0000, 0x0000, 0x0000, 0x2940}, {}},
    {"u16_badc", reg(ValueType::U16, WordOrder::BADC), 258, {0x0201}, {}},
    {"i32_cdab", reg(ValueType::I32, WordOrder::CDAB), -2, {0xFFFE, 0xFFFF}, {}},
    {"u32_top", reg(ValueType::U32), 4294967295.0, {0xFFFF, 0xFFFF}, {}},
    {"i64_min", reg(ValueType::I64), -two63, {0x8000, 0, 0, 0}, {}},
    {"i64_two_pow_63", reg(ValueType::I64), two63, {}, out_of_range(ValueType::I64, two63, -two63, two63)},
    {"u64_two_pow_63", reg(ValueType::U64), two63, {}, out_of_range(ValueType::U64, two63, 0, two63)},
    {"bcd", reg(ValueType::Bcd16), 1234, {0x1234}, {}},
    {"bcd_too_big", reg(ValueType::Bcd16), 10000, {}, out_of_range(ValueType::Bcd16, 10000, 0, 9999)},
    {"time_ignores_scale", reg(ValueType::TimeOfDay, WordOrder::ABCD, Scale::mul(0.1)), 1500, {0x05DC}, {}},
    {"enum_top", reg(ValueType::Enum), 65535, {0xFFFF}, {}},
    {"enum_minus_one", reg(ValueType::Enum, WordOrder::ABCD, {}, 7), -1, {0xFFFF}, {}},
    {"enum_too_small", reg(ValueType::Enum), -32769, {}, out_of_range(ValueType::Enum, -32769, -32768, 65535)},
    {"bits_badc", reg(ValueType::Bits, WordOrder::BADC), 5, {0x0500}, {}},
    {"bool_any_nonzero", reg(ValueType::Bool, WordOrder::BADC, Scale::mul(0)), 0.5, {1}, {}},
    {"bool_zero", reg(ValueType::Bool), 0, {0}, {}},
    {"bool_nan", reg(ValueType::Bool), nan, {}, EncodeError{EncodeError::NotFinite{}}},
    {"ascii_never", reg(ValueType::ascii(8)), 1, {}, EncodeError{EncodeError::NotEncodable{ValueType::ascii(8)}}},
    {"ascii_nan_is_not_finite_first", reg(ValueType::ascii(8)), nan, {}, EncodeError{EncodeError::NotFinite{}}},
    {"i16_inf", reg(ValueType::I16), std::numeric_limits<double>::infinity(), {}, EncodeError{EncodeError::NotFinite{}}},
};

class Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, WordsOrError) {
    const auto& c = GetParam();
    const auto got = mb_core::value::encode_value(c.reg, c.value);
    if (c.error) {
        ASSERT_FALSE(got) << "encoded a value that should fail";
        EXPECT_EQ(got.error(), *c.error) << got.error().fmt();
    } else {
        ASSERT_TRUE(got) << got.error().fmt();
        EXPECT_EQ(*got, c.words);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Encode, testing::ValuesIn(encode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Encode, ErrorTexts) {
    EXPECT_EQ((EncodeError{EncodeError::NotFinite{}}).fmt(), "value is not a finite number");
    EXPECT_EQ(out_of_range(ValueType::I16, 40000, -32768, 32767).fmt(), "40000 is outside -32768..=32767 for int16");
    EXPECT_EQ((EncodeError{EncodeError::NotEncodable{ValueType::ascii(8)}}).fmt(),
              "ascii:8 values cannot be written as a number");
}

// Encoding then decoding with the same register gives the value back, in every order.
TEST(Encode, RoundTripsThroughFormatInEveryOrder) {
    struct {
        ValueType type;
        Scale scale;
        double offset;
        double value;
    } cases[] = {
        {ValueType::I16, Scale::mul(0.1), 0, -20.5},   {ValueType::U16, Scale::div(100), 0, 655.35},
        {ValueType::I32, Scale::mul(0.01), 5, -12345.67}, {ValueType::U32, {}, 0, 4000000000.0},
        {ValueType::I64, {}, 0, -9007199254740993.0},  {ValueType::U64, Scale::mul(10), 0, 1e18},
        {ValueType::F32, {}, 0, 12.5},                 {ValueType::F64, Scale::mul(0.5), -1, 1234.5678},
        {ValueType::Bcd16, Scale::div(10), 0, 999.9},  {ValueType::Enum, {}, 0, 300},
        {ValueType::TimeOfDay, {}, 0, 1439},           {ValueType::Bits, {}, 0, 0xA5A5},
        {ValueType::Bool, {}, 0, 1},
    };
    for (const auto& c : cases)
        for (WordOrder order : {WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA}) {
            const Register r = reg(c.type, order, c.scale, c.offset);
            const auto words = mb_core::value::encode_value(r, c.value);
            ASSERT_TRUE(words) << c.type.fmt() << " " << mb_core::order_text(order);
            ASSERT_EQ(words->size(), r.word_count());
            const auto back = mb_core::value::format_value(r, *words).eng.numeric();
            ASSERT_TRUE(back);
            EXPECT_NEAR(*back, c.value, std::fabs(c.value) * 1e-12) << c.type.fmt() << " " << mb_core::order_text(order);
        }
}

}  // namespace
