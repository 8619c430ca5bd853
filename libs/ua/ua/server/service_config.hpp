// How the server runs its sessions and services: who may log in, the limits it enforces, and the
// facts it publishes about itself.
#pragma once

#include <ua/pki/certificate.hpp>
#include <ua/server/namespace_zero.hpp>
#include <ua/server/subscription_limits.hpp>
#include <ua/wire/services.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ua::server {

// A user-name login. `built_in` marks a credential that came with the program rather than from
// the user (a default in the settings): the server then refuses to listen beyond loopback.
struct UserAccount {
    std::string user_name;
    std::string password;
    bool built_in = false;
};

// The ids of the user token policies the endpoints offer, one per kind of login.
struct TokenPolicyIds {
    std::string anonymous = "anonymous";
    std::string user_name = "username";
    std::string certificate = "certificate";
};

struct ServiceConfig {
    bool allow_anonymous = true;
    std::vector<UserAccount> users;
    // Whether endpoints without security offer the user-name login. Its password then travels
    // encrypted for the server's certificate as Basic256Sha256 encrypts, never in clear.
    bool user_names_without_security = true;
    // User certificates accepted for X.509 logins.
    std::vector<pki::Certificate> user_certificates;
    TokenPolicyIds token_policy_ids;
    std::uint32_t max_sessions = 100;
    double min_session_timeout_ms = 10'000;
    double max_session_timeout_ms = 3'600'000;
    // Browse continuation points one session may hold at once.
    std::uint32_t max_browse_continuation_points = 10;
    // References in one Browse answer per node when the client asks for more, or for no limit.
    std::uint32_t max_references_per_node = 1000;
    OperationLimits limits;
    wire::BuildInfo build_info{std::string("urn:halvex"), std::string("Halvex"), std::string("Halvex Server"),
                               std::string("0.2.0"), std::string("0"), {}};
    double min_supported_sample_rate = 0;
    SubscriptionLimits subscriptions;
};

}  // namespace ua::server
