// The built-in bench simulator connection ("uasim"): its engine profile and its write guard.
// Nothing of it is saved; it dials the URL the bench reported, anonymously without security, or,
// with the bench security switch on, encrypted with the bench's own user-name login. Its write
// guard is chosen by OPC_UI_BENCH_GUARD each time it connects (saved connections carry their own
// safety flags instead).
//
// What the environment says about the bench simulator and who this machine is: the bench port
// (OPC_UI_SIM_PORT), whether the plug-in's own bench connection is encrypted (OPC_UI_BENCH_SECURITY)
// and the application URN built from the machine's node name.
//
// The bench simulator's one start-up report, collected by the frame once it arrives: the bench's
// control goes to the engine, or its failure becomes the start-up error the banner shows.
#pragma once

#include <opc_ui/frame/connection_follow_up.hpp>
#include <opc_ui/live/live_link.hpp>

#include <hvx_core/session_bus.hpp>

#include <opc_engine/profile.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <cstdint>
#include <memory>
#include <optional>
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

inline constexpr const char* sim_port_env = "OPC_UI_SIM_PORT";
inline constexpr const char* bench_security_env = "OPC_UI_BENCH_SECURITY";
inline constexpr std::uint16_t default_bench_port = 4841;

// A decimal unsigned 16-bit number with an optional leading "+"; anything else (unset, empty, a
// lone sign, another character, a blank, an overflow, text that is not UTF-8) gives 4841. "0" asks
// the simulator for any free port.
std::uint16_t parse_bench_port(std::optional<std::string_view> value);
std::uint16_t bench_port(const hvx_core::EnvLookup& env = hvx_core::process_env);

// Exactly "encrypted" (case and blanks count) turns it on.
bool parse_bench_security(std::optional<std::string_view> value);
bool bench_security(const hvx_core::EnvLookup& env = hvx_core::process_env);

// The machine's node name as the operating system reports it; none when it cannot be read.
using NodeName = std::optional<std::string>;
NodeName read_node_name();

// "urn:<node name>:halvex", with "localhost" for a name that is empty, unreadable or not UTF-8.
std::string application_urn(const NodeName& node);
// The host name the own certificate is made with: the node name, or empty when it is unreadable or
// not UTF-8 (the certificate then names no host rather than a made-up one).
std::string certificate_host(const NodeName& node);

inline constexpr std::string_view bench_task_ended = "the simulator's start-up task ended";

// Runs while the bench is expected and its report not yet taken. Takes the report when it is there
// (a closed channel counts as the failure above): a failure sets the start-up error "The bench
// simulator did not start: <text>", a success keeps the control and the URL; a control present is
// then attached to the engine, and the bench's start context (its login among it) goes to `setup`.
// True when something changed (ui_revision is counted up then).
bool take_bench_start(live::LiveLink& live, std::shared_ptr<const opc_engine::sim::SimSetup>& setup,
                      const frame::SendCommand& send);


}  // namespace opc_ui::simulator
