#include <opc_ui/address_space/row_parts.hpp>

#include <opc_ui/address_space/namespaces.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/proto/tags.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/caption.hpp>

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace opc_ui::address_space {
namespace {

namespace icons = tessel_ui::icons;
using subscriptions::MenuEntry;

// The node-class index the browse cache keeps (the bit of the NodeClass: 1 Object, 2 Variable, 3 Method).
constexpr std::uint8_t class_variable = 2;
constexpr std::uint8_t class_method = 3;

// What the entries carry, worked out once per menu.
struct Target {
    const std::string& conn;
    const opc_core::NodeId& node;
    std::string ns_text;  // the page's key, the history's node and the dispatcher's parse all take this form
    std::string caption;
};

// "Add to {}" for each subscription that can take a data item now: live, and not the events one.
void subscription_entries(const live::ConnSnapshot& row, const Target& t, std::vector<MenuEntry>& out) {
    for (const items::SubscriptionRow& sub : row.subscriptions) {
        if (sub.live == 0 || sub.is_events != 0) continue;
        const std::string& name = proto::subscription_title(sub);
        out.push_back({icons::plus, fmt::format("Add to {}", name),
                       action::AddNodeToSubscription{sub.sub_id, t.conn, t.ns_text, t.caption}});
    }
}

void variable_entries(const live::ConnSnapshot& row, const Target& t, std::vector<MenuEntry>& out) {
    subscription_entries(row, t, out);
    out.push_back({icons::plus, "New subscription\u2026", action::OpenNewSubscriptionDialog{t.conn, {t.node}}});
    out.push_back({icons::tag, "Add tag\u2026", action::AddProjectTag{t.node, t.conn, t.caption}});
    // The row's history flag: the engine reads history exactly while the session is up.
    if (row.is_connected)
        out.push_back({icons::rotate_ccw_clock, "History", action::OpenHistory{t.conn, t.ns_text}});
}

void copy_entries(const live::ConnSnapshot& row, const Target& t, const NodeSummary* browsed,
                  std::vector<MenuEntry>& out) {
    const auto namespaces = namespaces_of(row);
    const std::vector<items::PathStep>* path = browsed && browsed->path ? &*browsed->path : nullptr;
    out.push_back({icons::copy, "Copy NodeId", action::CopyText{"NodeId", t.ns_text}, true});
    out.push_back({icons::copy, "Copy as nsu=",
                   action::CopyText{"NodeId (Namespace URI)",
                                    node_id_in_notation(namespaces, t.node, nullptr, proto::Notation::Uri)}});
    out.push_back({icons::copy, "Copy browse path",
                   action::CopyText{"Browse path", node_id_in_notation(namespaces, t.node, path, proto::Notation::Path)}});
}

}  // namespace

std::string node_menu_caption(const opc_core::NodeId& node, const NodeSummary* browsed) {
    return browsed ? browsed->label : opc_core::nodeid::text::node_id_text(node);
}

std::vector<MenuEntry> node_menu_entries(const live::ConnSnapshot& row, const opc_core::NodeId& node,
                                         const NodeSummary* browsed) {
    const Target t{row.id, node, opc_core::nodeid::text::node_id_text(node), node_menu_caption(node, browsed)};
    const action::OpenView open_page{state::ViewKey(state::ViewKey::Node{t.conn, t.ns_text})};
    std::vector<MenuEntry> out;
    out.push_back({icons::arrow_up_right, "Open", open_page});
    // The node page carries the method call, so "Call…" opens the same page as "Open".
    if (browsed && browsed->node_class == class_method && row.guard != live::Guard::ReadOnly)
        out.push_back({icons::function_square, "Call\u2026", open_page});
    if (browsed && browsed->node_class == class_variable) variable_entries(row, t, out);
    copy_entries(row, t, browsed, out);
    return out;
}

void node_menu(tessel_ui::Ui& ui, const live::ConnSnapshot& row, const opc_core::NodeId& node,
               const NodeSummary* browsed, std::vector<action::UiAction>& actions) {
    tessel_ui::widgets::caption(ui, node_menu_caption(node, browsed));
    // A row's id comes from its label, and two subscriptions may share a name: each entry gets an id
    // scope of its own, or a click on the second "Add to" of one name would reach neither.
    std::vector<MenuEntry> entries = node_menu_entries(row, node, browsed);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const tessel_ui::IdScope scope(static_cast<int>(i));
        subscriptions::show_menu_entries(ui, {std::move(entries[i])}, actions);
    }
}

}  // namespace opc_ui::address_space
