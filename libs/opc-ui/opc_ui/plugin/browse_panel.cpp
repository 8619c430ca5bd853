// The Browse section's slot: the address-space panel of the connection the explorer selected. A
// connection the panel did not show before becomes the browsed one first (its Objects folder
// expanded and browsed); the shell is not asked to browse it again, since it already does. What
// the panel raised is performed before the call returns, and the requests are handed over. A
// session that comes up while its panel shows gets its expanded nodes browsed. A large tree is
// flattened on the background jobs' starter, and wakes the window through the plug-in's wake-up.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/address_space/address_space.hpp>

namespace opc_ui {

void OpcPlugin::browse_panel(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    const live::ConnSnapshot* row = snapshot().connection(id);
    const bool session_up = row && row->is_connected;
    address_space::BrowseState& kept = flows_.view_actions.browse();
    if (id != kept.panel.conn) {
        queue(action::BrowseConnection{std::string(id)});
        apply();
        std::erase_if(frame_.requests, [](const halvex::PluginRequest& r) {
            return std::holds_alternative<halvex::request::BrowseConnection>(r);
        });
    } else if (session_up && !kept.panel.session_seen) {
        // Shown before its session was up (or while it reconnected), nothing was browsed: the
        // expanded nodes are, now that the session is.
        queue(action::RefreshAddressSpace{std::string(id)});
    }
    kept.panel.session_seen = session_up;
    std::vector<UiAction> panel_actions;
    const address_space::BrowsePanel& browse = kept.panel;
    address_space::TreeJobs& tree_jobs = kept.rows.jobs;
    if (!tree_jobs.wake) {
        tree_jobs.start = options_.spawn;
        tree_jobs.wake = wake_.callback;
    }
    const address_space::BrowseInputs inputs{
        .snapshot = snapshot(),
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
    for (auto& action : panel_actions) queue(std::move(action));
    apply();
    flush_requests(ctx);
}

}  // namespace opc_ui
