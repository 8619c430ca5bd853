// Project tags on Modbus connections: a tag names a unit and a register address of a saved
// connection. Its reading comes from what polling last stored in the engine's shared state, graded
// for the user (sentinels, status bits, NaN, bad BCD, active alarms) and marked stale when old.
// Nothing here talks to a device.
#pragma once

#include <mb_engine/model.hpp>
#include <mb_engine/profile.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <halvex/compare_values.hpp>
#include <halvex/records.hpp>
#include <hvx_core/result.hpp>

#include <halvex/project_records.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::plugin {
struct PluginView;
}

namespace mb_ui::proto::tags {

// The register at `address`: the first input or holding register there, else the first coil or
// discrete input; none when the map has neither.
std::optional<std::size_t> find_register(const mb_core::Map& map, std::uint16_t address);

// The register's address in `notation`; a multi-word input or holding register adds "–" and its
// last word ("40013–40014").
std::string address_text(const mb_core::Register& reg, mb_core::Notation notation);

// "bool", "i16", ..., "ascii { len: 8 }".
std::string type_name(const mb_core::ValueType& type);

// "Cold room 1" -> "cold_room_1".
std::string device_slug(std::string_view name);

// The clocks a reading is timed with: the wall clock in ms since 1970 and the engine clock in µs.
struct Clocks {
    std::int64_t now_ms = 0;
    std::uint64_t engine_us = 0;
};

// The reading of `address` from the connection's engine model: a value graded good, uncertain or
// bad, or the sentence for why there is none (the error). Marked stale when its age passes three
// poll intervals, or the connection's polling is off, or the unit is disabled.
hvx_core::Result<halvex::Reading> read(const mb_engine::model::ConnectionModel& connection,
                                            const halvex::project::ModbusAddress& address, mb_core::Notation notation,
                                            Clocks clocks);

// "unit 2 · 40013–40014 energy_total", or "unit 2 · 40013" when the register is not found.
std::string label(const plugin::PluginView& plugin, std::string_view connection, const halvex::project::ModbusAddress& address);

// Where the register at `address` is shown: the device tab of its unit, with "reg:", the
// register's table and its address ("reg:holding:5") as the part that selects it, the way the
// device tab reads it (left out when the device's map is not loaded or has no register there).
// None when the connection is not saved or has no device with that unit.
std::optional<halvex::SourceView> source_view(const plugin::PluginView& plugin, std::string_view connection,
                                              const halvex::project::ModbusAddress& address);

// A tag of the connection on the register at `address`, labelled as `label` does.
halvex::project::ProjectTag tag_at(const plugin::PluginView& plugin, std::string_view connection,
                                   const halvex::project::ModbusAddress& address);

// One tag per address of every loaded device map, in device and map order.
std::vector<halvex::project::ProjectTag> candidates(const plugin::PluginView& plugin, std::string_view connection);

// A typed address ("10 40001", "unit 10 · temp_room", "10/12") of a device of the connection. A
// register named, or typed in its table, that is not the register a tag at its address reads (a
// coil behind a holding register at the same number) is refused with a sentence naming both.
hvx_core::Result<halvex::project::ModbusAddress> parse(const plugin::PluginView& plugin, std::string_view connection,
                                                       std::string_view text);

}  // namespace mb_ui::proto::tags
