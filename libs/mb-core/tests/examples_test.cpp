#include <mb_core/examples.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using mb_core::Map;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_core::WordOrder;

// The cold-room file as it lands in the maps folder, typed from the device's register table.
const char* const cold_room_file = R"json({
  "schema": 1,
  "title": "Cold-room controller",
  "category": "Cold-room temperature controller",
  "address_base": 0,
  "registers": [
    { "address": 0, "name": "temp_room", "label": "Room temperature", "type": "int16", "scale": { "mul": 0.1 }, "unit": "°C", "invalid_when": { "address": 5, "bit": 6 } },
    { "address": 1, "name": "temp_evaporator", "label": "Evaporator temperature", "type": "int16", "scale": { "mul": 0.1 }, "unit": "°C" },
    { "address": 2, "name": "temp_aux", "label": "Aux probe", "type": "int16", "scale": { "mul": 0.1 }, "unit": "°C", "sentinel": [32767], "note": "Probe not fitted; reads 32767" },
    { "address": 3, "name": "setpoint", "label": "Setpoint", "type": "int16", "scale": { "mul": 0.1 }, "unit": "°C", "writable": true, "min": -50.0, "max": 50.0, "step": 0.1, "accepts": [-30.0, 10.0] },
    { "address": 4, "name": "differential", "label": "Differential", "type": "uint16", "scale": { "mul": 0.1 }, "unit": "°C", "writable": true, "min": 0.1, "max": 20.0, "step": 0.1 },
    { "address": 5, "name": "status", "label": "Status bits", "type": "bits", "bits": ["compressor", "evaporator_fan", "defrost", "door_open", "alarm", "light", "probe1_fail", "probe2_fail"] },
    { "address": 6, "name": "alarm_code", "label": "Active alarm", "type": "enum", "enum": { "0": "none", "1": "high temperature", "2": "low temperature", "3": "door open too long", "4": "probe 1 failure" } },
    { "address": 7, "name": "defrost_interval", "label": "Defrost interval", "type": "uint16", "unit": "h", "writable": true, "min": 1.0, "max": 24.0, "step": 1.0 },
    { "address": 8, "name": "defrost_end_temp", "label": "Defrost end temperature", "type": "int16", "scale": { "mul": 0.1 }, "unit": "°C", "writable": true, "min": -10.0, "max": 30.0, "step": 0.1 },
    { "address": 9, "name": "defrost_max_time", "label": "Defrost max time", "type": "uint16", "unit": "min", "writable": true, "min": 5.0, "max": 90.0, "step": 1.0 },
    { "address": 10, "name": "compressor_hours", "label": "Compressor run hours", "type": "uint32", "unit": "h" },
    { "address": 12, "name": "energy_total", "label": "Energy (total)", "type": "float32", "unit": "kWh" },
    { "address": 14, "name": "time_of_day", "label": "Controller time", "type": "time_of_day", "unit": "min", "note": "Minutes since midnight, step of 10" },
    { "address": 15, "name": "clock_day", "label": "Clock: day", "type": "uint16", "writable": true, "min": 1.0, "max": 31.0, "group": "clock" },
    { "address": 16, "name": "clock_month", "label": "Clock: month", "type": "uint16", "writable": true, "min": 1.0, "max": 12.0, "group": "clock" },
    { "address": 17, "name": "clock_year", "label": "Clock: year % 100", "type": "uint16", "writable": true, "min": 0.0, "max": 99.0, "group": "clock" },
    { "address": 18, "name": "clock_hour", "label": "Clock: hour", "type": "uint16", "writable": true, "min": 0.0, "max": 23.0, "group": "clock" },
    { "address": 19, "name": "clock_minute", "label": "Clock: minute", "type": "uint16", "writable": true, "min": 0.0, "max": 59.0, "group": "clock" }
  ]
}
)json";

