// Endpoint URLs as servers advertise them and users type them: split into their parts, and hosts
// compared the way a network does (letter case ignored, addresses by value).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace opc_engine::url {

struct UrlParts {
    std::string scheme;
    std::string host;                 // without the brackets of an IPv6 literal
    std::optional<std::string> port;  // any text after the host's ":"
    std::string path;                 // from the first "/" after the host; empty when none
    friend bool operator==(const UrlParts&, const UrlParts&) = default;
};

// None when there is no "://", an unclosed "[" or an empty host.
std::optional<UrlParts> split_url(std::string_view url);

// "host" or "host:port" as a URL writes it: an IPv6 host in brackets.
std::string authority(std::string_view host, const std::optional<std::string>& port);

// Equal ignoring ASCII case, or two IPv4 or two IPv6 addresses of the same value.
bool same_host(std::string_view a, std::string_view b);

}  // namespace opc_engine::url
