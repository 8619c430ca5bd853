// The commands the application routes to the Modbus plug-in (palette entries, shortcuts, links in
// pages and notices) and the operations the queued user actions run. None talks to the engine: engine
// commands go into the plug-in's queue and what the application must do into its request list.
#pragma once

#include <mb_engine/profile.hpp>

#include <halvex/plugin_ctx.hpp>
#include <halvex/project_records.hpp>

#include <halvex/tab_key.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::plugin {

class ModbusPlugin;
struct PluginView;

namespace ops {

// Runs one command text ("verb" or "verb:argument"); the plug-in then carries out the queued
// actions and flushes the commands.
void run_command(ModbusPlugin& plugin, halvex::PluginCtx& ctx, std::string_view command);

// The decoder whose framing the bytes carry: "mb-rtu" when the last two bytes are the CRC of the
// rest, "mb-tcp" for an MBAP header whose length matches; none otherwise.
std::optional<std::string> detect_framing(std::span<const std::uint8_t> bytes);
// Opens the pasted hex text on the decoder page: with a saved connection its framing, without one
// the detected framing, "mb-rtu" when nothing fits. Text that is not hex does nothing.
void open_in_decoder(const std::vector<mb_engine::ConnectionProfile>& saved, std::vector<halvex::PluginRequest>& requests,
                     std::optional<std::string_view> connection, std::string_view text);

// The connection the address tool reads through: the one named, else the active tab's saved
// connection unless it is a simulator, else the first saved connection that is not a simulator.
std::optional<std::string> address_tool_connection(std::optional<std::string_view> named,
                                                   const std::vector<mb_engine::ConnectionProfile>& saved,
                                                   const halvex::TabKey* active);

// The new tag's form filled in for the register at `address`: as the connection's tag candidates
// name it, else with the address and its label alone.
halvex::project::ProjectTag tag_prefill(const PluginView& plugin, const std::string& connection,
                                        const halvex::project::ModbusAddress& address);
// Connects the connection and opens its bus or simulator page, its first device's page and its
// explorer row; a connection not saved only marks the status lists stale.
void open_connection_pages(ModbusPlugin& plugin, std::vector<halvex::PluginRequest>& requests, const std::string& id);
// Creates "new-map-N.mbmap.json" with the first free N and opens its tab once written.
void new_map(ModbusPlugin& plugin);
// Opens the bench simulator connection, saving the example one first when there is none.
void open_simulator(ModbusPlugin& plugin, std::vector<halvex::PluginRequest>& requests);
// Deletes the saved connection: has the list written without it, then (on a later frame, once
// written) removes its secrets on a worker, drops it from the engine and its views. A list that
// cannot be written changes nothing.
void delete_connection(ModbusPlugin& plugin, const std::string& id);

}  // namespace ops
}  // namespace mb_ui::plugin
