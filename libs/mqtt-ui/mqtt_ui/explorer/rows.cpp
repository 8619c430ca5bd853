// Building and searching the explorer rows of an MQTT connection. See explorer_rows.hpp.
#include <mqtt_ui/explorer/rows.hpp>

#include <mqtt_ui/sparkplug/rows.hpp>

#include <mqtt_engine/topic_table.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <hvx_core/thousands.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::explorer {
namespace {

namespace icons = tessel_ui::icons;

// Focus, group, entity flags and the depth of 2 keep their defaults; node and device rows set
// theirs afterwards.
ExplorerRow section(std::string label, std::string_view icon, plugin::WorkspaceTab tab, std::vector<RowBadge> badges) {
    ExplorerRow r;
    r.label = std::move(label);
    r.icon = icon;
    r.tab = tab;
    r.badges = std::move(badges);
    return r;
}

// Reconnecting wins over a keep-alive negotiated earlier; before anything is negotiated a dash
// stands in for the seconds.
std::string session_badge(const mqtt_engine::ConnState& conn) {
    if (std::holds_alternative<mqtt_engine::SessionStatus::Reconnecting>(conn.status.value)) return "reconnecting";
    if (!conn.negotiated) return "\u2014";
    return fmt::format("{} s", conn.negotiated->keep_alive_s);
}

// Alive devices first, then dead ones, each group by name.
std::vector<const mqtt_engine::DeviceState*> sorted_devices(const mqtt_engine::EdgeNodeState& node) {
    // The pointers lead into `node.devices`, so they hold only while the state is unchanged.
    std::vector<const mqtt_engine::DeviceState*> out;
    for (const auto& [name, d] : node.devices) out.push_back(&d);
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) {
        if (a->born != b->born) return a->born;
        return a->device_id < b->device_id;
    });
    return out;
}

}  // namespace

// Lists parents directly before their children, with sections at depth 2, edge nodes at 3 and
// devices at 4. `filtered_rows` finds ancestors and `add_gateway_markers` finds a device's node
// from this order alone.
std::vector<ExplorerRow> connection_rows(const store::Profile& profile, const mqtt_engine::ConnState& conn, std::int64_t now_ms,
                                         std::size_t sim_faults, std::optional<double> inbound_rate) {
    std::vector<ExplorerRow> rows;
    if (profile.sim) {
        // No fault reads "serving", one "1 fault", two "2 faults".
        RowBadge badge = sim_faults == 0 ? RowBadge{BadgeKind::Quiet, "serving"}
                                         : RowBadge{BadgeKind::Alert, fmt::format("{} fault{}", sim_faults, sim_faults == 1 ? "" : "s")};
        rows.push_back(section("Simulator", icons::flask_conical, plugin::WorkspaceTab::Sim, {badge}));
    }
    rows.push_back(section("Session", icons::plug, plugin::WorkspaceTab::Session, {{BadgeKind::Count, session_badge(conn)}}));
    rows.push_back(section("Topics", icons::rss, plugin::WorkspaceTab::Topics,
                           {{BadgeKind::Count, fmt::format("{} \u00b7 {:.1f}/s", conn.topics.size(), inbound_rate ? *inbound_rate : mqtt_engine::topic_rate(conn, now_ms))}}));

    // Nodes and devices are counted alike, each by its own birth flag: a live node with three
    // devices, one of them dead, gives 4 entities and 1 dead.
    std::size_t entities = 0, dead = 0;
    for (const auto& [key, node] : conn.sparkplug.nodes) {
        ++entities;
        if (!node.born) ++dead;
        for (const auto& [name, d] : node.devices) {
            ++entities;
            if (!d.born) ++dead;
        }
    }
    std::vector<RowBadge> sp_badges;
    // The dead badge appears only when there is something to report, and stands before the total.
    if (dead > 0) sp_badges.push_back({BadgeKind::Dead, std::to_string(dead), icons::skull});
    sp_badges.push_back({BadgeKind::Count, std::to_string(entities)});
    rows.push_back(section("Sparkplug", icons::radio_tower, plugin::WorkspaceTab::Sparkplug, std::move(sp_badges)));
    for (const auto& [key, node] : conn.sparkplug.nodes) {
        ExplorerRow n = section(node.edge_node_id, icons::router, plugin::WorkspaceTab::Sparkplug, {});
        // A live node whose sequence number is not known yet still gets a count badge, with empty
        // text.
        if (!node.born) n.badges.push_back({BadgeKind::Alert, "NDEATH"});
        else n.badges.push_back({BadgeKind::Count, node.last_seq ? fmt::format("seq {}", *node.last_seq) : std::string()});
        n.focus = sparkplug::node_key(node);
        n.group = node.group_id;
        n.depth = 3;
        n.entity = n.node = true;
        rows.push_back(std::move(n));
        for (const auto* d : sorted_devices(node)) {
            ExplorerRow r = section(d->device_id, icons::radio, plugin::WorkspaceTab::Sparkplug, {});
            if (!d->born) r.badges.push_back({BadgeKind::Dead, "DDEATH", icons::skull});
            r.focus = sparkplug::device_key(node, d->device_id);
            r.group = node.group_id;
            r.depth = 4;
            r.entity = true;
            rows.push_back(std::move(r));
        }
    }
    rows.push_back(section("Packets", icons::arrow_left_right, plugin::WorkspaceTab::Packets,
                           {{BadgeKind::Count, hvx_core::thousands::grouped(conn.packets.size())}}));
    rows.push_back(section("Subscriptions", icons::list_filter, plugin::WorkspaceTab::Subs,
                           {{BadgeKind::Count, std::to_string(conn.subscriptions.size())}}));
    return rows;
}

