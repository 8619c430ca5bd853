/*
 * Turns connection snapshots and a few fixed commands into lists of menu entries. The per-row
 * builders append to a vector the caller owns, so entry order is call order, and palette_entries
 * chains them. An entry carries either a command string, made through palette_action, or a tab to
 * open, made through tab_entry from a ViewKey. Nothing is kept between calls; the one shared table
 * is the constant list of notations, which feeds both the palette commands and the notation
 * choice.
 */
#include <opc_ui/proto/palette.hpp>

#include <opc_ui/address_space/node_label.hpp>
#include <opc_ui/nodes/node_class.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/proto/view_key.hpp>
#include <opc_ui/subscriptions/durations.hpp>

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
using opc_core::nodeid::text::node_id_text;

struct NotationName {
    std::string_view id;
    std::string_view label;
};
// Order matters: notation_choice indexes this table with the numeric value of Notation, so the
// rows must stay in the order Index = 0, Uri = 1, Path = 2. The ids are also the ones set_notation
// compares against, so a changed id has to change there too.
constexpr std::array<NotationName, 3> notations{{
    {"ns", "Namespace index"},
    {"nsu", "Namespace URI"},
    {"path", "Browse path"},
}};

// Builds an entry that opens a page instead of running a command. The connection is set after
// action_entry returns, which ties the entry to the row it came from.
ProtocolAction tab_entry(std::string group, std::string label, std::string hint, const live::ConnSnapshot& row,
                         const ViewKey& view, halvex::Glyph icon) {
    ProtocolAction entry = halvex::action_entry(std::move(group), std::move(label), std::move(hint),
                                                halvex::OpenTab{view_key(view)}, icon);
    entry.connection = row.id;
    return entry;
}

}  // namespace

std::vector<ProtocolAction> fixed_palette_entries(bool publishing) {
    // The publishing entry names what choosing it will do, not the present state: with
    // `publishing` true it reads "Pause". The command text is "publishing" in both cases, so
    // whatever handles it has to find out the direction itself.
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
    // One command per notation, with the id after the colon: the second row gives "Show NodeIds as
    // Namespace URI" with command "notation:nsu".
    for (const NotationName& n : notations)
        out.push_back(palette_action(icons::hash, fmt::format("Show NodeIds as {}", n.label), "",
                                     fmt::format("notation:{}", n.id)));
    return out;
}

void subscription_entries(const live::ConnSnapshot& row, std::vector<ProtocolAction>& out) {
    for (const live::SubscriptionRow& sub : row.subscriptions) {
        const bool events = sub.is_events != 0;
        // Both arms are wrapped in ViewKey because Alarms and Items are different types and the
        // conditional needs a common one. The alarms page is keyed by connection alone, so two
        // event subscriptions of one row open the same page.
        const ViewKey view = events ? ViewKey(ViewKey::Alarms{row.id}) : ViewKey(ViewKey::Items{row.id, sub.sub_id});
        std::string hint = fmt::format("{} items \u00b7 {} \u00b7 {}", sub.items.size(), subscriptions::format_ms(sub.revised_ms), row.name);
        out.push_back(tab_entry("Subscriptions", sub.name, std::move(hint), row, view, events ? icons::bell : icons::list));
    }
}

void node_entries(const live::ConnSnapshot& row, std::vector<ProtocolAction>& out) {
    if (row.state_tone != live::StateTone::Connected) return;
    // Shared by all subscriptions of the row: a node monitored by two of them gets one entry,
    // labelled from the item met first.
    std::set<opc_core::NodeId> seen;
    for (const live::SubscriptionRow& sub : row.subscriptions) {
        if (sub.is_events != 0) continue;
        for (const live::SnapshotItem& item : sub.items) {
            if (!seen.insert(item->node).second) continue;
            const std::string text = node_id_text(item->node);
            // An item asked for under another name shows the node's own name after it.
            const bool renamed = item->own_name && *item->own_name != item->name;
            // An item named "T1" on a node whose own name is "Temperature" becomes "T1 ·
            // Temperature"; with equal names or no own name it stays "T1".
            std::string label = renamed ? fmt::format("{} \u00b7 {}", item->name, *item->own_name) : item->name;
            out.push_back(tab_entry("Nodes", std::move(label), fmt::format("{} \u00b7 {}", text, row.name), row,
                                    ViewKey::Node{row.id, text}, icons::tag));
        }
    }
}

