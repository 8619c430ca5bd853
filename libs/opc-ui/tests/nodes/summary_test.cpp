// The node page's summary of one node, from node metadata built by hand: the rows of each kind of
// attribute, the name and data type fallbacks, the unit rows with the value's decimals, and the
// value row as the items grid shows it.
#include "nodes_meta_fixture.hpp"

#include <opc_ui/nodes/node_summary.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace nodes = opc_ui::nodes;
using opc_ui_test::eu_information;
using opc_ui_test::eu_range;
using opc_ui_test::good;
using opc_ui_test::int_array;
using opc_ui_test::localized;
using opc_ui_test::meta_of;
using opc_ui_test::ns0;
using opc_ui_test::parts_text;
using opc_ui_test::reference;
using opc_ui_test::text;
using opc_ui_test::with_status;
using opc_core::Variant;

// The id passed to node_summary throughout. It appears as "ns=2;s=Pump1" where no name was read,
// and as the link of the node id row.
const opc_core::NodeId summary_pump{2, std::string("Pump1")};

// For tests that need attributes alone: the class is fixed to Variable, and no properties,
// references or data type name are set.
nodes::NodeSummary summary_of(std::vector<nodes::AttrValue> attributes) {
    return nodes::node_summary(summary_pump, meta_of(std::move(attributes), nodes::EngineClass::Variable));
}

