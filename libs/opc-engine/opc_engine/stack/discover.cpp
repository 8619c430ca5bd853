/*
 * Answers one endpoint discovery request and stores the outcome in the shared state under the
 * request's id. discover_endpoints makes a temporary working folder, fetches the endpoints with
 * it, and stores either the reply built by endpoints_reply or a classified failure. The reply is
 * computed from the fetched list alone, without further network traffic.
 */
#include <opc_engine/stack/discover.hpp>

#include <opc_engine/stack/client.hpp>
#include <opc_engine/stack/endpoints.hpp>

#include <hvx_core/log.hpp>

namespace opc_engine::stack {
namespace {

// The target under which skipped endpoints are logged.
constexpr const char* log_target = "opc_engine::stack";

// What an endpoint URL names where it is not the typed address: its host, with its port when the
// ports differ (no port is 4840); none when both name the same address.
std::optional<std::string> other_address(const url::UrlParts& typed, const url::UrlParts& offered) {
    const std::string offered_port = offered.port.value_or("4840");
    // The port is compared first: typed host plc without a port against plc with 4841 gives plc
    // with 4841. With equal ports only a differing host is returned, without its port.
    if (typed.port.value_or("4840") != offered_port) return url::authority(offered.host, offered_port);
    if (!url::same_host(typed.host, offered.host)) return offered.host;
    return std::nullopt;
}

}  // namespace

engine::shared::EndpointsReply endpoints_reply(std::string_view url,
                                               std::span<const ua::wire::EndpointDescription> endpoints) {
    engine::shared::EndpointsReply reply;
    reply.url = std::string(url);
    for (const auto& e : endpoints) {
        const auto policy = policy_of_uri(e.security_policy_uri.value_or(""));
        const auto mode = mode_of_wire(e.security_mode);
        if (!policy || !mode) {
            HVX_DEBUG(log_target, "skipping an endpoint with a policy or mode this engine does not speak",
                      {"uri", e.security_policy_uri.value_or("")});
            continue;
        }
        engine::shared::EndpointSummary summary{e.endpoint_url.value_or(""), {}, *mode, *policy, e.security_level};
        for (const auto& token : e.user_identity_tokens) {
            const auto token_policy = policy_of_uri(token.security_policy_uri.value_or(""));
            // 255 marks a token whose policy URI is absent or unknown. The six known policies have
            // the indexes 0 to 5, so the marker cannot be mistaken for one.
            summary.tokens.push_back({static_cast<std::uint8_t>(token.token_type),
                                      token_policy ? static_cast<std::uint8_t>(*token_policy) : std::uint8_t{255}});
        }
        reply.endpoints.push_back(std::move(summary));
    }
    if (!endpoints.empty()) {
        // The server's description is taken from the first endpoint even if the loop above skipped
        // it.
        const auto& server = endpoints.front().server;
        reply.application_uri = server.application_uri.value_or("");
        reply.product_uri = server.product_uri.value_or("");
        reply.application_name = server.application_name.text.value_or("");
    }
    if (const auto typed = url::split_url(url)) {
        for (const auto& e : endpoints) {
            const auto offered = url::split_url(e.endpoint_url.value_or(""));
            if (offered) reply.advertised_host = other_address(*typed, *offered);
            // The first endpoint that names another address decides; the later ones are not looked
            // at.
            if (reply.advertised_host) break;
        }
    }
    const ua::wire::EndpointDescription* best = nullptr;
    for (const auto& e : endpoints)
        if (has_certificate(e) && (!best || e.security_level >= best->security_level)) best = &e;
    if (best)
        if (auto summary = pki::summarize_certificate(ua::pki::leaf_of(*best->server_certificate)))
            reply.certificate = std::move(summary->summary);
    return reply;
}

asio::awaitable<void> discover_endpoints(engine::EndpointsStart start) {
    SetupFailure failure;
    {
        auto folder = WorkingFolder::make();
        if (folder) {
            auto endpoints = co_await fetch_endpoints(start.identity, (*folder)->path(), start.url);
            // This resets the shared pointer inside the result, which deletes the folder before
            // the reply is stored.
            folder->reset();  // the folder goes whatever the answer
            if (endpoints) {
                start.shared->put_result(start.request, ConnId{}, endpoints_reply(start.url, *endpoints));
                co_return;
            }
            failure = std::move(endpoints.error());
        } else {
            failure = std::move(folder.error());
        }
    }
    // A failure without a status still needs one to be classified by. As an example, Bad_Timeout
    // becomes Unreachable and keeps its text, while Bad_ConfigurationError becomes a plain Status
    // failure that carries only the code.
    const std::uint32_t status = failure.status.value_or(ua::status::Bad_UnexpectedError);
    FailureContext context;
    context.own_thumbprint = start.own_thumbprint;
    engine::shared::EndpointsFailed failed{classify_failure(status, failure.text, context), status};
    start.shared->put_result(start.request, ConnId{}, std::move(failed));
}

}  // namespace opc_engine::stack
