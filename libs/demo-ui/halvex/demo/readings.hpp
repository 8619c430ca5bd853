// The simulated values of the sample project's tags on the demo's canned connections, computed from
// the clock alone so that the tags page and the gateway check have values that move: the irrigation
// flow and the cold rooms on Modbus, the water plant's level and pump speed on OPC UA, and the same
// values re-published through MQTT gateways, one of them with its words swapped and one of them dead.
#pragma once

#include <halvex/demo/fixture.hpp>

#include <halvex/compare_values.hpp>
#include <halvex/project_records.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace halvex::demo {

// The reading of `tag` at `now_ms` (ms since the Unix epoch), for a demo that started at
// `started_ms` and still holds `held`; none for a tag the demo simulates no value for.
std::optional<Reading> simulated_reading(std::span<const fixture::DemoConnection> held, const project::ProjectTag& tag,
                                         std::int64_t now_ms, std::int64_t started_ms);

// The simulated pump speed of the water plant at `t`: it moves every half second.
double pump_speed(std::int64_t t);

}  // namespace halvex::demo
