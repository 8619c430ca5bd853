// The write guard of the built-in bench simulator connection, chosen by OPC_UI_BENCH_GUARD each time
// it connects (saved connections carry their own safety flags instead).
#pragma once

#include <hvx_core/session_bus.hpp>

#include <cstdint>

namespace opc_ui::live {

enum class BenchGuard : std::uint8_t { None = 0, LivePlant = 1, ReadOnly = 2 };

// "live" or "live-plant": LivePlant; "readonly" or "read-only": ReadOnly; compared exactly. Unset,
// any other value or a value that is not UTF-8: None. Reads the environment on every call.
BenchGuard bench_guard(const hvx_core::EnvLookup& env = hvx_core::process_env);

}  // namespace opc_ui::live
