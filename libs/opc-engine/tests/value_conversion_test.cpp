// Values on their way to a server and back, index ranges, node classes and the node map's
// upsert: the parts of the request services that need no server.
#include <opc_engine/engine/conn/service_tasks.hpp>
#include <opc_engine/stack/browse.hpp>
#include <opc_engine/stack/services.hpp>
#include <opc_engine/stack/values.hpp>

#include <ua/wire/services.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace opc_engine;
using opc_core::Box;
using opc_core::BuiltinType;
using opc_core::Value;
using opc_core::Variant;
using opc_core::VariantArray;

// Status expected with a refusal of a kind the engine cannot send; arrays whose shape or element
// type is wrong carry invalid_argument instead, so the two failures stay distinguishable.
constexpr std::uint32_t not_supported = 0x803D0000;
constexpr std::uint32_t invalid_argument = 0x80AB0000;
// Compared whole against the returned error text, so a rewording in the stack's conversion must be
// repeated here.
const std::string dims_text = "Variant array dimensions multiplied together do not equal the actual array length";
const std::string type_text = "Variant array do not match outer type";

// Builds an ExtensionObject by encoding a one-dimensional Argument of length 3. The tests use it
// as a value that must be refused on sending, as a body that must come back unchanged and, with
// its body swapped, as the input for re-encoding.
opc_core::ExtensionObject argument_object(std::string name) {
    ua::wire::Argument argument;
    argument.name = std::move(name);
    argument.data_type = opc_core::NodeId{0, std::uint32_t{11}};
    argument.value_rank = 1;
    argument.array_dimensions = {3};
    return ua::wire::to_extension(argument);
}

// One scalar of every kind of the value model.
std::vector<Variant> every_kind() {
    // The position of an entry matters: callers take the ExtensionObject as element 21 and compare
    // refusals in list order. A new kind belongs where it leaves those positions valid, or the
    // callers change with it.
    opc_core::Structure structure{"PumpSettings", {}};
    // Extremes such as the smallest Int64, the largest UInt64 and the largest DateTime would
    // expose a detour through a narrower type or a double. The null String and the LocalizedText
    // without text would expose a null turned into an empty string.
    return {Variant{true},
            Variant{std::int8_t{-5}},
            Variant{std::uint8_t{200}},
            Variant{std::int16_t{-1234}},
            Variant{std::uint16_t{54321}},
            Variant{std::int32_t{-123456}},
            Variant{std::uint32_t{3'000'000'000u}},
            Variant{std::int64_t{std::numeric_limits<std::int64_t>::min()}},
            Variant{std::uint64_t{std::numeric_limits<std::uint64_t>::max()}},
            Variant{1.5f},
            Variant{3.25},
            Variant{opc_core::NullableString{}},
            Variant{opc_core::DateTime{std::numeric_limits<std::int64_t>::max()}},
            Variant{opc_core::Guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}}},
            Variant{opc_core::NullableByteString{opc_core::ByteString{1, 2, 3}}},
            Variant{opc_core::XmlElement{"<a>b</a>"}},
            Variant{opc_core::NodeId{2, std::string("Pump.Speed")}},
            Variant{opc_core::ExpandedNodeId{opc_core::NodeId{1, std::uint32_t{42}}, "urn:x", 0}},
            Variant{opc_core::StatusCode{0x803C0000}},
            Variant{opc_core::QualifiedName{1, "Q"}},
            Variant{opc_core::LocalizedText{"en", std::nullopt}},
            Variant{Box<opc_core::ExtensionObject>(argument_object("a"))},
            Variant{Box<opc_core::DataValue>(opc_core::DataValue{})},
            Variant{Box<Value>(Value{Variant{1.0}})},
            Variant{Box<opc_core::DiagnosticInfo>(opc_core::DiagnosticInfo{})},
            Variant{structure},
            Variant{opc_core::VariantList{std::vector<Variant>{Variant{1.0}}}}};
}

