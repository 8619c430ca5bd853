// The debug text of the value model: every kind of scalar, arrays and matrices, absent against
// empty members, nested containers, text escapes and the float forms at their boundaries.
#include <opc_core/value.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace opc_core;

// One row of the tables below: debug_text(value) has to equal text character for character, so a
// changed space, member order or bracket fails the row. The four table functions build the rows,
// the INSTANTIATE lines feed them to one parameterized test, and name becomes the last part of the
// test's name.
struct DebugCase {
    std::string name;
    Value value;
    std::string text;
};

// The static type of the argument picks the Variant kind, which is why the rows spell out
// std::int8_t{-128} or std::uint8_t{65} instead of plain literals. A bare 5 would be an int and
// could not stand for a Byte or an Int16.
Value scalar(Variant v) { return Value{std::move(v)}; }

// Text of a default NodeId. It is a std::string, not a char array, so that rows can splice it
// between two literals with +, which C++ does not allow for literals alone.
const std::string null_node = "NodeId { namespace: 0, identifier: Numeric(0) }";
// Text of a DataValue with no member set. It serves both as a whole value and as the innermost
// part of a nested one, so a change to the member list must be made here and in the rows that
// spell out their members.
const std::string empty_data_value =
    "DataValue { value: None, status: None, source_timestamp: None, source_picoseconds: None, "
    "server_timestamp: None, server_picoseconds: None }";

// Fields appear in the order given here, as (name, value) pairs. The whole numbers keep a decimal:
// 100.0 reads Double(100.0).
Structure range() { return Structure{"Range", {{"Low", Variant{0.0}}, {"High", Variant{100.0}}}}; }

