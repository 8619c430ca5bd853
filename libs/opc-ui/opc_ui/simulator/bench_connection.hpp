// The built-in bench simulator connection ("uasim"): its engine profile and its write guard.
// Nothing of it is saved; it dials the URL the bench reported, anonymously without security, or,
// with the bench security switch on, encrypted with the bench's own user-name login. Its write
// guard is chosen by OPC_UI_BENCH_GUARD each time it connects (saved connections carry their own
// safety flags instead).
#pragma once

#include <opc_engine/profile.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <hvx_core/session_bus.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui::simulator {

inline constexpr std::string_view bench_connection_id = "uasim";
inline constexpr std::string_view bench_connection_name = "OPC UA simulator";

// `login` is used only with `encrypted`; without it the encrypted form has an empty login.
opc_engine::ConnectionProfile bench_connection(std::string url, bool encrypted, const opc_engine::sim::BenchLogin* login);

enum class BenchGuard : std::uint8_t { None = 0, LivePlant = 1, ReadOnly = 2 };

// "live" or "live-plant": LivePlant; "readonly" or "read-only": ReadOnly; compared exactly. Unset,
// any other value or a value that is not UTF-8: None. Reads the environment on every call.
BenchGuard bench_guard(const hvx_core::EnvLookup& env = hvx_core::process_env);

}  // namespace opc_ui::simulator