std::string file_of(const Map& m) {
    auto text = m.to_json();
    EXPECT_TRUE(text) << text.error();
    return text.value_or("");
}

bool has_line(const std::string& file, const std::string& line) {
    return file.find("\n" + line + ",\n") != std::string::npos || file.find("\n" + line + "\n") != std::string::npos;
}

TEST(Examples, SixFilesInOrderEachReadingBackEqual) {
    const auto maps = mb_core::examples::example_maps();
    const std::vector<std::string> names{"cold-room-controller.mbmap.json", "three-phase-meter.mbmap.json",
                                         "phase-monitor.mbmap.json",        "eev-controller.mbmap.json",
                                         "irrigation-plc.mbmap.json",       "valve-expansion.mbmap.json"};
    const std::vector<std::string> titles{"Cold-room controller", "Three-phase energy meter",
                                          "Phase and voltage monitor", "EEV controller",
                                          "Irrigation PLC",       "Valve expansion module"};
    const std::vector<std::size_t> counts{18, 13, 6, 5, 15, 12};
    ASSERT_EQ(maps.size(), 6u);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const auto& [file, map] = maps[i];
        EXPECT_EQ(file, names[i]);
        EXPECT_EQ(map.title, titles[i]);
        EXPECT_EQ(map.registers.size(), counts[i]) << file;
        const auto back = Map::from_json(file_of(map));
        ASSERT_TRUE(back) << file << ": " << back.error().message();
        EXPECT_EQ(*back, map) << file;
        EXPECT_TRUE(Map::diff(map, *back).empty()) << file;

        std::set<std::pair<RegisterKind, std::string>> unique;
        for (const auto& r : map.registers) EXPECT_TRUE(unique.insert({r.kind, r.name}).second) << r.name;
    }
    EXPECT_EQ(maps[0].second, mb_core::examples::cold_room_map());
    EXPECT_EQ(maps[4].second, mb_core::examples::irrigation_map());
}

TEST(Examples, ColdRoomFileByteForByte) { EXPECT_EQ(file_of(mb_core::examples::cold_room_map()), cold_room_file); }

TEST(Examples, ThreePhaseMeterIsCdabForEveryWideRegister) {
    const Map m = mb_core::examples::example_maps()[1].second;
    for (const auto& r : m.registers)
        EXPECT_EQ(r.order, r.type.word_count() == 2 ? WordOrder::CDAB : WordOrder::ABCD) << r.name;
    const std::string file = file_of(m);
    EXPECT_TRUE(has_line(file, "  \"note\": \"Manual says \u201CLittle Endian\u201D; it means word order (low word "
                               "first), so 32-bit values are CDAB.\""));
    EXPECT_TRUE(has_line(file, "    { \"address\": 19, \"name\": \"frequency\", \"label\": \"Frequency\", \"type\": "
                               "\"uint16\", \"scale\": { \"div\": 100.0 }, \"unit\": \"Hz\" }"));
    EXPECT_TRUE(has_line(file, "    { \"address\": 18, \"name\": \"power_factor\", \"label\": \"Power factor\", "
                               "\"type\": \"int16\", \"scale\": { \"mul\": 0.001 } }"));
}

TEST(Examples, IrrigationAndValveModulesCountFromOne) {
    for (std::size_t i : {4u, 5u}) {
        const std::string file = file_of(mb_core::examples::example_maps()[i].second);
        EXPECT_TRUE(has_line(file, "  \"address_base\": 1"));
        EXPECT_TRUE(has_line(file, "  \"max_per_read\": 125"));
    }
    const std::string irrigation = file_of(mb_core::examples::irrigation_map());
    EXPECT_TRUE(has_line(irrigation, "    { \"address\": 3, \"name\": \"ph\", \"label\": \"pH\", \"type\": \"uint16\", "
                                     "\"scale\": { \"div\": 100.0 }, \"unit\": \"pH\" }"));
    EXPECT_TRUE(has_line(irrigation, "    { \"address\": 2, \"name\": \"ec\", \"label\": \"Conductivity\", \"type\": "
                                     "\"uint16\", \"unit\": \"\u00B5S/cm\" }"));
    EXPECT_TRUE(has_line(irrigation, "    { \"address\": 7, \"name\": \"doser_acid\", \"kind\": \"coil\", \"type\": "
                                     "\"bool\", \"writable\": true }"));
    const Map valves = mb_core::examples::example_maps()[5].second;
    EXPECT_EQ(valves.registers.front().name, "valve_7");
    EXPECT_EQ(valves.registers.back().name, "valve_18");
    EXPECT_EQ(valves.registers.back().address, 11);
}

