/*
 * Splits an endpoint URL into its parts by plain text search, writes a host and port back
 * together, and decides whether two hosts are the same. The port stays uninterpreted text
 * throughout, and an address is turned into bytes only for comparison, so splitting accepts any
 * host that is not empty.
 */
#include <opc_engine/url.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/host_port.hpp>

#include <arpa/inet.h>

#include <array>
#include <cstring>

namespace opc_engine::url {

std::optional<UrlParts> split_url(std::string_view url) {
    const auto marker = url.find("://");
    if (marker == std::string_view::npos) return std::nullopt;
    UrlParts parts;
    parts.scheme = std::string(url.substr(0, marker));
    const std::string_view rest = url.substr(marker + 3);
    const auto slash = rest.find('/');
    // Without a slash the length is npos, so the authority is all of the rest and the path stays
    // empty.
    const std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) parts.path = std::string(rest.substr(slash));
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:4840" close is 4, which gives host "::1" and port "4840".
        parts.host = std::string(authority.substr(1, close - 1));
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            parts.port = std::string(authority.substr(close + 2));
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        parts.host = std::string(authority.substr(0, colon));
        // A trailing colon gives an empty port, which differs from no port at all.
        parts.port = std::string(authority.substr(colon + 1));
    } else {
        parts.host = std::string(authority);
    }
    if (parts.host.empty()) return std::nullopt;
    return parts;
}

std::string authority(std::string_view host, const std::optional<std::string>& port) {
    std::string out = hvx_core::bracketed_host(host);
    if (port) out += ":" + *port;
    return out;
}

namespace {

template <std::size_t N>
bool address(int family, std::string_view text, std::array<unsigned char, N>& out) {
    // inet_pton reads up to a NUL, which a string_view need not have.
    const std::string copy(text);
    return inet_pton(family, copy.c_str(), out.data()) == 1;
}

}  // namespace

bool same_host(std::string_view a, std::string_view b) {
    if (hvx_core::ascii::iequal(a, b)) return true;
    std::array<unsigned char, 4> a4{}, b4{};
    if (address(AF_INET, a, a4) && address(AF_INET, b, b4)) return a4 == b4;
    std::array<unsigned char, 16> a6{}, b6{};
    // Comparing bytes makes "::1" equal to "0:0:0:0:0:0:0:1".
    if (address(AF_INET6, a, a6) && address(AF_INET6, b, b6)) return a6 == b6;
    return false;
}

}  // namespace opc_engine::url
