// What a server announces about itself and how it limits its connections.
#pragma once

#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ua::server {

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
};

}  // namespace ua::server
