/*
 * Builds the example device maps as values, written as tables that read like a manual's register
 * list. Each builder starts from header for the map-wide fields, assigns the register list from a
 * braced table, and appends coils afterwards where the device has them. Reg is the chained builder
 * behind each row: its setters change one Register in place, and it converts to a Register when
 * the row enters the list. example_maps runs the six builders and pairs each result with its file
 * name. Nothing is shared between calls, so a caller may change the maps it gets.
 */
#include <mb_core/examples.hpp>

#include <map>

namespace mb_core::examples {
namespace {

constexpr const char* deg_c = "\u00B0C";

// A register spelled the way the tables of a device manual read: address, name, label, type,
// then whatever differs from the defaults.
class Reg {
public:
    // Sets only the four values a row must have. A setter that is not called leaves that member as
    // Register initialises it.
    Reg(std::uint16_t address, std::string name, std::string label, ValueType type) {
        r_.address = address;
        r_.name = std::move(name);
        r_.label = std::move(label);
        r_.type = type;
    }
    // Like the other setters, this assigns and then yields *this through the comma operator, so
    // calls chain on one object. In the tables that object is a temporary which ends with its full
    // expression, so do not keep the returned reference.
    Reg& kind(RegisterKind k) { return r_.kind = k, *this; }
    Reg& order(WordOrder o) { return r_.order = o, *this; }
    // mul and div write the same member, so a row uses one of them; a second call replaces the
    // first and does not combine with it.
    Reg& mul(double factor) { return r_.scale = Scale::mul(factor), *this; }
    Reg& div(double divisor) { return r_.scale = Scale::div(divisor), *this; }
    Reg& unit(std::string u) { return r_.unit = std::move(u), *this; }
    Reg& writable() { return r_.writable = true, *this; }
    // Giving limits also marks the register writable, so rows with limits need no writable() call.
    // Where the register is scaled, the values are in its unit, not raw: trip_delay starts at 0.1
    // s, which a U16 could not hold unscaled.
    Reg& limits(double min, double max) { return r_.writable = true, r_.min = min, r_.max = max, *this; }
    Reg& step(double s) { return r_.step = s, *this; }
    // A range kept apart from min and max, and it does not touch writable. The cold-room setpoint
    // has both: limits of -50 to 50 and an accepted range of -30 to 10.
    Reg& accepts(double low, double high) { return r_.accepts = std::pair{low, high}, *this; }
    Reg& bits(std::vector<std::string> names) { return r_.bits = std::move(names), *this; }
    Reg& labels(std::map<std::int64_t, std::string> l) { return r_.enum_labels = std::move(l), *this; }
    // Appends where the other setters replace, so several raw values can be given by repeated
    // calls. The value is the unscaled one, such as 32767 for temp_aux, whatever mul or div says.
    Reg& sentinel(std::int64_t raw) { return r_.sentinel.push_back(raw), *this; }
    Reg& invalid_when(std::uint16_t address, std::uint8_t bit) { return r_.invalid_when = BitRef{address, bit}, *this; }
    Reg& group(std::string g) { return r_.group = std::move(g), *this; }
    Reg& note(std::string n) { return r_.note = std::move(n), *this; }
    // Returns a copy, so the list does not depend on the temporary Reg. It has to stay implicit:
    // the braced tables are lists of Register and convert each row through it.
    operator Register() const { return r_; }  // NOLINT(google-explicit-constructor): tables list Regs

private:
    Register r_;
};

// Leaves the register list for the caller to fill. address_base is only stored: tables give
// addresses from 0 in maps of base 0 and base 1 alike, so do not shift the numbers when the base
// is 1.
Map header(std::string title, std::string category, std::uint8_t address_base, std::uint16_t max_per_read) {
    Map m;
    m.schema = 1;
    m.title = std::move(title);
    m.category = std::move(category);
    m.address_base = address_base;
    m.max_per_read = max_per_read;
    return m;
}

// Writable valve coils without labels, one per address from `first_address`, named valve_N.
void valve_coils(Map& m, std::uint16_t first_address, int first_number, int count) {
    // Address and number advance together: first_address 0, first_number 7 and count 12 give
    // valve_7 at 0 up to valve_18 at 11. A count of 0 adds nothing. The sum is an int, hence the
    // cast, and it has to stay within 65535.
    for (int i = 0; i < count; ++i)
        m.registers.push_back(Reg(static_cast<std::uint16_t>(first_address + i), "valve_" + std::to_string(first_number + i),
                                  "", ValueType::Bool)
                                  .kind(RegisterKind::Coil)
                                  .writable());
}

Map three_phase_meter() {
    Map m = header("Three-phase energy meter", "Three-phase energy meter", 0, 64);
    m.note = "Manual says \u201CLittle Endian\u201D; it means word order (low word first), so 32-bit values are CDAB.";
    const auto cdab = WordOrder::CDAB;
    // A 32-bit value fills two registers, so those addresses step by 2, while power_factor and
    // frequency take one each at 18 and 19. Only the 32-bit rows need a word order. With the low
    // word first, 230.1 V is raw 2301, held as 0x08FD at address 0 and 0x0000 at address 1.
    m.registers = {
        Reg(0, "voltage_l1", "Voltage L1-N", ValueType::U32).order(cdab).mul(0.1).unit("V"),
        Reg(2, "voltage_l2", "Voltage L2-N", ValueType::U32).order(cdab).mul(0.1).unit("V"),
        Reg(4, "voltage_l3", "Voltage L3-N", ValueType::U32).order(cdab).mul(0.1).unit("V"),
        Reg(6, "current_l1", "Current L1", ValueType::U32).order(cdab).mul(0.001).unit("A"),
        Reg(8, "current_l2", "Current L2", ValueType::U32).order(cdab).mul(0.001).unit("A"),
        Reg(10, "current_l3", "Current L3", ValueType::U32).order(cdab).mul(0.001).unit("A"),
        Reg(12, "active_power", "Active power", ValueType::I32).order(cdab).unit("W"),
        Reg(14, "reactive_power", "Reactive power", ValueType::I32).order(cdab).unit("VAr"),
        Reg(16, "apparent_power", "Apparent power", ValueType::U32).order(cdab).unit("VA"),
        Reg(18, "power_factor", "Power factor", ValueType::I16).mul(0.001),
        Reg(19, "frequency", "Frequency", ValueType::U16).div(100).unit("Hz"),
        Reg(20, "energy_import", "Energy imported", ValueType::U32).order(cdab).mul(0.01).unit("kWh"),
        Reg(22, "energy_export", "Energy exported", ValueType::U32).order(cdab).mul(0.01).unit("kWh"),
    };
    return m;
}

Map phase_monitor() {
    Map m = header("Phase and voltage monitor", "Phase and voltage monitor", 0, 64);
    // The trip delay's limits of 0.1 to 30 s are raw 1 to 300 at a factor of 0.1, and its step of
    // 0.1 s is one raw count.
    m.registers = {
        Reg(0, "v_l1", "Voltage L1", ValueType::U16).mul(0.1).unit("V"),
        Reg(1, "v_l2", "Voltage L2", ValueType::U16).mul(0.1).unit("V"),
        Reg(2, "v_l3", "Voltage L3", ValueType::U16).mul(0.1).unit("V"),
        Reg(3, "status", "Status bits", ValueType::Bits)
            .bits({"relay_on", "phase_loss", "sequence_error", "undervoltage", "overvoltage", "asymmetry"}),
        Reg(4, "asymmetry", "Asymmetry", ValueType::U16).mul(0.1).unit("%"),
        Reg(5, "trip_delay", "Trip delay", ValueType::U16).mul(0.1).unit("s").limits(0.1, 30).step(0.1),
    };
    return m;
}

Map eev_controller() {
    Map m = header("EEV controller", "Electronic expansion valve controller", 0, 64);
    // The setpoint becomes writable through its limits; 2 to 15 K is raw 20 to 150. The signed
    // type lets superheat and suction temperature go below zero.
    m.registers = {
        Reg(0, "superheat", "Superheat", ValueType::I16).mul(0.1).unit("K"),
        Reg(1, "suction_pressure", "Suction pressure", ValueType::I16).mul(0.01).unit("bar"),
        Reg(2, "suction_temp", "Suction temperature", ValueType::I16).mul(0.1).unit(deg_c),
        Reg(3, "valve_opening", "Valve opening", ValueType::U16).mul(0.1).unit("%"),
        Reg(4, "sh_setpoint", "Superheat setpoint", ValueType::I16).mul(0.1).unit("K").limits(2, 15),
    };
    return m;
}

Map valve_expansion() {
    Map m = header("Valve expansion module", "Valve expansion module", 1, 125);
    // Numbering starts at 7 because irrigation_map already names valve_1 to valve_6, so the names
    // stay distinct across the two maps.
    valve_coils(m, 0, 7, 12);
    return m;
}

}  // namespace

Map cold_room_map() {
    Map m = header("Cold-room controller", "Cold-room temperature controller", 0, 64);
    // Addresses 11 and 13 have no row because the 32-bit values at 10 and 12 each cover two
    // registers. invalid_when(5, 6) ties the room temperature to the status register at address 5,
    // where probe1_fail is entry 6 counting from 0; moving the status row or reordering its bit
    // names means changing that pair too.
    m.registers = {
        Reg(0, "temp_room", "Room temperature", ValueType::I16).mul(0.1).unit(deg_c).invalid_when(5, 6),
        Reg(1, "temp_evaporator", "Evaporator temperature", ValueType::I16).mul(0.1).unit(deg_c),
        Reg(2, "temp_aux", "Aux probe", ValueType::I16)
            .mul(0.1)
            .unit(deg_c)
            .sentinel(32767)
            .note("Probe not fitted; reads 32767"),
        Reg(3, "setpoint", "Setpoint", ValueType::I16).mul(0.1).unit(deg_c).limits(-50, 50).step(0.1).accepts(-30, 10),
        Reg(4, "differential", "Differential", ValueType::U16).mul(0.1).unit(deg_c).limits(0.1, 20).step(0.1),
        Reg(5, "status", "Status bits", ValueType::Bits)
            .bits({"compressor", "evaporator_fan", "defrost", "door_open", "alarm", "light", "probe1_fail",
                   "probe2_fail"}),
        Reg(6, "alarm_code", "Active alarm", ValueType::Enum)
            .labels({{0, "none"},
                     {1, "high temperature"},
                     {2, "low temperature"},
                     {3, "door open too long"},
                     {4, "probe 1 failure"}}),
        Reg(7, "defrost_interval", "Defrost interval", ValueType::U16).unit("h").limits(1, 24).step(1),
        Reg(8, "defrost_end_temp", "Defrost end temperature", ValueType::I16).mul(0.1).unit(deg_c).limits(-10, 30).step(0.1),
        Reg(9, "defrost_max_time", "Defrost max time", ValueType::U16).unit("min").limits(5, 90).step(1),
        Reg(10, "compressor_hours", "Compressor run hours", ValueType::U32).unit("h"),
        Reg(12, "energy_total", "Energy (total)", ValueType::F32).unit("kWh"),
        Reg(14, "time_of_day", "Controller time", ValueType::TimeOfDay).unit("min").note("Minutes since midnight, step of 10"),
        Reg(15, "clock_day", "Clock: day", ValueType::U16).limits(1, 31).group("clock"),
        Reg(16, "clock_month", "Clock: month", ValueType::U16).limits(1, 12).group("clock"),
        Reg(17, "clock_year", "Clock: year % 100", ValueType::U16).limits(0, 99).group("clock"),
        Reg(18, "clock_hour", "Clock: hour", ValueType::U16).limits(0, 23).group("clock"),
        Reg(19, "clock_minute", "Clock: minute", ValueType::U16).limits(0, 59).group("clock"),
    };
    return m;
}

Map irrigation_map() {
    Map m = header("Irrigation PLC", "Irrigation and fertigation PLC", 1, 125);
    // This assignment replaces the whole list, so the coils have to be appended after it.
    m.registers = {
        Reg(0, "program", "Active program", ValueType::Enum)
            .labels({{0, "idle"}, {1, "sector A"}, {2, "sector B"}, {3, "fertigation"}, {4, "flush"}}),
        Reg(1, "flow", "Flow", ValueType::U16).mul(0.1).unit("L/min"),
        Reg(2, "ec", "Conductivity", ValueType::U16).unit("\u00B5S/cm"),
        Reg(3, "ph", "pH", ValueType::U16).div(100).unit("pH"),
        Reg(4, "tank_level", "Tank level", ValueType::U16).mul(0.1).unit("%"),
        Reg(5, "line_pressure", "Line pressure", ValueType::I16).mul(0.01).unit("bar"),
        Reg(6, "next_start", "Next start", ValueType::TimeOfDay).unit("min"),
    };
    // Valves take coils 0 to 5 and the two pushes below take 6 and 7. Coils and holding registers
    // reuse the same numbers, as with pump_main and next_start at 6; the kind is what tells them
    // apart.
    valve_coils(m, 0, 1, 6);
    m.registers.push_back(Reg(6, "pump_main", "", ValueType::Bool).kind(RegisterKind::Coil).writable());
    m.registers.push_back(Reg(7, "doser_acid", "", ValueType::Bool).kind(RegisterKind::Coil).writable());
    return m;
}

std::vector<std::pair<std::string, Map>> example_maps() {
    // File names are paired with maps by hand here, so a new example needs its own line as well as
    // a builder.
    std::vector<std::pair<std::string, Map>> maps;
    maps.emplace_back("cold-room-controller.mbmap.json", cold_room_map());
    maps.emplace_back("three-phase-meter.mbmap.json", three_phase_meter());
    maps.emplace_back("phase-monitor.mbmap.json", phase_monitor());
    maps.emplace_back("eev-controller.mbmap.json", eev_controller());
    maps.emplace_back("irrigation-plc.mbmap.json", irrigation_map());
    maps.emplace_back("valve-expansion.mbmap.json", valve_expansion());
    return maps;
}

}  // namespace mb_core::examples
