/*
 * Checks how OPC UA values are named, typed and turned into plain text, and that boxed values copy
 * by content. Two tables carry most of the work: one builds a scalar of each variant kind and is
 * walked by index, the other pairs a variant with the text expected for it. The remaining tests
 * cover whole values (null, scalar, array), deep copies of boxed parts, and the range of built-in
 * type ids. No state is shared between tests; the helper functions build fresh values on each
 * call.
 */
#include <opc_core/codec/text/value.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec::text;

// A structure is named by its own type name, here "Range", and has no built-in type, so the tests
// use this one wherever they need a scalar outside the 25 built-in types.
Structure range() { return Structure{"Range", {StructureField{"Low", Variant{0.0}}, StructureField{"High", Variant{1.0}}}}; }

// One scalar of each of the 27 kinds, in kind order, with its type name.
std::vector<std::pair<Variant, std::string>> one_of_each_kind() {
    // Position matters here: an entry's place in the list is compared with the variant's index, so
    // a new kind must be inserted where its alternative stands, not appended at will.
    return {
        {Variant{true}, "Boolean"},
        {Variant{std::int8_t{-1}}, "SByte"},
        {Variant{std::uint8_t{1}}, "Byte"},
        {Variant{std::int16_t{-1}}, "Int16"},
        {Variant{std::uint16_t{1}}, "UInt16"},
        {Variant{std::int32_t{-1}}, "Int32"},
        {Variant{std::uint32_t{1}}, "UInt32"},
        {Variant{std::int64_t{-1}}, "Int64"},
        {Variant{std::uint64_t{1}}, "UInt64"},
        {Variant{1.0f}, "Float"},
        {Variant{1.0}, "Double"},
        {Variant{NullableString{"a"}}, "String"},
        {Variant{DateTime{1}}, "DateTime"},
        {Variant{Guid{}}, "Guid"},
        {Variant{NullableByteString{ByteString{1}}}, "ByteString"},
        {Variant{XmlElement{"<a/>"}}, "XmlElement"},
        {Variant{NodeId{}}, "NodeId"},
        {Variant{ExpandedNodeId{}}, "ExpandedNodeId"},
        {Variant{StatusCode{}}, "StatusCode"},
        {Variant{QualifiedName{}}, "QualifiedName"},
        {Variant{LocalizedText{}}, "LocalizedText"},
        {Variant{Box<ExtensionObject>{}}, "ExtensionObject"},
        {Variant{Box<DataValue>{}}, "DataValue"},
        {Variant{Box<Value>{}}, "Variant"},
        {Variant{Box<DiagnosticInfo>{}}, "DiagnosticInfo"},
        {Variant{range()}, "Range"},
        {Variant{VariantList{std::vector<Variant>{Variant{1}}}}, "array"},
    };
}

// The 25 built-in kinds come first and their ids start at 1, so index and id differ by one:
// Boolean is index 0 and id 1, DiagnosticInfo is index 24 and id 25. The last two, the structure
// at 25 and the nested array at 26, have a name but no built-in type.
TEST(VariantTypeName, EveryKind) {
    auto kinds = one_of_each_kind();
    // The loop only sees entries that exist, so a kind dropped from the end of the table would go
    // unnoticed without this count.
    ASSERT_EQ(kinds.size(), 27u);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& [variant, name] = kinds[i];
        EXPECT_EQ(variant.index(), i) << name;
        EXPECT_EQ(variant_type_name(variant), name);
        if (i < 25) {
            // This must stop the test on a mismatch, because the next line dereferences the
            // optional.
            ASSERT_EQ(variant.builtin_type(), static_cast<BuiltinType>(i + 1)) << name;
            EXPECT_EQ(builtin_type_name(*variant.builtin_type()), name);
        } else {
            EXPECT_EQ(variant.builtin_type(), std::nullopt) << name;
        }
    }
}

