// Exact equality of the value model: same kind and same payload, floats by bit pattern at any
// depth, absent never equal to empty.
#include <opc_core/value.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace opc_core;

// One comparison: a and b are compared in both orders, and equal is the answer expected each time.
// The helpers below build the operands, cases() lists the rows, and name labels the row in the
// test output.
struct EqualityCase {
    std::string name;
    Value a;
    Value b;
    bool equal;
};

// The argument's C++ type decides the kind, so std::int32_t{5} and std::uint32_t{5} give two
// different Values with the same number.
Value scalar(Variant v) { return Value{std::move(v)}; }
// Passing std::nullopt for values makes a null array and an empty vector makes an empty one.
// Leaving out dimensions means they are absent, which is not the same as giving {1} for a single
// element.
Value array(BuiltinType type, std::optional<std::vector<Variant>> values,
            std::optional<std::vector<std::int32_t>> dimensions = std::nullopt) {
    return Value{VariantArray{type, std::move(values), std::move(dimensions)}};
}
// The value member is always set, even for a null inner Value. That makes in_data_value(Value{})
// the counterpart to a default DataValue, whose value is absent.
Value in_data_value(Value inner) {
    DataValue dv;
    dv.value = std::move(inner);
    return scalar(Box<DataValue>{dv});
}

const float float_nan = std::numeric_limits<float>::quiet_NaN();
// Setting the lowest bit leaves the exponent bits alone, so the result is still a NaN but with
// another payload: the usual 0x7fc00000 becomes 0x7fc00001. Arithmetic could not be relied on to
// produce a chosen payload.
const float other_float_nan = std::bit_cast<float>(std::bit_cast<std::uint32_t>(float_nan) | 1u);
const double double_nan = std::numeric_limits<double>::quiet_NaN();

// Builds three linked levels from the inside out, each filled before it is boxed. Only the
// innermost carries the status, so chain(1) and chain(2) differ solely behind two boxes, and a
// comparison that stopped earlier would call them equal.
DiagnosticInfo chain(std::uint32_t innermost_status) {
    DiagnosticInfo innermost;
    innermost.inner_status_code = innermost_status;
    DiagnosticInfo middle;
    middle.inner_diagnostic_info = Box<DiagnosticInfo>{innermost};
    DiagnosticInfo outer;
    outer.inner_diagnostic_info = Box<DiagnosticInfo>{middle};
    return outer;
}

