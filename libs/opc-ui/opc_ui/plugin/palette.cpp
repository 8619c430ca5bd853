// The plug-in's answers to the application's command palette, read from the snapshot as it stands.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/proto/menus.hpp>
#include <opc_ui/simulator/bench_connection.hpp>

#include <fmt/format.h>

namespace opc_ui {

std::vector<halvex::ProtocolAction> OpcPlugin::actions() {
    return proto::palette_entries(snapshot_.snapshot.connections, flows_.subscriptions.publishing_live());
}

std::optional<halvex::ProtocolAction> OpcPlugin::discover_action() { return proto::discover_entry(); }

// The running bench's address; before it runs, the port it is to take on this machine.
std::optional<halvex::ProtocolAction> OpcPlugin::simulator_action() {
    const std::string url = live_.bench_url.value_or(fmt::format("opc.tcp://localhost:{}", simulator::bench_port(options_.env)));
    return proto::simulator_entry(url);
}

std::optional<halvex::NotationChoice> OpcPlugin::notation_options() { return proto::notation_choice(pages_.notation); }

}  // namespace opc_ui
