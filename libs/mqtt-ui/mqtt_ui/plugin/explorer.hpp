// The explorer rows of one saved connection, built from the engine's state under its read lock:
// what the explorer draws and searches, and what the tests read back.
#pragma once

#include <mqtt_ui/explorer/rows.hpp>
#include <mqtt_ui/plugin/engine_link.hpp>
#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/store/profile.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mqtt_ui::plugin {

// The rows of saved connection `id` with a session in the engine, with the gateway check's markers;
// none without one.
std::optional<std::vector<explorer::ExplorerRow>> connection_rows_of(std::span<const store::Profile> profiles, const EngineLink& link,
                                                                     std::span<const proto::GatewayFinding> findings,
                                                                     std::string_view id, std::int64_t now_ms);

}  // namespace mqtt_ui::plugin
