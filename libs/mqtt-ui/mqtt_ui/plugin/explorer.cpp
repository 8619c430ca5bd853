// The MQTT connection's rows in the explorer, drawn with the toolkit's tree, the search the explorer
// asks about, the connection's Browse section and the connection's menu as drawn. The engine's state
// is read under its lock only while the rows are built; the Browse section draws under it, and what
// its rows ask for is applied after the lock is released.
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/explorer.hpp>
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/explorer/browse.hpp>
#include <mqtt_ui/explorer/rows.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/proto/conn_menu.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

namespace tree = tessel_ui::chrome::tree;

// Turns a row's badge into a part the tree can draw. Count and Quiet leave the colour empty; the
// others take the theme's bad or warn colour.
tree::TreePart part_of(const explorer::RowBadge& b, const tessel_ui::theme::Colours& c) {
    switch (b.kind) {
    case explorer::BadgeKind::Count: return {tree::PartKind::MutedMono, {}, b.text, {}};
    case explorer::BadgeKind::Quiet: return {tree::PartKind::Muted, {}, b.text, {}};
    case explorer::BadgeKind::Dead: return {tree::PartKind::BadGlyph, c.bad, b.glyph, b.text};
    case explorer::BadgeKind::Alert: return {tree::PartKind::WarnText, c.warn, {}, b.text};
    case explorer::BadgeKind::Marker: return {tree::PartKind::WarnGlyph, c.warn, b.glyph, b.text};
    }
    // Reached only by a value outside the cases above, which is drawn like Quiet. With no default
    // in the switch, a compiler can warn about a kind that was left out.
    return {tree::PartKind::Muted, {}, b.text, {}};
}

// Draws the item as well as telling whether it was chosen, so a condition in front of the call
// with && also hides the item.
bool entry(tessel_ui::Ui& menu, std::string_view icon, std::string_view label) {
    return tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, icon, label, std::nullopt, false, true, 2));
}

}  // namespace

// None has three causes: no such profile, no engine, or no session for the id in the engine's
// state. The rows leave the read callback by value, so callers can draw them without holding the
// lock.
std::optional<std::vector<explorer::ExplorerRow>> connection_rows_of(std::span<const store::Profile> profiles, const EngineLink& link,
                                                                     std::span<const proto::GatewayFinding> findings,
                                                                     std::string_view id, std::int64_t now_ms) {
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    if (p == profiles.end() || !link.engine) return std::nullopt;
    return link.engine->shared()->read([&](const mqtt_engine::shared::State& s) -> std::optional<std::vector<explorer::ExplorerRow>> {
        const mqtt_engine::ConnState* conn = s.find(id);
        if (!conn) return std::nullopt;
        // The fault count belongs to the engine's state as a whole, not to this connection, and is
        // 0 while there is no simulator status.
        const std::size_t faults = s.sim_status ? s.sim_status->faults.size() : 0;
        auto rows = explorer::connection_rows(*p, *conn, now_ms, faults, link.sessions.inbound_rate(*conn, now_ms));
        add_gateway_markers(rows, findings, id);
        return rows;
    });
}

// Passes an empty query, so the plain and the searched explorer are drawn by the same code.
void MqttPlugin::explorer_rows(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    explorer_rows_filtered(ctx, id, {}, ui);
}

