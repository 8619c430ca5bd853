// What a server announces about itself and how it limits its connections.
#pragma once

#include <ua/pki/certificate.hpp>
#include <ua/sec/policy.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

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
    std::chrono::milliseconds hello_timeout{10'000};
    std::vector<EndpointSecurity> security{{}};
    // The server's certificate and key; needed for every secured endpoint.
    std::shared_ptr<const pki::Identity> identity;
    // Unknown client certificates are accepted when set; otherwise only those in `trusted_clients_dir`.
    bool trust_clients = true;
    std::filesystem::path trusted_clients_dir;
    // Sessions and the services on them; without it only discovery is served.
    std::shared_ptr<ServiceSet> services;
};

}  // namespace ua::server
