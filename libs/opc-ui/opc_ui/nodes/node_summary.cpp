/*
 * Turns what is cached of one node into the summary its page shows, and gives the fixed names for
 * attributes, types, classes and ranks. node_summary collects the facts first (name, references,
 * units, data type) and puts those that affect formatting into a RowContext, then builds one row
 * per attribute with it. Missing data leads to a fallback text or an unset field, not to an error.
 * It works on the metadata passed in and sends no reads.
 */
#include <opc_ui/nodes/node_summary.hpp>

#include <opc_ui/live/item_meta.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/attributes.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace opc_ui::nodes {

namespace {

namespace shared = opc_engine::engine::shared;

// Numeric ids in namespace 0. The namespace is compared too, so a server's own ns=2;i=40 is not
// taken for a type definition.
constexpr std::uint32_t has_modelling_rule = 37;
constexpr std::uint32_t has_type_definition = 40;

bool is_ns0(const opc_core::NodeId& id, std::uint32_t number) { return id == opc_core::NodeId{0, number}; }

// Null when the attribute was not read. The pointer leads into meta.attributes and is good only
// while that list is unchanged.
const opc_core::DataValue* value_of(const NodeMeta& meta, std::uint8_t attribute) {
    const AttrValue* found = find_attribute(meta, attribute);
    return found ? &found->value : nullptr;
}

// Tries the DisplayName, then the BrowseName (attribute 3), then the NodeId's text.
std::string node_name(const opc_core::NodeId& node, const NodeMeta& meta) {
    if (auto shown = value_text_of(value_of(meta, attribute_display_name))) return std::move(*shown);
    if (const auto* browse = scalar_of<opc_core::QualifiedName>(value_of(meta, 3)); browse && browse->name)
        return *browse->name;
    return opc_core::nodeid::text::node_id_text(node);
}

std::string target_label(const shared::ReferenceRow& row) {
    if (row.display_name.text) return *row.display_name.text;
    if (row.browse_name.name) return *row.browse_name.name;
    return opc_core::nodeid::text::node_id_text(row.node);
}

// Counts forward references other than the type definition and the modelling rule. One
// HasTypeDefinition, one HasModellingRule, two HasComponent and one inverse reference give 2.
void reference_facts(NodeSummary& summary, const ReferencesList& list) {
    std::uint32_t children = 0;
    for (const shared::ReferenceRow& row : list.rows) {
        if (!row.is_forward) continue;
        const bool type_definition = is_ns0(row.reference_type_id, has_type_definition);
        // The first type definition wins; a further one is neither shown nor counted as a child.
        if (type_definition && !summary.type_definition) summary.type_definition = target_label(row);
        if (!type_definition && !is_ns0(row.reference_type_id, has_modelling_rule)) ++children;
    }
    summary.children = children;
}

// Whole bounds get no decimals and others two, so 100 is shown without a fraction and 0.5 with two
// places.
std::string bound_text(double bound) {
    return views::format_grouped(bound, bound == std::trunc(bound) ? 0 : 2);
}

// The narrower the range, the more decimals: a range of -50 to 150 spans 200 and gives 1, while 0
// to 5 gives 2.
std::uint8_t span_decimals(double span) {
    if (span >= 1000) return 0;
    if (span >= 10) return 1;
    return 2;
}

// Each property counts only if it was read, carries a value and decodes; otherwise its row is left
// out and the context keeps its default.
void unit_facts(NodeSummary& summary, RowContext& context, const NodeMeta& meta) {
    if (const auto range = meta.properties.find("EURange"); range != meta.properties.end() && range->second.value)
        if (const auto bounds = live::decode_range(*range->second.value)) {
            const auto [low, high] = *bounds;
            summary.unit_rows.push_back(
                {{{bound_text(low) + " \xE2\x80\xA6 " + bound_text(high), TextStyle::Plain}, {" Range", TextStyle::Muted}},
                 "EURange"});
            context.range_decimals = span_decimals(high - low);
        }
    if (const auto units = meta.properties.find("EngineeringUnits"); units != meta.properties.end() && units->second.value)
        if (auto text = live::decode_eu_information(*units->second.value)) {
            summary.unit_rows.push_back(
                {{{*text, TextStyle::Plain}, {" EUInformation", TextStyle::Muted}}, "EngineeringUnits"});
            // The row above has taken its copy of the text by now, so it may be moved from; the
            // order of these two steps matters.
            context.unit = std::move(*text);
        }
}

// "?" means that the DataType attribute gave no NodeId. A type that is not built in shows its
// NodeId's text until its name has been read.
std::string data_type_text(const NodeMeta& meta) {
    const auto* id = scalar_of<opc_core::NodeId>(value_of(meta, attribute_data_type));
    if (!id) return "?";
    if (const auto builtin = builtin_data_type_name(*id)) return std::string(*builtin);
    if (meta.data_type_name) return *meta.data_type_name;
    return opc_core::nodeid::text::node_id_text(*id);
}

// A ValueRank that was read decides alone; the shape of the value is looked at only without one.
bool is_array(const NodeMeta& meta) {
    if (const auto* rank = scalar_of<std::int32_t>(value_of(meta, 15))) return *rank > 0;
    const opc_core::DataValue* value = value_of(meta, attribute_value);
    return value && value->value && value->value->array();
}

}  // namespace