std::vector<DebugCase> scalar_cases() {
    // Integer rows sit at the limits of their type. The 64-bit minimum comes from numeric_limits
    // because its digits without the sign do not fit a signed 64-bit literal. Byte 65 must read as
    // a number, not as the letter A. The string_escapes row passes the length 14 because a
    // constructor taking only the pointer would stop at the embedded zero after 11 characters and
    // lose the last three. A Some or None in the text separates a present empty string from a null
    // one.
    return {
        {"null", Value{}, "Null"},
        {"boolean", scalar(true), "Scalar(Boolean(true))"},
        {"sbyte_negative", scalar(std::int8_t{-128}), "Scalar(SByte(-128))"},
        {"byte_is_a_number", scalar(std::uint8_t{65}), "Scalar(Byte(65))"},
        {"int16_min", scalar(std::int16_t{-32768}), "Scalar(Int16(-32768))"},
        {"uint16_max", scalar(std::uint16_t{65535}), "Scalar(UInt16(65535))"},
        {"int32", scalar(std::int32_t{5}), "Scalar(Int32(5))"},
        {"uint32_max", scalar(std::uint32_t{4294967295u}), "Scalar(UInt32(4294967295))"},
        {"int64_min", scalar(std::numeric_limits<std::int64_t>::min()), "Scalar(Int64(-9223372036854775808))"},
        {"uint64_max", scalar(std::numeric_limits<std::uint64_t>::max()), "Scalar(UInt64(18446744073709551615))"},
        {"string_null", scalar(NullableString{}), "Scalar(String(None))"},
        {"string_empty", scalar(NullableString{""}), "Scalar(String(Some(\"\")))"},
        {"string_escapes", scalar(NullableString{std::string("q\"b\\n\nr\rt\tz\0c\x01", 14)}),
         "Scalar(String(Some(\"q\\\"b\\\\n\\nr\\rt\\tz\\0c\\u{1}\")))"},
        {"string_unicode_unchanged", scalar(NullableString{"Drück"}), "Scalar(String(Some(\"Drück\")))"},
        {"date_time", scalar(DateTime{0}), "Scalar(DateTime(DateTime(0)))"},
        {"guid", scalar(Guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 255}}),
         "Scalar(Guid(Guid { data1: 1, data2: 2, data3: 3, data4: [4, 5, 6, 7, 8, 9, 10, 255] }))"},
        {"byte_string_null", scalar(NullableByteString{}), "Scalar(ByteString(None))"},
        {"byte_string_empty", scalar(NullableByteString{ByteString{}}), "Scalar(ByteString(Some([])))"},
        {"byte_string", scalar(NullableByteString{ByteString{0, 255}}), "Scalar(ByteString(Some([0, 255])))"},
        {"xml_element", scalar(XmlElement{"<a/>"}), "Scalar(XmlElement(Some(\"<a/>\")))"},
        {"xml_element_null", scalar(XmlElement{}), "Scalar(XmlElement(None))"},
        {"node_id_numeric", scalar(NodeId{0, std::uint32_t{85}}),
         "Scalar(NodeId(NodeId { namespace: 0, identifier: Numeric(85) }))"},
        {"node_id_empty_string", scalar(NodeId{2, std::string{}}),
         "Scalar(NodeId(NodeId { namespace: 2, identifier: String(\"\") }))"},
        {"node_id_guid", scalar(NodeId{1, Guid{9, 0, 0, {}}}),
         "Scalar(NodeId(NodeId { namespace: 1, identifier: Guid(Guid { data1: 9, data2: 0, data3: 0, data4: "
         "[0, 0, 0, 0, 0, 0, 0, 0] }) }))"},
        {"node_id_opaque", scalar(NodeId{3, ByteString{1, 2}}),
         "Scalar(NodeId(NodeId { namespace: 3, identifier: Opaque([1, 2]) }))"},
        {"expanded_node_id", scalar(ExpandedNodeId{NodeId{2, std::string{"Pump"}}, "urn:plant", 1}),
         "Scalar(ExpandedNodeId(ExpandedNodeId { node_id: NodeId { namespace: 2, identifier: String(\"Pump\") }, "
         "namespace_uri: Some(\"urn:plant\"), server_index: 1 }))"},
        {"expanded_node_id_local", scalar(ExpandedNodeId{}),
         "Scalar(ExpandedNodeId(ExpandedNodeId { node_id: " + null_node + ", namespace_uri: None, server_index: 0 }))"},
        {"status_code_bad", scalar(StatusCode{0x80000000u}), "Scalar(StatusCode(StatusCode(2147483648)))"},
        {"qualified_name", scalar(QualifiedName{1, "Pump"}),
         "Scalar(QualifiedName(QualifiedName { namespace: 1, name: Some(\"Pump\") }))"},
        {"qualified_name_null", scalar(QualifiedName{}),
         "Scalar(QualifiedName(QualifiedName { namespace: 0, name: None }))"},
        {"localized_text", scalar(LocalizedText{std::nullopt, ""}),
         "Scalar(LocalizedText(LocalizedText { locale: None, text: Some(\"\") }))"},
        {"structure", scalar(range()),
         "Scalar(Structure(Structure { type_name: \"Range\", fields: [(\"Low\", Double(0.0)), (\"High\", "
         "Double(100.0))] }))"},
        {"structure_without_fields", scalar(Structure{"Empty", {}}),
         "Scalar(Structure(Structure { type_name: \"Empty\", fields: [] }))"},
        {"list_null", scalar(VariantList{}), "Scalar(Array(None))"},
        {"list_of_structures", scalar(VariantList{std::vector<Variant>{Variant{Structure{"A", {}}}, Variant{true}}}),
         "Scalar(Array(Some([Structure(Structure { type_name: \"A\", fields: [] }), Boolean(true)])))"},
    };
}

