// The bench OPC UA server's configuration: its identity and build information, the endpoints
// at "/halvex" and their security, the logins it accepts, its certificate (its own, or the
// expired one of the fault), the limits of subscriptions and monitored items, and the node
// managers of the water plant and its alarms. Four fault tunings change it.
#pragma once

#include <opc_engine/sim/access.hpp>
#include <opc_engine/sim/alarms.hpp>
#include <opc_engine/sim/fault_state.hpp>
#include <opc_engine/sim/plant_nodes.hpp>

#include <ua/server/server.hpp>
#include <ua/server/service_set.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace opc_engine::sim {

enum class SimEndpoints : std::uint8_t { All = 0, NoneOnly = 1, EncryptedOnly = 2 };
using EndpointSet = SimEndpoints;

// "none" and "encrypted" exactly; anything else (an unset variable included) offers all three.
SimEndpoints endpoints_from_text(const char* text);

// The bench's user-name login: made fresh for every run, kept in memory only. The user name is
// shown to the user; the password is a Secret, which never prints.
struct BenchLogin {
    std::string user_name;
    hvx_core::Secret password;
};
BenchLogin generate_login();

struct SimSetup {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string endpoint_address;  // "opc.tcp://" host ":" port "/halvex"
    std::filesystem::path pki_dir;
    std::shared_ptr<alarms::SimAlarms> alarm_state;
    std::uint32_t monitored_items_per_call = 1000;
    bool trust_clients = true;
    // The user-name login on the None endpoint too, its password encrypted for the server's key.
    bool password_policy_none = false;
    // A certificate (".der" or ".pem") accepted as a user identity, offered as "certuser".
    std::optional<std::filesystem::path> user_cert;
    SimEndpoints endpoints = SimEndpoints::All;
    BenchAccess access;
    BenchLogin login;
    SimClock clock;
};

struct Tuning {
    bool revise_sampling = false;
    bool short_token = false;
    bool expired_certificate = false;
    bool reject_clients = false;
    friend bool operator==(const Tuning&, const Tuning&) = default;
};

// The bench simulator's failure texts.
std::string start_error(std::string_view message);
std::string io_error(std::string_view doing, std::string_view error);

struct BuiltServer {
    std::shared_ptr<ua::server::ServiceSet> services;
    std::shared_ptr<ua::server::Server> server;  // run on the caller's listener, stopped by it
    std::shared_ptr<nodes::PlantNodes> plant;    // the plant namespace's manager
    std::shared_ptr<alarms::AlarmNodeManager> alarms;
};

// The endpoint address of a host and port: "opc.tcp://host:port/halvex", an IPv6 host in brackets.
std::string endpoint_address(std::string_view host, std::uint16_t port);

// Builds a server from the set-up and the tuning; nothing is left running on failure.
hvx_core::Result<BuiltServer> build_server(std::shared_ptr<const SimSetup> setup, const Tuning& tuning,
                                           std::shared_ptr<const FaultState> faults);

}  // namespace opc_engine::sim
