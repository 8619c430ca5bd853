// One simulated Modbus device: the word banks that requests read and write, the engineering value
// and generator of every register, and the device clock some registers follow. Built once from a
// register map when a bench simulator starts. Every operation runs with the simulator's mutex held
// (sim.hpp); none blocks or does I/O.
#pragma once

#include <mb_engine/sim/settings.hpp>

#include <mb_core/map.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mb_engine::sim::device {

// The random source of the Noise generator and of the fault decisions: xorshift64* (Marsaglia's
// xorshift with shifts 12, 25, 27 and Vigna's multiplier).
struct XorShift {
    std::uint64_t state = 0;

    // One xorshift step without the multiplier; the new state.
    std::uint64_t step() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state;
    }
    std::uint64_t draw() { return step() * 0x2545F4914F6CDD1DULL; }
    // A number in [0, 1) from the top 53 bits of a draw.
    double uniform() { return static_cast<double>(draw() >> 11) * 0x1.0p-53; }
};

// The start seed of a simulator: wall-clock nanoseconds since the Unix epoch, or 0x9E3779B97F4A7C15
// when the clock reads zero or earlier.
std::uint64_t start_seed();

// The two sources a seed gives: the generator state is the first draw on the seed, the fault state
// the second.
struct Seeds {
    std::uint64_t generator = 0;
    std::uint64_t fault = 0;
};
Seeds split_seed(std::uint64_t seed);

// A local civil date and time: days since 1970-01-01, seconds of the day, nanoseconds.
struct LocalTime {
    std::int64_t days = 0;
    std::uint32_t seconds = 0;
    std::uint32_t nanos = 0;
    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The local wall-clock time now.
LocalTime local_now();
LocalTime local_time(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second = 0);

// Device clock minus local time.
struct ClockOffset {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;
    friend bool operator==(const ClockOffset&, const ClockOffset&) = default;
};

// Which component of the device clock a register shows.
enum class ClockRole : std::uint8_t { MinuteOfDay = 0, Day = 1, Month = 2, Year = 3, Hour = 4, Minute = 5 };

// The words of one table. Address a is inside when start <= a < start + words.size().
struct Bank {
    static constexpr std::uint32_t no_owner = 0xFFFFFFFF;

    std::uint64_t start = 0;
    std::vector<std::uint16_t> words;   // a coil or discrete input is one word holding 0 or 1
    std::vector<std::uint32_t> owners;  // the register covering each address, or no_owner

    bool contains(std::uint64_t address, std::uint64_t count) const {
        return !words.empty() && address >= start && address + count <= start + words.size();
    }
};

// The Modbus exception code of a refused operation; 0 is success.
using Refusal = std::uint8_t;

struct SimDevice {
    std::vector<double> values;
    std::vector<Generator> generators;
    std::vector<double> base_values;  // the centre of Noise and Sine
    std::vector<bool> held;           // showing the start sentinel; the generators leave it alone
    std::vector<std::optional<ClockRole>> clock_roles;
    Bank banks[4];  // in RegisterKind order: coils, discrete inputs, input registers, holding registers
    // The scratch of the write in progress, kept so that a write allocates nothing once they grew.
    std::vector<std::pair<std::uint32_t, double>> pending;
    std::vector<std::pair<ClockRole, double>> clock_parts;
    Faults faults;
    std::shared_ptr<const mb_core::Map> map;
    ClockOffset clock_offset;
    std::uint64_t ticks = 0;
    XorShift random;
    LocalTime now;
    std::uint8_t unit = 0;

    // Builds the device for `map`: banks, start values (with the device-kind preset of the map's
    // title), clock roles, words. `seed` is the generator state (Seeds::generator).
    static SimDevice build(std::shared_ptr<const mb_core::Map> map, std::uint8_t unit, std::uint64_t seed,
                           LocalTime now);

    std::size_t size() const { return values.size(); }
    const mb_core::Register& reg(std::size_t index) const { return map->registers[index]; }
    Bank& bank(mb_core::RegisterKind kind) { return banks[static_cast<int>(kind)]; }
    const Bank& bank(mb_core::RegisterKind kind) const { return banks[static_cast<int>(kind)]; }

    // Writes the register's value into its bank words; false (words unchanged) when it does not encode.
    bool encode_register(std::size_t index);
    // The page's value edit; true when applied.
    bool set_value(std::uint64_t index, double value);
    // The page's generator edit; true when applied.
    bool set_generator(std::uint64_t index, Generator generator);
    // Sets the clock registers from now + offset; true when one changed.
    bool refresh_clock();
    // One generator step of every free numeric register (counts the tick); true when one changed.
    bool step_generators();
    // A whole tick at local time `now`: clock, generators, clock again; true when something changed.
    bool tick(LocalTime now);

    // The register's words: its bank from its address for its width, cut at the end of the bank.
    std::span<const std::uint16_t> words_of(std::size_t index) const;
    // The register takes part in generators: an input or holding register of a numeric type.
    bool numeric(std::size_t index) const;

    // The device clock: now + offset, or now when that leaves the calendar's range.
    LocalTime device_clock() const;

    // Request operations. Each appends the reply PDU of a success to `out` (reads) or leaves it
    // alone (writes: the caller echoes), and returns 0 or the exception code.
    Refusal read_bits(mb_core::RegisterKind kind, std::uint8_t fc, std::uint16_t address, std::uint16_t quantity,
                      std::vector<std::uint8_t>& out) const;
    Refusal read_registers(mb_core::RegisterKind kind, std::uint8_t fc, std::uint16_t address, std::uint16_t quantity,
                           std::vector<std::uint8_t>& out) const;
    Refusal write_coils(std::uint16_t address, const std::vector<bool>& states);
    Refusal write_coil(std::uint16_t address, bool on);
    // All or nothing: any refusal leaves the device as it was.
    Refusal write_registers(std::uint16_t address, std::span<const std::uint16_t> words);
};

// The device-kind preset of a map title (the six example devices): start values, generators and
// clock offset. Called by `build` after the clock roles were set; other titles change nothing.
void apply_device_kind(SimDevice& device);

// The register takes part in generators: an input or holding register of a numeric type (not
// bool, bits, enum, time of day or ascii).
bool numeric_register(const mb_core::Register& reg);

}  // namespace mb_engine::sim::device
