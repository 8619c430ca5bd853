// The value texts of result lines, cells and the node page, the status suffix and the editor a
// data type calls for: every built-in type, arrays and matrices, null against empty, numbers past
// 2^53, and status codes with and without a name.
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/views/texts.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using opc_core::Box;
using opc_core::BuiltinType;
using opc_core::NodeId;
using opc_core::NullableString;
using opc_core::Value;
using opc_core::Variant;
using opc_core::VariantArray;
using opc_ui::value_entry::Editable;
using EditKind = opc_core::BuiltinType;
using opc_ui::value_entry::EditorKind;
using opc_ui::views::message_value_text;
using opc_ui::value_entry::node_type_text;
using opc_ui::views::plain_value_text;
using opc_ui::views::plain_variant_text;
using opc_ui::views::status_suffix;
using opc_ui::views::variant_text;

// The element type is given separately because a null or empty array has no element to take it
// from. Leaving values at std::nullopt makes a null array, an empty vector makes an array of
// length 0, and dimensions are passed only for a matrix.
Value array_value(BuiltinType type, std::optional<std::vector<Variant>> values,
            std::optional<std::vector<std::int32_t>> dimensions = std::nullopt) {
    return Value{VariantArray{type, std::move(values), std::move(dimensions)}};
}
std::vector<Variant> int16s(std::initializer_list<std::int16_t> values) {
    std::vector<Variant> out;
    // The loop variable keeps the type std::int16_t, so each Variant is built as an Int16. Plain
    // int literals would make Int32 elements inside an array declared as Int16.
    for (auto v : values) out.emplace_back(v);
    return out;
}
// In namespace 0 the numeric ids used below are those of the built-in types, for instance 1 for
// Boolean, 6 for Int32, 11 for Double and 12 for String.
NodeId texts_ns0(std::uint32_t id) { return NodeId{0, id}; }

// The expected editor is one of two things: an Editable with the kind and whether it takes a list,
// or the sentence shown in place of an editor. The rows spell out std::string so that the second
// alternative is chosen plainly.
struct EditorCase {
    const char* name;
    NodeId data_type;
    std::int32_t value_rank;
    EditorKind expected;
};

// Rank -1 gives a scalar editor and rank 1 a list; 0, 2 and -2 are refused by number. The data
// type is judged before the rank: ns=2;s=Pump with rank 7 gets the DataType sentence. Only numeric
// ids of namespace 0 match, so neither ns=1;i=5 nor the string id "Boolean" counts as a built-in
// type, and 12 is the last id accepted.
const EditorCase editor_cases[] = {
    {"boolean_scalar", texts_ns0(1), -1, Editable{EditKind::Boolean, false}},
    {"int32_array", texts_ns0(6), 1, Editable{EditKind::Int32, true}},
    {"string_array", texts_ns0(12), 1, Editable{EditKind::String, true}},
    {"double_scalar", texts_ns0(11), -1, Editable{EditKind::Double, false}},
    {"rank_scalar_or_one_dimension", texts_ns0(11), 0, std::string("ValueRank 0 is not edited here yet")},
    {"rank_two_dimensions", texts_ns0(3), 2, std::string("ValueRank 2 is not edited here yet")},
    {"rank_any", texts_ns0(12), -2, std::string("ValueRank -2 is not edited here yet")},
    {"type_past_string", texts_ns0(13), -1, std::string("DataType i=13 is not edited here yet")},
    {"abstract_number", texts_ns0(26), -1, std::string("DataType i=26 is not edited here yet")},
    {"type_zero", texts_ns0(0), -1, std::string("DataType i=0 is not edited here yet")},
    {"other_namespace_numeric", NodeId{1, std::uint32_t{5}}, -1, std::string("DataType ns=1;i=5 is not edited here yet")},
    {"other_namespace_ignores_the_rank", NodeId{2, std::string("Pump")}, 7,
     std::string("DataType ns=2;s=Pump is not edited here yet")},
    {"string_id_in_namespace_zero", NodeId{0, std::string("Boolean")}, -1,
     std::string("DataType s=Boolean is not edited here yet")},
};

class EditorKinds : public testing::TestWithParam<EditorCase> {};

