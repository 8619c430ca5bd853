// What tests and look programs reach inside the Modbus plug-in that a user would reach only through
// many frames of the window: the saved data to seed, the engine state to show without an engine,
// the command queue to look at and empty, the open dialogs to fill in and the status lists, the
// polling flag, the lent window handle and the recordings flow. The
// application never includes this; it talks to the plug-in through the contract alone.
#pragma once

#include <mb_ui/plugin/plugin.hpp>

#include <chrono>
#include <thread>
#include <vector>

namespace mb_ui_test {

struct PluginProbe {
    // The user actions, the toast and the write ids the frame's views left, carried out after drawing.
    static mb_ui::plugin::ActionFlow& action_flow(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.actions_; }
    // The saved connections, maps, folders and settings; a test may fill them by hand.
    static mb_ui::store::ConnectionStore& store(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.store_; }
    static const mb_ui::store::ConnectionStore& store(const mb_ui::plugin::ModbusPlugin& plugin) { return plugin.store_; }
    // The state the views read while no engine runs (a plug-in made with `start_engine = false`).
    static mb_engine::shared::EngineState& idle_state(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.engine_.idle_state_; }
    // The engine link itself, to send to or stop the engine outside a frame.
    static mb_ui::plugin::EngineLink& engine(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.engine_; }
    static const mb_ui::plugin::EngineLink& engine(const mb_ui::plugin::ModbusPlugin& plugin) { return plugin.engine_; }
    // The engine commands queued and not yet sent.
    static std::vector<mb_engine::engine::Command>& commands(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.engine_.commands(); }
    // The open dialogs, to fill in as a user would have typed.
    static mb_ui::plugin::DialogHost& dialogs(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.dialogs_; }
    static mb_ui::plugin::StatusMirror& statuses(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.statuses_; }
    // Rebuilds the status lists now when due, as the next frame would.
    static void refresh_status(mb_ui::plugin::ModbusPlugin& plugin) { plugin.statuses_.refresh(plugin.store_.connections, plugin.engine_); }
    // The polling flag as the palette's toggle leaves it, without the engine command or the save.
    static void set_polling(mb_ui::plugin::ModbusPlugin& plugin, bool on) { plugin.settings_.polling = on; }
    // The notation and the polling flag in use, as the user left them.
    static const mb_ui::plugin::Settings& settings(const mb_ui::plugin::ModbusPlugin& plugin) { return plugin.settings_; }
    // What the application would lend on a frame: the window's repaint handle and the sites.
    static mb_ui::plugin::HostLink& host(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.host_; }
    // The recordings flow, to drive its follow and scan steps without a frame.
    static mb_ui::recordings::Flow& recordings(mb_ui::plugin::ModbusPlugin& plugin) { return plugin.recordings_; }
    // What the frame's end and the frames after it do for the saves a page asked for: hands them to
    // the store's writer, waits up to `bound` for their writes and runs their outcomes; with
    // `requests`, hands what the outcomes left for the application there, as the next frame would.
    // False when a write was still running at the bound.
    static bool settle_saves(mb_ui::plugin::ModbusPlugin& plugin, std::vector<halvex::PluginRequest>* requests = nullptr,
                             std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + bound;
        for (;;) {
            plugin.saves_.start();
            plugin.take_saves();
            if (requests) plugin.actions_.apply(*requests);
            if (plugin.saves_.idle()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static bool settle_saves(mb_ui::plugin::ModbusPlugin& plugin, std::vector<halvex::PluginRequest>& requests) {
        return settle_saves(plugin, &requests);
    }
    // What the frame's end does for the saves asked for: hands them to the store's writer.
    static void saves_start(mb_ui::plugin::ModbusPlugin& plugin) { plugin.saves_.start(); }
    // Whether a save still waits for its write or its outcome.
    static bool saves_pending(const mb_ui::plugin::ModbusPlugin& plugin) { return !plugin.saves_.idle(); }
};

}  // namespace mb_ui_test
