// The settings of a simulated device that the simulator page edits and engine commands carry:
// per-register value generators and the device's fault settings.
#pragma once

#include <cstdint>

namespace mb_engine::sim::device {

// The simulator page labels them "fixed", "ramp", "noise", "step", "sine".
enum class GeneratorKind : std::uint32_t { Fixed = 0, Ramp = 1, Noise = 2, Step = 3, Sine = 4 };

struct Generator {
    GeneratorKind kind = GeneratorKind::Fixed;
    std::uint32_t period = 0;  // ticks per cycle of Step and Sine; 0 switches those two off
    double parameter = 0.0;    // rate, amplitude or step size
    friend bool operator==(const Generator&, const Generator&) = default;
};

// All off when a simulator starts; the fault command replaces the whole record.
struct Faults {
    std::uint32_t delay_ms = 0;
    std::uint32_t silence_n = 0;  // every n-th request gets no reply
    std::uint8_t delay_pct = 0;
    std::uint8_t crc_pct = 0;
    bool exception03 = false;  // out-of-range writes answered with exception 3 instead of clamped
    bool delay_on = false;
    bool silence_on = false;
    bool crc_on = false;
    friend bool operator==(const Faults&, const Faults&) = default;
};

}  // namespace mb_engine::sim::device
