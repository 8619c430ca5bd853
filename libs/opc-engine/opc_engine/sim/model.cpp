/*
 * Builds the plant's table of signals and computes what each one reads at a given time.
 * build_signals describes the plant through add_signal, which derives the node ids and the push
 * interval from its arguments. For a reading, data_value takes a double from value_at, has
 * typed_value turn it into the signal's type, and adds status and timestamps. The numbers depend
 * on the time, the signal and the PlantState passed in; nothing is kept between calls, so readings
 * may be computed in any order.
 */
#include <opc_engine/sim/model.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>
#include <opc_core/nodeid/text.hpp>
#include <ua/wire/error.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace opc_engine::sim {

namespace {

constexpr std::int64_t max_i64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min_i64 = std::numeric_limits<std::int64_t>::min();
constexpr double two_pi = 6.283185307179586;

// 64-bit FNV-1a. The loop variable is unsigned because a signed char above 0x7F would be
// sign-extended and change the hash.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// noise is the full width of the scatter, since the term is centred by taking off 0.5. With offset
// 0.84, amplitude 0.05, period 60 s and noise 0.01, t = 15000 is a quarter period and gives 0.89,
// give or take 0.005.
double sine(double offset, double amplitude, double period_s, double noise, const opc_core::NodeId& node,
            std::int64_t t) {
    const double seconds = static_cast<double>(t) / 1000.0;
    return offset + amplitude * std::sin(seconds / period_s * two_pi) + noise * (noise_term(node, t) - 0.5);
}

// An index outside the array reads as 0, and so does a flag with a number other than 1.
double flag(const std::array<std::uint8_t, 2>& flags, std::uint32_t index) {
    return index < flags.size() && flags[index] == 1 ? 1.0 : 0.0;
}

// Clamped to 0..max and truncated toward zero; NaN gives 0.
template <class Unsigned>
Unsigned clamp_unsigned(double d) {
    // NaN would pass through clamp, and converting it to an integer is undefined. For 16 bits,
    // 70000 gives 65535, -3 gives 0 and 12.9 gives 12.
    if (std::isnan(d)) return 0;
    const double max = static_cast<double>(std::numeric_limits<Unsigned>::max());
    return static_cast<Unsigned>(std::trunc(std::clamp(d, 0.0, max)));
}

std::int64_t saturating_interval(double ms) {
    if (std::isnan(ms)) return 0;
    // The limits lie just inside the 64-bit range (about 9.223e18), because converting a double
    // beyond that range is undefined.
    if (ms >= 9.2e18) return max_i64;
    if (ms <= -9.2e18) return min_i64;
    return static_cast<std::int64_t>(ms);
}

}  // namespace