// In the expected strings a bracketed letter opens each part of a row, so "[N]0[M] none" is a part
// "0" followed by a part " none". A wrong kind of part fails the comparison just as a wrong text
// does.
TEST(NodesSummary, EachAttributeRowInItsParts) {
    struct Case {
        std::string what;
        nodes::AttrValue attribute;
        std::string parts;
        std::string type_text;
    };
    // Numbers that hold bits are spelled out beside the raw value: event notifier 5 is 1 + 4,
    // giving SubscribeToEvents and HistoryRead. A class must be a single bit, so 2 is Variable
    // while 3 is Unspecified. A refused attribute has no value to take a type from, yet still
    // shows the type its id implies. Bad_AttributeIdInvalid shows as null and not as an error,
    // since the class simply lacks that attribute. An unlisted code loses its low 16 bits, so
    // 0x80FE0001 prints as 0x80FE0000.
    const std::vector<Case> cases = {
        {"the class of a variable", {2, good(Variant(std::int32_t{2}))}, "[L]Variable[M] 2", "Int32"},
        {"two class bits", {2, good(Variant(std::int32_t{3}))}, "[L]Unspecified[M] 3", "Int32"},
        {"a browse name", {3, good(Variant(opc_core::QualifiedName{2, "Pump1"}))}, "[P]2:Pump1", "QualifiedName"},
        {"a display name with its locale", {4, good(localized("Pump 1", "en"))}, "[T]\"Pump 1\"[M] en", "LocalizedText"},
        {"an empty description", {5, good(localized("", std::nullopt))}, "[M]null", "LocalizedText"},
        {"a description that is no text", {5, good(Variant(std::int32_t{1}))}, "[M]null", "LocalizedText"},
        {"a display name that is a string", {4, good(text("P"))}, "[P]\"P\"", "String"},
        {"an abstract flag", {8, good(Variant(true))}, "[L]true", "Boolean"},
        {"an event notifier", {12, good(Variant(std::uint8_t{5}))}, "[N]5[M] SubscribeToEvents, HistoryRead", "Byte"},
        {"an access level", {17, good(Variant(std::uint8_t{3}))}, "[N]3[M] CurrentRead, CurrentWrite", "Byte"},
        {"no access", {18, good(Variant(std::uint8_t{0}))}, "[N]0[M] none", "Byte"},
        {"any value rank", {15, good(Variant(std::int32_t{-2}))}, "[N]-2[M] Any", "Int32"},
        {"three dimensions", {15, good(Variant(std::int32_t{3}))}, "[N]3[M] 3 dimensions", "Int32"},
        {"array dimensions",
         {16, good(Variant(std::int32_t{0}))},
         "[M]null",
         "UInt32[]"},
        {"a sampling interval", {19, good(Variant(250.5))}, "[N]250.5[M] ms", "Double"},
        {"a write mask", {6, good(Variant(std::uint32_t{7}))}, "[P]7", "UInt32"},
        {"an absent value of another attribute", {23, opc_core::DataValue{}}, "[M]null", ""},
        {"a refused attribute", {17, with_status(0x803A0000)}, "[B]Bad_NotReadable", "Byte"},
        {"an attribute the class lacks", {21, with_status(0x80350000)}, "[M]null[M] Bad_AttributeIdInvalid", "Boolean"},
        {"an unlisted bad code", {4, with_status(0x80FE0001)}, "[B]Bad_0x80FE0000", "LocalizedText"},
        {"the node id, whatever was read", {1, good(text("other"))}, "", "NodeId"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nodes::NodeSummary s = summary_of({c.attribute});
        // One attribute in must give one row out, also when its value is absent or refused.
        // Asserted because rows[0] is read next.
        ASSERT_EQ(s.rows.size(), 1u);
        // Compared with the library's own name lookup, so this checks that the row uses the right
        // attribute id, not how the name is spelled.
        EXPECT_EQ(s.rows[0].name, nodes::attribute_name(c.attribute.attribute));
        EXPECT_EQ(parts_text(s.rows[0].parts), c.parts);
        EXPECT_EQ(s.rows[0].type_text, c.type_text);
    }
}

TEST(NodesSummary, ArrayDimensionsListTheirElements) {
    opc_core::VariantArray dims;
    dims.element_type = opc_core::BuiltinType::UInt32;
    // The second element is an Int32 inside a UInt32 array. It must show as "?" and keep its
    // place, so the reader still sees two dimensions.
    dims.values = std::vector<Variant>{Variant(std::uint32_t{3}), Variant(std::int32_t{4})};
    opc_core::DataValue value;
    value.value = opc_core::Value(dims);
    EXPECT_EQ(parts_text(summary_of({{16, value}}).rows[0].parts), "[N][3, ?]");
    // An empty list is still an array and shows as "[]", unlike the null shown above for a value
    // that is no array.
    dims.values->clear();
    value.value = opc_core::Value(dims);
    EXPECT_EQ(parts_text(summary_of({{16, value}}).rows[0].parts), "[N][]");
}

TEST(NodesSummary, LinksAndFactsTheRowsCarry) {
    const opc_core::NodeId state_type{3, std::uint32_t{3002}};
    // The rows follow the order of this list, so rows[0] is the node id and rows[1] the data type
    // in the checks below.
    nodes::NodeMeta meta = meta_of({{1, good(text("ignored"))},
                                    {14, good(Variant(state_type))},
                                    {17, good(Variant(std::uint8_t{1}))},
                                    {19, good(Variant(100.0))},
                                    {20, good(Variant(true))}},
                                   nodes::EngineClass::Variable);
    // The resolved name of the data type. Without it the summary would fall back to the id,
    // ns=3;i=3002, as the next test shows.
    meta.data_type_name = "PumpState";
    const nodes::NodeSummary s = nodes::node_summary(summary_pump, meta);
    EXPECT_EQ(s.rows[0].link, summary_pump) << "the node's own id, not the value read";
    EXPECT_EQ(s.rows[1].link, state_type);
    EXPECT_EQ(parts_text(s.rows[1].parts), "[M] PumpState");
    EXPECT_EQ(s.data_type, "PumpState");
    // Attribute 17 alone is enough to make the access known. The user access level was not read
    // and stays 0, so a 0 there does not prove that the user has no access.
    EXPECT_TRUE(s.access_known);
    EXPECT_EQ(s.access_level, 1);
    EXPECT_EQ(s.user_access_level, 0);
    EXPECT_EQ(s.min_sampling, 100.0);
    EXPECT_TRUE(s.historizing);
    EXPECT_EQ(s.node_class, nodes::EngineClass::Variable);
    EXPECT_EQ(s.attribute_count, 5u);
}

TEST(NodesSummary, NameAndDataTypeFallBackInTurn) {
    struct Case {
        std::string what;
        std::vector<nodes::AttrValue> attributes;
        std::string name;
        std::string data_type;
    };
    // The display name wins unless it is empty, then the browse name is taken, even an empty one,
    // and the node id is used when neither was read. The data type goes from a built-in name to
    // the id text, and to "?" when attribute 14 is missing. Its "[]" follows the value rank where
    // one was read: rank -1 keeps "Int32" over an array value. Only without a rank does the value
    // decide.
    const std::vector<Case> cases = {
        {"nothing read", {}, "ns=2;s=Pump1", "?"},
        {"an empty display name", {{3, good(Variant(opc_core::QualifiedName{2, "P1"}))}, {4, good(localized("", std::nullopt))}}, "P1", "?"},
        {"an empty browse name", {{3, good(Variant(opc_core::QualifiedName{2, ""}))}}, "", "?"},
        {"a display name", {{3, good(Variant(opc_core::QualifiedName{2, "P1"}))}, {4, good(localized("Pump", std::nullopt))}}, "Pump", "?"},
        {"a built-in data type", {{14, good(Variant(ns0(11)))}}, "ns=2;s=Pump1", "Double"},
        {"an unnamed data type", {{14, good(Variant(opc_core::NodeId{3, std::uint32_t{3002}}))}}, "ns=2;s=Pump1", "ns=3;i=3002"},
        {"an array by its rank", {{14, good(Variant(ns0(6)))}, {15, good(Variant(std::int32_t{1}))}}, "ns=2;s=Pump1", "Int32[]"},
        {"an array by its value", {{14, good(Variant(ns0(6)))}, {13, int_array(2)}}, "ns=2;s=Pump1", "Int32[]"},
        {"a scalar rank over an array value",
         {{14, good(Variant(ns0(6)))}, {15, good(Variant(std::int32_t{-1}))}, {13, int_array(2)}},
         "ns=2;s=Pump1",
         "Int32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No class is passed here, unlike in summary_of, so each case also covers a node whose
        // class is still unknown.
        const nodes::NodeSummary s = nodes::node_summary(summary_pump, meta_of(c.attributes));
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.data_type, c.data_type);
        EXPECT_EQ(s.node_class, nodes::EngineClass::Unspecified) << "an unknown class shows as Unspecified";
        EXPECT_EQ(s.attribute_count, c.attributes.size());
    }
}

TEST(NodesSummary, TheRangeSetsTheValueDecimals) {
    struct Case {
        std::string what;
        std::optional<std::pair<double, double>> range;
        Variant value;
        std::string range_parts;
        std::uint8_t decimals;
    };
    // The wider the range, the fewer decimals: a span of 2 gives 2, a span of 100 gives 1 and a
    // span of 5000 gives 0. Without a range a floating-point value gets 2. An integer value gets 0
    // whatever the range says, although the span of 50 is narrower than the 100 that gives 1.
    const std::vector<Case> cases = {
        {"0 to 100", std::pair{0.0, 100.0}, Variant(42.25), "[P]0 \xE2\x80\xA6 100[M] Range", 1},
        {"0.5 to 2.5", std::pair{0.5, 2.5}, Variant(1.0), "[P]0.50 \xE2\x80\xA6 2.50[M] Range", 2},
        {"0 to 5000", std::pair{0.0, 5000.0}, Variant(1.0), "[P]0 \xE2\x80\xA6 5,000[M] Range", 0},
        {"no range", std::nullopt, Variant(1.0), "", 2},
        {"an integer value", std::pair{0.0, 50.0}, Variant(std::int32_t{7}), "[P]0 \xE2\x80\xA6 50[M] Range", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nodes::NodeMeta meta = meta_of({{13, good(c.value)}}, nodes::EngineClass::Variable);
        // Properties are found by name, so the key must be exactly "EURange". When it is missing
        // the summary has no unit rows at all.
        if (c.range) meta.properties["EURange"] = eu_range(c.range->first, c.range->second);
        const nodes::NodeSummary s = nodes::node_summary(summary_pump, meta);
        // The first unit row may be read only when there is one; the case without a range expects
        // an empty text instead.
        EXPECT_EQ(s.unit_rows.empty() ? "" : parts_text(s.unit_rows[0].parts), c.range_parts);
        EXPECT_EQ(s.value_row.decimals, c.decimals);
    }
}

TEST(NodesSummary, TheValueRowShowsTheValueAsTheItemsGridDoes) {
    nodes::NodeMeta meta = meta_of({{4, good(localized("Level", std::nullopt))},
                                    {5, good(localized("Tank level", std::nullopt))},
                                    {13, good(Variant(42.5))}},
                                   nodes::EngineClass::Variable);
    // Index 2 is the Value's place in the list above. Reordering that list would put the status
    // and the time on another attribute.
    meta.attributes[2].value.status = 0x40930000;  // Uncertain_SensorNotAccurate
    // 12,345,678 ticks are 1234.5678 ms after the Unix epoch, cut to 1234 in the checks below.
    meta.attributes[2].value.server_timestamp = 116444736000000000 + 12'345'678;
    meta.properties["EURange"] = eu_range(0, 100);
    meta.properties["EngineeringUnits"] = eu_information("m");
    const nodes::NodeSummary s = nodes::node_summary(summary_pump, meta);
    ASSERT_EQ(s.unit_rows.size(), 2u);
    // The range comes first and the engineering units second, which is why index 1 is the units
    // row.
    EXPECT_EQ(s.unit_rows[1].label, "EngineeringUnits");
    EXPECT_EQ(parts_text(s.unit_rows[1].parts), "[P]m[M] EUInformation");
    EXPECT_EQ(s.value_row.units, "m");
    EXPECT_EQ(s.value_row.name, "Level");
    EXPECT_EQ(s.value_row.description, "Tank level");
    EXPECT_EQ(s.value_row.node, summary_pump);
    EXPECT_EQ(s.value_row.status, 0x40930000u);
    EXPECT_EQ(s.value_row.server_time_ms, 1234);
    EXPECT_EQ(s.value_row.time_ms, 1234) << "the server time without a source time";
    // An Uncertain status does not hide the value: the value stays, and the status name follows as
    // a part of its own.
    EXPECT_EQ(parts_text(s.rows[2].parts), "[N]42.5[U] Uncertain_SensorNotAccurate");
    // The type of the value row comes from the data type, attribute 14, which was not read here.
    // The Double in the value is not used to guess it.
    EXPECT_EQ(s.rows[2].type_text, "?");
}

TEST(NodesSummary, AnArrayValueShowsItsFirstSixElements) {
    const nodes::NodeSummary s = summary_of({{14, good(Variant(ns0(6)))}, {13, int_array(10)}});
    // Past six elements the list is cut and the full count is added.
    EXPECT_EQ(parts_text(s.rows[1].parts), "[N][1, 2, 3, 4, 5, 6 ... 10 items]");
    EXPECT_EQ(s.rows[1].type_text, "Int32[]");
    // Exactly six is the boundary: they all fit, so no count follows.
    EXPECT_EQ(parts_text(summary_of({{13, int_array(6)}}).rows[0].parts), "[N][1, 2, 3, 4, 5, 6]");
}

TEST(NodesSummary, ReferencesGiveTheTypeDefinitionAndTheChildren) {
    nodes::NodeMeta meta = meta_of({});
    const opc_core::NodeId analog{0, std::uint32_t{2368}};
    // The reference types are standard ids: 40 is HasTypeDefinition, 46 HasProperty, 47
    // HasComponent and 37 HasModellingRule. The last entry passes false for the direction, so it
    // points back to the parent. That leaves EURange and Motor as the two children.
    meta.references = nodes::ReferencesList{{
        reference(40, analog, "AnalogItemType"),
        reference(46, opc_core::NodeId{2, std::string("Pump1.EURange")}, "EURange"),
        reference(47, opc_core::NodeId{2, std::string("Pump1.Motor")}, "Motor"),
        reference(37, ns0(78), "Mandatory"),
        reference(47, opc_core::NodeId{2, std::string("Pumps")}, "Pumps", false),
    }};
    const nodes::NodeSummary s = nodes::node_summary(summary_pump, meta);
    EXPECT_EQ(s.type_definition, "AnalogItemType");
    EXPECT_EQ(s.children, 2u) << "forward, neither type definition nor modelling rule";
    // After a failed browse the child count is empty rather than 0, so the page can tell "not
    // known" from "has no children". The type definition comes from the same references and is
    // lost with them.
    meta.references = nodes::ReferencesFailed{"Bad_Timeout"};
    const nodes::NodeSummary failed = nodes::node_summary(summary_pump, meta);
    EXPECT_FALSE(failed.children);
    EXPECT_FALSE(failed.type_definition);
}

}  // namespace