// Walks the rows once, remembering the last edge node seen, so each device is matched under the
// node listed above it.
void add_gateway_markers(std::vector<ExplorerRow>& rows, std::span<const proto::GatewayFinding> findings, std::string_view conn) {
    const std::string* node_name = nullptr;
    for (ExplorerRow& r : rows) {
        if (!r.entity) continue;
        // The pointer into the row's label stays good because the loop adds badges but no rows.
        if (r.node) node_name = &r.label;
        if (!node_name) continue;
        const bool device = !r.node;
        // The search stops at the first finding that fits, so a row gets at most one marker
        // however many findings name it.
        const auto hit = std::find_if(findings.begin(), findings.end(), [&](const proto::GatewayFinding& f) {
            if (f.conn != conn) return false;
            const auto topic = mqtt_core::sparkplug::SparkplugTopic::parse(f.topic);
            const auto* m = topic ? topic->as_message() : nullptr;
            if (!m || m->edge_node_id != *node_name) return false;
            // A device row needs its own id in the topic, and a node row needs a topic without a
            // device, so a device's finding does not mark its node as well.
            return device ? m->device_id == r.label : !m->device_id;
        });
        // A finding without a metric still marks the row, with empty text.
        if (hit != findings.end()) r.badges.push_back({BadgeKind::Marker, hit->metric.value_or(""), icons::equal_not});
    }
}

// Marks the rows to keep first and collects them afterwards, so a parent shared by several hits is
// listed once and the order stays that of `rows`.
std::vector<std::size_t> filtered_rows(const std::vector<ExplorerRow>& rows, std::string_view query) {
    std::vector<bool> keep(rows.size(), query.empty());
    if (!query.empty()) {
        const std::string q = hvx_core::unicode::fold(query);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!hvx_core::unicode::folded_contains(rows[i].label, q)) continue;
            keep[i] = true;
            // Going up from a hit, only a row shallower than all those kept so far is an ancestor.
            // With depths 2, 2, 3, 4, 4 and a hit on the last row, rows 4, 2 and 1 are kept, while
            // the sibling 3 and the earlier section 0 are not. Rows below a hit are not kept on
            // its account.
            int smallest = rows[i].depth;
            // The test comes before the decrement, so the unsigned index ends after row 0 and a
            // hit on row 0 skips the loop.
            for (std::size_t j = i; j-- > 0;) {
                if (rows[j].depth < smallest) {
                    keep[j] = true;
                    smallest = rows[j].depth;
                }
            }
        }
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (keep[i]) out.push_back(i);
    return out;
}

bool rows_match(const std::vector<ExplorerRow>& rows, std::string_view query) {
    // An empty query matches nothing here, whereas `filtered_rows` keeps everything for it.
    if (query.empty()) return false;
    const std::string q = hvx_core::unicode::fold(query);
    return std::any_of(rows.begin(), rows.end(), [&](const ExplorerRow& r) { return hvx_core::unicode::folded_contains(r.label, q); });
}

}  // namespace mqtt_ui::explorer