std::vector<DebugCase> container_cases() {
    // Every member is set here, some to values that could be mistaken for absent, so that the text
    // proves presence is tested and not the value itself.
    DataValue full;
    // A present null: this reads "value: Some(Null)", whereas a member left unset reads "value:
    // None".
    full.value = Value{};
    // Zero is still a present status and reads Some(StatusCode(0)). The zero server_picoseconds
    // below works the same way and reads Some(0).
    full.status = 0;
    full.source_timestamp = 5;
    full.source_picoseconds = 7;
    // Timestamps are signed in the text, so this reads Some(DateTime(-1)) and not a huge unsigned
    // number.
    full.server_timestamp = -1;
    full.server_picoseconds = 0;
    DataValue nested;
    // Puts a DataValue inside a Variant inside a Value inside another DataValue. The outer text
    // must therefore contain Some(Scalar(DataValue(...))) around the text of the empty one.
    nested.value = Value{Variant{Box<DataValue>{DataValue{}}}};
    DiagnosticInfo inner;
    // The text shows status codes in decimal: 0x80340000 is 2150891520, the number in inner_text
    // below.
    inner.inner_status_code = 0x80340000u;
    DiagnosticInfo outer;
    outer.symbolic_id = -1;
    // The quotes inside this text must come out escaped even though the string is a member of a
    // nested object and not a scalar of its own.
    outer.additional_info = "see \"log\"";
    // The link to the next DiagnosticInfo goes through a Box, since a type cannot hold a member of
    // its own type directly. The inner object is filled in before it is boxed, as its status has
    // to appear in the outer text.
    outer.inner_diagnostic_info = Box<DiagnosticInfo>{inner};
    const std::string inner_text =
        "DiagnosticInfo { symbolic_id: None, namespace_uri: None, localized_text: None, locale: None, "
        "additional_info: None, inner_status_code: Some(StatusCode(2150891520)), inner_diagnostic_info: None }";
    // The extension object rows separate three states: no body reads None, a body of a known form
    // without content reads Binary(None) or Xml(None), and content reads Some. An Xml body is
    // shown as bytes, so "<a>" gives [60, 97, 62], while an XmlElement scalar is shown as quoted
    // text.
    return {
        {"extension_object_without_body", scalar(Box<ExtensionObject>{ExtensionObject{}}),
         "Scalar(ExtensionObject(ExtensionObject { type_id: " + null_node + ", body: None }))"},
        {"extension_object_binary", scalar(Box<ExtensionObject>{ExtensionObject{NodeId{0, std::uint32_t{886}}, ExtensionObject::Binary{ByteString{1}}}}),
         "Scalar(ExtensionObject(ExtensionObject { type_id: NodeId { namespace: 0, identifier: Numeric(886) }, "
         "body: Binary(Some([1])) }))"},
        {"extension_object_binary_null", scalar(Box<ExtensionObject>{ExtensionObject{NodeId{}, ExtensionObject::Binary{}}}),
         "Scalar(ExtensionObject(ExtensionObject { type_id: " + null_node + ", body: Binary(None) }))"},
        {"extension_object_xml_as_bytes", scalar(Box<ExtensionObject>{ExtensionObject{NodeId{}, ExtensionObject::Xml{"<a>"}}}),
         "Scalar(ExtensionObject(ExtensionObject { type_id: " + null_node + ", body: Xml(Some([60, 97, 62])) }))"},
        {"extension_object_xml_null", scalar(Box<ExtensionObject>{ExtensionObject{NodeId{}, ExtensionObject::Xml{}}}),
         "Scalar(ExtensionObject(ExtensionObject { type_id: " + null_node + ", body: Xml(None) }))"},
        {"extension_object_structure", scalar(Box<ExtensionObject>{ExtensionObject{NodeId{}, Structure{"A", {}}}}),
         "Scalar(ExtensionObject(ExtensionObject { type_id: " + null_node +
             ", body: Structure(Structure { type_name: \"A\", fields: [] }) }))"},
        {"data_value_without_value", scalar(Box<DataValue>{DataValue{}}), "Scalar(DataValue(" + empty_data_value + "))"},
        {"data_value_with_null_value", scalar(Box<DataValue>{full}),
         "Scalar(DataValue(DataValue { value: Some(Null), status: Some(StatusCode(0)), source_timestamp: "
         "Some(DateTime(5)), source_picoseconds: Some(7), server_timestamp: Some(DateTime(-1)), "
         "server_picoseconds: Some(0) }))"},
        {"data_value_in_variant_in_data_value", scalar(Box<DataValue>{nested}),
         "Scalar(DataValue(DataValue { value: Some(Scalar(DataValue(" + empty_data_value +
             "))), status: None, source_timestamp: None, source_picoseconds: None, server_timestamp: None, "
             "server_picoseconds: None }))"},
        {"variant_in_variant", scalar(Box<Value>{Value{Variant{std::int32_t{1}}}}), "Scalar(Variant(Scalar(Int32(1))))"},
        {"null_in_variant", scalar(Box<Value>{Value{}}), "Scalar(Variant(Null))"},
        {"diagnostic_info_chain", scalar(Box<DiagnosticInfo>{outer}),
         "Scalar(DiagnosticInfo(DiagnosticInfo { symbolic_id: Some(-1), namespace_uri: None, localized_text: None, "
         "locale: None, additional_info: Some(\"see \\\"log\\\"\"), inner_status_code: None, inner_diagnostic_info: "
         "Some(" + inner_text + ") }))"},
    };
}

