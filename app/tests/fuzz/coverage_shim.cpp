// Edge feedback for libFuzzer from g++: g++ can instrument every basic block with a call to
// __sanitizer_cov_trace_pc (-fsanitize-coverage=trace-pc), which libFuzzer no longer counts
// itself. Each call bumps one of 64 Ki counters chosen by the caller's address, and the counters
// are handed to libFuzzer as an inline 8-bit counter region. This file itself is built without
// the instrumentation.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

namespace {
alignas(64) std::uint8_t counters[1 << 16];
}

extern "C" void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    ++counters[(pc ^ (pc >> 16)) & (sizeof counters - 1)];
}

__attribute__((constructor)) static void register_counters() {
    __sanitizer_cov_8bit_counters_init(counters, counters + sizeof counters);
}

// g++ also reports floating-point comparisons, which libFuzzer has no use for.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
