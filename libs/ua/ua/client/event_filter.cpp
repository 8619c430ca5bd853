#include <ua/client/event_filter.hpp>

namespace ua::client {

namespace {

constexpr std::uint32_t condition_type = 2782;

opc_core::ExtensionObject element_operand(std::uint32_t index) { return wire::to_extension(wire::ElementOperand{index}); }

opc_core::ExtensionObject of_type(const opc_core::NodeId& type) {
    wire::LiteralOperand literal;
    literal.value = opc_core::Value{opc_core::Variant{type}};
    return wire::to_extension(literal);
}

}  // namespace

wire::SimpleAttributeOperand select_field(std::uint32_t type_definition, std::initializer_list<std::string_view> path,
                                          std::uint32_t attribute) {
    wire::SimpleAttributeOperand clause;
    clause.type_definition_id = opc_core::NodeId{0, type_definition};
    for (const auto name : path) clause.browse_path.push_back(opc_core::QualifiedName{0, std::string(name)});
    clause.attribute_id = attribute;
    return clause;
}

wire::SimpleAttributeOperand condition_id_field() { return select_field(condition_type, {}, attribute_node_id); }

void append_of_types(std::vector<wire::ContentFilterElement>& elements, std::span<const opc_core::NodeId> types) {
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types.size() - i >= 2) {
            const auto at = static_cast<std::uint32_t>(elements.size());
            elements.push_back({wire::FilterOperator::Or, {element_operand(at + 1), element_operand(at + 2)}});
        }
        elements.push_back({wire::FilterOperator::OfType, {of_type(types[i])}});
    }
}

wire::EventFilter make_event_filter(std::vector<wire::SimpleAttributeOperand> select,
                                    std::span<const opc_core::NodeId> of_types) {
    wire::EventFilter filter;
    filter.select_clauses = std::move(select);
    append_of_types(filter.where_clause.elements, of_types);
    return filter;
}

opc_core::ExtensionObject event_filter_object(const wire::EventFilter& filter) { return wire::to_extension(filter); }

opc_core::ExtensionObject data_change_filter(DataChangeTrigger trigger, DeadbandType deadband, double deadband_value) {
    return wire::to_extension(wire::DataChangeFilter{trigger, static_cast<std::uint32_t>(deadband), deadband_value});
}

std::optional<wire::EventFilterResult> event_filter_result(const opc_core::ExtensionObject& filter_result) {
    if (std::holds_alternative<opc_core::ExtensionObject::NoBody>(filter_result.body)) return std::nullopt;
    auto result = wire::from_extension_as<wire::EventFilterResult>(filter_result);
    if (!result) return std::nullopt;
    return std::move(*result);
}

}  // namespace ua::client
