// The bench plant's signals: the table of the 26 live values of the simulated water-treatment
// plant, how each computes its value at a given time, and the DataValue it is served as. The
// values are pure functions of the time and the plant's state (pumps and backwashes): the noise
// comes from the node's id and the millisecond, so a time always gives the same value.
#pragma once

#include <opc_core/codec/text/status_codes.hpp>
#include <opc_core/value.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace opc_engine::sim {

// Milliseconds since the Unix epoch as an OPC UA DateTime (100 ns ticks since 1601), saturating.
std::int64_t datetime_ticks(std::int64_t unix_ms);
// The wall clock in milliseconds since the Unix epoch, saturating.
std::int64_t wall_now_ms();

// The two time sources of the plant: the wall clock for values and timestamps, the steady clock
// for the end of a backwash. Tests hand in clocks they move themselves.
struct SimClock {
    std::int64_t (*wall_ms)() = &wall_now_ms;
    std::int64_t (*steady_ms)() = nullptr;  // null: std::chrono::steady_clock
    std::int64_t steady_now() const;
};

// How a signal's number is produced; the index of the variant is the kind number.
namespace gen {
struct Sine { double offset, amplitude, period_s, noise; };
struct SineWhileRunning { std::uint32_t pump; double offset, amplitude, period_s, noise; };
struct PumpRunning { std::uint32_t pump; };
struct BackwashActive { std::uint32_t filter; };
struct HoursSinceStart { double base; };
struct Fixed { double value; };
struct Setpoint { double value; };
}  // namespace gen
using SignalGenerator = std::variant<gen::Sine, gen::SineWhileRunning, gen::PumpRunning, gen::BackwashActive,
                                     gen::HoursSinceStart, gen::Fixed, gen::Setpoint>;

// The plant's state, copied wherever values are computed.
struct PlantState {
    std::int64_t start_ms = 0;  // wall clock at which the model was built
    std::array<std::uint8_t, 2> running{1, 0};   // pumps P101 and P102; 1 = running
    std::array<std::uint8_t, 2> backwash{0, 0};  // filters F201 and F202; 1 = backwashing
};

enum class SignalType : std::uint8_t { Double = 0, Float = 1, Boolean = 2, UInt16 = 3, UInt32 = 4 };

struct EngineeringUnit {
    std::string display;
    std::string code;  // UNECE common code
    double low = 0;
    double high = 0;
};

struct EnumEntry {
    std::int64_t value = 0;
    std::string text;
};

struct Signal {
    std::optional<std::pair<double, double>> write_range;  // clamps client writes
    SignalGenerator generator;
    std::string path;  // equipment text, a dot, the name: the string id of the node
    opc_core::NodeId node_id;
    opc_core::NodeId parent;
    std::string name;
    std::string description;
    std::vector<EnumEntry> enum_entries;
    std::optional<EngineeringUnit> unit;
    double sampling_interval_ms = 0;
    std::int64_t source_lag_ms = 0;   // the source clock lies this far behind
    std::int64_t initial_age_ms = 0;  // age of the first value of a signal that is never pushed
    std::int64_t push_interval_ms = 0;  // 0: never pushed by the tick
    std::uint32_t status = opc_core::status_codes::Good;
    bool in_folder = false;  // below a folder (Organizes) rather than an equipment object
    bool historizing = false;
    bool writable = false;
    SignalType value_type = SignalType::Double;

    // The generator's number at `t` (ms since the Unix epoch).
    double value_at(std::int64_t t, const PlantState& state) const;
    // The number at `t` as the signal's type, its status, the source timestamp `t` less the lag
    // and the server timestamp `server_t`.
    opc_core::DataValue data_value(std::int64_t t, std::int64_t server_t, const PlantState& state) const;
};

// The built-in type of a signal's values; its number is also the id of its DataType node.
opc_core::BuiltinType builtin_type(SignalType type);

// The SplitMix64 output function: one-to-one on 64-bit numbers, well mixed.
std::uint64_t splitmix64(std::uint64_t x);

// `number` as a value of `type`: Float rounded, Boolean when not 0, the unsigned types clamped
// and truncated (NaN gives 0).
opc_core::Value typed_value(SignalType type, double number);

// The noise term of the sines: uniform in [0, 1), from the node id's text and the millisecond.
double noise_term(const opc_core::NodeId& node, std::int64_t t);

// Appends one signal with the defaults; the push interval follows from the generator.
Signal& add_signal(std::vector<Signal>& table, std::uint16_t ns, const std::string& equipment, bool in_folder,
                   const std::string& name, double interval_ms, SignalType type, SignalGenerator generator,
                   std::optional<EngineeringUnit> unit, std::string description);

// The plant's signal table with every node in namespace `ns`.
std::vector<Signal> build_signals(std::uint16_t ns);

}  // namespace opc_engine::sim
