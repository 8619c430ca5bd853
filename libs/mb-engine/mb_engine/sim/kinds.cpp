// The device kinds: for the titles of the example maps the simulated device starts with plausible
// readings, moving values and, for the cold room, a controller clock a few minutes off.
#include <mb_engine/sim/device.hpp>

#include <string_view>

namespace mb_engine::sim::device {
namespace {

// The preset of one register, looked up by name. The kind, period and parameter go into its
// Generator unchanged. no_clock takes away a clock role the register was given: with the role left
// in place, the clock refresh would replace the initial value.
struct Entry {
    std::string_view name;
    GeneratorKind kind;
    std::uint32_t period;
    double parameter;
    double initial;
    bool no_clock = false;
};

// The preset of one map title. The lists do not own their elements; those in the table below last
// because the table is a constant at namespace scope.
struct Kind {
    std::string_view title;
    std::int64_t clock_offset_minutes;
    std::initializer_list<Entry> entries;
    std::initializer_list<std::string_view> on;
};

using G = GeneratorKind;

// A register that is not listed keeps the value and generator it already had. Names need to be
// unique only within one kind, so status can appear under several titles with different values.
const Kind kinds[] = {
    {"Cold-room controller",
     -7,
     {
         {"temp_room", G::Sine, 600, 0.3, -18.4},
         {"temp_evaporator", G::Noise, 0, 0.4, -24.9},
         {"setpoint", G::Fixed, 0, 0, -18},
         {"differential", G::Fixed, 0, 0, 2},
         {"status", G::Fixed, 0, 0, 3},
         {"alarm_code", G::Fixed, 0, 0, 0},
         {"defrost_interval", G::Fixed, 0, 0, 6},
         {"defrost_end_temp", G::Fixed, 0, 0, 8},
         {"defrost_max_time", G::Fixed, 0, 0, 30},
         {"compressor_hours", G::Step, 3600, 1, 18342},
         {"energy_total", G::Ramp, 0, 0.27, 4127.6},
     },
     {}},
    {"Three-phase energy meter",
     0,
     {
         {"voltage_l1", G::Noise, 0, 0.6, 227.1},
         {"voltage_l2", G::Noise, 0, 0.6, 228.4},
         {"voltage_l3", G::Noise, 0, 0.6, 226.9},
         {"current_l1", G::Noise, 0, 0.3, 12.384},
         {"current_l2", G::Noise, 0, 0.3, 11.902},
         {"current_l3", G::Noise, 0, 0.3, 12.771},
         {"active_power", G::Noise, 0, 120, 8214},
         {"reactive_power", G::Noise, 0, 40, -1120},
         {"apparent_power", G::Noise, 0, 120, 8290},
         {"power_factor", G::Noise, 0, 0.003, 0.991},
         {"frequency", G::Noise, 0, 0.02, 59.98},
         {"energy_import", G::Ramp, 0, 295.416991, 128442.17},
         {"energy_export", G::Fixed, 0, 0, 0},
     },
     {}},
    {"Phase and voltage monitor",
     0,
     {
         {"v_l1", G::Noise, 0, 0.5, 226.8},
         {"v_l2", G::Noise, 0, 0.5, 228.1},
         {"v_l3", G::Noise, 0, 0.5, 227},
         {"status", G::Fixed, 0, 0, 1},
         {"asymmetry", G::Noise, 0, 0.1, 0.6},
         {"trip_delay", G::Fixed, 0, 0, 2},
     },
     {}},
    {"EEV controller",
     0,
     {
         {"superheat", G::Fixed, 0, 0, 6.2},
         {"suction_pressure", G::Fixed, 0, 0, 1.42},
         {"suction_temp", G::Fixed, 0, 0, -21.3},
         {"valve_opening", G::Fixed, 0, 0, 38.5},
         {"sh_setpoint", G::Fixed, 0, 0, 6},
     },
     {}},
    {"Irrigation PLC",
     0,
     {
         {"program", G::Fixed, 0, 0, 3},
         {"flow", G::Noise, 0, 2.5, 184.2},
         {"ec", G::Noise, 0, 12, 1840},
         {"ph", G::Noise, 0, 0.03, 6.12},
         // One unit in the last place further from zero than the double nearest to -0.02856.
         {"tank_level", G::Ramp, 0, -0.028560000000000002, 71.4},
         {"line_pressure", G::Noise, 0, 0.04, 2.35},
         {"next_start", G::Fixed, 0, 0, 1260, true},
     },
     {"valve_2", "valve_3", "pump_main", "doser_acid"}},
    {"Valve expansion module", 0, {}, {"valve_7", "valve_8", "valve_11"}},
};

// The first register of the map with that name.
std::optional<std::size_t> find(const SimDevice& d, std::string_view name) {
    // Searched in map order, so a repeated name always means its first register; the later ones
    // get no preset.
    for (std::size_t i = 0; i < d.size(); ++i)
        if (d.reg(i).name == name) return i;
    return std::nullopt;
}

}  // namespace

// Changes values, generators, clock roles and the clock offset, but neither the bank words nor
// base_values. The words therefore have to be encoded after this call, or polls would still read
// the earlier values.
void apply_device_kind(SimDevice& d) {
    for (const Kind& kind : kinds) {
        // The title must match exactly, including case.
        if (d.map->title != kind.title) continue;
        for (const Entry& e : kind.entries) {
            const auto i = find(d, e.name);
            // A map that has the title but lacks this register still gets the rest of the preset.
            if (!i) continue;
            d.values[*i] = e.initial;
            d.generators[*i] = Generator{e.kind, e.period, e.parameter};
            // Works only because the roles were assigned before; a later assignment would bring
            // the role back.
            if (e.no_clock) d.clock_roles[*i].reset();
        }
        // These only start switched on: their generators are left alone.
        for (std::string_view name : kind.on)
            if (const auto i = find(d, name)) d.values[*i] = 1.0;
        // Minutes to seconds: -7 becomes -420, a device clock seven minutes behind local time.
        d.clock_offset = ClockOffset{kind.clock_offset_minutes * 60, 0};
        return;
    }
}

}  // namespace mb_engine::sim::device
