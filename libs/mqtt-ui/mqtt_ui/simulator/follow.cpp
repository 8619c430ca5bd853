#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/simulator/follow.hpp>

#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/store/samples.hpp>

#include <mqtt_engine/sim/sim_config.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::simulator {
namespace {

namespace icons = tessel_ui::icons;
using mqtt_engine::EngineCommand;

}  // namespace

void Follow::start() {
    if (!parts_.engine) return;
    requested_ = true;
    connected_ = false;
    port_->store(0);
    parts_.engine->send(EngineCommand{EngineCommand::StartSim{std::make_shared<const mqtt_engine::SimConfig>()}});
}

// Whether the bench broker runs is the engine's word: the port kept from its start outlives a Stop.
void Follow::start(halvex::PluginCtx& ctx) {
    const auto& engine = parts_.engine;
    const bool serving =
        engine && engine->shared()->read([](const mqtt_engine::shared::State& st) { return st.sim_status.has_value(); });
    if (!serving) {
        start();
        ctx.request(halvex::request::ShowToast{"Starting the MQTT simulator",
                                               "A bench broker on this computer, with the edge node bench-edge",
                                               std::string(icons::flask_conical), halvex::Tone::None});
        return;
    }
    const auto& profiles = parts_.store.profiles;
    const auto sim = std::find_if(profiles.begin(), profiles.end(), [](const store::Profile& p) { return p.sim; });
    if (sim == profiles.end()) {
        // The step makes the simulator's connection once it sees the broker's port again.
        requested_ = true;
        connected_ = false;
        return;
    }
    const std::string id = sim->id;
    (void)parts_.connect(id);  // a refusal shows on the connection itself
    ctx.request(halvex::request::RevealConnection{id});
}

std::optional<std::uint16_t> Follow::port() const {
    const auto port = port_->load();
    if (port == 0) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

// The simulator's connection is the first profile marked as the simulator's, else a copy of the
// simulator sample.
void Follow::step(halvex::PluginCtx& ctx) {
    const auto port = this->port();
    if (!requested_ || connected_ || !port) return;
    connected_ = true;
    store::Store& store = parts_.store;
    auto sim = std::find_if(store.profiles.begin(), store.profiles.end(), [](const store::Profile& p) { return p.sim; });
    store::Profile made;
    if (sim != store.profiles.end()) {
        made = *sim;
    } else {
        auto samples = store::sample_profiles();
        const auto sample = std::find_if(samples.begin(), samples.end(), [](const store::Profile& p) { return p.sim; });
        if (sample == samples.end()) return;
        made = std::move(*sample);
        // A connection of the user's that happens to carry the sample's id is not written over.
        if (std::any_of(store.profiles.begin(), store.profiles.end(), [&](const store::Profile& p) { return p.id == made.id; }))
            made.id = plugin::unique_profile_id(made.id, store.profiles);
    }
    made.url = fmt::format("mqtt://localhost:{}", *port);
    made.sim_addr = store::SocketAddress{"127.0.0.1", *port};
    const std::string id = made.id;
    if (auto saved = store.upsert(std::move(made)); !saved) parts_.raise("Not saved", saved.error(), icons::x_circle);
    if (auto done = parts_.connect(id); !done) parts_.raise("Could not connect", done.error(), icons::x_circle);
    ctx.request(halvex::request::RevealConnection{id});
    ctx.request(halvex::OpenTab{proto::tab_key(plugin::WorkspaceTab::Sim, id)});
}

}  // namespace mqtt_ui::simulator
