// The one step that hands queued commands to the engine. Before it does, a connect of a plain TCP
// client of this computer whose port is a saved simulator's port starts that simulator first, and a
// simulator start that would listen on an address other than loopback is held back until the user
// agrees: such a simulator is a writable Modbus server anyone on the network can reach.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <fmt/format.h>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace mb_ui::plugin {
namespace {

using Command = mb_engine::engine::Command;

// The connection a command starts or opens: connect always, an open-or-replace while polling.
const std::string* linked_id(const Command& c, bool polling) {
    if (const auto* start = std::get_if<Command::Start>(&c.value)) return &start->id;
    if (const auto* upsert = std::get_if<Command::Upsert>(&c.value); upsert && polling) return &upsert->profile.id;
    return nullptr;
}

std::optional<std::uint16_t> bind_port(std::string_view bind) {
    const std::size_t colon = bind.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view port = bind.substr(colon + 1);
    if (port.starts_with('+')) port.remove_prefix(1);
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc{} || end != port.data() + port.size() || port.empty()) return std::nullopt;
    return value;
}

// The saved simulator serving the local TCP port of `id`, when `id` is a plain local TCP client.
const mb_engine::ConnectionProfile* local_simulator(const PluginView& plugin, const std::string& id) {
    const auto* client = plugin.saved(id);
    if (!client) return nullptr;
    const auto* tcp = std::get_if<mb_engine::TcpTransport>(&client->transport.value);
    if (!tcp || tcp->ssh || (tcp->host != "localhost" && tcp->host != "127.0.0.1" && tcp->host != "::1")) return nullptr;
    for (const auto& c : plugin.store().connections) {
        const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&c.transport.value);
        if (sim && bind_port(sim->tcp_bind) == tcp->port) return &c;
    }
    return nullptr;
}

bool idle_or_failed(const PluginView& plugin, const std::string& id) {
    return plugin.read_state([&](const mb_engine::shared::EngineState& s) {
        const auto* m = s.connection(id);
        using mb_engine::conn::ConnState;
        return !m || std::holds_alternative<ConnState::Disconnected>(m->state.value) ||
               std::holds_alternative<ConnState::Failed>(m->state.value);
    });
}

bool starts(const Command& c, const std::string& id) {
    const auto* start = std::get_if<Command::Start>(&c.value);
    return start && start->id == id;
}

void insert_simulator_starts(const PluginView& plugin, std::vector<Command>& queue) {
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const std::string* id = linked_id(queue[i], plugin.polling());
        if (!id) continue;
        const auto* sim = local_simulator(plugin, *id);
        if (!sim || !idle_or_failed(plugin, sim->id)) continue;
        if (std::any_of(queue.begin(), queue.begin() + std::ptrdiff_t(i), [&](const Command& c) { return starts(c, sim->id); }))
            continue;
        queue.insert(queue.begin() + std::ptrdiff_t(i), Command{Command::Start{sim->id}});
        ++i;
    }
}

// A start of a simulator whose bind is not loopback leaves the queue and becomes a question.
void hold_remote_simulator_starts(const PluginView& plugin, std::vector<Command>& queue,
                                  std::optional<PendingConfirmation>& question) {
    std::erase_if(queue, [&](const Command& c) {
        const auto* start = std::get_if<Command::Start>(&c.value);
        const auto* direct = std::get_if<Command::StartSimulator>(&c.value);
        const std::string* id = start ? &start->id : direct && !direct->remote_bind_confirmed ? &direct->id : nullptr;
        const auto* profile = id ? plugin.saved(*id) : nullptr;
        const auto* sim = profile ? std::get_if<mb_engine::SimulatorTransport>(&profile->transport.value) : nullptr;
        if (!sim || sim->tcp_bind.empty() || loopback_bind(sim->tcp_bind)) return false;
        question = PendingConfirmation{
            "Serve Modbus on the network?",
            fmt::format("{} would listen on {}, which other computers can reach. Anyone there could read and "
                        "write its registers without logging in.",
                        profile->name, sim->tcp_bind),
            "Start the simulator", ModbusAction{ModbusAction::StartRemoteSimulator{profile->id}}};
        return true;
    });
}

}  // namespace

bool loopback_bind(std::string_view bind) {
    const std::size_t colon = bind.rfind(':');
    std::string host(colon == std::string_view::npos ? bind : bind.substr(0, colon));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

void link_commands(ModbusPlugin& plugin) {
    insert_simulator_starts(plugin.view(), plugin.engine_.commands());
    hold_remote_simulator_starts(plugin.view(), plugin.engine_.commands(), plugin.dialogs_.confirmation);
    // A saved connection or a map that changed changes the status rows.
    const auto changes_status = [](const mb_engine::engine::Command& c) {
        using C = mb_engine::engine::Command;
        return std::holds_alternative<C::Upsert>(c.value) || std::holds_alternative<C::Add>(c.value) ||
               std::holds_alternative<C::Remove>(c.value) || std::holds_alternative<C::ReloadMap>(c.value);
    };
    if (std::any_of(plugin.engine_.commands().begin(), plugin.engine_.commands().end(), changes_status)) plugin.statuses_.mark_dirty();
}

void link_local_simulator(ModbusPlugin& plugin) {
    plugin.saves_.start();
    if (plugin.engine_.commands().empty()) return;
    link_commands(plugin);
    plugin.engine_.send(std::exchange(plugin.engine_.commands(), {}));
}

}  // namespace mb_ui::plugin
