#include <halvex/demo/readings.hpp>

#include <hvx_core/duration_size_text.hpp>
#include <hvx_core/hex_text.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string_view>

namespace halvex::demo {
namespace {

using project::ModbusAddress;
using project::MqttAddress;
using project::OpcUaAddress;

constexpr std::string_view water_plant_string_node = "nsu=urn:example:water-plant;s=";
constexpr std::string_view cold_room_topic = "spBv1.0/ColdStorage/DDATA/gw-line-a/";

// `t` rounded down to a multiple of `period` ms, towards minus infinity.
std::int64_t floor_to(std::int64_t t, std::int64_t period) {
    const std::int64_t rest = t % period;
    return rest < 0 ? t - rest - period : t - rest;
}

std::int16_t clamp16(double x) {
    if (std::isnan(x)) return 0;
    return static_cast<std::int16_t>(std::clamp(x, -32768.0, 32767.0));
}

std::string hex16(std::uint16_t word) { return ::fmt::format("{:04X}", word); }

// The phase and offset (tenths of a degree) of each cold room's temperature, units 1 to 4.
struct Room {
    double phase;
    double offset;
};
constexpr std::array<Room, 4> rooms{{{0.0, -190}, {1.3, -186}, {2.1, -121}, {3.7, -171}}};

// A room's temperature in tenths of a degree at `t`.
std::int16_t room_tenths(const Room& room, std::int64_t t) {
    return clamp16(std::round(1.4 * std::sin(double(t) / 1000.0 / 23.0 + room.phase)) + room.offset);
}

// The energy counter of cold room 2, a four-hour saw tooth from 4152 kWh.
float energy_total(std::int64_t t) {
    const std::int64_t m = t - floor_to(t, 14'400'000);
    return static_cast<float>(std::round((double(m) / 1000.0 / 14400.0 * 1.5 + 4152.0) * 10.0) / 10.0);
}

std::uint32_t swap_words(std::uint32_t bits) { return (bits << 16) | (bits >> 16); }
std::uint32_t swap_bytes_in_words(std::uint32_t bits) { return ((bits & 0x00FF00FFu) << 8) | ((bits >> 8) & 0x00FF00FFu); }

Reading reading(double value, std::int64_t at_ms) {
    Reading r;
    r.value = value;
    r.read_at = at_ms;
    return r;
}

// The alarm a value carries: the contract has no alarm mark, so it reads as uncertain.
void raise_alarm(Reading& r, std::string note) {
    r.detail = std::move(note);
    r.quality = Quality::Uncertain;
}

template <class T>
std::array<std::uint8_t, sizeof(T)> little_endian(T value) {
    auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// A Variant of built-in type Double as it travels: the type byte and the double, least significant first.
std::string double_variant(double value) {
    std::array<std::uint8_t, 9> bytes{0x0B};
    const auto body = little_endian(value);
    std::copy(body.begin(), body.end(), bytes.begin() + 1);
    return hvx_core::hex::spaced(bytes);
}

// A Sparkplug metric's float value as it travels.
std::string float_value(float value) { return "float_value " + hvx_core::hex::spaced(little_endian(value)); }

std::optional<Reading> modbus_reading(std::string_view connection, const ModbusAddress& a, std::int64_t now) {
    if (connection == "irr" && a.unit == 1 && a.reg == 1) {  // the irrigation flow
        const std::int64_t t = floor_to(now, 5000);
        const std::int16_t r = clamp16(std::round(9.0 * std::sin(double(t) / 1000.0 / 60.0)) + 1835.0);
        Reading out = reading(r / 10.0, t);
        out.raw = hex16(std::uint16_t(r));
        return out;
    }
    if (connection != "linea") return std::nullopt;
    if (a.unit >= 1 && a.unit <= 4 && a.reg == 0) {  // a cold room's temperature
        const std::int64_t t = floor_to(now, 2000);
        const std::int16_t r = room_tenths(rooms[a.unit - 1], t);
        Reading out = reading(r / 10.0, t);
        out.raw = hex16(std::uint16_t(r));
        if (a.unit == 3) raise_alarm(out, "alarm_code 3: door open too long");
        return out;
    }
    if (a.unit == 2 && a.reg == 12) {  // the energy counter: a float in two registers, high word first
        const std::int64_t t = floor_to(now, 2000);
        const float v = energy_total(t);
        const auto bits = std::bit_cast<std::uint32_t>(v);
        Reading out = reading(v, t);
        out.raw = ::fmt::format("{} {}", hex16(std::uint16_t(bits >> 16)), hex16(std::uint16_t(bits)));
        out.decodings = {{"ABCD", v},
                         {"CDAB", std::bit_cast<float>(swap_words(bits))},
                         {"BADC", std::bit_cast<float>(swap_bytes_in_words(bits))},
                         {"DCBA", std::bit_cast<float>(std::byteswap(bits))}};
        return out;
    }
    return std::nullopt;
}

std::optional<Reading> opcua_reading(std::string_view connection, const OpcUaAddress& a, std::int64_t now) {
    if (connection != "wtp" || !a.node.starts_with(water_plant_string_node)) return std::nullopt;
    const std::string_view node = std::string_view(a.node).substr(water_plant_string_node.size());
    std::optional<Reading> out;
    if (node == "Storage.T301.Level") {
        const std::int64_t t = floor_to(now, 1000);
        out = reading(std::round((6.95 + 0.17 * std::sin(double(t) / 1000.0 / 300.0)) * 100.0) / 100.0, t);
    } else if (node == "Intake.P101.Speed") {
        out = reading(pump_speed(now), floor_to(now, 500));
    }
    if (out) out->raw = double_variant(std::get<double>(out->value));
    return out;
}

std::optional<Reading> mqtt_reading(std::string_view connection, const MqttAddress& a, std::int64_t now, std::int64_t started) {
    if (connection == "tele") {
        if (a.topic != "wtp/intake/p101" || a.path != "$.speed") return std::nullopt;
        // The pump speed as a gateway re-publishes it, 980 ms after the source took it.
        const std::int64_t f = floor_to(now - 980, 1000);
        const double v = std::round(pump_speed(f) * 10.0) / 10.0;
        Reading out = reading(v, f + 980);
        out.raw = ::fmt::format("{{\"speed\": {}}}", hvx_core::shortest_decimal::plain(v));
        out.updated = f;
        return out;
    }
    if (connection != "broker" || !a.topic.starts_with(cold_room_topic) || !a.metric) return std::nullopt;
    const std::string_view device = std::string_view(a.topic).substr(cold_room_topic.size());
    if (device == "antechamber") {
        if (*a.metric != "temp_room") return std::nullopt;
        // A dead edge device: its last value is from four minutes before the demo started.
        const std::int64_t l = started - 240'000;
        const float v = static_cast<float>(room_tenths(rooms[3], l) / 10.0);
        Reading out = reading(v, l);
        out.raw = float_value(v);
        out.stale = true;
        raise_alarm(out, ::fmt::format("DDEATH {} ago: antechamber is dead, its last value is stale",
                                       hvx_core::format_duration(now - l)));
        return out;
    }
    static constexpr std::array<std::string_view, 3> devices{"cold-room-1", "cold-room-2", "cold-room-3"};
    const auto found = std::find(devices.begin(), devices.end(), device);
    if (found == devices.end()) return std::nullopt;
    const int room = int(found - devices.begin()) + 1;
    const std::int64_t delay = (room * 23) % 256 + 750;
    const std::int64_t f = floor_to(now - delay, 2000);
    float v = 0;
    if (*a.metric == "temp_room") v = static_cast<float>(room_tenths(rooms[std::size_t(room - 1)], f) / 10.0);
    // The gateway publishes the counter with its words swapped: a check against the Modbus source
    // finds the word-order mismatch.
    else if (*a.metric == "energy_total" && room == 2) v = std::bit_cast<float>(swap_words(std::bit_cast<std::uint32_t>(energy_total(f))));
    else return std::nullopt;
    Reading out = reading(v, f + delay);
    out.raw = float_value(v);
    out.updated = f;
    return out;
}

}  // namespace

double pump_speed(std::int64_t t) {
    const double s = double(floor_to(t, 500)) / 1000.0;
    return std::round((1462.0 + 16.0 * std::sin(s / 41.0) + 2.5 * std::sin(s / 3.0)) * 100.0) / 100.0;
}

std::optional<Reading> simulated_reading(std::span<const fixture::DemoConnection> held, const project::ProjectTag& tag,
                                         std::int64_t now_ms, std::int64_t started_ms) {
    if (std::none_of(held.begin(), held.end(), [&](const auto& c) { return c.id == tag.connection; })) return std::nullopt;
    return std::visit(hvx_core::overloaded{
                          [&](const ModbusAddress& a) { return modbus_reading(tag.connection, a, now_ms); },
                          [&](const OpcUaAddress& a) { return opcua_reading(tag.connection, a, now_ms); },
                          [&](const MqttAddress& a) { return mqtt_reading(tag.connection, a, now_ms, started_ms); },
                      },
                      tag.address);
}

}  // namespace halvex::demo
