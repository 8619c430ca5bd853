// The menu of a connection's explorer row, drawn by the shell's popup. Chosen entries are performed
// in the same frame, so the tab or dialog they ask for shows at once.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/proto/menus.hpp>

namespace opc_ui {

void OpcPlugin::connection_menu(halvex::PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    if (const live::ConnSnapshot* conn = snapshot_.snapshot.connection(id)) {
        std::vector<UiAction> chosen;
        subscriptions::show_menu_entries(ui, proto::connection_menu_entries(*conn, flows_.tool_actions.recording()), chosen);
        for (UiAction& action : chosen) queue(std::move(action));
    }
    apply();
    flush_requests(ctx);
}

}  // namespace opc_ui