// Builds the rows, draws those that the query leaves, and gathers what clicks and context menus
// ask for as commands. A connection without rows draws nothing.
void MqttPlugin::explorer_rows_filtered(halvex::PluginCtx& ctx, std::string_view id, std::string_view query, tessel_ui::Ui& ui) {
    const auto rows = connection_rows_of(store_.profiles, link_, views_.gateway_problems, id, std::int64_t(ctx.now_ms));
    if (!rows) return;
    const auto p = std::find_if(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    const bool read_only = p != store_.profiles.end() && p->safety == store::Safety::ReadOnly;
    const std::string lowered = hvx_core::unicode::lower(query);
    // Commands wait here until all rows are drawn, so that running one cannot change tabs or
    // profiles halfway through the list.
    std::vector<commands::Command> chosen;
    // filtered_rows gives positions in the full list, not rows, and takes the query as typed; the
    // lowered copy is for the tree row.
    for (std::size_t i : filtered_rows(*rows, query)) {
        const explorer::ExplorerRow& r = (*rows)[i];
        std::vector<tree::TreePart> parts;
        for (const explorer::RowBadge& b : r.badges) parts.push_back(part_of(b, ui.colours()));
        tree::TreeRow row;
        row.icon = r.icon;
        row.label = r.label;
        row.parts = parts;
        row.query = lowered;
        row.depth = std::uint64_t(r.depth);
        // Only a row without a focus can be marked as selected. Rows with a focus share their
        // tab's key, so without this check they would all light up together with the tab's own
        // row.
        row.selected = !r.focus && ctx.active_tab && *ctx.active_tab == proto::tab_key(r.tab, id);
        // A Sparkplug row by its key: two groups may each have a node of one name.
        const std::string row_id = fmt::format("mq:{}/row/{}/{}", id, r.depth, r.focus ? *r.focus : r.label);
        // The depth and the focus or label keep the id distinct within the connection: a row
        // "Topics" at depth 1 of c1 is "mq:c1/row/1/Topics".
        row.id = row_id;
        const auto response = tree::show(ui, row);
        if (response.row.clicked_or_activated()) chosen.push_back(commands::OpenTab{std::string(id), r.tab, r.focus});
        if (r.node) {
            auto body = [&](tessel_ui::Ui& menu) {
                if (entry(menu, tessel_ui::icons::radio_tower, "Open in Sparkplug"))
                    chosen.push_back(commands::OpenTab{std::string(id), r.tab, r.focus});
                // For a read-only connection the test stops before entry is called, so the item is
                // not drawn at all.
                if (!read_only && entry(menu, tessel_ui::icons::repeat, "Rebirth\u2026"))
                    chosen.push_back(commands::Rebirth{std::string(id), r.label, r.group});
            };
            tessel_ui::popup::context_menu(ui, response.row, tessel_ui::popup::frame(ui.colours()), body);
        }
    }
    for (const auto& c : chosen) actions_.run(ctx, c);
}

// Searches the same rows that the explorer draws, so a connection without a session never matches,
// whatever the query.
bool MqttPlugin::connection_matches(std::string_view id, std::string_view query) {
    const auto rows = connection_rows_of(store_.profiles, link_, views_.gateway_problems, id, 0);
    return rows && rows_match(*rows, query);
}

void MqttPlugin::browse_panel(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    const auto p = std::find_if(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    if (p == store_.profiles.end()) return;
    // The panel shows its topics' rows and counts over them: a message on a topic whose row is not
    // drawn, that moves no count, does not wake the window.
    std::vector<std::string> drawn;

    std::optional<std::string> selected;
    // The selected topic is passed on only while this connection's Topics tab is the active one;
    // otherwise the panel draws with no selection.
    if (halvex::TabKey::matches(ctx.active_tab, proto::tab_key(WorkspaceTab::Topics, id))) selected = views_.tabs.selected_topic(id);

    std::vector<MqttAction> actions;
    if (link_.engine) {
        // The frame refers to actions and drawn, which the draw call fills, so both must outlive
        // it. Actions are only gathered under the lock and applied further down.
        const explorer::BrowseFrame frame{id, selected, p->safety == store::Safety::ReadOnly, actions, drawn};
        // Under the read lock: a copy of the topic store the section follows costs many frames (the lock
        // rule in DEVELOPERS.md, measured in bench/mqtt_browse_panel_bench.cpp).
        link_.engine->shared()->read([&](const mqtt_engine::shared::State& s) { views_.browse.draw(ui, s, frame); });
    }
    // Told after the draw, once the list is full. Without an engine the list is empty, and the
    // call is made all the same.
    link_.sessions.mark_topics(id, drawn);
    actions_.apply(ctx, actions);
}

// Collects the facts that decide which items the menu has, draws the items, and carries out the
// choice only after the last one is drawn.
void MqttPlugin::connection_menu(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    const auto p = std::find_if(store_.profiles.begin(), store_.profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    if (p == store_.profiles.end()) return;
    const store::Profile profile = *p;
    proto::MenuFacts facts;
    if (link_.engine)
        facts.first_node = link_.engine->shared()->read([&](const mqtt_engine::shared::State& s) -> std::optional<std::string> {
            const auto* conn = s.find(id);
            if (!conn || conn->sparkplug.nodes.empty()) return std::nullopt;
            // The name is copied into the result, since a reference into the engine's state must
            // not be used once the read has ended.
            return conn->sparkplug.nodes.begin()->second.edge_node_id;
        });
    facts.state = connections_.state(id);
    facts.recording = ctx.recording && *ctx.recording == id;
    facts.has_store = paths_.connections_file.has_value();
    std::optional<std::variant<commands::Command, proto::BrowseTopics>> chosen;
    for (const proto::MenuItem& item : menu_items(profile, facts)) {
        if (item.separator_before) tessel_ui::widgets::separator(ui);
        // The delete item is told apart by its label, so a change to that text in menu_items has
        // to be made here too, or the item loses its flag.
        if (tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(ui, item.glyph, item.label, std::nullopt,
                                                                   item.label == "Delete connection", true, 2)))
            chosen = item.choice;
    }
    if (!chosen) return;
    // Browsing is not a command but a request to the shell, which is why the choice is a variant
    // of the two.
    if (std::holds_alternative<proto::BrowseTopics>(*chosen)) ctx.request(halvex::request::BrowseConnection{std::string(id)});
    else actions_.run(ctx, std::get<commands::Command>(*chosen));
}

}  // namespace mqtt_ui::plugin
