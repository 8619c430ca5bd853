#include <opc_ui/proto/menus.hpp>

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace opc_ui::proto {

namespace {

namespace icons = tessel_ui::icons;
using halvex::ProtocolAction;
using live::StateTone;
using opc_core::nodeid::text::node_id_text;
using subscriptions::MenuEntry;

struct NotationName {
    std::string_view id;
    std::string_view label;
};
constexpr std::array<NotationName, 3> notations{{
    {"ns", "Namespace index"},
    {"nsu", "Namespace URI"},
    {"path", "Browse path"},
}};

ProtocolAction tab_entry(std::string group, std::string label, std::string hint, const live::ConnSnapshot& row,
                         const state::ViewKey& view, halvex::Glyph icon) {
    ProtocolAction entry = halvex::action_entry(std::move(group), std::move(label), std::move(hint),
                                                halvex::OpenTab{tab_key(view)}, icon);
    entry.connection = row.id;
    return entry;
}

}  // namespace

std::vector<ProtocolAction> fixed_palette_entries(bool publishing) {
    std::vector<ProtocolAction> out{
        address_action(),
        palette_action(icons::arrow_left_right, "Import / export OPC UA connections\u2026", "", "import-export"),
        palette_action(icons::radar, "Discover OPC UA servers (GetEndpoints)", "", "discover"),
        palette_action(icons::shield_check, "OPC UA certificates", "", "certs"),
        palette_action(icons::upload, "Export our OPC UA certificate (DER and PEM)\u2026", "", "export-cert"),
        palette_action(icons::flask_conical, "OPC UA simulator: faults", "", "sim"),
        palette_action(icons::folder_open, "Open watch list\u2026", ".uawatch.yaml", "open-watch"),
        palette_action(icons::plus, "New OPC UA subscription\u2026", "CreateSubscription", "new-sub"),
        palette_action(publishing ? icons::pause : icons::play,
                       publishing ? "Pause OPC UA publishing" : "Resume OPC UA publishing",
                       "SetPublishingMode on every subscription", "publishing"),
    };
    for (const NotationName& n : notations)
        out.push_back(palette_action(icons::hash, fmt::format("Show NodeIds as {}", n.label), "",
                                     fmt::format("notation:{}", n.id)));
    return out;
}

void subscription_entries(const live::ConnSnapshot& row, std::vector<ProtocolAction>& out) {
    for (const items::SubscriptionRow& sub : row.subscriptions) {
        const bool events = sub.is_events != 0;
        const state::ViewKey view = events ? state::ViewKey(state::ViewKey::Alarms{row.id}) : state::ViewKey(state::ViewKey::Items{row.id, sub.sub_id});
        std::string hint = fmt::format("{} items \u00b7 {} \u00b7 {}", sub.items.size(), views::format_ms(sub.revised_ms), row.name);
        out.push_back(tab_entry("Subscriptions", sub.name, std::move(hint), row, view, events ? icons::bell : icons::list));
    }
}

void node_entries(const live::ConnSnapshot& row, std::vector<ProtocolAction>& out) {
    if (row.state_tone != live::StateTone::Connected) return;
    std::set<opc_core::NodeId> seen;
    for (const items::SubscriptionRow& sub : row.subscriptions) {
        if (sub.is_events != 0) continue;
        for (const items::SnapshotItem& item : sub.items) {
            if (!seen.insert(item->node).second) continue;
            const std::string text = node_id_text(item->node);
            // An item asked for under another name shows the node's own name after it.
            const bool renamed = item->own_name && *item->own_name != item->name;
            std::string label = renamed ? fmt::format("{} \u00b7 {}", item->name, *item->own_name) : item->name;
            out.push_back(tab_entry("Nodes", std::move(label), fmt::format("{} \u00b7 {}", text, row.name), row,
                                    state::ViewKey::Node{row.id, text}, icons::tag));
        }
    }
}

void method_entries(const live::ConnSnapshot& row, std::vector<ProtocolAction>& out) {
    if (row.state_tone != live::StateTone::Connected || row.guard == live::Guard::ReadOnly || !row.node_index) return;
    const address_space::NodeIndex& index = *row.node_index;
    std::set<opc_core::NodeId> methods;
    for (const auto& [node, summary] : index.nodes)
        if (summary.node_class == nodes::EngineClass::Method) methods.insert(node);
    // (parent text, method text) sorts byte by byte; the NodeIds ride along for the labels.
    std::set<std::pair<std::string, std::string>> ordered;
    std::map<std::string, opc_core::NodeId> by_text;
    for (const auto& [parent, summary] : index.nodes)
        for (const opc_core::NodeId& child : summary.children)
            if (methods.contains(child) && ordered.insert({node_id_text(parent), node_id_text(child)}).second) {
                by_text.emplace(node_id_text(parent), parent);
                by_text.emplace(node_id_text(child), child);
            }
    std::set<std::string> called;
    for (const auto& [parent, method] : ordered) {
        // One entry per method, under the first parent in order, when several list it.
        if (!called.insert(method).second) continue;
        const auto label_of = [&](const std::string& text) { return address_space::node_label(&index, by_text.at(text), std::nullopt); };
        std::string label = fmt::format("Call method\u2026 {} \u00b7 {}", label_of(parent), label_of(method));
        out.push_back(tab_entry("Methods", std::move(label), fmt::format("{} \u00b7 {}", method, row.name), row,
                                state::ViewKey::Node{row.id, method}, icons::function_square));
    }
}

std::vector<ProtocolAction> palette_entries(std::span<const live::ConnSnapshot> rows, bool publishing) {
    std::vector<ProtocolAction> out = fixed_palette_entries(publishing);
    for (const live::ConnSnapshot& row : rows) {
        subscription_entries(row, out);
        node_entries(row, out);
    }
    for (const live::ConnSnapshot& row : rows) method_entries(row, out);
    return out;
}

halvex::ProtocolAction discover_entry() {
    return palette_action(icons::radar, "Discover OPC UA servers", "GetEndpoints", "discover");
}

halvex::ProtocolAction simulator_entry(std::string_view endpoint_url) {
    ProtocolAction entry = palette_action(icons::flask_conical, "OPC UA simulator", std::string(endpoint_url), "sim");
    entry.connection = std::string(simulator::bench_connection_id);
    return entry;
}

halvex::NotationChoice notation_choice(Notation current) {
    halvex::NotationChoice choice;
    for (const NotationName& n : notations) choice.options.push_back({std::string(n.id), std::string(n.label)});
    choice.current = std::string(notations.at(static_cast<std::size_t>(current)).id);
    choice.title = "NodeId notation";
    return choice;
}

namespace {

// Review while the certificate waits or was refused; disconnect while a session is up or on its way.
void session_entries(const live::ConnSnapshot& conn, std::vector<MenuEntry>& out) {
    const StateTone state = conn.state_tone;
    if (state == StateTone::Untrusted || state == StateTone::Rejected)
        out.push_back({icons::eye, "Review certificate\u2026", action::ReviewCertificate{conn.id}});
    if (state == StateTone::Connected || state == StateTone::Untrusted || state == StateTone::Connecting)
        out.push_back({icons::unplug, "Disconnect", action::Disconnect{conn.id}});
    else
        out.push_back({icons::plug, state == StateTone::NotConnected ? "Connect" : "Connect again", action::Connect{conn.id}});
}

// What only a live session offers: its pages, a new subscription and recording its traffic.
void live_entries(const live::ConnSnapshot& conn, const std::optional<std::string>& recording,
                  std::vector<MenuEntry>& out) {
    const std::string& id = conn.id;
    out.push_back({icons::arrow_left_right, "Trace", action::OpenView{state::ViewKey(state::ViewKey::Trace{id})}});
    out.push_back({icons::list_tree, "Address space", action::BrowseConnection{id}});
    out.push_back({icons::plus, "New subscription\u2026", action::OpenNewSubscriptionDialog{id, {}}});
    const auto& subs = conn.subscriptions;
    if (std::any_of(subs.begin(), subs.end(), [](const items::SubscriptionRow& s) { return s.is_events != 0; }))
        out.push_back({icons::bell, "Alarms & events", action::OpenView{state::ViewKey(state::ViewKey::Alarms{id})}});
    // The engine keeps history readable exactly while the session is up, as the explorer's rows say.
    out.push_back({icons::rotate_ccw_clock, "History", action::OpenView{state::ViewKey(state::ViewKey::History{id})}});
    const bool recorded_here = recording && *recording == id;
    out.push_back({icons::circle_dot, recorded_here ? "Stop recording" : "Record this server", action::RecordServer{id}, true});
}

}  // namespace

std::vector<MenuEntry> connection_menu_entries(const live::ConnSnapshot& conn, const std::optional<std::string>& recording) {
    const std::string& id = conn.id;
    std::vector<MenuEntry> out;
    session_entries(conn, out);
    if (conn.is_saved) {
        out.push_back({icons::pencil, "Edit connection\u2026", action::EditConnection{id}});
        out.push_back({icons::copy, "Duplicate", action::DuplicateConnection{id}});
    }
    out.push_back({icons::server, "Server", action::OpenView{state::ViewKey(state::ViewKey::Server{id})}, true});
    if (conn.state_tone == StateTone::Connected) live_entries(conn, recording, out);
    out.push_back({icons::copy, "Copy endpoint URL", action::CopyText{"Endpoint URL", conn.endpoint_url}, true});
    // The deletion asks first: only its confirmation queues the deletion itself.
    if (conn.is_saved)
        out.push_back({icons::trash_2, "Delete connection\u2026", action::AskDeleteConnection{id}, true, true});
    return out;
}

}  // namespace opc_ui::proto
