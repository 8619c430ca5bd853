/*
 * Gathers what the call panel needs and draws it in a scroll area, or finds a method's owner and
 * passes the pair to a panel callback. Drawing is also what starts the loading: method_call_panel
 * runs method_args for its side effect, which queues a method with unknown facts in
 * `method_requests`. The owner lookup keeps no state and is repeated on each draw.
 */
#include <opc_ui/call/panel.hpp>

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/call/view.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/value_entry/write_editor.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::call {

// Looks up the facts and translates their state for the view. For complete facts the result is a
// pointer into `method_facts`, so it must not be used after that entry has been replaced or
// removed.
ArgsState method_args(operations::OperationState& ops, const operations::NodeKey& method) {
    const auto found = ops.method_facts.find(method);
    if (found == ops.method_facts.end()) {
        // The panel asks again on each draw while the facts are missing; without this test every
        // frame would add the same method to the queue once more.
        if (std::ranges::find(ops.method_requests, method) == ops.method_requests.end())
            ops.method_requests.push_back(method);
        return ArgsAsked{};
    }
    if (const auto* known = std::get_if<operations::MethodComplete>(&found->second)) return known;
    if (const auto* failed = std::get_if<operations::MethodFailed>(&found->second)) return ArgsFailed{failed->text};
    // A pending entry gives the same answer as a missing one but queues nothing.
    if (std::holds_alternative<operations::MethodPending>(found->second)) return ArgsAsked{};
    return ArgsNone{};
}

std::string call_view_id(std::string_view conn, const opc_core::NodeId& method) {
    return value_entry::widget_id("call-view", conn, method);
}

void method_call_panel(tessel_ui::Ui& ui, const CallPanelContext& context, const CallTarget& target) {
    // When the connection is no longer in the snapshot, nothing is drawn and no facts are
    // requested.
    const live::ConnSnapshot* conn = context.snapshot->connection(target.conn);
    if (!conn) return;
    (void)method_args(*context.ops, {target.conn, target.method});
    const address_space::NodeIndex* cache = conn->node_index.get();
    const call::MethodRef ref{target.conn, target.object, target.method,
                              address_space::node_label(cache, target.object, target.object_name),
                              address_space::node_label(cache, target.method, target.method_name)};
    // The id is built from both connection and method, so the scroll areas of two methods do not
    // share one.
    const std::string id = call_view_id(target.conn, target.method);
    tessel_ui::widgets::scroll_area(ui, id.c_str(), [&](tessel_ui::Ui& area) { call::show(area, *context.ops, ref, *conn); });
}

std::optional<opc_core::NodeId> owner_from_references(const nodes::ReferencesState& references) {
    const auto* list = std::get_if<nodes::ReferencesList>(&references);
    if (list == nullptr) return std::nullopt;
    // Both conditions must hold in the same row: given a forward Object, an inverse Variable and
    // an inverse Object, the third is the owner.
    for (const auto& row : list->rows)
        if (!row.is_forward && row.node_class == nodes::EngineClass::Object) return row.node;
    return std::nullopt;
}

std::optional<opc_core::NodeId> method_owner(const live::ConnSnapshot* conn, const opc_core::NodeId& method,
                                             const nodes::ReferencesState& references) {
    // The references are asked first and spare the walk through the cache when they name an owner.
    if (auto owner = owner_from_references(references)) return owner;
    if (conn == nullptr) return std::nullopt;
    return call::owner_in_cache(*conn, method);
}

std::string owner_missing_title(std::string_view method_name) { return fmt::format("Call {}", method_name); }

std::string_view owner_missing_text(const nodes::ReferencesState& references) {
    // Only this state promises that an answer may still come; a list without an owner and every
    // other state share the final text.
    if (std::holds_alternative<nodes::ReferencesNotYet>(references))
        return "Finding the object this method belongs to.";
    return "The object this method belongs to is not among its references.";
}

std::optional<opc_core::NodeId> owner_in_cache(const live::ConnSnapshot& conn, const opc_core::NodeId& method) {
    const address_space::NodeSummary* known = address_space::cached_summary(conn.node_index.get(), method);
    // A node the cache knows as something else is not called, whoever lists it.
    if (!known || known->node_class != nodes::EngineClass::Method) return std::nullopt;
    // The search stops at the first node that lists the method, so when several do, the order of
    // `nodes` decides which one is returned.
    for (const auto& [node, summary] : conn.node_index->nodes)
        if (std::ranges::find(summary.children, method) != summary.children.end()) return node;
    return std::nullopt;
}

std::optional<opc_core::NodeId> method_owner(std::span<const live::ConnSnapshot> connections, std::string_view conn_id,
                                             const opc_core::NodeId& method) {
    const auto conn = std::ranges::find(connections, conn_id, &live::ConnSnapshot::id);
    if (conn == connections.end()) return std::nullopt;
    return owner_in_cache(*conn, method);
}

void method_owner_pane(tessel_ui::Ui& ui, const MethodPane& pane, const CallPanel& call_panel) {
    const live::ConnSnapshot* conn = pane.snapshot->connection(pane.conn);
    // A missing connection does not end the lookup, as the references alone may name the owner;
    // the callback then gets a target whose connection is not in the snapshot.
    if (const auto owner = method_owner(conn, *pane.method, *pane.references)) {
        call_panel(ui, MethodTarget{std::string(pane.conn), *owner, *pane.method, pane.method_name});
        return;
    }
    tessel_ui::widgets::empty_state(ui, tessel_ui::icons::function_square, owner_missing_title(pane.method_name),
                                    owner_missing_text(*pane.references));
}

}  // namespace opc_ui::call