TEST(Examples, TheOtherThreeMapsInFull) {
    const auto maps = mb_core::examples::example_maps();
    EXPECT_EQ(file_of(maps[2].second), R"json({
  "schema": 1,
  "title": "Phase and voltage monitor",
  "category": "Phase and voltage monitor",
  "address_base": 0,
  "registers": [
    { "address": 0, "name": "v_l1", "label": "Voltage L1", "type": "uint16", "scale": { "mul": 0.1 }, "unit": "V" },
    { "address": 1, "name": "v_l2", "label": "Voltage L2", "type": "uint16", "scale": { "mul": 0.1 }, "unit": "V" },
    { "address": 2, "name": "v_l3", "label": "Voltage L3", "type": "uint16", "scale": { "mul": 0.1 }, "unit": "V" },
    { "address": 3, "name": "status", "label": "Status bits", "type": "bits", "bits": ["relay_on", "phase_loss", "sequence_error", "undervoltage", "overvoltage", "asymmetry"] },
    { "address": 4, "name": "asymmetry", "label": "Asymmetry", "type": "uint16", "scale": { "mul": 0.1 }, "unit": "%" },
    { "address": 5, "name": "trip_delay", "label": "Trip delay", "type": "uint16", "scale": { "mul": 0.1 }, "unit": "s", "writable": true, "min": 0.1, "max": 30.0, "step": 0.1 }
  ]
}
)json");
    EXPECT_EQ(file_of(maps[3].second), R"json({
  "schema": 1,
  "title": "EEV controller",
  "category": "Electronic expansion valve controller",
  "address_base": 0,
  "registers": [
    { "address": 0, "name": "superheat", "label": "Superheat", "type": "int16", "scale": { "mul": 0.1 }, "unit": "K" },
    { "address": 1, "name": "suction_pressure", "label": "Suction pressure", "type": "int16", "scale": { "mul": 0.01 }, "unit": "bar" },
    { "address": 2, "name": "suction_temp", "label": "Suction temperature", "type": "int16", "scale": { "mul": 0.1 }, "unit": "°C" },
    { "address": 3, "name": "valve_opening", "label": "Valve opening", "type": "uint16", "scale": { "mul": 0.1 }, "unit": "%" },
    { "address": 4, "name": "sh_setpoint", "label": "Superheat setpoint", "type": "int16", "scale": { "mul": 0.1 }, "unit": "K", "writable": true, "min": 2.0, "max": 15.0 }
  ]
}
)json");
}

TEST(Examples, ColdRoomValidityRulesAndPlan) {
    const Map m = mb_core::examples::cold_room_map();
    EXPECT_EQ(m.registers[0].invalid_when, (mb_core::BitRef{5, 6}));
    EXPECT_EQ(m.registers[5].bits[6], "probe1_fail");
    EXPECT_EQ(m.registers[2].sentinel, std::vector<std::int64_t>{32767});
    EXPECT_EQ(m.registers[12].type, ValueType::TimeOfDay);
    // 20 holding registers from 0 in one request.
    EXPECT_EQ(m.read_blocks(), (std::vector<mb_core::ReadBlock>{{0, 20, RegisterKind::Holding}}));
}

}  // namespace