std::vector<EqualityCase> cases() {
    // Array elements are Variants, so scalar()[0] takes the Variant back out of the Value that
    // in_data_value returns. The NaN then lies under a DataValue and an array; a built-in == on
    // doubles at any layer would make the value differ from its own copy.
    const Value nan_deep = array(BuiltinType::DataValue, std::vector<Variant>{in_data_value(Value{Variant{double_nan}}).scalar()[0]});
    // The built-in == would give the opposite answer for NaN against itself and for 0.0 against
    // -0.0, so these rows fail if a bit comparison is replaced by it. Most rows vary one property
    // and keep the rest alike: both extension_type_ids_differ operands have an empty body, leaving
    // only the id to decide.
    return {
        {"float_nan_equals_the_same_nan", scalar(float_nan), scalar(float_nan), true},
        {"float_nans_with_other_bits_differ", scalar(float_nan), scalar(other_float_nan), false},
        {"float_signed_zeros_differ", scalar(0.0f), scalar(-0.0f), false},
        {"double_nan_equals_the_same_nan", scalar(double_nan), scalar(double_nan), true},
        {"double_signed_zeros_differ", scalar(0.0), scalar(-0.0), false},
        {"float_nan_and_double_nan_differ", scalar(float_nan), scalar(double_nan), false},
        {"same_number_other_kind_differs", scalar(std::int32_t{5}), scalar(std::uint32_t{5}), false},
        {"same_integer", scalar(std::int64_t{-7}), scalar(std::int64_t{-7}), true},
        {"string_null_and_empty_differ", scalar(NullableString{}), scalar(NullableString{""}), false},
        {"strings_by_bytes", scalar(NullableString{"Pump"}), scalar(NullableString{"pump"}), false},
        {"byte_string_null_and_empty_differ", scalar(NullableByteString{}), scalar(NullableByteString{ByteString{}}), false},
        {"xml_null_and_empty_differ", scalar(XmlElement{}), scalar(XmlElement{""}), false},
        {"node_id_numeric_and_string_differ", scalar(NodeId{2, std::uint32_t{1}}), scalar(NodeId{2, std::string{"1"}}), false},
        {"expanded_node_id_uri_absent_and_empty_differ", scalar(ExpandedNodeId{NodeId{}, std::nullopt, 0}),
         scalar(ExpandedNodeId{NodeId{}, std::string{}, 0}), false},
        {"qualified_name_null_and_empty_differ", scalar(QualifiedName{1, std::nullopt}), scalar(QualifiedName{1, ""}), false},
        {"localized_text_locale_absent_and_empty_differ", scalar(LocalizedText{std::nullopt, "x"}),
         scalar(LocalizedText{"", "x"}), false},
        {"extension_binary_and_xml_bodies_differ", scalar(Box<ExtensionObject>{ExtensionObject{NodeId{}, ExtensionObject::Binary{}}}),
         scalar(Box<ExtensionObject>{ExtensionObject{NodeId{}, ExtensionObject::Xml{}}}), false},
        {"extension_type_ids_differ", scalar(Box<ExtensionObject>{ExtensionObject{NodeId{0, std::uint32_t{1}}, {}}}),
         scalar(Box<ExtensionObject>{ExtensionObject{NodeId{0, std::uint32_t{2}}, {}}}), false},
        {"data_value_without_value_and_with_null_differ", scalar(Box<DataValue>{DataValue{}}), in_data_value(Value{}), false},
        {"nan_deep_inside_equals_its_copy", nan_deep, nan_deep, true},
        {"signed_zero_in_structure_differs", scalar(Structure{"R", {{"Low", Variant{0.0}}}}),
         scalar(Structure{"R", {{"Low", Variant{-0.0}}}}), false},
        {"structure_field_names_differ", scalar(Structure{"R", {{"Low", Variant{0.0}}}}),
         scalar(Structure{"R", {{"High", Variant{0.0}}}}), false},
        {"nested_variant_values", scalar(Box<Value>{scalar(float_nan)}), scalar(Box<Value>{scalar(float_nan)}), true},
        {"diagnostic_chain_differs_at_its_end", scalar(Box<DiagnosticInfo>{chain(1)}), scalar(Box<DiagnosticInfo>{chain(2)}), false},
        {"diagnostic_chain_equal", scalar(Box<DiagnosticInfo>{chain(1)}), scalar(Box<DiagnosticInfo>{chain(1)}), true},
        {"null_and_scalar_differ", Value{}, scalar(false), false},
        {"nulls", Value{}, Value{}, true},
        {"null_array_and_empty_array_differ", array(BuiltinType::Int32, std::nullopt), array(BuiltinType::Int32, std::vector<Variant>{}), false},
        {"array_element_types_differ", array(BuiltinType::Int32, std::vector<Variant>{}), array(BuiltinType::UInt32, std::vector<Variant>{}), false},
        {"array_dimensions_absent_and_present_differ",
         array(BuiltinType::Int32, std::vector<Variant>{Variant{std::int32_t{1}}}),
         array(BuiltinType::Int32, std::vector<Variant>{Variant{std::int32_t{1}}}, std::vector<std::int32_t>{1}), false},
        {"array_lengths_differ", array(BuiltinType::Int32, std::vector<Variant>{Variant{std::int32_t{1}}}),
         array(BuiltinType::Int32, std::vector<Variant>{Variant{std::int32_t{1}}, Variant{std::int32_t{1}}}), false},
        {"nested_list_null_and_empty_differ", scalar(VariantList{}), scalar(VariantList{std::vector<Variant>{}}), false},
    };
}

class ValueEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(ValueEquality, ComparesKindAndPayload) {
    const auto& c = GetParam();
    // Comparing the result with a bool lets one test serve equal and unequal rows alike.
    EXPECT_EQ(c.a == c.b, c.equal);
    // The swapped order catches an operator that looks at only one side, for example one that
    // checks for absence in its left operand alone.
    EXPECT_EQ(c.b == c.a, c.equal);
}

// Row names must be unique and made of letters, digits and underscores, since GoogleTest builds
// the test names from them.
INSTANTIATE_TEST_SUITE_P(Values, ValueEquality, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
