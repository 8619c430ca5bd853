#include <opc_ui/nodes/node_summary.hpp>

#include <opc_ui/live/item_meta.hpp>
#include <opc_ui/nodes/summary_rows.hpp>
#include <opc_ui/nodes/value_facts.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/nodeid/text.hpp>

#include <cmath>

namespace opc_ui::nodes {

namespace {

namespace shared = opc_engine::engine::shared;

constexpr std::uint32_t has_modelling_rule = 37;
constexpr std::uint32_t has_type_definition = 40;

bool is_ns0(const opc_core::NodeId& id, std::uint32_t number) { return id == opc_core::NodeId{0, number}; }

const opc_core::DataValue* value_of(const NodeMeta& meta, std::uint8_t attribute) {
    const AttrValue* found = find_attribute(meta, attribute);
    return found ? &found->value : nullptr;
}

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

void reference_facts(NodeSummary& summary, const ReferencesList& list) {
    std::uint32_t children = 0;
    for (const shared::ReferenceRow& row : list.rows) {
        if (!row.is_forward) continue;
        const bool type_definition = is_ns0(row.reference_type_id, has_type_definition);
        if (type_definition && !summary.type_definition) summary.type_definition = target_label(row);
        if (!type_definition && !is_ns0(row.reference_type_id, has_modelling_rule)) ++children;
    }
    summary.children = children;
}

std::string bound_text(double bound) {
    return views::format_grouped(bound, bound == std::trunc(bound) ? 0 : 2);
}

std::uint8_t span_decimals(double span) {
    if (span >= 1000) return 0;
    if (span >= 10) return 1;
    return 2;
}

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
            context.unit = std::move(*text);
        }
}

std::string data_type_text(const NodeMeta& meta) {
    const auto* id = scalar_of<opc_core::NodeId>(value_of(meta, attribute_data_type));
    if (!id) return "?";
    if (const auto builtin = builtin_data_type_name(*id)) return std::string(*builtin);
    if (meta.data_type_name) return *meta.data_type_name;
    return opc_core::nodeid::text::node_id_text(*id);
}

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
    summary.node_class = meta.node_class == class_unknown ? class_unspecified : meta.node_class;
    summary.name = node_name(node, meta);
    summary.description = value_text_of(value_of(meta, 5)).value_or("");
    if (const auto* list = std::get_if<ReferencesList>(&meta.references)) reference_facts(summary, *list);
    RowContext context;
    context.node = &node;
    unit_facts(summary, context, meta);
    context.data_type_bare = data_type_text(meta);
    context.data_type = context.data_type_bare + (is_array(meta) ? "[]" : "");
    summary.data_type = context.data_type;
    for (const AttrValue& attribute : meta.attributes) summary.rows.push_back(attribute_row(attribute, context, summary));
    summary.attribute_count = static_cast<std::uint32_t>(summary.rows.size());
    return summary;
}

}  // namespace opc_ui::nodes
