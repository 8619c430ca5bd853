// The plug-in's part of the application's side bar. The connection's rows in the explorer are drawn
// with the toolkit's tree; a click queues its action, the actions a frame collects are performed
// before the call returns, and what they ask of the shell (a tab to open) is handed over in the same
// frame. The row's menu, drawn by the shell's popup, performs its chosen entries in the same frame,
// so what they ask for shows at once.
//
// The Browse section's slot is the address-space panel of the connection the explorer selected. A
// connection the panel did not show before becomes the browsed one first (its Objects folder
// expanded and browsed); the shell is not asked to browse it again, since it already does. A session
// that comes up while its panel shows gets its expanded nodes browsed. A large tree is flattened on
// the background jobs' starter, and wakes the window through the plug-in's wake-up.
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui/address_space/address_space.hpp>
#include <opc_ui/address_space/explorer_rows.hpp>
#include <opc_ui/proto/menus.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/subscriptions/menu.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/popup.hpp>

#include <fmt/format.h>

namespace opc_ui::plugin {

namespace {

namespace tree = tessel_ui::chrome::tree;

tree::TreePart part_of(const address_space::Badge& badge) {
    switch (badge.kind) {
    case tree::PartKind::WarnText: return {badge.kind, {}, {}, badge.text};
    case tree::PartKind::Glyph: return {badge.kind, badge.colour, badge.text, {}};
    default: return {badge.kind, {}, badge.text, {}};
    }
}

}  // namespace

void OpcPlugin::explorer_rows(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    explorer_rows_filtered(ctx, id, {}, ui);
}

void OpcPlugin::explorer_rows_filtered(halvex::PluginCtx& ctx, std::string_view id, std::string_view query,
                                       tessel_ui::Ui& ui) {
    std::vector<action::UiAction> chosen;
    if (const live::ConnSnapshot* conn = snapshot_.snapshot.connection(id)) {
        const bool browsing_here = flows_.view_actions.browse_panel().shown && flows_.view_actions.browse_panel().conn == id;
        for (address_space::Row& r : address_space::rows(*conn, query, ui.colours().warn)) {
            std::vector<tree::TreePart> parts;
            for (const address_space::Badge& b : r.badges) parts.push_back(part_of(b));
            const std::string row_id = fmt::format("ua:{}/row/{}/{}", id, r.subscription ? "sub" : "fixed",
                                                   r.subscription ? std::to_string(conn->subscriptions[*r.subscription].sub_id.value) : r.label);
            tree::TreeRow row;
            row.id = row_id;
            row.icon = r.icon;
            row.label = r.label;
            row.parts = parts;
            row.query = query;
            row.depth = 2;
            if (r.tag) row.hint = *r.tag;
            row.more = r.subscription.has_value();
            row.selected = r.address_space ? browsing_here
                                           : r.view && halvex::TabKey::matches(ctx.active_tab, proto::tab_key(*r.view));
            const auto response = tree::show(ui, row);
            if (response.row.clicked_or_activated()) chosen.push_back(r.action);
            if (!r.subscription) continue;
            const items::SubscriptionRow& sub = conn->subscriptions[*r.subscription];
            const auto link = live_.watch_links.find({conn->id, sub.sub_id});
            const subscriptions::MenuContext menu{
                *conn, sub, *r.view,
                link == live_.watch_links.end() ? std::nullopt : std::optional<std::string>(link->second), chosen};
            const auto frame = tessel_ui::popup::frame(ui.colours());
            auto body = [&](tessel_ui::Ui& inside) { subscriptions::subscription_menu(inside, menu); };
            tessel_ui::popup::context_menu(ui, response.row, frame, body);
            if (response.more) tessel_ui::popup::menu_below(ui, *response.more, tessel_ui::popup::menu_gap, frame, body);
        }
    }
    for (action::UiAction& action : chosen) frame_.actions.push_back(std::move(action));
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}

void OpcPlugin::connection_menu(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    if (const live::ConnSnapshot* conn = snapshot_.snapshot.connection(id)) {
        std::vector<action::UiAction> chosen;
        subscriptions::show_menu_entries(ui, proto::connection_menu_entries(*conn, flows_.tool_actions.recording()), chosen);
        for (action::UiAction& action : chosen) frame_.actions.push_back(std::move(action));
    }
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}

void OpcPlugin::browse_panel(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    const live::ConnSnapshot* row = snapshot_.snapshot.connection(id);
    const bool session_up = row && row->is_connected;
    address_space::BrowseState& kept = flows_.view_actions.browse();
    if (id != kept.panel.conn) {
        frame_.actions.push_back(action::BrowseConnection{std::string(id)});
        flows_.apply(frame_.actions);
        std::erase_if(frame_.requests, [](const halvex::PluginRequest& r) {
            return std::holds_alternative<halvex::request::BrowseConnection>(r);
        });
    } else if (session_up && !kept.panel.session_seen) {
        // Shown before its session was up (or while it reconnected), nothing was browsed: the
        // expanded nodes are, now that the session is.
        frame_.actions.push_back(action::RefreshAddressSpace{std::string(id)});
    }
    kept.panel.session_seen = session_up;
    std::vector<action::UiAction> panel_actions;
    const address_space::BrowsePanel& browse = kept.panel;
    address_space::TreeJobs& tree_jobs = kept.rows.jobs;
    if (!tree_jobs.wake) {
        tree_jobs.start = options_.spawn;
        tree_jobs.wake = window_.wake.callback;
    }
    const address_space::BrowseInputs inputs{
        .snapshot = snapshot_.snapshot,
        .conn = id,
        .expanded = browse.tree,
        .tree_changes = browse.tree_changes,
        .search = browse.filter,
        .show_properties = flows_.view_actions.variable_properties(),
        .active = state::active_key(pages_.views),
        .has_engine = live_.shared != nullptr,
        .tree = kept.rows,
        .last_toggle = &browse.last_toggle,
    };
    address_space::address_space(ui, inputs, panel_actions);
    for (auto& action : panel_actions) frame_.actions.push_back(std::move(action));
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}



}  // namespace opc_ui::plugin