std::vector<DebugCase> array_cases() {
    // The element type is printed even when there is nothing to take it from, as in the null and
    // empty arrays. The matrix row keeps its values in one flat list beside the dimensions: [1, 2]
    // goes with 1 * 2 = 2 bytes. Elements of a Variant array are boxed Values, so each one shows
    // its own Scalar or Array layer inside Variant(...).
    return {
        {"doubles", Value{VariantArray{BuiltinType::Double, std::vector<Variant>{Variant{1.5}, Variant{2.0}}, std::nullopt}},
         "Array(VariantArray { element_type: Double, values: Some([Double(1.5), Double(2.0)]), dimensions: None })"},
        {"null_array", Value{VariantArray{BuiltinType::Int32, std::nullopt, std::nullopt}},
         "Array(VariantArray { element_type: Int32, values: None, dimensions: None })"},
        {"empty_array", Value{VariantArray{BuiltinType::String, std::vector<Variant>{}, std::nullopt}},
         "Array(VariantArray { element_type: String, values: Some([]), dimensions: None })"},
        {"matrix", Value{VariantArray{BuiltinType::Byte, std::vector<Variant>{Variant{std::uint8_t{1}}, Variant{std::uint8_t{2}}}, std::vector<std::int32_t>{1, 2}}},
         "Array(VariantArray { element_type: Byte, values: Some([Byte(1), Byte(2)]), dimensions: Some([1, 2]) })"},
        {"variants", Value{VariantArray{BuiltinType::Variant,
                                       std::vector<Variant>{Variant{Box<Value>{Value{Variant{true}}}},
                                                            Variant{Box<Value>{Value{VariantArray{BuiltinType::Int16, std::vector<Variant>{}, std::nullopt}}}}},
                                       std::nullopt}},
         "Array(VariantArray { element_type: Variant, values: Some([Variant(Scalar(Boolean(true))), "
         "Variant(Array(VariantArray { element_type: Int16, values: Some([]), dimensions: None }))]), dimensions: None })"},
        {"diagnostic_infos", Value{VariantArray{BuiltinType::DiagnosticInfo, std::vector<Variant>{}, std::nullopt}},
         "Array(VariantArray { element_type: DiagnosticInfo, values: Some([]), dimensions: None })"},
    };
}

