// The contract's ways in for commands and the connection dialog: each queues its actions, then
// performs them and hands the shell what they asked for, within the same call.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/action/command_actions.hpp>
#include <opc_ui/simulator/bench_connection.hpp>

#include <algorithm>

namespace opc_ui {

void OpcPlugin::run_command(halvex::PluginCtx& ctx, std::string_view command) {
    if (command == "sim") {
        const std::string bench(simulator::bench_connection_id);
        const live::ConnSnapshot* row = snapshot_.snapshot.connection(bench);
        if (!row || row->state_tone != live::StateTone::Connected) {
            queue(action::Connect{bench});
            apply();
        }
        queue(action::OpenView{ViewKey::Simulator{bench}});
    } else if (command == "discover") {
        connection_dialog::NewConn dialog = connection_dialog::NewConn::open_new(std::nullopt);
        dialog.section = connection_dialog::opening_section(action::DialogSection::Discovery);
        frame_.dialog = std::move(dialog);
    } else if (command == "certs") {
        // Certificates live in the application's Certificates section, which draws this side's
        // part with the other protocols'; a tab of our own would show nothing.
        frame_.requests.push_back(halvex::request::ShowSide{false, halvex::SideSection::Certificates});
    } else if (auto action = action::command_action(command)) {
        queue(std::move(*action));
    }
    apply();
    flush_requests(ctx);
}

void OpcPlugin::open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id) {
    if (id) queue(action::EditConnection{std::string(*id), action::DialogSection::AsOpened});
    else queue(action::NewConnection{});
    apply();
    flush_requests(ctx);
}

void OpcPlugin::open_in_site(halvex::PluginCtx& ctx, std::string_view site) {
    queue(action::NewConnection{flows_.sites.name_of(ctx, site)});
    apply();
    flush_requests(ctx);
}

}  // namespace opc_ui