void method_entries(const live::ConnSnapshot& row, std::vector<ProtocolAction>& out) {
    // The null test on node_index must come before the dereference below; a row without an index
    // simply adds nothing.
    if (row.state_tone != live::StateTone::Connected || row.guard == live::Guard::ReadOnly || !row.node_index) return;
    const live::NodeIndex& index = *row.node_index;
    // A first pass collects the methods, because a parent's child list holds bare NodeIds and the
    // class is found in the child's own summary. A child the index has no summary for is therefore
    // not offered.
    std::set<opc_core::NodeId> methods;
    for (const auto& [node, summary] : index.nodes)
        if (summary.node_class == nodes::class_method) methods.insert(node);
    // (parent text, method text) sorts byte by byte; the NodeIds ride along for the labels.
    std::set<std::pair<std::string, std::string>> ordered;
    // Leads from text back to NodeId. Both texts of a pair are stored when the pair is first
    // inserted, so the at() calls in label_of find every text they are given.
    std::map<std::string, opc_core::NodeId> by_text;
    for (const auto& [parent, summary] : index.nodes)
        for (const opc_core::NodeId& child : summary.children)
            if (methods.contains(child) && ordered.insert({node_id_text(parent), node_id_text(child)}).second) {
                by_text.emplace(node_id_text(parent), parent);
                by_text.emplace(node_id_text(child), child);
            }
    // The order is textual, not numeric: parent "i=10" comes before "i=9", so a method listed
    // under both is shown under "i=10".
    std::set<std::string> called;
    for (const auto& [parent, method] : ordered) {
        // One entry per method, under the first parent in order, when several list it.
        if (!called.insert(method).second) continue;
        const auto label_of = [&](const std::string& text) { return live::node_label(&index, by_text.at(text), std::nullopt); };
        std::string label = fmt::format("Call method\u2026 {} \u00b7 {}", label_of(parent), label_of(method));
        out.push_back(tab_entry("Methods", std::move(label), fmt::format("{} \u00b7 {}", method, row.name), row,
                                ViewKey::Node{row.id, method}, icons::function_square));
    }
}

std::vector<ProtocolAction> palette_entries(std::span<const live::ConnSnapshot> rows, bool publishing) {
    std::vector<ProtocolAction> out = fixed_palette_entries(publishing);
    for (const live::ConnSnapshot& row : rows) {
        subscription_entries(row, out);
        node_entries(row, out);
    }
    // A second loop, so that methods follow the subscriptions and nodes of every row instead of
    // being mixed in row by row.
    for (const live::ConnSnapshot& row : rows) method_entries(row, out);
    return out;
}

halvex::ProtocolAction discover_entry() {
    return palette_action(icons::radar, "Discover OPC UA servers", "GetEndpoints", "discover");
}

halvex::ProtocolAction simulator_entry(std::string_view endpoint_url) {
    // The endpoint URL is the hint, and the entry is tied to the bench's fixed connection id, not
    // to a snapshot row.
    ProtocolAction entry = palette_action(icons::flask_conical, "OPC UA simulator", std::string(endpoint_url), "sim");
    entry.connection = std::string(simulator::bench_connection_id);
    return entry;
}

halvex::NotationChoice notation_choice(Notation current) {
    halvex::NotationChoice choice;
    for (const NotationName& n : notations) choice.options.push_back({std::string(n.id), std::string(n.label)});
    // at() throws std::out_of_range for a Notation value beyond the table, so a new enumerator
    // needs a row in `notations` as well.
    choice.current = std::string(notations.at(static_cast<std::size_t>(current)).id);
    choice.title = "NodeId notation";
    return choice;
}

}  // namespace opc_ui::proto
