#include <ua/wire/url.hpp>

#include <hvx_core/ascii.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ua::wire {

namespace {

bool host_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '%' ||
           c == '~';
}

// An IPv6 address, optionally with a zone after "%": a number or an interface name such as eth0.
bool ipv6_literal(std::string_view host) {
    const std::string_view address = host.substr(0, host.find('%'));
    const std::string_view zone = host.substr(std::min(address.size() + 1, host.size()));
    const bool address_chars = std::all_of(address.begin(), address.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
    const bool zone_chars = std::all_of(zone.begin(), zone.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '~' || c == '-';
    });
    return address_chars && address.find(':') != std::string_view::npos && zone_chars;
}

}  // namespace

Outcome<EndpointUrl> parse_endpoint_url(std::string_view url) {
    auto invalid = [&] {
        return failure(status::Bad_TcpEndpointUrlInvalid, fmt::format("Endpoint url {} is not a valid / supported url", url));
    };
    constexpr std::string_view scheme = "opc.tcp://";
    if (!hvx_core::ascii::iequal(url.substr(0, scheme.size()), scheme)) return invalid();
    std::string_view rest = url.substr(scheme.size());
    const std::size_t path_at = rest.find('/');
    std::string_view authority = rest.substr(0, path_at);
    EndpointUrl out;
    if (path_at != std::string_view::npos) out.path = std::string(rest.substr(path_at));
    if (out.path.find_first_of(" \t\r\n") != std::string::npos) return invalid();

    std::string_view port_text;
    bool has_port = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return invalid();
        out.host = std::string(authority.substr(1, close - 1));
        if (!ipv6_literal(out.host)) return invalid();
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return invalid();
            port_text = after.substr(1);
            has_port = true;
        }
    } else {
        const std::size_t colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            port_text = authority.substr(colon + 1);
            has_port = true;
        }
        if (out.host.empty() || !std::all_of(out.host.begin(), out.host.end(), host_char)) return invalid();
    }
    if (has_port) {
        if (port_text.empty() || port_text.size() > 5) return invalid();
        unsigned port = 0;
        auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        if (ec != std::errc() || end != port_text.data() + port_text.size() || port == 0 || port > 65535)
            return invalid();
        out.port = static_cast<std::uint16_t>(port);
    }
    return out;
}

std::string endpoint_url_text(std::string_view host, std::uint16_t port, std::string_view path) {
    if (host.find(':') != std::string_view::npos) return fmt::format("opc.tcp://[{}]:{}{}", host, port, path);
    return fmt::format("opc.tcp://{}:{}{}", host, port, path);
}

}  // namespace ua::wire
