// Which of a server's endpoints a connection uses: the six security policies by index and URI, the
// score of an endpoint URL against the one the user typed, the choice, and the URL the session is
// opened with.
#pragma once

#include <opc_engine/profile.hpp>
#include <opc_engine/url.hpp>

#include <ua/wire/services.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_engine::stack {

// "None", "Basic256Sha256", ... "Aes256_Sha256_RsaPss".
std::string_view policy_name(SecurityPolicy policy);
std::string_view mode_name(SecurityMode mode);
// The standard's SecurityPolicyUri of the policy.
std::string policy_uri(SecurityPolicy policy);
// The index of a policy URI (exact comparison); none when it is not one of the six.
std::optional<SecurityPolicy> policy_of_uri(std::string_view uri);
// The wire's MessageSecurityMode of a profile mode (one above it).
ua::wire::MessageSecurityMode wire_mode(SecurityMode mode);
// None for Invalid.
std::optional<SecurityMode> mode_of_wire(ua::wire::MessageSecurityMode mode);

// Whether the endpoint carries a server certificate (one that is not empty).
bool has_certificate(const ua::wire::EndpointDescription& endpoint);

// 0 paths differ or a URL does not split, 1 ports differ, 2 other host, 3 same host.
int url_match_score(const std::optional<url::UrlParts>& typed, const ua::wire::EndpointDescription& endpoint);

// The endpoint with the profile's policy and mode whose URL matches the typed one best; the first
// listed among equals.
const ua::wire::EndpointDescription* choose_endpoint(std::span<const ua::wire::EndpointDescription> endpoints,
                                                     SecurityPolicy policy, SecurityMode mode, std::string_view typed_url);

// "the server offers no {policy}/{mode} endpoint (offered: {policy}/{mode}, ...)".
std::string no_endpoint_text(std::span<const ua::wire::EndpointDescription> endpoints, SecurityPolicy policy,
                             SecurityMode mode);

// The URL with another host (bracketed when it holds ":"); unchanged when it does not split.
std::string replace_host(std::string_view url, std::string_view host);

// The URL the session is opened with: the server's endpoint URL, with the typed host and port when
// `keep_typed_host`; the typed URL when the needed one does not split.
std::string connect_url(std::string_view endpoint_url, std::string_view typed_url, bool keep_typed_host);

}  // namespace opc_engine::stack