// Each kind is either returned equal to what went in or refused with a text that names it. The
// names are collected in order and compared as one list, so a kind that changes sides fails the
// test even though its own branch passes.
TEST(ToStack, EveryKindIsSentUnchangedOrRefusedByName) {
    // Listed in the order in which every_kind() yields the refused kinds. A structure is named by
    // its own type name, here PumpSettings, and a list nested in a scalar position is called
    // array.
    const std::vector<std::string> refused_names{"ExpandedNodeId", "ExtensionObject", "DataValue", "Variant",
                                                 "DiagnosticInfo", "PumpSettings",    "array"};
    const auto kinds = every_kind();
    // Stops here when the list changes length, before element 21 is used below.
    ASSERT_EQ(kinds.size(), 27u);
    std::vector<std::string> refused;
    for (const auto& variant : kinds) {
        SCOPED_TRACE(variant.index());
        auto sent = stack::to_stack_variant(variant);
        if (sent) {
            EXPECT_EQ(*sent, variant) << "bit for bit, nulls kept";
            continue;
        }
        EXPECT_EQ(sent.error().status, not_supported);
        const std::string prefix = "the engine cannot send a ";
        // Must be an ASSERT: the cut below relies on the prefix being there, and a shorter text
        // would make substr throw or the length wrap round.
        ASSERT_EQ(sent.error().text.substr(0, prefix.size()), prefix);
        // Cuts the name out between the 25 characters of the prefix and the 6 of " value". For
        // DataValue the text has 40 characters, so 40 - 25 - 6 = 9 are taken from offset 25.
        refused.push_back(sent.error().text.substr(prefix.size(), sent.error().text.size() - prefix.size() - 6));
    }
    EXPECT_EQ(refused, refused_names);
    // A scalar wrapped in a Value gives the same refusal as the bare Variant.
    EXPECT_EQ(stack::to_stack_value(Value{kinds[21]}).error().text, "the engine cannot send a ExtensionObject value");
}

// The declared element type stays Int32 whatever the values hold, which lets a case smuggle in a
// Double and provoke the type failure.
VariantArray int32_array(std::vector<Variant> values, std::optional<std::vector<std::int32_t>> dims) {
    return VariantArray{BuiltinType::Int32, std::move(values), std::move(dims)};
}

// Pins the order of the checks as well as their results, because one array can break several rules
// and only one failure is reported.
TEST(ToStack, ArraysAreCheckedForTheirDimensionsThenTheirElementType) {
    const std::vector<Variant> four{Variant{1}, Variant{2}, Variant{3}, Variant{4}};
    struct Case {
        const char* what;
        VariantArray array;
        std::optional<std::string> failure;  // none: sent as it stands
    };
    // The product of the dimensions must equal the number of values: 2 x 3 = 6 fails for four
    // values, and {-2, 2} gives 0 x 2 = 0, which fails too. An empty dimension list counts as 0
    // rather than as the mathematical empty product 1, so it passes without values and fails with
    // one.
    const std::vector<Case> cases{
        {"2 x 2 of four", int32_array(four, std::vector<std::int32_t>{2, 2}), std::nullopt},
        {"2 x 3 of four", int32_array(four, std::vector<std::int32_t>{2, 3}), dims_text},
        {"a negative dimension counts as 0", int32_array(four, std::vector<std::int32_t>{-2, 2}), dims_text},
        {"a Double among Int32", int32_array({Variant{1}, Variant{2.5}}, std::nullopt), type_text},
        {"matching dimensions, wrong type", int32_array({Variant{1}, Variant{2.5}}, std::vector<std::int32_t>{2}), type_text},
        {"wrong dimensions and wrong type: dimensions first", int32_array({Variant{2.5}}, std::vector<std::int32_t>{3}),
         dims_text},
        {"empty dimensions, no values", int32_array({}, std::vector<std::int32_t>{}), std::nullopt},
        {"empty dimensions, one value", int32_array({Variant{1}}, std::vector<std::int32_t>{}), dims_text},
        {"no values, no dimensions", VariantArray{BuiltinType::Int32, std::nullopt, std::nullopt}, std::nullopt},
        {"one dimension of 0 and no values", int32_array({}, std::vector<std::int32_t>{0}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sent = stack::to_stack_value(Value{c.array});
        if (!c.failure) {
            ASSERT_TRUE(sent) << sent.error().text;
            const auto* array = sent->array();
            ASSERT_TRUE(array);
            EXPECT_EQ(array->element_type, BuiltinType::Int32);
            // Absent and empty values compare equal here, while the dimensions are compared as
            // optionals, so a missing list and an empty one stay different.
            EXPECT_EQ(array->values.value_or(std::vector<Variant>{}), c.array.values.value_or(std::vector<Variant>{}));
            EXPECT_EQ(array->dimensions, c.array.dimensions);
            continue;
        }
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error().text, *c.failure);
        EXPECT_EQ(sent.error().status, invalid_argument);
    }
    // The ExtensionObject does not match Int32 either, so this array could also fail with
    // type_text. Expecting not_supported shows that an element that cannot be sent is reported
    // before the mismatch.
    auto refused = stack::to_stack_value(Value{int32_array({Variant{1}, every_kind()[21]}, std::nullopt)});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "the engine cannot send a ExtensionObject value") << "an element's refusal first";
    EXPECT_EQ(refused.error().status, not_supported);
    EXPECT_TRUE(stack::to_stack_value(Value{})->is_null()) << "null is sent as the empty Variant";
}