// An array carries its element type itself, so it reports Int32 even when its element list is
// null. A nested list of variants has no single element type and reports none, as does a null
// value.
TEST(ValueBuiltinType, ScalarsArraysAndNull) {
    EXPECT_EQ(value_builtin_type(Value{}), std::nullopt);
    EXPECT_EQ(value_builtin_type(Value{Variant{2.5}}), BuiltinType::Double);
    EXPECT_EQ(value_builtin_type(Value{Variant{range()}}), std::nullopt);
    EXPECT_EQ(value_builtin_type(Value{Variant{VariantList{}}}), std::nullopt);
    EXPECT_EQ(value_builtin_type(Value{VariantArray{BuiltinType::Int32, std::nullopt, std::nullopt}}),
              BuiltinType::Int32);
}

// The name only labels a failure; the variant and the text are what is compared.
struct PlainCase {
    const char* name;
    Variant variant;
    std::string text;
};

std::vector<PlainCase> plain_cases() {
    // The text is for reading and can't be turned back into the value: a null string, a DateTime
    // of 0 and a null LocalizedText all give "". DateTime counts 100 ns ticks from 1601, so the
    // last seven digits of the tick count, 1234567, become the fraction of the second. A `;`
    // inside a namespace URI is written as %3B because `;` separates the parts of the id. A status
    // code gets its name only on an exact match: 0x80340000 is named, while 0x80340400 stays in
    // hex.
    return {
        {"true", Variant{true}, "true"},
        {"false", Variant{false}, "false"},
        {"sbyte", Variant{std::int8_t{-128}}, "-128"},
        {"byte", Variant{std::uint8_t{255}}, "255"},
        {"int16", Variant{std::int16_t{-32768}}, "-32768"},
        {"int64_min", Variant{std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"uint64_max", Variant{std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
        {"float_digits", Variant{0.1f}, "0.1"},
        {"double_exponent", Variant{1e15}, "1e15"},
        {"double_nan", Variant{std::numeric_limits<double>::quiet_NaN()}, "NaN"},
        {"string", Variant{NullableString{"a, \"b\""}}, "a, \"b\""},
        {"string_null", Variant{NullableString{}}, ""},
        {"datetime", Variant{DateTime{133'537'680'001'234'567}}, "2024-03-01T12:00:00.1234567Z"},
        {"datetime_none", Variant{DateTime{0}}, ""},
        {"guid", Variant{Guid{0x0A, 0xB, 0xC, {1, 2, 3, 4, 5, 6, 7, 8}}}, "0000000A-000B-000C-0102-030405060708"},
        {"bytes", Variant{NullableByteString{ByteString{0x0A, 0xFF}}}, "0AFF"},
        {"bytes_null", Variant{NullableByteString{}}, ""},
        {"xml", Variant{XmlElement{"<a/>"}}, "<a/>"},
        {"xml_null", Variant{XmlElement{}}, ""},
        {"node_id", Variant{NodeId{2, std::string("Pump.Speed")}}, "ns=2;s=Pump.Speed"},
        {"node_id_ns0", Variant{NodeId{0, std::uint32_t{85}}}, "i=85"},
        {"expanded", Variant{ExpandedNodeId{NodeId{0, std::uint32_t{42}}, std::string("urn:a;b"), 1}},
         "svr=1;nsu=urn:a%3Bb;i=42"},
        {"status_known", Variant{StatusCode{0x80340000}}, "Bad_NodeIdUnknown"},
        {"status_with_info_bits", Variant{StatusCode{0x80340400}}, "0x80340400"},
        {"qualified_name", Variant{QualifiedName{0, "Name"}}, "0:Name"},
        {"qualified_name_null", Variant{QualifiedName{2, std::nullopt}}, "2:"},
        {"localized_text_drops_locale", Variant{LocalizedText{"en", "Pump"}}, "Pump"},
        {"localized_text_null", Variant{LocalizedText{"en", std::nullopt}}, ""},
        {"extension_object", Variant{Box<ExtensionObject>{}}, "ExtensionObject"},
        {"data_value", Variant{Box<DataValue>{DataValue{Value{Variant{1}}, 0u, {}, {}, {}, {}}}}, "DataValue"},
        {"nested_variant", Variant{Box<Value>{Value{Variant{1}}}}, "Variant"},
        {"diagnostic_info", Variant{Box<DiagnosticInfo>{}}, "DiagnosticInfo"},
        {"structure", Variant{range()}, "Range"},
        {"nested_array", Variant{VariantList{std::vector<Variant>{Variant{1}}}}, "array"},
    };
}

TEST(VariantPlainText, ByBuiltinType) {
    for (const PlainCase& c : plain_cases()) EXPECT_EQ(variant_plain_text(c.variant), c.text) << c.name;
}

// Arrays join the plain text of their elements with ", " inside brackets. A null String among them
// contributes nothing and leaves a visible gap, as in "[1, 2.5, , 1e-7]".
TEST(ValuePlainText, NullScalarsAndArrays) {
    EXPECT_EQ(value_plain_text(Value{}), "");
    EXPECT_EQ(value_plain_text(Value{Variant{NullableByteString{ByteString{0x0A, 0xFF}}}}), "0AFF");
    EXPECT_EQ(value_plain_text(Value{VariantArray{BuiltinType::Int32, std::vector<Variant>{Variant{1}, Variant{-2}},
                                                  std::nullopt}}),
              "[1, -2]");
    // An empty array and a null array must stay distinguishable: the first reads "[]", the second
    // "".
    EXPECT_EQ(value_plain_text(Value{VariantArray{BuiltinType::Int32, std::vector<Variant>{}, std::nullopt}}), "[]");
    EXPECT_EQ(value_plain_text(Value{VariantArray{BuiltinType::Int32, std::nullopt, std::nullopt}}), "");
    // Dimensions do not change the text: a 2x2 matrix reads as its four elements.
    EXPECT_EQ(value_plain_text(Value{VariantArray{
                  BuiltinType::Double,
                  std::vector<Variant>{Variant{1.0}, Variant{2.5}, Variant{NullableString{}}, Variant{1e-7}},
                  std::vector<std::int32_t>{2, 2}}}),
              "[1, 2.5, , 1e-7]");
}

// A box owns its content, so copying the variant has to copy what is inside. If both copies shared
// one DataValue, setting the status of the copy to 0 would also change the original from
// 0x80340000.
TEST(ValueModel, BoxedPartsCopyDeeply) {
    Variant original{Box<DataValue>{DataValue{Value{Variant{1}}, 0x80340000u, 10, {}, {}, {}}}};
    Variant copy = original;
    EXPECT_EQ(copy, original);
    std::get<Box<DataValue>>(copy)->status = 0;
    EXPECT_NE(copy, original);
    EXPECT_EQ(std::get<Box<DataValue>>(original)->status, 0x80340000u);

    // The same rule one level down: the box sits in an optional member of the outer object, so the
    // copy of the outer object has to clone the inner one too.
    DiagnosticInfo inner;
    inner.additional_info = "inner";
    DiagnosticInfo outer;
    outer.inner_diagnostic_info = Box<DiagnosticInfo>{inner};
    DiagnosticInfo outer_copy = outer;
    (*outer_copy.inner_diagnostic_info)->additional_info = "changed";
    EXPECT_EQ((*outer.inner_diagnostic_info)->additional_info, "inner");
}

// Valid ids run from 1 to 25. The neighbours 0 and 26 give no type instead of a cast to an
// enumerator that does not exist.
TEST(ValueModel, BuiltinTypeIds) {
    EXPECT_EQ(builtin_type_from_id(0), std::nullopt);
    EXPECT_EQ(builtin_type_from_id(1), BuiltinType::Boolean);
    EXPECT_EQ(builtin_type_from_id(25), BuiltinType::DiagnosticInfo);
    EXPECT_EQ(builtin_type_from_id(26), std::nullopt);
}

}  // namespace
