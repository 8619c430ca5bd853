// opc.tcp endpoint URLs: "opc.tcp://host[:port][/path]", IPv6 hosts in brackets, port 4840 by
// default (OPC 10000-6 §7.2).
#pragma once

#include <ua/wire/error.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace ua::wire {

inline constexpr std::uint16_t default_port = 4840;

struct EndpointUrl {
    std::string host;  // without brackets
    std::uint16_t port = default_port;
    std::string path;  // empty or starting with "/"

    friend bool operator==(const EndpointUrl&, const EndpointUrl&) = default;
};

// Fails with Bad_TcpEndpointUrlInvalid and "Endpoint url {} is not a valid / supported url".
Outcome<EndpointUrl> parse_endpoint_url(std::string_view url);

// "opc.tcp://" + host (bracketed when it holds a colon) + ":" + port + path.
std::string endpoint_url_text(std::string_view host, std::uint16_t port, std::string_view path);

}  // namespace ua::wire