// Each step can be undone (an addition, a xor with the number's own shift, a product with an odd
// constant), which is why two inputs never share an output. The unsigned wraparound is intended.
std::uint64_t splitmix64(std::uint64_t x) {
    std::uint64_t z = x + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

opc_core::BuiltinType builtin_type(SignalType type) {
    switch (type) {
    case SignalType::Double: return opc_core::BuiltinType::Double;
    case SignalType::Float: return opc_core::BuiltinType::Float;
    case SignalType::Boolean: return opc_core::BuiltinType::Boolean;
    case SignalType::UInt16: return opc_core::BuiltinType::UInt16;
    case SignalType::UInt32: return opc_core::BuiltinType::UInt32;
    }
    // A number outside the enumerators counts as Double, here and in typed_value.
    return opc_core::BuiltinType::Double;
}

std::int64_t datetime_ticks(std::int64_t unix_ms) { return opc_core::codec::text::ticks_of_unix_ms(unix_ms); }

std::int64_t wall_now_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// The epoch of a steady clock is arbitrary, so only the difference of two results has a meaning;
// do not mix them with wall times.
std::int64_t SimClock::steady_now() const {
    if (steady_ms) return steady_ms();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

double noise_term(const opc_core::NodeId& node, std::int64_t t) {
    // The id's text enters the seed so that two signals with the same sine differ in their noise
    // at the same millisecond.
    const std::uint64_t seed = fnv1a(opc_core::nodeid::text::node_id_text(node)) * 0xA24BAED4963EE407ull;
    const std::uint64_t z = splitmix64(seed ^ static_cast<std::uint64_t>(t));
    // The shift leaves 53 bits, as many as a double holds exactly, so the largest result is 1 -
    // 2^-53 and never 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double Signal::value_at(std::int64_t t, const PlantState& state) const {
    return std::visit(
        [&](const auto& g) -> double {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, gen::Sine>) {
                return sine(g.offset, g.amplitude, g.period_s, g.noise, node_id, t);
            } else if constexpr (std::is_same_v<G, gen::SineWhileRunning>) {
                // A stopped pump reads exactly 0, without offset or noise.
                if (flag(state.running, g.pump) != 1.0) return 0.0;
                return sine(g.offset, g.amplitude, g.period_s, g.noise, node_id, t);
            } else if constexpr (std::is_same_v<G, gen::PumpRunning>) {
                return flag(state.running, g.pump);
            } else if constexpr (std::is_same_v<G, gen::BackwashActive>) {
                return flag(state.backwash, g.filter);
            } else if constexpr (std::is_same_v<G, gen::HoursSinceStart>) {
                // Saturating: a clock far before the start counts as the start.
                const std::int64_t since = t > state.start_ms ? t - state.start_ms : 0;
                // The integer division drops the started hour: 2.5 hours after the start, base
                // 18342 gives 18344.
                return std::floor(static_cast<double>(since / 3'600'000)) + g.base;
            } else {
                // Fixed and Setpoint end here. A new generator without a member named value would
                // not compile until it gets a branch of its own.
                return g.value;
            }
        },
        generator);
}

opc_core::Value typed_value(SignalType type, double d) {
    using opc_core::Variant;
    switch (type) {
    case SignalType::Double: return Variant(d);
    case SignalType::Float: return Variant(static_cast<float>(d));
    case SignalType::Boolean: return Variant(d != 0.0);
    case SignalType::UInt16: return Variant(clamp_unsigned<std::uint16_t>(d));
    case SignalType::UInt32: return Variant(clamp_unsigned<std::uint32_t>(d));
    }
    return Variant(d);
}

// The value is computed for t itself; the lag moves only the source timestamp. A signal with a bad
// status still carries its number.
opc_core::DataValue Signal::data_value(std::int64_t t, std::int64_t server_t, const PlantState& state) const {
    opc_core::DataValue out;
    out.value = typed_value(value_type, value_at(t, state));
    out.status = status;
    std::int64_t source = 0;
    // On overflow the built-in leaves a wrapped number in source, so it is replaced by the end of
    // the range the subtraction was heading for: the minimum for a positive lag, else the maximum.
    if (__builtin_sub_overflow(t, source_lag_ms, &source)) source = source_lag_ms > 0 ? min_i64 : max_i64;
    out.source_timestamp = datetime_ticks(source);
    out.server_timestamp = datetime_ticks(server_t);
    return out;
}

// The returned reference points into the table and is valid only until an append makes the vector
// reallocate. Equipment "Intake.P101" and name "Speed" give the node id "Intake.P101.Speed" under
// the parent "Intake.P101".
Signal& add_signal(std::vector<Signal>& table, std::uint16_t ns, const std::string& equipment, bool in_folder,
                   const std::string& name, double interval_ms, SignalType type, SignalGenerator generator,
                   std::optional<EngineeringUnit> unit, std::string description) {
    Signal s;
    s.generator = std::move(generator);
    s.path = equipment + "." + name;
    s.node_id = opc_core::NodeId{ns, s.path};
    s.parent = opc_core::NodeId{ns, equipment};
    s.name = name;
    s.description = std::move(description);
    s.unit = std::move(unit);
    s.sampling_interval_ms = interval_ms;
    s.in_folder = in_folder;
    s.value_type = type;
    // Sines are pushed at their sampling interval but at most every 50 ms, so an interval of 0 or
    // NaN also gives 50. Run hours go out each second, and the other kinds keep 0. The test reads
    // s.generator because the argument has been moved from.
    if (std::holds_alternative<gen::Sine>(s.generator) || std::holds_alternative<gen::SineWhileRunning>(s.generator))
        s.push_interval_ms = std::max<std::int64_t>(saturating_interval(interval_ms), 50);
    else if (std::holds_alternative<gen::HoursSinceStart>(s.generator))
        s.push_interval_ms = 1000;
    table.push_back(std::move(s));
    return table.back();
}

std::vector<Signal> build_signals(std::uint16_t ns) {
    using T = SignalType;
    const EngineeringUnit rpm{"r/min", "RPM", 0, 1800}, amp{"A", "AMP", 0, 40}, kpa{"kPa", "KPA", 0, 120},
        ntu{"NTU", "NTU", 0, 5}, mgl{"mg/L", "M1", 0, 5}, pct{"%", "P1", 0, 100}, metre{"m", "MTR", 0, 8},
        m3{"m³", "MTQ", 0, 2400}, m3h{"m³/h", "MQH", 0, 900}, bar{"bar", "BAR", 0, 10};
    const std::vector<EnumEntry> fault_codes{{0, "none"}, {12, "overcurrent"}, {31, "dry run"}};
    // In milliseconds: 1 min 14 s, 3 hours, and 6 min 12 s.
    constexpr std::int64_t pump_lag = 74'000, pump_state_age = 10'800'000, station_age = 372'000;

    std::vector<Signal> t;
    // Room for the whole table: 10 pump, 8 filter, 3 dosing, 2 storage and 3 station signals. The
    // references below rely on it, as flow is still used after pressure is appended. Raise the
    // number when adding signals.
    t.reserve(26);
    // The loop number is also the index into PlantState::running, so 0 must stay P101; the filter
    // loop relies on PlantState::backwash in the same way.
    for (std::uint32_t pump = 0; pump < 2; ++pump) {
        const std::string eq = pump == 0 ? "Intake.P101" : "Intake.P102";
        auto& speed = add_signal(t, ns, eq, false, "Speed", 100, T::Double,
                                 gen::SineWhileRunning{pump, 1462, 18, 23, 3}, rpm, "Shaft speed from the drive.");
        speed.historizing = pump == 0;
        auto& setpoint = add_signal(t, ns, eq, false, "SpeedSetpoint", 0, T::Double,
                                    gen::Setpoint{pump == 0 ? 1460.0 : 0.0}, rpm, "Speed setpoint sent to the drive.");
        setpoint.writable = true;
        add_signal(t, ns, eq, false, "MotorCurrent", 50, T::Float, gen::SineWhileRunning{pump, 21.4, 0.9, 7, 0.6}, amp,
                   "");
        auto& running = add_signal(t, ns, eq, false, "Running", 100, T::Boolean, gen::PumpRunning{pump}, {}, "");
        running.initial_age_ms = pump_state_age;
        auto& fault = add_signal(t, ns, eq, false, "FaultCode", 100, T::UInt16, gen::Fixed{0}, {},
                                 "0 none, 12 overcurrent, 31 dry run");
        fault.enum_entries = fault_codes;
        // Covers exactly the five signals just added for this pump; a sixth one needs the 5
        // changed too.
        for (std::size_t i = t.size() - 5; i < t.size(); ++i) t[i].source_lag_ms = pump_lag;
    }
    for (std::uint32_t filter = 0; filter < 2; ++filter) {
        const std::string eq = filter == 0 ? "Filtration.F201" : "Filtration.F202";
        add_signal(t, ns, eq, false, "DifferentialPressure", 100, T::Double,
                   gen::Sine{filter == 0 ? 38.2 : 44.6, 0.7, 40, 0.3}, kpa, "");
        if (filter == 0) {
            add_signal(t, ns, eq, false, "Turbidity", 100, T::Double, gen::Sine{0.12, 0.02, 30, 0.01}, ntu, "");
        } else {
            // The turbidity meter of F202 has failed.
            auto& failed = add_signal(t, ns, eq, false, "Turbidity", 100, T::Double, gen::Fixed{0}, ntu, "");
            failed.status = ua::status::Bad_SensorFailure;
        }
        add_signal(t, ns, eq, false, "BackwashActive", 100, T::Boolean, gen::BackwashActive{filter}, {}, "");
        add_signal(t, ns, eq, false, "RunHours", 1000, T::UInt32,
                   gen::HoursSinceStart{filter == 0 ? 18342.0 : 17990.0}, {}, "");
    }
    add_signal(t, ns, "Dosing", true, "ChlorineResidual", 100, T::Double, gen::Sine{0.84, 0.05, 60, 0.01}, mgl,
               "Free chlorine after the contact tank.");
    auto& dosing = add_signal(t, ns, "Dosing", true, "DosingSetpoint", 0, T::Double, gen::Setpoint{1.2}, mgl,
                              "Chlorine dosing setpoint. The controller limits it to 0.2-2.0 mg/L.");
    dosing.writable = true;
    // The description states the same limits, so change both together. The unit's range of 0 to 5
    // is wider and does not limit writes.
    dosing.write_range = std::pair{0.2, 2.0};
    add_signal(t, ns, "Dosing", true, "PumpStroke", 100, T::Double, gen::Sine{42, 3, 25, 0.5}, pct, "");
    auto& level = add_signal(t, ns, "Storage.T301", false, "Level", 100, T::Double, gen::Sine{7.05, 0.17, 900, 0.004},
                             metre, "Treated water level, radar.");
    level.historizing = true;
    // Offset and amplitude are 300 times those of Level and the period is the same, so the two
    // move in step: 7.05 m goes with 2115 m³.
    add_signal(t, ns, "Storage.T301", false, "Volume", 100, T::Double, gen::Sine{2115, 51, 900, 1}, m3, "");
    // The outlet station is unreachable: its last usable values are 6 min 12 s old.
    auto& flow = add_signal(t, ns, "Devices.RTU7", false, "OutletFlow", 100, T::Double, gen::Fixed{412.6}, m3h,
                            "Read through the radio gateway.");
    auto& pressure =
        add_signal(t, ns, "Devices.RTU7", false, "OutletPressure", 100, T::Double, gen::Fixed{3.42}, bar, "");
    // The initial age counts only for signals that are never pushed, which holds here because
    // Fixed leaves the push interval at 0.
    for (Signal* s : {&flow, &pressure}) {
        s->status = ua::status::Uncertain_LastUsableValue;
        s->initial_age_ms = station_age;
    }
    add_signal(t, ns, "Devices.RTU7", false, "Online", 1000, T::Boolean, gen::Fixed{0}, {}, "");
    return t;
}

}  // namespace opc_engine::sim