// The shortest digits that read back, at least one decimal, an exponent outside 1e-4 .. 1e16.
std::vector<DebugCase> float_cases() {
    // The parameter types of these two helpers fix the kind as Double or Float. The width matters
    // for the digits: 0.1f must read 0.1, but the same number widened to double would need
    // 0.10000000149011612 to read back.
    const auto d = [](double v) { return scalar(v); };
    const auto f = [](float v) { return scalar(v); };
    // Each boundary is held from both sides. 9999999999999998.0 is the last double below 1e16 and
    // stays plain, while 1e16 switches to an exponent; 1e-4 stays plain, while 9.5e-5 switches.
    // The digits are the shortest ones padded with zeros, not the exact stored value: 3e10f is
    // stored as 30000001024 but reads 30000000000.0. Negative zero keeps its sign, and NaN and the
    // infinities have no decimal part.
    return {
        {"double_whole", d(1.0), "Scalar(Double(1.0))"},
        {"double_negative_zero", d(-0.0), "Scalar(Double(-0.0))"},
        {"double_tenth", d(0.1), "Scalar(Double(0.1))"},
        {"double_below_1e16_plain", d(9999999999999998.0), "Scalar(Double(9999999999999998.0))"},
        {"double_1e15_plain", d(1e15), "Scalar(Double(1000000000000000.0))"},
        {"double_1e16_exponent", d(1e16), "Scalar(Double(1e16))"},
        {"double_large_exponent", d(-2.5e300), "Scalar(Double(-2.5e300))"},
        {"double_1e_minus_4_plain", d(1e-4), "Scalar(Double(0.0001))"},
        {"double_below_1e_minus_4_exponent", d(2.5e-7), "Scalar(Double(2.5e-7))"},
        {"double_just_below_1e_minus_4", d(9.5e-5), "Scalar(Double(9.5e-5))"},
        {"double_smallest", d(5e-324), "Scalar(Double(5e-324))"},
        {"double_nan", d(std::numeric_limits<double>::quiet_NaN()), "Scalar(Double(NaN))"},
        {"double_infinities", scalar(VariantList{std::vector<Variant>{Variant{HUGE_VAL}, Variant{-HUGE_VAL}}}),
         "Scalar(Array(Some([Double(inf), Double(-inf)])))"},
        {"float_shortest_digits", f(0.1f), "Scalar(Float(0.1))"},
        {"float_whole_large", f(3e10f), "Scalar(Float(30000000000.0))"},
        {"float_1e16_exponent", f(1e16f), "Scalar(Float(1e16))"},
        {"float_small_exponent", f(1.5e-5f), "Scalar(Float(1.5e-5))"},
        {"float_nan", f(std::numeric_limits<float>::quiet_NaN()), "Scalar(Float(NaN))"},
        {"float_negative_infinity", f(-std::numeric_limits<float>::infinity()), "Scalar(Float(-inf))"},
    };
}

// Needs no state of its own; it only binds the row type to the test below.
class ValueDebugText : public testing::TestWithParam<DebugCase> {};

// Compares whole strings, so a failure prints the expected and the actual text of the named row.
TEST_P(ValueDebugText, ShowsEveryMember) { EXPECT_EQ(debug_text(GetParam().value), GetParam().text); }

// GoogleTest accepts only letters, digits and underscores here and needs the names to be unique
// within one table, so a new row has to follow both rules.
const auto case_name = [](const auto& info) { return info.param.name; };

// The first argument goes in front of the suite name, giving for example
// Scalars/ValueDebugText.ShowsEveryMember/null, and must differ between the four lines. Rows of a
// new table run only once it has a line of its own here.
INSTANTIATE_TEST_SUITE_P(Scalars, ValueDebugText, testing::ValuesIn(scalar_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Containers, ValueDebugText, testing::ValuesIn(container_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Arrays, ValueDebugText, testing::ValuesIn(array_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Floats, ValueDebugText, testing::ValuesIn(float_cases()), case_name);

// The parts have their own texts, and a scalar's text is its Variant's inside "Scalar(...)".
TEST(ValueDebugText, PartsReadAsInsideAValue) {
    EXPECT_EQ(debug_text(StatusCode{2147483648u}), "StatusCode(2147483648)");
    EXPECT_EQ(debug_text(DateTime{0}), "DateTime(0)");
    // An enumerator reads as its bare name, the same form that follows element_type in the array
    // texts.
    EXPECT_EQ(debug_text(BuiltinType::ExtensionObject), "ExtensionObject");
    // Ties the shared constant to the direct overload; the line after it does the same for the
    // empty DataValue.
    EXPECT_EQ(debug_text(NodeId{}), null_node);
    EXPECT_EQ(debug_text(DataValue{}), empty_data_value);
    EXPECT_EQ(debug_text(LocalizedText{"en", "x"}), "LocalizedText { locale: Some(\"en\"), text: Some(\"x\") }");
    const Variant v{std::int16_t{-2}};
    // Both sides are computed, so this line checks only that the two overloads agree, here on
    // Scalar(Int16(-2)). The exact wording of an Int16 is pinned by the int16_min row.
    EXPECT_EQ("Scalar(" + debug_text(v) + ")", debug_text(Value{v}));
}

}  // namespace
