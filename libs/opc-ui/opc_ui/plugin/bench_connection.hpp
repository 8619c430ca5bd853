// The engine's profile of the built-in bench simulator connection ("uasim"): nothing of it is
// saved; it dials the URL the bench reported, anonymously without security, or, with the bench
// security switch on, encrypted with the bench's own user-name login.
#pragma once

#include <opc_engine/profile.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <string>
#include <string_view>

namespace opc_ui::plugin {

inline constexpr std::string_view bench_connection_id = "uasim";
inline constexpr std::string_view bench_connection_name = "OPC UA simulator";

// `login` is used only with `encrypted`; without it the encrypted form has an empty login.
opc_engine::ConnectionProfile bench_connection(std::string url, bool encrypted, const opc_engine::sim::BenchLogin* login);

}  // namespace opc_ui::plugin
