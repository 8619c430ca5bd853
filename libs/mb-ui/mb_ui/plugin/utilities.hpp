// Small routines several Modbus operations share: the mbpoll command line for a read block, the
// one-line transport summary, saving an edited connection and handing it to the engine, and the
// toast request.
#pragma once

#include <mb_ui/plugin/status.hpp>
#include <mb_ui/plugin/store_saves.hpp>

#include <mb_engine/profile.hpp>

#include <mb_core/map.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::plugin {

class ModbusPlugin;

// `text` as one POSIX shell word: unchanged when it holds only characters no shell treats
// specially, else in single quotes with each inner quote written as '\''.
std::string shell_quote(std::string_view text);

// "RTU · 19200 8E1", "TCP · host:502", "RTU over TCP · host:502", "Simulator · RTU + TCP".
std::string transport_summary(const TransportSummary& summary);

struct ViewSink;

namespace ops {

// The mbpoll command line that reads `block` of `unit` once, for a serial or plain TCP connection;
// none for an SSH tunnel, RTU over TCP and the simulator. The host or device path is shell-quoted,
// so an imported connection's text cannot run anything when the line is pasted into a shell.
std::optional<std::string> mbpoll_command(const mb_engine::ConnectionProfile& connection, std::uint8_t unit,
                                          const mb_core::ReadBlock& block);

// Saves the edited connection; once written, queues its rebuild in the engine and marks the status
// lists stale. A failed save is logged and the engine is left as it was. `then` gets the outcome.
void save_and_apply(ViewSink& sink, mb_engine::ConnectionProfile edited, AfterWrite then);

void push_toast(std::vector<halvex::PluginRequest>& requests, std::string title, std::string body, std::string icon);

}  // namespace ops
}  // namespace mb_ui::plugin
