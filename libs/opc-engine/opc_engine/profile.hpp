// The engine's form of a saved OPC UA connection, as Connect and TestConnect carry it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace opc_engine {

// In this order; the number is the index the views and saved connections use.
enum class SecurityPolicy : std::uint8_t {
    None,
    Basic256Sha256,
    Basic128Rsa15,
    Basic256,
    Aes128Sha256RsaOaep,
    Aes256Sha256RsaPss,
};

enum class SecurityMode : std::uint8_t { None, Sign, SignAndEncrypt };

struct UserIdentity {
    struct Anonymous {};
    struct UserName {
        std::string user;
        std::string password;
    };
    struct Certificate {
        std::string cert_path;
        std::string key_path;
        std::string passphrase;
    };
    std::variant<Anonymous, UserName, Certificate> value;
};

struct AdvancedSettings {
    std::uint32_t session_timeout_ms = 60'000;
    std::uint32_t request_timeout_ms = 60'000;
    std::uint32_t publishing_ms = 1'000;
    std::uint32_t keep_alive_count = 10;  // publishing intervals
    std::uint32_t lifetime_count = 100;   // publishing intervals
    std::vector<std::string> locale_ids;
    std::uint32_t max_message_size = 16'777'216;
    std::uint32_t channel_lifetime_ms = 60'000;
    std::uint32_t reconnect_initial_ms = 1'000;
    std::uint32_t reconnect_max_ms = 30'000;
};

struct ConnectionProfile {
    std::string name;
    std::string endpoint_url;
    SecurityPolicy policy = SecurityPolicy::None;
    SecurityMode mode = SecurityMode::None;
    UserIdentity identity;
    bool keep_typed_host = false;
    AdvancedSettings advanced;
};

}  // namespace opc_engine