// Covers the few forms that are rewritten on the way back, at the top level and nested in a
// Variant or DataValue, and then checks that the other kinds pass through untouched.
TEST(FromStack, ValuesComeBackInTheFormsTheViewsUse) {
    const auto binary = argument_object("speed");
    auto structured = binary;
    // Only the body is replaced, so the type id still equals that of binary and can be compared
    // after the re-encoding.
    structured.body = opc_core::Structure{"Argument", {}};  // as a structure the stack decoded
    // Its null XmlElement has to be rewritten while the status and the other fields come through
    // as they are.
    const opc_core::DataValue inner_data{Value{Variant{opc_core::XmlElement{std::nullopt}}}, 0u, 5, 1, std::nullopt, std::nullopt};
    struct Case {
        const char* what;
        Variant in;
        Variant out;
    };
    // A null XmlElement becomes the text [null], whereas a null String stays null. An
    // ExtensionObject without a body also loses its type id, and a nested array collapses to a
    // boxed null Value.
    const std::vector<Case> cases{
        {"Double", Variant{2.5}, Variant{2.5}},
        {"null String stays null", Variant{opc_core::NullableString{}}, Variant{opc_core::NullableString{}}},
        {"null XmlElement", Variant{opc_core::XmlElement{std::nullopt}}, Variant{opc_core::XmlElement{"[null]"}}},
        {"ExtensionObject without a body", Variant{Box<opc_core::ExtensionObject>(opc_core::ExtensionObject{
                                               opc_core::NodeId{2, std::uint32_t{5}}, opc_core::ExtensionObject::NoBody{}})},
         Variant{Box<opc_core::ExtensionObject>(opc_core::ExtensionObject{})}},
        {"binary body kept", Variant{Box<opc_core::ExtensionObject>(binary)}, Variant{Box<opc_core::ExtensionObject>(binary)}},
        {"a nested array in a scalar position", Variant{opc_core::VariantList{std::vector<Variant>{Variant{1}}}},
         Variant{Box<Value>(Value{})}},
        {"a Variant inside a Variant", Variant{Box<Value>(Value{Variant{opc_core::XmlElement{std::nullopt}}})},
         Variant{Box<Value>(Value{Variant{opc_core::XmlElement{"[null]"}}})}},
        {"a DataValue inside a Variant", Variant{Box<opc_core::DataValue>(inner_data)},
         Variant{Box<opc_core::DataValue>(opc_core::DataValue{Value{Variant{opc_core::XmlElement{"[null]"}}}, 0u, 5, 1,
                                                              std::nullopt, std::nullopt})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stack::from_stack_variant(c.in), c.out);
    }
    // Every kind that needs no rewriting comes back as it went.
    for (const auto& variant : every_kind()) {
        // Skips by the index of the alternative inside Variant, not by list position, so
        // reordering the alternatives changes which kinds are checked here.
        if (variant.index() == 15 || variant.index() >= 21) continue;
        EXPECT_EQ(stack::from_stack_variant(variant), variant) << variant.index();
    }
    const auto encoded = stack::from_stack_variant(Variant{Box<opc_core::ExtensionObject>(structured)});
    const auto& object = *std::get<Box<opc_core::ExtensionObject>>(encoded);
    EXPECT_EQ(object.type_id, binary.type_id);
    EXPECT_TRUE(std::holds_alternative<opc_core::ExtensionObject::Binary>(object.body)) << "a structure body goes binary";
}

TEST(FromStack, ArraysKeepTheirElementTypeCountAndDimensions) {
    std::vector<Variant> six;
    for (int i = 0; i < 6; ++i) six.emplace_back(std::int32_t{i});
    const Value matrix{int32_array(six, std::vector<std::int32_t>{2, 3})};
    EXPECT_EQ(stack::from_stack_value(matrix), matrix);
    // The null element shows that the rewriting reaches into arrays; it is replaced in place, so
    // the count stays 2.
    const Value xml{VariantArray{BuiltinType::XmlElement,
                                 std::vector<Variant>{Variant{opc_core::XmlElement{std::nullopt}}, Variant{opc_core::XmlElement{"<x/>"}}},
                                 std::nullopt}};
    const auto back = stack::from_stack_value(xml);
    ASSERT_TRUE(back.array());
    EXPECT_EQ(back.array()->values->size(), 2u);
    EXPECT_EQ(back.array()->values->front(), Variant{opc_core::XmlElement{"[null]"}});
    EXPECT_TRUE(stack::from_stack_value(Value{}).is_null());
    // Has a status but no value, and one optional field left empty between filled ones, so a
    // default put into a gap would break the equality.
    const opc_core::DataValue data{std::nullopt, 0x80340000u, 7, std::nullopt, 9, 3};
    EXPECT_EQ(stack::from_stack_data_value(data), data) << "nothing filled in that the server did not send";
}

TEST(IndexRanges, BlankMeansNoneAndAnUnparsableRangeIsNamedTrimmed) {
    // The result has two layers: the outer one tells success from error, the inner one whether
    // there is a range. The dereference opens the outer layer, so a blank text is a success that
    // holds no range.
    EXPECT_FALSE(*stack::index_range_of(std::nullopt));
    EXPECT_FALSE(*stack::index_range_of(std::string(" \t ")));
    // No-break space and ideographic space take several bytes in UTF-8, so trimming byte by byte
    // with an ASCII test would leave them and the text would count as a bad range.
    EXPECT_FALSE(*stack::index_range_of(std::string("\u00A0\u3000"))) << "Unicode white space";
    const auto range = stack::index_range_of(std::string(" 2:3 "));
    ASSERT_TRUE(range && *range);
    EXPECT_EQ(ua::wire::to_text(**range), "2:3");
    const auto bad = stack::index_range_of(std::string("  abc "));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text, "`abc` is not a valid IndexRange");
    EXPECT_EQ(bad.error().status, 0x80360000u);
}

