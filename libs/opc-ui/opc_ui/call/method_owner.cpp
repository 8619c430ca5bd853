#include <opc_ui/call/method_owner.hpp>

#include <opc_ui/call/cached_owner.hpp>
#include <opc_ui/nodes/node_class.hpp>

#include <fmt/format.h>

namespace opc_ui::call {

namespace {

}  // namespace

std::optional<opc_core::NodeId> owner_from_references(const nodes::ReferencesState& references) {
    const auto* list = std::get_if<nodes::ReferencesList>(&references);
    if (list == nullptr) return std::nullopt;
    for (const auto& row : list->rows)
        if (!row.is_forward && row.node_class == nodes::EngineClass::Object) return row.node;
    return std::nullopt;
}

std::optional<opc_core::NodeId> method_owner(const live::ConnSnapshot* conn, const opc_core::NodeId& method,
                                             const nodes::ReferencesState& references) {
    if (auto owner = owner_from_references(references)) return owner;
    if (conn == nullptr) return std::nullopt;
    return call::owner_in_cache(*conn, method);
}

std::string owner_missing_title(std::string_view method_name) { return fmt::format("Call {}", method_name); }

std::string_view owner_missing_text(const nodes::ReferencesState& references) {
    if (std::holds_alternative<nodes::ReferencesNotYet>(references))
        return "Finding the object this method belongs to.";
    return "The object this method belongs to is not among its references.";
}

}  // namespace opc_ui::call
