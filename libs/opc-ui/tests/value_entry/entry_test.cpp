// The typed texts of a method's inputs as values: every scalar kind the editor offers with its
// edges (white space, signs, ranges, overflow, underflow, words), arrays cut at commas, and the
// arguments that are not edited here.
#include "test_printing.hpp"

#include <opc_ui/value_entry/entry.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace {

using opc_core::Value;
using opc_core::Variant;
using opc_core::VariantArray;
using EditKind = opc_core::BuiltinType;
using opc_ui::value_entry::Editable;

// Checks the path from typed text to value and back. Two tables of texts drive `parse_scalar` and
// `parse_input`, and both end in `expect_outcome`, which compares either the value or the exact
// error sentence. A further test sends values through `editor_text` and parses the result again,
// which ties the writer's escaping to the reader's. The last tests fix the wording of type names
// and range bounds, which users see next to the input.
Variant text_variant(const char* s) { return Variant{opc_core::NullableString(s)}; }
// Names the alternative by the exact type of the argument, so no conversion can pick another one:
// `of(std::int8_t{-128})` holds an Int8, while a plain `of(-128)` would hold an Int32. The
// argument's type therefore has to match the kind in its row.
template <class T>
Variant of(T v) {
    return Variant{std::in_place_type<T>, v};
}

// One row sets either `value` or `error`, never both and never neither. A row with a null `error`
// and no `value` would make `expect_outcome` dereference an empty optional.
struct ScalarCase {
    const char* name;
    EditKind kind;
    // Goes to the parser untouched, so blanks are part of the case: " 42 " is the number 42 for
    // Int32, but "42 " keeps its blank for String.
    std::string typed;
    std::optional<Variant> value;  // when it parses
    // Compared word for word. Text that is no integer and an integer out of bounds get different
    // sentences: for Int32 "1e3" is not a whole number, while for SByte "-129" names the range.
    const char* error;             // when it does not
};

