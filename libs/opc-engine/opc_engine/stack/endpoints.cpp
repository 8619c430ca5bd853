/*
 * Maps security policies and modes between the engine's profile and the wire, and picks the
 * endpoint and URL for a connection. choose_endpoint filters a server's list by exact policy URI
 * and mode, then ranks the rest with url_match_score against the typed URL; no_endpoint_text words
 * the case where nothing is left. connect_url then settles which host and port are dialled. The
 * functions keep no state, and the policy lookups share one name table.
 */
#include <opc_engine/stack/endpoints.hpp>

#include <fmt/format.h>

#include <array>

namespace opc_engine::stack {
namespace {

// The position of a name is the numeric value of its SecurityPolicy, and lookups in both
// directions rely on that. Reordering this list without the enum would pair names with the wrong
// policies.
constexpr std::array<std::string_view, 6> policy_names{"None",     "Basic256Sha256",        "Basic128Rsa15",
                                                       "Basic256", "Aes128_Sha256_RsaOaep", "Aes256_Sha256_RsaPss"};
constexpr std::string_view policy_prefix = "http://opcfoundation.org/UA/SecurityPolicy#";

std::string_view wire_mode_name(ua::wire::MessageSecurityMode mode) {
    switch (mode) {
    case ua::wire::MessageSecurityMode::None: return "None";
    case ua::wire::MessageSecurityMode::Sign: return "Sign";
    case ua::wire::MessageSecurityMode::SignAndEncrypt: return "SignAndEncrypt";
    default: return "Invalid";
    }
}

// The URL's scheme and path around another host and port.
std::string with_authority(const url::UrlParts& url, std::string_view host, const std::optional<std::string>& port) {
    return fmt::format("{}://{}{}", url.scheme, url::authority(host, port), url.path);
}

}  // namespace

std::string_view policy_name(SecurityPolicy policy) {
    const auto index = static_cast<std::size_t>(policy);
    // A value outside the table reads as None instead of indexing past its end.
    return index < policy_names.size() ? policy_names[index] : "None";
}

std::string_view mode_name(SecurityMode mode) {
    switch (mode) {
    case SecurityMode::Sign: return "Sign";
    case SecurityMode::SignAndEncrypt: return "SignAndEncrypt";
    default: return "None";
    }
}

std::string policy_uri(SecurityPolicy policy) { return std::string(policy_prefix) + std::string(policy_name(policy)); }

std::optional<SecurityPolicy> policy_of_uri(std::string_view uri) {
    if (!uri.starts_with(policy_prefix)) return std::nullopt;
    const std::string_view name = uri.substr(policy_prefix.size());
    for (std::size_t i = 0; i < policy_names.size(); ++i)
        if (policy_names[i] == name) return static_cast<SecurityPolicy>(i);
    return std::nullopt;
}

ua::wire::MessageSecurityMode wire_mode(SecurityMode mode) {
    // The wire reserves 0 for Invalid, so the profile's values shift by one: None 0 becomes 1,
    // Sign 1 becomes 2, SignAndEncrypt 2 becomes 3.
    return static_cast<ua::wire::MessageSecurityMode>(static_cast<int>(mode) + 1);
}

std::optional<SecurityMode> mode_of_wire(ua::wire::MessageSecurityMode mode) {
    const int value = static_cast<int>(mode);
    // The range test must precede the cast: 0 would otherwise become -1, which is no SecurityMode.
    if (value < 1 || value > 3) return std::nullopt;
    return static_cast<SecurityMode>(value - 1);
}

bool has_certificate(const ua::wire::EndpointDescription& endpoint) {
    return endpoint.server_certificate && !endpoint.server_certificate->empty();
}

int url_match_score(const std::optional<url::UrlParts>& typed, const ua::wire::EndpointDescription& endpoint) {
    const auto offered = url::split_url(endpoint.endpoint_url.value_or(""));
    // The path is weighed first, so a matching host cannot make up for a different path.
    if (!typed || !offered || typed->path != offered->path) return 0;
    if (typed->port != offered->port) return 1;
    return url::same_host(typed->host, offered->host) ? 3 : 2;
}

const ua::wire::EndpointDescription* choose_endpoint(std::span<const ua::wire::EndpointDescription> endpoints,
                                                     SecurityPolicy policy, SecurityMode mode, std::string_view typed_url) {
    const auto typed = url::split_url(typed_url);
    const std::string uri = policy_uri(policy);
    const auto wanted_mode = wire_mode(mode);
    const ua::wire::EndpointDescription* chosen = nullptr;
    // Starting below the lowest score lets an endpoint that scores 0 still be chosen when its
    // policy and mode fit.
    int best = -1;
    for (const auto& endpoint : endpoints) {
        if (endpoint.security_policy_uri.value_or("") != uri || endpoint.security_mode != wanted_mode) continue;
        const int score = url_match_score(typed, endpoint);
        // The strict comparison keeps the earlier of two equals: scores 1, 3, 3 choose the second
        // endpoint. The pointer leads into the caller's list and is valid only as long as that
        // list; it is null when nothing fits.
        if (score > best) {
            chosen = &endpoint;
            best = score;
        }
    }
    return chosen;
}

std::string no_endpoint_text(std::span<const ua::wire::EndpointDescription> endpoints, SecurityPolicy policy,
                             SecurityMode mode) {
    std::string offered;
    for (const auto& endpoint : endpoints) {
        const std::string uri = endpoint.security_policy_uri.value_or("");
        const auto hash = uri.rfind('#');
        // Shows the part after the last '#', or the whole URI when it has none, so policies
        // outside the table are still listed by name.
        const std::string_view name = hash == std::string::npos ? std::string_view(uri) : std::string_view(uri).substr(hash + 1);
        if (!offered.empty()) offered += ", ";
        offered += fmt::format("{}/{}", name, wire_mode_name(endpoint.security_mode));
    }
    return fmt::format("the server offers no {}/{} endpoint (offered: {})", policy_name(policy), mode_name(mode), offered);
}

std::string replace_host(std::string_view url, std::string_view host) {
    const auto parts = url::split_url(url);
    if (!parts) return std::string(url);
    return with_authority(*parts, host, parts->port);
}

std::string connect_url(std::string_view endpoint_url, std::string_view typed_url, bool keep_typed_host) {
    const auto offered = url::split_url(endpoint_url);
    if (keep_typed_host) {
        // The typed port too: behind a port forward the server only knows its own port.
        const auto typed = url::split_url(typed_url);
        // Typed host gateway with port 14840 and an offered plc with port 4840 and path /ua give
        // gateway, 14840 and /ua. The scheme and path remain the server's; if no port was typed,
        // the server's port is not filled in.
        if (typed && offered) return with_authority(*offered, typed->host, typed->port);
        return std::string(typed_url);
    }
    // The offered URL is split only to test it; when it splits, it is used exactly as the server
    // sent it.
    return offered ? std::string(endpoint_url) : std::string(typed_url);
}

}  // namespace opc_engine::stack
