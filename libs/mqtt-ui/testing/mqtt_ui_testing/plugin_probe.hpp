// What tests, look programs and benches reach inside the MQTT plug-in that a user would reach only
// through many frames of the window: the saved connections to seed, the states the views own, the
// engine and the bench simulator to drive, and the dialogs and queued actions to carry out.
// The application never includes this; it talks to the plug-in through the contract alone.
#pragma once

#include <mqtt_ui/plugin/explorer.hpp>
#include <mqtt_ui/plugin/plugin.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mqtt_ui_test {

struct PluginProbe {
    // Starts the session of a saved connection; the error is the text for the user.
    static hvx_core::Status connect(mqtt_ui::plugin::MqttPlugin& plugin, std::string_view id) { return plugin.connections_.connect(id); }
    // Starts the bench broker and its simulated clients; the simulator's connection follows once the
    // broker listens.
    static void start_simulator(mqtt_ui::plugin::MqttPlugin& plugin) { plugin.simulator_.start(); }
    static bool engine_running(const mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.link_.engine.has_value(); }
    static const mqtt_engine::engine::EngineHandle* engine(const mqtt_ui::plugin::MqttPlugin& plugin) {
        return plugin.link_.engine ? &*plugin.link_.engine : nullptr;
    }
    static std::optional<std::uint16_t> sim_port(const mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.simulator_.port(); }
    // The state the shell shows for a connection (Connecting also while waiting to retry, Serving
    // when up on the bench simulator's connection, Failed when trying again cannot help).
    static halvex::LinkState connection_state(mqtt_ui::plugin::MqttPlugin& plugin, std::string_view id) {
        return plugin.connections_.state(id);
    }
    // The plug-in's one open dialog and what the dialogs keep between frames.
    static mqtt_ui::dialogs::DialogHost& dialog_host(mqtt_ui::plugin::MqttPlugin& plugin) { return *plugin.dialogs_; }
    // Opens the subscribe dialog of a saved connection that is not read-only.
    static void open_subscribe(mqtt_ui::plugin::MqttPlugin& plugin, std::string_view id) { plugin.actions_.open_subscribe(id); }
    // Carries out queued actions in order and empties the list (mqtt_ui/plugin/actions.hpp), as the
    // views, menus and commands do when they end their drawing.
    static void apply(mqtt_ui::plugin::MqttPlugin& plugin, halvex::PluginCtx& ctx, std::vector<mqtt_ui::plugin::MqttAction>& actions) {
        plugin.actions_.apply(ctx, actions);
    }
    // The explorer rows of a connection with a session in the engine; none without one.
    static std::optional<std::vector<mqtt_ui::explorer::ExplorerRow>> rows_of(const mqtt_ui::plugin::MqttPlugin& plugin, std::string_view id,
                                                                            std::int64_t now_ms) {
        return mqtt_ui::plugin::connection_rows_of(plugin.store_.profiles, plugin.link_, plugin.views_.gateway_problems, id, now_ms);
    }
    // The saved connections; a test may fill them by hand or save through `upsert`.
    static mqtt_ui::store::Store& store(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.store_; }
    // The Browse section's filter and open choices, which the user changes in the section.
    static mqtt_ui::explorer::BrowseState& browse(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.views_.browse.state(); }
    // The gateway check's findings on MQTT tags, as the last check_gateway_pairs left them.
    static const std::vector<mqtt_ui::proto::GatewayFinding>& gateway_problems(const mqtt_ui::plugin::MqttPlugin& plugin) {
        return plugin.views_.gateway_problems;
    }
    // The client certificates by connection id, read from their files once; a look program fills it
    // with certificates that exist nowhere on disk.
    static mqtt_ui::proto::CertCache& cert_cache(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.views_.certificates; }
    // The decoder page's breakdown and the field chosen in it.
    static mqtt_ui::decoder::PageState& decoder_page(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.views_.decoder; }
    // The pages' kept states and the focus handed to each, which a tab's next frame takes.
    static mqtt_ui::plugin::TabViews& tab_views(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.views_.tabs; }
    // The connections the views draw in this frame (the tab page and the browse panel add theirs),
    // which the next tick hands to the engine as its wake filter.
    static mqtt_ui::plugin::SessionMirror& sessions(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.link_.sessions; }
    // The recordings library (the last scan's list and the recordings opened in tabs) and the
    // opening of a recording folder for the recording view.
    static mqtt_ui::recordings::Flow& recordings(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.recordings_; }
    // The topic maps of the maps folder and those edited and not saved, sorted by name.
    static std::vector<mqtt_ui::topic_maps::TopicMap>& topic_maps(mqtt_ui::plugin::MqttPlugin& plugin) { return plugin.maps_.maps(); }
};

}  // namespace mqtt_ui_test
