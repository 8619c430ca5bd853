// The bench simulator's start: the configuration moved into it, and the read-only context of one
// start that the server start and the supervisor share.
#pragma once

#include <opc_engine/sim/access.hpp>
#include <opc_engine/sim/alarms.hpp>
#include <opc_engine/sim/control.hpp>
#include <opc_engine/sim/fault_state.hpp>
#include <opc_engine/sim/server_hooks.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <asio/ip/address.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace opc_engine::sim {

struct SimConfig {
    std::string host = "127.0.0.1";                 // the front listener's host or IP literal ([::1] allowed)
    std::optional<std::filesystem::path> pki_dir;   // none: a fresh owner-only temporary folder
    std::optional<std::string> advertised_host;     // named in the endpoints instead of the URL host
    std::optional<std::filesystem::path> user_cert; // a user certificate (".der", ".pem") offered as "certuser"
    std::uint32_t server_limit = 1000;
    std::uint16_t port = 4841;                      // 0: any free port
    // When `port` is taken by another program (or not the user's to bind), any free port instead.
    bool any_port_when_taken = false;
    FaultSet faults;                                // switched on at start
    bool trust_clients = true;                      // unless RejectClientCertificates is on
    // The user-name login on the None endpoint too; its password still travels encrypted for the
    // server's certificate (as Basic256Sha256 encrypts), never in clear.
    bool password_policy_none = false;
    bool on_demand = true;                          // the server starts with the first client
    std::uint8_t tank_alarm = 2;                    // the tank alarm's mode: 0 inactive, 1 active, 2 by level
    EndpointSet endpoints = EndpointSet::All;
    BenchAccess access;
    SimClock clock;  // of the plant's values and timestamps
};

// One start's context, shared read-only.
struct SimShared {
    SimConfig config;
    std::string url_host;
    std::string url;
    std::filesystem::path pki_dir;  // the one in use
    std::shared_ptr<ServerLink> server_link;
    std::shared_ptr<alarms::SimAlarms> alarms;
    FaultSet faults;
    std::uint16_t port = 0;
    asio::ip::address address;
    // What every server of this start is built from: the login made for the start, the clocks.
    std::shared_ptr<const SimSetup> setup;
    ServerHooks hooks;
};

}  // namespace opc_engine::sim
