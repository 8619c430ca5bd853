// The user actions a frame's pages, dialogs and menus leave, and their carrying out after drawing.
// The flow owns the Outbox they fill (the actions in order, the pending toast, the write counter)
// and works on the engine's command queue, the saved data and the settings in use; the actions
// that reach across the plug-in (opening a connection's pages, deleting one) it runs through the
// operations it is given. The contract's requests the frame queued it hands on first, in order.
#pragma once

#include <mb_ui/plugin/actions.hpp>
#include <mb_ui/plugin/outbox.hpp>
#include <mb_ui/plugin/settings.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <mb_engine/engine.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/project_records.hpp>

#include <functional>
#include <string>
#include <vector>

namespace mb_ui::plugin {

// What the flow works on besides its Outbox.
struct ActionLinks {
    std::vector<mb_engine::engine::Command>& commands;  // the engine's queue, sent after the frame
    store::ConnectionStore& store;                      // the saved data; the settings are written through it
    Settings& settings;                                 // the notation and polling in use
    // Connects the connection and opens its first pages (plugin/commands.cpp).
    std::function<void(std::vector<halvex::PluginRequest>& requests, const std::string& id)> open_connection;
    // Deletes the saved connection with its secrets, engine entry and views (plugin/commands.cpp).
    std::function<void(std::vector<halvex::PluginRequest>& requests, const std::string& id)> delete_connection;
};

class ActionFlow {
public:
    explicit ActionFlow(ActionLinks links) : links_(std::move(links)) {}

    // The actions, the toast and the write ids the frame's views left.
    Outbox& outbox() { return outbox_; }
    const Outbox& outbox() const { return outbox_; }

    // Forwards a view's toast and carries out the queued user actions.
    void apply(std::vector<halvex::PluginRequest>& requests);

private:
    // Switches polling, tells the engine, saves the settings and says so in a toast.
    void toggle_polling(std::vector<halvex::PluginRequest>& requests);
    // Saves the simulator's new TCP address with its connection and hands the engine the connection
    // as saved; a save that fails says why in a toast and changes nothing.
    void save_simulator_address(std::vector<halvex::PluginRequest>& requests, const ModbusAction::SaveSimulatorAddress& save);

    ActionLinks links_;
    Outbox outbox_;  // filled through `ViewSink`, emptied by `apply`
};

}  // namespace mb_ui::plugin