NodeSummary node_summary(const opc_core::NodeId& node, const NodeMeta& meta) {
    NodeSummary summary;
    summary.read_ms = meta.read_ms;
    summary.node_id = node;
    summary.node_class = meta.node_class.value_or(EngineClass::Unspecified);
    summary.name = node_name(node, meta);
    summary.description = value_text_of(value_of(meta, 5)).value_or("");
    if (const auto* list = std::get_if<ReferencesList>(&meta.references)) reference_facts(summary, *list);
    RowContext context;
    // Points at the caller's node, which is fine because the context does not outlive this call.
    context.node = &node;
    unit_facts(summary, context, meta);
    context.data_type_bare = data_type_text(meta);
    // A Double with rank 1 becomes "Double[]" here, while data_type_bare stays "Double".
    context.data_type = context.data_type_bare + (is_array(meta) ? "[]" : "");
    summary.data_type = context.data_type;
    // Has to come last, since attribute_row is given the finished context and the summary filled
    // so far.
    for (const AttrValue& attribute : meta.attributes) summary.rows.push_back(attribute_row(attribute, context, summary));
    summary.attribute_count = static_cast<std::uint32_t>(summary.rows.size());
    return summary;
}

// The fixed names of the node page: attributes (opc-core's table), their declared types, the
// built-in data types, the node classes and the value ranks.

namespace {

// Indexed by attribute id minus 1; the empty entries are 6, 7 and 13.
constexpr std::array<std::string_view, 22> declared_types{
    "NodeId", "Int32",   "QualifiedName", "LocalizedText", "LocalizedText", "",        "",
    "Boolean", "Boolean", "LocalizedText", "Boolean",      "Byte",          "",        "NodeId",
    "Int32",  "UInt32[]", "Byte",         "Byte",          "Double",        "Boolean", "Boolean",
    "Boolean",
};

// Indexed by the namespace 0 number minus 1, so i=11 is "Double".
constexpr std::array<std::string_view, 29> data_type_names{
    "Boolean",  "SByte",          "Byte",       "Int16",         "UInt16",        "Int32",       "UInt32",
    "Int64",    "UInt64",         "Float",      "Double",        "String",        "DateTime",    "Guid",
    "ByteString", "XmlElement",   "NodeId",     "ExpandedNodeId", "StatusCode",   "QualifiedName",
    "LocalizedText", "Structure", "DataValue",  "BaseDataType",  "DiagnosticInfo", "Number",     "Integer",
    "UInteger", "Enumeration",
};

// In the order of the EngineClass numbers, Object (1) to View (8).
constexpr std::array<std::string_view, 8> class_names{"Object",       "Variable",      "Method",   "ObjectType",
                                                      "VariableType", "ReferenceType", "DataType", "View"};

// Ranks -3 to 1 in order.
constexpr std::array<std::string_view, 5> rank_names{"ScalarOrOneDimension", "Any", "Scalar", "OneOrMoreDimensions",
                                                     "OneDimension"};

}  // namespace

std::string_view attribute_name(std::uint8_t attribute) {
    return opc_core::codec::text::attribute_name(attribute).value_or(std::string_view{});
}

std::string_view declared_type_text(std::uint8_t attribute) {
    return attribute >= 1 && attribute <= declared_types.size() ? declared_types[attribute - 1] : std::string_view{};
}

std::optional<std::string_view> builtin_data_type_name(const opc_core::NodeId& data_type) {
    const auto* number = std::get_if<std::uint32_t>(&data_type.identifier);
    // Zero is ruled out before 1 is subtracted, as the unsigned number would wrap. String, GUID
    // and opaque identifiers give no name.
    if (data_type.namespace_index != 0 || !number || *number < 1 || *number > data_type_names.size()) return std::nullopt;
    return data_type_names[*number - 1];
}

std::string_view class_name(EngineClass node_class) {
    // Both ends are checked before the lookup: Unspecified is 0 and has no table entry, and a
    // number past View would read beyond the end.
    if (node_class == EngineClass::Unspecified || node_class > EngineClass::View) return "Unspecified";
    return class_names[std::to_underlying(node_class) - 1];
}

std::string_view node_class_name(std::int32_t node_class) {
    // The argument is in mask form, not the EngineClass number, so it is converted first; a mask
    // without a class reads "Unspecified".
    return class_name(opc_engine::engine::shared::node_class_of_mask(node_class).value_or(EngineClass::Unspecified));
}

std::string value_rank_name(std::int32_t rank) {
    // Adding 3 moves the rank to a table index: -1 becomes 2, "Scalar". A rank of 3 misses the
    // table and reads "3 dimensions".
    if (rank >= -3 && rank <= 1) return std::string(rank_names[static_cast<std::size_t>(rank + 3)]);
    return fmt::format("{} dimensions", rank);
}

const AttrValue* find_attribute(const NodeMeta& meta, std::uint8_t attribute) {
    for (const AttrValue& a : meta.attributes)
        if (a.attribute == attribute) return &a;
    return nullptr;
}

}  // namespace opc_ui::nodes