TEST(NodeClasses, OnlyTheEightSingleBitsHaveAnIndex) {
    using engine::shared::NodeClass;
    // Besides the eight valid bits there are 0 with no bit, 3 with two bits, 256 just past View,
    // and -1 with all bits set.
    const std::vector<std::pair<std::int64_t, NodeClass>> cases{
        {1, NodeClass::Object},         {2, NodeClass::Variable},      {4, NodeClass::Method},
        {8, NodeClass::ObjectType},     {16, NodeClass::VariableType}, {32, NodeClass::ReferenceType},
        {64, NodeClass::DataType},      {128, NodeClass::View},        {0, NodeClass::Unspecified},
        {3, NodeClass::Unspecified},    {256, NodeClass::Unspecified}, {-1, NodeClass::Unspecified}};
    for (auto [bit, node_class] : cases) {
        // An empty result is folded into Unspecified, so one table covers valid and invalid masks.
        EXPECT_EQ(engine::shared::node_class_of_mask(bit).value_or(NodeClass::Unspecified), node_class) << bit;
        // The way back is checked for real classes only: 3 maps to Unspecified, whose mask is 0
        // and not 3.
        if (node_class != NodeClass::Unspecified) {
            EXPECT_EQ(engine::shared::node_class_mask(node_class), bit);
        }
    }
    EXPECT_EQ(engine::shared::node_class_mask(NodeClass::Unspecified), 0);
}

TEST(NodeInfoMap, AnUpsertRefreshesNamesAndKeepsTheNodesOwnChildren) {
    engine::shared::NodeInfoMap map;
    const opc_core::NodeId pump{2, std::string("Pump")};
    const opc_core::NodeId motor{2, std::string("Motor")};
    const opc_core::NodeId type{0, std::uint32_t{58}};
    engine::conn::upsert_node_info(map, {pump, {2, "Pump"}, {std::nullopt, "Pump"}, engine::shared::NodeClass::Object, type, {motor}, true});
    // Names the same node again, now without a type definition or children and with the loaded
    // flag false, so whatever survives was kept from the first call.
    engine::conn::upsert_node_info(map, {pump, {2, "Pump1"}, {"en", "Pump 1"}, engine::shared::NodeClass::Object, std::nullopt, {}, false});
    const auto& known = map.nodes.at(pump);
    EXPECT_EQ(known.browse_name.name, "Pump1");
    EXPECT_EQ(known.display_name.text, "Pump 1");
    EXPECT_EQ(known.type_definition, type) << "an absent type definition keeps the known one";
    EXPECT_EQ(known.children, std::vector<opc_core::NodeId>{motor});
    EXPECT_TRUE(known.children_loaded);
    // Both the insertion and the refresh count as a change.
    EXPECT_EQ(map.changes, 2u);
}

}  // namespace