// Some rows sit right at a limit. 2^127 does not fit a signed 128-bit integer and is reported as
// no whole number, but -2^127 fits and gets the range sentence. For Float, 3.4028235e38 rounds to
// the largest float, whereas 3.40282357e38 lies just past the midpoint between that float and
// 2^128 and is refused. 1e39 is finite as a double, so the Float limit is named; 1e400 overflows
// even the double and is not a number. Underflow is no error and gives zero.
const ScalarCase scalar_cases[] = {
    {"bool_words_any_case", EditKind::Boolean, " ON ", of(true), nullptr},
    {"bool_off", EditKind::Boolean, "Off", of(false), nullptr},
    {"bool_true_upper", EditKind::Boolean, "TRUE", of(true), nullptr},
    {"bool_one", EditKind::Boolean, "1", of(true), nullptr},
    {"bool_zero", EditKind::Boolean, "0", of(false), nullptr},
    {"bool_yes", EditKind::Boolean, "yes", std::nullopt, "true or false"},
    {"bool_empty", EditKind::Boolean, "", std::nullopt, "true or false"},
    {"sbyte_low", EditKind::SByte, "-128", of(std::int8_t{-128}), nullptr},
    {"sbyte_below", EditKind::SByte, "-129", std::nullopt, "SByte is -128 \u2026 127"},
    {"byte_high", EditKind::Byte, "255", of(std::uint8_t{255}), nullptr},
    {"byte_above", EditKind::Byte, "256", std::nullopt, "Byte is 0 \u2026 255"},
    {"byte_negative", EditKind::Byte, "-1", std::nullopt, "Byte is 0 \u2026 255"},
    {"int16_grouped_bounds", EditKind::Int16, "40000", std::nullopt, "Int16 is -32,768 \u2026 32,767"},
    {"uint16_plus", EditKind::UInt16, "+5", std::nullopt, "UInt16 takes a whole number"},
    {"int32_trimmed", EditKind::Int32, " 42 ", of(std::int32_t{42}), nullptr},
    {"int32_leading_zeros", EditKind::Int32, "007", of(std::int32_t{7}), nullptr},
    {"int32_exponent", EditKind::Int32, "1e3", std::nullopt, "Int32 takes a whole number"},
    {"int32_lone_minus", EditKind::Int32, "-", std::nullopt, "Int32 takes a whole number"},
    {"int32_blank_inside", EditKind::Int32, "1 000", std::nullopt, "Int32 takes a whole number"},
    {"int32_hex", EditKind::Int32, "0x10", std::nullopt, "Int32 takes a whole number"},
    {"int32_empty", EditKind::Int32, "", std::nullopt, "Int32 takes a whole number"},
    {"uint32_minus_zero", EditKind::UInt32, "-0", of(std::uint32_t{0}), nullptr},
    {"uint32_above", EditKind::UInt32, "4294967296", std::nullopt, "UInt32 is 0 \u2026 4,294,967,295"},
    {"int64_low", EditKind::Int64, "-9223372036854775808", of(std::numeric_limits<std::int64_t>::min()), nullptr},
    {"int64_above", EditKind::Int64, "9223372036854775808", std::nullopt,
     "Int64 is -9,223,372,036,854,775,808 \u2026 9,223,372,036,854,775,807"},
    {"int64_too_long_for_128_bits", EditKind::Int64, "123456789012345678901234567890123456789012345", std::nullopt,
     "Int64 takes a whole number"},
    {"uint64_high", EditKind::UInt64, "18446744073709551615", of(std::numeric_limits<std::uint64_t>::max()), nullptr},
    {"uint64_above", EditKind::UInt64, "18446744073709551616", std::nullopt,
     "UInt64 is 0 \u2026 18,446,744,073,709,551,615"},
    {"uint64_128_bit_edge", EditKind::UInt64, "170141183460469231731687303715884105728", std::nullopt,
     "UInt64 takes a whole number"},
    {"int64_128_bit_low_fits_then_range", EditKind::Int64, "-170141183460469231731687303715884105728", std::nullopt,
     "Int64 is -9,223,372,036,854,775,808 \u2026 9,223,372,036,854,775,807"},
    {"double_exponent", EditKind::Double, "1e3", of(1000.0), nullptr},
    {"double_plus_and_point_only", EditKind::Double, "+.5", of(0.5), nullptr},
    {"double_trailing_point", EditKind::Double, "2.", of(2.0), nullptr},
    {"double_large_accepted", EditKind::Double, "1e39", of(1e39), nullptr},
    {"double_overflow", EditKind::Double, "1e400", std::nullopt, "Not a number"},
    {"double_underflow_is_zero", EditKind::Double, "1e-400", of(0.0), nullptr},
    {"double_nan_word", EditKind::Double, "NaN", std::nullopt, "Not a number"},
    {"double_inf_word", EditKind::Double, "inf", std::nullopt, "Not a number"},
    {"double_lone_point", EditKind::Double, ".", std::nullopt, "Not a number"},
    {"double_bare_exponent", EditKind::Double, "1e", std::nullopt, "Not a number"},
    {"double_comma", EditKind::Double, "1,5", std::nullopt, "Not a number"},
    {"float_nearest", EditKind::Float, "0.1", of(0.1f), nullptr},
    {"float_largest", EditKind::Float, "3.4028234e38", of(std::numeric_limits<float>::max()), nullptr},
    {"float_largest_as_shown", EditKind::Float, "3.4028235e38", of(std::numeric_limits<float>::max()), nullptr},
    {"float_largest_written_out", EditKind::Float, "-340282350000000000000000000000000000000",
     of(-std::numeric_limits<float>::max()), nullptr},
    {"float_too_large", EditKind::Float, "1e39", std::nullopt,
     "Float tops out at 340282350000000000000000000000000000000"},
    {"float_underflow_is_zero", EditKind::Float, "1e-50", of(0.0f), nullptr},
    {"float_negative_too_large", EditKind::Float, "-1e39", std::nullopt,
     "Float tops out at 340282350000000000000000000000000000000"},
    {"float_just_past_largest", EditKind::Float, "3.40282357e38", std::nullopt,
     "Float tops out at 340282350000000000000000000000000000000"},
    {"float_overflow_of_double", EditKind::Float, "1e400", std::nullopt, "Not a number"},
    {"double_infinity_word", EditKind::Double, "-Infinity", std::nullopt, "Not a number"},
    {"double_hex_float", EditKind::Double, "0x1p3", std::nullopt, "Not a number"},
    {"double_plus_sign", EditKind::Double, "+2.5", of(2.5), nullptr},
    {"double_unicode_blanks", EditKind::Double, "\u00a0\t1.5\n", of(1.5), nullptr},
    {"int32_unicode_blanks", EditKind::Int32, "\u2003-7\u00a0", of(std::int32_t{-7}), nullptr},
    {"int32_lowest", EditKind::Int32, "-2147483648", of(std::numeric_limits<std::int32_t>::min()), nullptr},
    {"uint16_above", EditKind::UInt16, "65536", std::nullopt, "UInt16 is 0 \u2026 65,535"},
    {"int16_low", EditKind::Int16, "-32768", of(std::int16_t{-32768}), nullptr},
    {"string_as_typed", EditKind::String, "42 ", text_variant("42 "), nullptr},
    {"string_empty", EditKind::String, "", text_variant(""), nullptr},
};

