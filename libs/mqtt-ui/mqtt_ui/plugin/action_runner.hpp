// Carrying out what the MQTT plug-in's views, menus and commands ask for (plugin/actions.hpp): the
// queued actions in order, the parsed commands, deleting a connection with its saved secrets, and
// opening the connection, subscribe and discovery dialogs. A command that opens a dialog or a page
// is the queued action the views use, carried out at once.
#pragma once

#include <mqtt_ui/plugin/actions.hpp>
#include <mqtt_ui/plugin/commands.hpp>
#include <mqtt_ui/plugin/connections.hpp>
#include <mqtt_ui/plugin/file_exports.hpp>
#include <mqtt_ui/plugin/secrets.hpp>
#include <mqtt_ui/plugin/view_states.hpp>
#include <mqtt_ui/simulator/follow.hpp>
#include <mqtt_ui/store/store.hpp>

#include <mqtt_engine/engine.hpp>

#include <halvex/plugin_ctx.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::dialogs {
class DialogHost;
}

namespace mqtt_ui::plugin {

// What the actions change and drive of the plug-in's.
struct ActionRunnerParts {
    store::Store& store;
    const std::optional<mqtt_engine::engine::EngineHandle>& engine;
    ViewStates& views;
    dialogs::DialogHost& dialogs;
    ExportFlow& exports;
    simulator::Follow& simulator;
    Secrets& secrets;
    Connections& connections;
};

class ActionRunner {
public:
    explicit ActionRunner(ActionRunnerParts parts) : parts_(std::move(parts)) {}
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    // Carries out queued actions in order and empties the list.
    void apply(halvex::PluginCtx& ctx, std::vector<MqttAction>& actions);
    void run(halvex::PluginCtx& ctx, const commands::Command& command);
    // Deletes a saved connection, closes its tabs and removes its saved secrets (kept until the
    // secrets worker runs).
    void delete_connection(halvex::PluginCtx& ctx, const std::string& id);
    // Opens the connection dialog on a saved connection, or on a new one without `id`.
    void open_connection(halvex::PluginCtx& ctx, std::optional<std::string_view> id);
    // Opens the subscribe dialog of a saved connection that is not read-only.
    void open_subscribe(std::string_view id);
    // Starts a broker search and opens the discovery dialog; the bench broker is probed when it runs.
    void open_discover();

private:
    ActionRunnerParts parts_;
};

}  // namespace mqtt_ui::plugin