TEST_P(EditorKinds, EditsBuiltInScalarsAndListsOrExplains) {
    // The comparison covers the chosen alternative as well as its content, so an editor where a
    // sentence is due fails too.
    EXPECT_EQ(node_type_text(GetParam().data_type, GetParam().value_rank), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Types, EditorKinds, testing::ValuesIn(editor_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// One scalar of each kind with its plain text and its display text.
struct ScalarTextCase {
    const char* name;
    Variant variant;
    // The plain form adds no quotes, which makes a null string and an empty one look the same.
    std::string plain;
    // The display form differs from the plain one only for strings: it puts them in quotes, so an
    // empty string reads as two quotes while a null one reads as the word null.
    std::string display;
};

std::vector<ScalarTextCase> scalar_text_cases() {
    using namespace opc_core;
    // Integers must come out digit for digit at both ends of the 64-bit range, and floats in their
    // shortest form, so 0.1f is 0.1 and not its widened double. Quotes inside a string are not
    // escaped. The scalar types after String show only their type name, whatever they hold; a
    // Structure shows its own name, here Range, and a nested list just "array".
    return {
        {"boolean", Variant{false}, "false", "false"},
        {"sbyte", Variant{std::int8_t{-128}}, "-128", "-128"},
        {"byte", Variant{std::uint8_t{255}}, "255", "255"},
        {"int16_min", Variant{std::int16_t{-32768}}, "-32768", "-32768"},
        {"uint16", Variant{std::uint16_t{65535}}, "65535", "65535"},
        {"int32", Variant{std::int32_t{-1234567}}, "-1234567", "-1234567"},
        {"uint32", Variant{std::uint32_t{0}}, "0", "0"},
        {"int64_min", Variant{std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808", "-9223372036854775808"},
        {"uint64_max_all_digits", Variant{std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615",
         "18446744073709551615"},
        {"float_shortest", Variant{0.1f}, "0.1", "0.1"},
        {"double_exponent", Variant{1e20}, "1e20", "1e20"},
        {"double_nan", Variant{std::numeric_limits<double>::quiet_NaN()}, "NaN", "NaN"},
        {"string", Variant{NullableString{"Pump \"A\""}}, "Pump \"A\"", "\"Pump \"A\"\""},
        {"string_empty", Variant{NullableString{""}}, "", "\"\""},
        {"string_null", Variant{NullableString{}}, "", "null"},
        {"date_time", Variant{DateTime{132000000000000000}}, "DateTime", "DateTime"},
        {"guid", Variant{Guid{}}, "Guid", "Guid"},
        {"byte_string", Variant{NullableByteString{ByteString{1}}}, "ByteString", "ByteString"},
        {"xml_element", Variant{XmlElement{"<a/>"}}, "XmlElement", "XmlElement"},
        {"node_id", Variant{NodeId{}}, "NodeId", "NodeId"},
        {"expanded_node_id", Variant{ExpandedNodeId{}}, "ExpandedNodeId", "ExpandedNodeId"},
        {"status_code", Variant{StatusCode{0x80000000u}}, "StatusCode", "StatusCode"},
        {"qualified_name", Variant{QualifiedName{1, "Pump"}}, "QualifiedName", "QualifiedName"},
        {"localized_text", Variant{LocalizedText{"en", "Pump"}}, "LocalizedText", "LocalizedText"},
        {"extension_object", Variant{Box<ExtensionObject>{}}, "ExtensionObject", "ExtensionObject"},
        {"data_value", Variant{Box<DataValue>{}}, "DataValue", "DataValue"},
        {"variant", Variant{Box<Value>{Value{Variant{true}}}}, "Variant", "Variant"},
        {"diagnostic_info", Variant{Box<DiagnosticInfo>{}}, "DiagnosticInfo", "DiagnosticInfo"},
        {"structure_by_its_own_name", Variant{Structure{"Range", {}}}, "Range", "Range"},
        {"nested_array", Variant{VariantList{std::vector<Variant>{Variant{true}}}}, "array", "array"},
    };
}

class ScalarTexts : public testing::TestWithParam<ScalarTextCase> {};

TEST_P(ScalarTexts, PlainAndDisplayForms) {
    EXPECT_EQ(plain_variant_text(GetParam().variant), GetParam().plain);
    EXPECT_EQ(variant_text(GetParam().variant), GetParam().display);
    // A scalar wrapped in a Value has to read exactly like the bare Variant, so the two plain
    // functions may not drift apart. Comparing texts also lets the NaN row work, since NaN is not
    // equal to itself as a number.
    EXPECT_EQ(plain_value_text(Value{GetParam().variant}), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScalarTexts, testing::ValuesIn(scalar_text_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct MessageCase {
    const char* name;
    Value value;
    // The number of decimals handed to message_value_text. It shapes finite scalar numbers only;
    // strings, booleans, NaN and arrays come out the same whatever it is.
    std::uint8_t decimals;
    std::string plain;
    std::string message;
};

std::vector<MessageCase> message_cases() {
    // The message form groups and rounds through a double, and the plain form keeps each digit.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the message ends in 992; the
    // largest UInt64 likewise becomes 2^64. 2.25 is exact in binary, a true tie at one decimal,
    // and goes to the even digit: 2.2. A null string reads as two quotes here, not as null. Arrays
    // are joined flat without quotes or dimensions, so "a" followed by a null string gives "a, ".
    return {
        {"null", Value{}, 2, "", ""},
        {"int32_grouped", Value{Variant{std::int32_t{1234567}}}, 2, "1234567", "1,234,567.00"},
        {"byte_without_decimals", Value{Variant{std::uint8_t{255}}}, 0, "255", "255"},
        {"negative_double", Value{Variant{-1234.5}}, 1, "-1234.5", "-1,234.5"},
        {"float_rounded", Value{Variant{2.25f}}, 1, "2.25", "2.2"},
        {"uint64_past_2_to_53_as_nearest_double", Value{Variant{std::numeric_limits<std::uint64_t>::max()}}, 0,
         "18446744073709551615", "18,446,744,073,709,551,616"},
        {"int64_past_2_to_53", Value{Variant{std::int64_t{9007199254740993}}}, 0, "9007199254740993",
         "9,007,199,254,740,992"},
        {"nan", Value{Variant{std::numeric_limits<double>::quiet_NaN()}}, 2, "NaN", "NaN"},
        {"boolean", Value{Variant{true}}, 3, "true", "true"},
        {"string_quoted", Value{Variant{NullableString{"abc"}}}, 2, "abc", "\"abc\""},
        {"string_null_as_two_quotes", Value{Variant{NullableString{}}}, 2, "", "\"\""},
        {"date_time_by_type", Value{Variant{opc_core::DateTime{0}}}, 2, "DateTime", "DateTime"},
        {"int16_array", array_value(BuiltinType::Int16, int16s({1, -2, 3})), 2, "1, -2, 3", "1, -2, 3"},
        {"matrix_flat", array_value(BuiltinType::Int16, int16s({1, 2, 3, 4}), std::vector<std::int32_t>{2, 2}), 0,
         "1, 2, 3, 4", "1, 2, 3, 4"},
        {"null_array", array_value(BuiltinType::Int16, std::nullopt), 2, "", ""},
        {"empty_array", array_value(BuiltinType::Int16, std::vector<Variant>{}), 2, "", ""},
        {"string_array_with_a_null", array_value(BuiltinType::String, std::vector<Variant>{Variant{NullableString{"a"}}, Variant{NullableString{}}}), 2,
         "a, ", "a, "},
        {"array_of_structures", array_value(BuiltinType::ExtensionObject, std::vector<Variant>{Variant{Box<opc_core::ExtensionObject>{}}}), 2,
         "ExtensionObject", "ExtensionObject"},
    };
}

class MessageTexts : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageTexts, PlainAndMessageForms) {
    EXPECT_EQ(plain_value_text(GetParam().value), GetParam().plain);
    // Both forms are taken from the same value, so a row shows side by side what grouping,
    // rounding and quoting add to the plain text.
    EXPECT_EQ(message_value_text(GetParam().value, GetParam().decimals), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Values, MessageTexts, testing::ValuesIn(message_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct SuffixCase {
    const char* name;
    // The raw number, or std::nullopt for a result without a status. That is not the same as 0,
    // which is Good and does get a suffix.
    std::optional<std::uint32_t> status;
    const char* suffix;
};

// The name comes from the upper 16 bits and the hex number shows all 32. 0x8FFE1234 has no name,
// so its lower half is cleared for the label, giving Bad_0x8FFE0000, and kept in the number behind
// it. The prefix follows the top two bits: 00 is Good, 01 is Uncertain, 10 is Bad, and 11, as in
// 0xC0AB0000, is treated as Bad too. Info bits such as 0x400 do not change the name.
const SuffixCase suffix_cases[] = {
    {"none", std::nullopt, ""},
    {"good", 0u, " (Good 0x00000000)"},
    {"named_bad", 0x80340000u, " (Bad_NodeIdUnknown 0x80340000)"},
    {"named_with_info_bits", 0x00000400u, " (Good 0x00000400)"},
    {"unnamed_bad_keeps_its_low_bits_in_the_code", 0x8FFE1234u, " (Bad_0x8FFE0000 0x8FFE1234)"},
    {"unnamed_top_bits_11_is_bad", 0xC0AB0000u, " (Bad_0xC0AB0000 0xC0AB0000)"},
    {"unnamed_uncertain", 0x40FF0000u, " (Uncertain_0x40FF0000 0x40FF0000)"},
    {"unnamed_good", 0x00FF0001u, " (Good_0x00FF0000 0x00FF0001)"},
};

class StatusSuffix : public testing::TestWithParam<SuffixCase> {};

TEST_P(StatusSuffix, NamesTheCodeAndShowsItWhole) {
    std::optional<opc_core::StatusCode> status;
    // A StatusCode is built only when the row has a number, so the "none" row really passes an
    // absent status and not a zero one.
    if (GetParam().status) status = opc_core::StatusCode{*GetParam().status};
    EXPECT_EQ(status_suffix(status), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Codes, StatusSuffix, testing::ValuesIn(suffix_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