// Empty on purpose: it ties the parameter type to a suite name that `TEST_P` and the instantiation
// below share.
class Scalars : public testing::TestWithParam<ScalarCase> {};

// A case either parses to its value or fails with its sentence.
template <class Parsed, class Case>
void expect_outcome(const Parsed& got, const Case& c) {
    // `error` alone decides which outcome is expected. The ASSERT in each branch has to come
    // before the access that follows, because reading the error of a success, or the value of a
    // failure, is not allowed. ASSERT macros return from the enclosing function, which is why this
    // helper returns void.
    if (c.error) {
        ASSERT_FALSE(got) << "parsed a text that should fail";
        EXPECT_EQ(got.error(), c.error);
    } else {
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, *c.value);
    }
}

TEST_P(Scalars, ParseOrExplain) {
    const ScalarCase& c = GetParam();
    expect_outcome(opc_ui::value_entry::parse_scalar(c.kind, c.typed), c);
}

// The row's name becomes part of the test name, so GoogleTest needs it to be unique within the
// table and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Kinds, Scalars, testing::ValuesIn(scalar_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table cannot show this, because -0.0 == 0.0 holds and a lost sign would pass there.
// `signbit` tells the two zeros apart.
TEST(CallInputs, AnUnderflowKeepsItsSign) {
    const auto got = opc_ui::value_entry::parse_scalar(EditKind::Double, "-1e-400");
    ASSERT_TRUE(got);
    // Guards the `std::get` below, which would throw on another alternative instead of failing
    // with a clear message.
    ASSERT_TRUE(std::holds_alternative<double>(*got));
    EXPECT_TRUE(std::signbit(std::get<double>(*got)));
}

struct InputCase {
    const char* name;
    // Either an `Editable`, whose flag says whether the text is cut into an array, or a string
    // giving the reason the type is not edited. In the latter case that string comes back as the
    // error, whatever was typed.
    opc_ui::value_entry::EditorKind kind;
    std::string typed;
    std::optional<Value> value;
    const char* error;
};

// The element type is stated apart from the elements and nothing here compares the two, so callers
// have to pass elements of that same type.
Value array(opc_core::BuiltinType type, std::vector<Variant> elements) {
    return Value{VariantArray{type, std::move(elements), std::nullopt}};
}

const InputCase input_cases[] = {
    {"scalar", Editable{EditKind::Int32, false}, "-7", Value{of(std::int32_t{-7})}, nullptr},
    {"int16_array_with_blanks", Editable{EditKind::Int16, true}, "1, 2,3",
     array(opc_core::BuiltinType::Int16, {of(std::int16_t{1}), of(std::int16_t{2}), of(std::int16_t{3})}), nullptr},
    {"array_empty_piece", Editable{EditKind::Int16, true}, "1,,3", std::nullopt, "Element 1: Int16 takes a whole number"},
    {"array_bad_element", Editable{EditKind::Int32, true}, "1,2,x", std::nullopt, "Element 2: Int32 takes a whole number"},
    {"array_blank", Editable{EditKind::Double, true}, "   ", std::nullopt, "Enter at least one value, separated by commas"},
    {"array_out_of_range", Editable{EditKind::Byte, true}, "1,300", std::nullopt, "Element 1: Byte is 0 \u2026 255"},
    {"string_array_keeps_blanks", Editable{EditKind::String, true}, "a, b",
     array(opc_core::BuiltinType::String, {text_variant("a"), text_variant(" b")}), nullptr},
    {"string_array_trailing_comma", Editable{EditKind::String, true}, "a,",
     array(opc_core::BuiltinType::String, {text_variant("a"), text_variant("")}), nullptr},
    {"string_array_one", Editable{EditKind::String, true}, "x", array(opc_core::BuiltinType::String, {text_variant("x")}), nullptr},
    {"string_array_escaped_comma", Editable{EditKind::String, true}, "a\\,b,c\\\\,d\\x",
     array(opc_core::BuiltinType::String, {text_variant("a,b"), text_variant("c\\"), text_variant("d\\x")}), nullptr},
    {"boolean_array", Editable{EditKind::Boolean, true}, "on,0",
     array(opc_core::BuiltinType::Boolean, {of(true), of(false)}), nullptr},
    {"not_edited_here", std::string("DataType i=13 is not edited here yet"), "2024-01-01", std::nullopt,
     "DataType i=13 is not edited here yet"},
};

