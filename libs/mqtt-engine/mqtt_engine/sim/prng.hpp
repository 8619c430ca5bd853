// The simulated clients' random numbers: a 64-bit linear congruential generator, so that a fixed seed
// gives the same value curves on every run and on every machine.
#pragma once

#include <cstdint>

namespace mqtt_engine::sim {

class Prng {
public:
    explicit Prng(std::uint64_t seed) : state_(seed) {}

    // One step; the draw is a double in [0, 1) made of the state's top 53 bits.
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) * 0x1.0p-53;
    }

    std::uint64_t state() const { return state_; }

private:
    std::uint64_t state_;
};

// A simulated client's period: the base period times the time scale (never below 0.01), at least
// 20 ms, in whole milliseconds.
std::uint64_t scaled_period_ms(std::uint64_t base_ms, double time_scale);

}  // namespace mqtt_engine::sim
