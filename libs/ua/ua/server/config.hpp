// What a server announces about itself and how it limits its connections.
#pragma once

#include <ua/pki/certificate.hpp>
#include <ua/sec/policy.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>
#include <ua/wire/tap.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ua::server {

class ServiceSet;

// One security policy and mode the server offers; each is an endpoint.
struct EndpointSecurity {
    sec::PolicyId policy = sec::PolicyId::None;
    wire::MessageSecurityMode mode = wire::MessageSecurityMode::None;
};

struct ServerConfig {
    std::string application_name = "Halvex Server";
    std::string application_uri = "urn:halvex:server";
    std::string product_uri = "urn:halvex";
    // Endpoint URLs are "opc.tcp://" + host + ":" + the listening port + path, built per answer.
    std::string host = "localhost";
    std::string path;
    wire::TransportLimits limits;
    std::uint32_t max_token_lifetime_ms = 3'600'000;
    // A client must say Hello within `hello_timeout` of connecting, then open its secure channel
    // within `open_timeout`; a message it starts (or a chunk) must be complete within
    // `message_timeout`.
    std::chrono::milliseconds hello_timeout{10'000};
    std::chrono::milliseconds open_timeout{10'000};
    std::chrono::milliseconds message_timeout{60'000};
    // Connections served at once, fewer where the descriptor limit leaves less room; one more
    // takes the place of a connection without a channel, or is answered Bad_TcpServerTooBusy.
    std::size_t max_connections = 100;
    // The bytes of unfinished messages all connections may hold together; a chunk past it ends
    // its connection with Bad_TcpNotEnoughResources.
    std::size_t max_unfinished_bytes = std::size_t{64} << 20;
    std::vector<EndpointSecurity> security{{}};
    // The server's certificate and key; needed for every secured endpoint.
    std::shared_ptr<const pki::Identity> identity;
    // Unknown client certificates are accepted when set; otherwise only those in `trusted_clients_dir`.
    bool trust_clients = true;
    std::filesystem::path trusted_clients_dir;
    // Sessions and the services on them; without it only discovery is served.
    std::shared_ptr<ServiceSet> services;
    // Sees every chunk of every connection in plaintext (Direction::Sent: sent by the server).
    wire::ChunkTap tap;
};

}  // namespace ua::server