class Inputs : public testing::TestWithParam<InputCase> {};

TEST_P(Inputs, BecomeTheValuesACallSends) {
    const InputCase& c = GetParam();
    expect_outcome(opc_ui::value_entry::parse_input(c.kind, c.typed), c);
}

INSTANTIATE_TEST_SUITE_P(Arguments, Inputs, testing::ValuesIn(input_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An editor opened on a node's value writes that value back when nothing is changed: blanks, commas,
// backslashes and empty elements of a String array stay as they were.
TEST(WriteEditor, StartsFromATextThatReadsBackAsTheCurrentValue) {
    const std::pair<Editable, Value> cases[] = {
        {Editable{EditKind::String, true}, array(opc_core::BuiltinType::String, {text_variant("alpha"), text_variant("beta")})},
        {Editable{EditKind::String, true}, array(opc_core::BuiltinType::String, {text_variant(" a "), text_variant(""), text_variant("b")})},
        {Editable{EditKind::Int16, true}, array(opc_core::BuiltinType::Int16, {of(std::int16_t{1}), of(std::int16_t{-2})})},
        {Editable{EditKind::String, false}, Value{text_variant(" padded ")}},
        {Editable{EditKind::String, true}, array(opc_core::BuiltinType::String, {text_variant("Smith, J."), text_variant("Doe")})},
        {Editable{EditKind::String, true}, array(opc_core::BuiltinType::String, {text_variant("C:\\temp\\"), text_variant("a\\,b")})},
        {Editable{EditKind::String, false}, Value{text_variant("a,b\\")}},
    };
    for (const auto& [kind, value] : cases) {
        const std::string text = opc_ui::value_entry::editor_text(value);
        const auto parsed = opc_ui::value_entry::parse_input(kind, text);
        // Stops at the first value that cannot be read back, because the comparison below
        // dereferences the result. The text is printed to show what the editor wrote.
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(*parsed, value) << text;
    }
    // The round trip would accept "1,2" just as well, so the blank after the comma is pinned here.
    EXPECT_EQ(opc_ui::value_entry::editor_text(array(opc_core::BuiltinType::Int16, {of(std::int16_t{1}), of(std::int16_t{2})})), "1, 2");
}

// An editable kind is shown by its type name, with [] for an array. For other types the node id
// passed as the second argument is shown, and namespace 0 is left out: i=13, but ns=2;i=3001.
TEST(CallInputs, KindTextNamesTheTypeOrItsNodeId) {
    const opc_core::NodeId int32_type{0, std::uint32_t{6}};
    EXPECT_EQ(opc_ui::value_entry::kind_text(Editable{EditKind::Int32, false}, int32_type), "Int32");
    EXPECT_EQ(opc_ui::value_entry::kind_text(Editable{EditKind::Int32, true}, int32_type), "Int32[]");
    const opc_core::NodeId date_time{0, std::uint32_t{13}};
    EXPECT_EQ(opc_ui::value_entry::kind_text(opc_ui::value_entry::node_type_text(date_time, -1), date_time), "i=13");
    const opc_core::NodeId own_type{2, std::uint32_t{3001}};
    EXPECT_EQ(opc_ui::value_entry::kind_text(opc_ui::value_entry::node_type_text(own_type, -1), own_type), "ns=2;i=3001");
}

TEST(CallInputs, BoundTextsGroupThousands) {
    EXPECT_EQ(opc_ui::value_entry::bound_text(0), "0");
    EXPECT_EQ(opc_ui::value_entry::bound_text(999), "999");
    EXPECT_EQ(opc_ui::value_entry::bound_text(-1000), "-1,000");
    // Built in steps that stay within the signed range: (2^126 - 1) * 2 + 1 is 2^127 - 1, and
    // negating it and taking away one gives -2^127. Its positive counterpart does not fit an
    // Int128, so code that negates first and then prints the digits would overflow on this value.
    const opc_ui::value_entry::Int128 lowest = -(((opc_ui::value_entry::Int128{1} << 126) - 1) * 2 + 1) - 1;  // -2^127
    EXPECT_EQ(opc_ui::value_entry::bound_text(lowest), "-170,141,183,460,469,231,731,687,303,715,884,105,728");
}

}  // namespace
