#include <opc_ui/views/items/method_call_panel.hpp>

#include <opc_ui/views/call/call_view.hpp>
#include <opc_ui/views/items/write_lookups.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/widgets/scroll_area.hpp>

#include <algorithm>

namespace opc_ui::views::items {

ArgsState method_args(ops::OperationState& ops, const ops::NodeKey& method) {
    const auto found = ops.method_facts.find(method);
    if (found == ops.method_facts.end()) {
        if (std::ranges::find(ops.method_requests, method) == ops.method_requests.end())
            ops.method_requests.push_back(method);
        return ArgsAsked{};
    }
    if (const auto* known = std::get_if<ops::MethodComplete>(&found->second)) return known;
    if (const auto* failed = std::get_if<ops::MethodFailed>(&found->second)) return ArgsFailed{failed->text};
    if (std::holds_alternative<ops::MethodPending>(found->second)) return ArgsAsked{};
    return ArgsNone{};
}

std::string node_label(const std::optional<std::string>& name, const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    if (name) return *name;
    if (conn.node_index) {
        const auto cached = conn.node_index->nodes.find(node);
        if (cached != conn.node_index->nodes.end() && !cached->second.label.empty()) return cached->second.label;
    }
    return opc_core::nodeid::text::node_id_text(node);
}

std::string call_view_id(std::string_view conn, const opc_core::NodeId& method) {
    return widget_id("call-view", conn, method);
}

void method_call_panel(tessel_ui::Ui& ui, const CallPanelContext& context, const CallTarget& target) {
    const live::ConnSnapshot* conn = context.snapshot->connection(target.conn);
    if (!conn) return;
    (void)method_args(*context.ops, {target.conn, target.method});
    const call::MethodRef ref{target.conn, target.object, target.method, node_label(target.object_name, *conn, target.object),
                              node_label(target.method_name, *conn, target.method)};
    const std::string id = call_view_id(target.conn, target.method);
    tessel_ui::widgets::scroll_area(ui, id.c_str(), [&](tessel_ui::Ui& area) { call::show(area, *context.ops, ref, *conn); });
}

}  // namespace opc_ui::views::items
