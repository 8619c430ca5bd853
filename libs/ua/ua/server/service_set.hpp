// The session-bound services of the server: CreateSession, ActivateSession and CloseSession with
// the user tokens, Read, Write, Browse, BrowseNext, TranslateBrowsePathsToNodeIds, Call and
// HistoryRead on the address space and its node managers, and the subscription services on the
// subscription engine. The connection handler hands it every
// decoded request it does not answer itself and sends back what it returns.
#pragma once

#include <ua/sec/channel_security.hpp>
#include <ua/server/address_space.hpp>
#include <ua/server/node_manager.hpp>
#include <ua/server/service_config.hpp>
#include <ua/server/subscription_engine.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ua::server {

// The channel a request came in on.
struct ChannelContext {
    std::uint32_t channel_id = 0;
    const sec::ChannelSecurity* security = nullptr;
    std::shared_ptr<const pki::Identity> identity;  // the server's, when it has one
    std::function<std::vector<wire::EndpointDescription>()> endpoints;
    std::uint32_t request_id = 0;  // of the request being served
};

struct ServiceClock {
    std::function<std::int64_t()> steady_ms;
    std::function<std::int64_t()> utc_ticks;
};

class ServiceSet {
public:
    ServiceSet(ServiceConfig config, std::string application_uri,
               std::vector<std::shared_ptr<NodeManager>> managers = {}, ServiceClock clock = {});
    ~ServiceSet();
    ServiceSet(const ServiceSet&) = delete;
    ServiceSet& operator=(const ServiceSet&) = delete;

    // The response to a session or session-bound request; none for a request it does not serve.
    std::optional<wire::Message> handle(const wire::Message& request, const ChannelContext& channel);

    // The token policies an endpoint of `channel_policy` offers, with the configured ids. A user
    // name on an unsecured endpoint is encrypted as Basic256Sha256 encrypts, so only a server with
    // a certificate offers it there, and only when the configuration lets it.
    std::vector<wire::UserTokenPolicy> user_token_policies(sec::PolicyId channel_policy, bool has_identity) const;
    // True when a login would be accepted with a credential that came with the program.
    bool accepts_built_in_credential() const;

    // A Publish request: a fault at once, or nothing while it waits for its answer, which the
    // channel then takes with `take_outgoing`.
    std::optional<wire::Message> publish(const wire::PublishRequest& request, const ChannelContext& channel);
    // The subscriptions' examination, every `config().subscriptions.tick_ms`.
    void tick();
    bool has_outgoing(std::uint32_t channel_id) const { return subscriptions_.has_outgoing(channel_id); }
    std::vector<SubscriptionEngine::Outgoing> take_outgoing(std::uint32_t channel_id, bool& close) {
        return subscriptions_.take_outgoing(channel_id, close);
    }
    void channel_closed(std::uint32_t channel_id) { subscriptions_.channel_closed(channel_id); }
    // Stores new values of variables (a missing server timestamp becomes now); the monitored
    // items watching them sample them at their next sampling time. Unknown nodes are skipped.
    void push_values(std::span<const std::pair<NodeId, opc_core::DataValue>> values);
    // The subscription registry, for node managers and program code on the server's thread.
    SubscriptionEngine& subscriptions() { return subscriptions_; }

    AddressSpace& address_space() { return space_; }
    const ServerCounters& counters() const { return counters_; }
    const ServiceConfig& config() const { return config_; }

    struct Session;

private:
    struct Handled;
    wire::Message create_session(const wire::CreateSessionRequest& request, const ChannelContext& channel);
    wire::Message activate_session(const wire::ActivateSessionRequest& request, const ChannelContext& channel);
    wire::Message close_session(const wire::CloseSessionRequest& request);
    std::optional<wire::Message> handle_subscriptions(const wire::Message& request, const ChannelContext& channel);
    // The session of a request: known, bound to this channel, activated and not timed out.
    Outcome<Session*> session_for(const wire::RequestHeader& header, const ChannelContext& channel);
    void expire_sessions();
    // A live session by id, or a closed one whose subscriptions wait for a transfer.
    const Session* find_owner(const NodeId& id) const;
    wire::ResponseHeader header_for(const wire::RequestHeader& request, std::uint32_t result = 0) const;
    wire::Message fault(const wire::RequestHeader& request, std::uint32_t result);

    ServiceConfig config_;
    std::string application_uri_;
    std::vector<std::shared_ptr<NodeManager>> managers_;
    ServiceClock clock_;
    ServerCounters counters_;
    AddressSpace space_;
    SubscriptionEngine subscriptions_;
    std::map<NodeId, std::unique_ptr<Session>> sessions_;  // by authentication token
    // Closed sessions that kept their subscriptions, by session id: who may take them.
    std::map<NodeId, std::unique_ptr<Session>> closed_;
    std::uint32_t next_session_ = 1;
};

}  // namespace ua::server
