/*
 * Answers one decoded request message at a time with a response or a ServiceFault. A client's
 * session passes through create_session and activate_session, and session_for then admits each
 * later request by its authentication token before any service runs. Node services go to the
 * functions of service_ops.hpp with a ServiceScope built for the call, while subscription requests
 * go to the engine in subscriptions_. Sessions live in sessions_ under their token, and closed
 * ones with subscriptions left move to closed_ under their id. Nothing here locks the sessions or
 * counters, so calls must not overlap; push_values locks only the address space.
 */
#include <ua/server/service_ops.hpp>

#include <ua/wire/identity_tokens.hpp>
#include <ua/sec/crypto.hpp>
#include <ua/server/clock.hpp>
#include <ua/server/user_tokens.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ua::server {

using namespace ua::wire;

namespace {

// Serves both as the length of the nonces this server issues and as the least length it accepts
// from a client on a secured channel.
constexpr std::size_t session_nonce_size = 32;

// Both sides of a signature build the signed data this way, so the order counts: the certificate
// comes first and the nonce second.
sec::Bytes joined(sec::ByteSpan a, sec::ByteSpan b) {
    sec::Bytes out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A null byte string gives an empty span, so callers can take its size without a separate check.
// The span points into `b` and must not outlive it.
sec::ByteSpan bytes_of(const opc_core::NullableByteString& b) {
    return b ? sec::ByteSpan(*b) : sec::ByteSpan();
}

// Fills a GUID straight from 16 random bytes; the assertion keeps the copy within the object.
// Session tokens come from here because a lookup by token is what finds a session, so they must
// not be countable like the session ids.
NodeId random_node_id(std::uint16_t ns) {
    const auto bytes = sec::random_bytes(16);
    opc_core::Guid guid{};
    static_assert(sizeof(guid) == 16);
    std::memcpy(&guid, bytes.data(), 16);
    return NodeId{ns, guid};
}

template <class Request>
std::size_t operation_count(const Request& r) {
    // The list is picked at compile time by the field the request type has. Read and HistoryRead
    // both match the first branch. A type with none of these lists reaches the last branch and
    // fails to compile, so a new service needs a branch of its own.
    if constexpr (requires { r.nodes_to_read; }) return r.nodes_to_read.size();
    else if constexpr (requires { r.nodes_to_write; }) return r.nodes_to_write.size();
    else if constexpr (requires { r.nodes_to_browse; }) return r.nodes_to_browse.size();
    else if constexpr (requires { r.continuation_points; }) return r.continuation_points.size();
    else if constexpr (requires { r.browse_paths; }) return r.browse_paths.size();
    else if constexpr (requires { r.methods_to_call; }) return r.methods_to_call.size();
    else return r.nodes_to_read.size();
}

// The kind of login a checked identity token is; no token at all is the anonymous one.
UserTokenType token_type_of(const opc_core::ExtensionObject& token) {
    // A token that does not decode also ends up as Anonymous, so the result means something only
    // for a token that check_user_token has already accepted.
    auto message = from_extension(token);
    if (message && std::holds_alternative<UserNameIdentityToken>(*message)) return UserTokenType::UserName;
    if (message && std::holds_alternative<X509IdentityToken>(*message)) return UserTokenType::Certificate;
    return UserTokenType::Anonymous;
}

// Whether `taker` may have the subscriptions of `owner` transferred to it.
bool same_user(const ServiceSet::Session& owner, const ServiceSet::Session& taker) {
    // The kind of login is compared before the user: a user-name login and a certificate login
    // never match, even if their context holds the same user.
    if (owner.token_type != taker.token_type) return false;
    if (owner.token_type != UserTokenType::Anonymous) return owner.context.user == taker.context.user;
    // Anyone may log in anonymously: only the same application, proven by a signed channel.
    return taker.signed_channel && !taker.application_uri.empty() && owner.application_uri == taker.application_uri;
}

// Each clock is filled in by itself, so a caller may supply just one of them and still get the
// system's time for the other.
ServiceClock with_defaults(ServiceClock clock) {
    if (!clock.steady_ms) clock.steady_ms = steady_now_ms;
    if (!clock.utc_ticks) clock.utc_ticks = utc_now_ticks;
    return clock;
}

}  // namespace

// The initialisers read the members because the parameters have been moved from by then. Members
// are initialised in the order the class declares them, whatever the order here, so config_ and
// clock_ must be declared ahead of subscriptions_.
ServiceSet::ServiceSet(ServiceConfig config, std::string application_uri,
                       std::vector<std::shared_ptr<NodeManager>> managers, ServiceClock clock)
    : config_(std::move(config)),
      application_uri_(std::move(application_uri)),
      managers_(std::move(managers)),
      clock_(with_defaults(std::move(clock))),
      subscriptions_(config_.subscriptions, space_, {clock_.steady_ms, clock_.utc_ticks}) {
    ServerFacts facts{application_uri_, config_.build_info, clock_.utc_ticks(), config_.min_supported_sample_rate,
                      config_.limits};
    // Namespace zero goes in before the managers are initialised, so a manager's init can already
    // find the standard nodes in the space. The managers follow in the order they were given.
    add_namespace_zero(space_, facts, clock_.utc_ticks, counters_);
    for (const auto& manager : managers_) manager->init(space_);
}

// Defined here because Session is complete only once service_ops.hpp is included, and a
// std::unique_ptr cannot destroy a type that is merely declared.
ServiceSet::~ServiceSet() = default;

// Builds the list of logins for one channel policy; activate_session passes the same list to the
// token check, so what is offered and what is accepted stay in step. With the default settings,
// one user and no identity, an unsecured channel gets the anonymous policy alone; with an identity
// it gets the user-name policy too.
std::vector<UserTokenPolicy> ServiceSet::user_token_policies(sec::PolicyId channel_policy, bool has_identity) const {
    std::vector<UserTokenPolicy> out;
    const auto& ids = config_.token_policy_ids;
    if (config_.allow_anonymous) out.push_back({ids.anonymous, UserTokenType::Anonymous, {}, {}, {}});
    const bool none = channel_policy == sec::PolicyId::None;
    // Over an unsecured channel a token's secret is protected by the server's key, as
    // Basic256Sha256 does it: the password encrypted, the certificate's proof signed.
    auto offer = [&](const std::string& id, UserTokenType type) {
        UserTokenPolicy policy{id, type, {}, {}, {}};
        // On a secured channel the URI stays empty; only the unsecured case needs to name a
        // policy, since the channel has none to lend.
        if (none) policy.security_policy_uri = std::string(sec::policy(sec::PolicyId::Basic256Sha256).uri);
        out.push_back(std::move(policy));
    };
    // Without channel security the password needs the server's key to be encrypted for, hence the
    // identity, and the setting must allow it as well. The certificate login below needs the
    // identity but has no setting of its own.
    if (!config_.users.empty() && (!none || (has_identity && config_.user_names_without_security)))
        offer(ids.user_name, UserTokenType::UserName);
    if (!config_.user_certificates.empty() && (!none || has_identity)) offer(ids.certificate, UserTokenType::Certificate);
    return out;
}

bool ServiceSet::accepts_built_in_credential() const {
    return std::any_of(config_.users.begin(), config_.users.end(), [](const UserAccount& u) { return u.built_in; });
}

// The handle is copied from the request so that the client can match the answer to its call.
ResponseHeader ServiceSet::header_for(const RequestHeader& request, std::uint32_t result) const {
    ResponseHeader header;
    header.timestamp = {clock_.utc_ticks()};
    header.request_handle = request.request_handle;
    header.service_result = result;
    return header;
}

// Each failed request passes through here once and is counted in rejected_requests. A failed
// activation for a bad signature or token is counted in security_rejected_sessions as well.
Message ServiceSet::fault(const RequestHeader& request, std::uint32_t result) {
    if (result != status::Good) ++counters_.rejected_requests;
    return ServiceFault{header_for(request, result)};
}

// Runs at the start of create_session, activate_session and session_for, not from tick, so an
// overdue session goes when the next such call arrives. Running it first also means that a late
// request cannot revive its own session.
void ServiceSet::expire_sessions() {
    const std::int64_t now = clock_.steady_ms();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        // A session lives through its last millisecond: with a timeout of 10,000 and a last use at
        // 50,000 it is kept at 60,000 and removed at 60,001.
        if (now - it->second->last_used_ms > static_cast<std::int64_t>(it->second->timeout_ms)) {
            // The subscriptions go with a timed-out session, unlike a close, where the client
            // chooses. The engine is told before the erase because the id is read from the
            // session; erase then returns the next valid iterator.
            subscriptions_.session_closed(it->second->id, true);
            it = sessions_.erase(it);
            ++counters_.session_timeouts;
        } else {
            ++it;
        }
    }
    // A closed session is kept only to answer who owned its subscriptions. Once the engine holds
    // none for it, through deletion, transfer or expiry, the entry has no further use.
    std::erase_if(closed_, [&](const auto& entry) { return !subscriptions_.has_session(entry.first); });
    counters_.current_sessions = static_cast<std::uint32_t>(sessions_.size());
    counters_.current_subscriptions = static_cast<std::uint32_t>(subscriptions_.subscription_count());
}

Message ServiceSet::create_session(const CreateSessionRequest& request, const ChannelContext& channel) {
    expire_sessions();
    // Checked after the expiry above, so timed-out sessions do not take up places. With a limit of
    // 100, the request that finds 100 live sessions is refused.
    if (sessions_.size() >= config_.max_sessions) return fault(request.request_header, status::Bad_TooManySessions);
    const bool secured = channel.security && channel.security->secured();
    // A missing nonce counts as 0 bytes. On a secured channel 31 bytes are refused and 32
    // accepted; without security the nonce is not looked at, as nothing is signed over it.
    if (secured && bytes_of(request.client_nonce).size() < session_nonce_size)
        return fault(request.request_header, status::Bad_NonceInvalid);
    auto session = std::make_unique<Session>();
    session->id = NodeId{1, "session-" + std::to_string(next_session_++)};
    session->token = random_node_id(0);
    session->channel_id = channel.channel_id;
    session->server_nonce = sec::random_bytes(session_nonce_size);
    // The client's wish is brought into the configured range. With the defaults, a request for 0
    // ms becomes 10,000 and one for 7,200,000 becomes 3,600,000; the response reports the revised
    // value.
    session->timeout_ms =
        std::clamp(request.requested_session_timeout, config_.min_session_timeout_ms, config_.max_session_timeout_ms);
    session->last_used_ms = clock_.steady_ms();
    session->context.session_id = session->id;
    session->application_uri = request.client_description.application_uri.value_or("");

    CreateSessionResponse response;
    response.response_header = header_for(request.request_header);
    response.session_id = session->id;
    response.authentication_token = session->token;
    response.revised_session_timeout = session->timeout_ms;
    response.server_nonce = session->server_nonce;
    if (channel.identity) response.server_certificate = channel.identity->certificate.der();
    if (channel.endpoints) response.server_endpoints = channel.endpoints();
    // Signing needs the server's key, so a secured channel must come with an identity.
    if (secured) {
        // The proof that this server holds its key: a signature over the client's certificate and nonce.
        auto signature = sec::rsa_sign(channel.identity->key.handle(), channel.security->policy().asymmetric_signature,
                                       joined(bytes_of(request.client_certificate), bytes_of(request.client_nonce)));
        // The session is not stored yet at this point, so a failed signature leaves nothing behind
        // but a used session number.
        if (!signature) return fault(request.request_header, status::Bad_InternalError);
        response.server_signature.algorithm =
            std::string(wire::signature_algorithm_uri(channel.security->policy().asymmetric_signature));
        response.server_signature.signature = std::move(*signature);
    }
    response.max_request_message_size = 0;
    // The session is stored last, when nothing can refuse it any more. It is not activated yet, so
    // session_for turns requests away until activate_session succeeds.
    sessions_.emplace(session->token, std::move(session));
    ++counters_.cumulated_sessions;
    counters_.current_sessions = static_cast<std::uint32_t>(sessions_.size());
    return response;
}

// Every check comes before the first change to the session, so a refused activation leaves its
// user, channel and nonce as they were. An active session may be activated again, to change its
// user or to move to another channel.
Message ServiceSet::activate_session(const ActivateSessionRequest& request, const ChannelContext& channel) {
    expire_sessions();
    const auto it = sessions_.find(request.request_header.authentication_token);
    if (it == sessions_.end()) return fault(request.request_header, status::Bad_SessionIdInvalid);
    Session& session = *it->second;
    const bool secured = channel.security && channel.security->secured();
    if (secured) {
        // The client proves that it holds its key: a signature over our certificate and the nonce.
        const auto& peer = channel.security->peer();
        const auto data = joined(channel.identity->certificate.der(), session.server_nonce);
        // The nonce in `data` is the one from the latest CreateSession or ActivateSession
        // response. The peer is tested first because its public key is read in the same condition.
        if (!peer || !sec::rsa_verify(peer->public_key(), channel.security->policy().asymmetric_signature, data,
                                      bytes_of(request.client_signature.signature))) {
            ++counters_.security_rejected_sessions;
            return fault(request.request_header, status::Bad_ApplicationSignatureInvalid);
        }
    }
    // A session moves to another channel only with the same client certificate.
    if (session.channel_id != channel.channel_id && session.activated) {
        const auto& peer = channel.security ? channel.security->peer() : std::optional<pki::Certificate>{};
        if (peer != session.client_certificate) return fault(request.request_header, status::Bad_SecurityChecksFailed);
    }
    const sec::PolicyId policy = channel.security ? channel.security->policy().id : sec::PolicyId::None;
    // The check gets the nonce the client has used for its token, so it has to run before the
    // session's nonce is replaced further down.
    TokenCheck check{config_, channel, session.server_nonce, user_token_policies(policy, channel.identity != nullptr)};
    auto user = check_user_token(check, request.user_identity_token, request.user_token_signature);
    if (!user) {
        ++counters_.security_rejected_sessions;
        return fault(request.request_header, user.error().status);
    }
    // From here on the activation has succeeded. The login kind, application URI and
    // signed_channel are what same_user later compares when subscriptions are transferred.
    session.context.user = std::move(*user);
    session.token_type = token_type_of(request.user_identity_token);
    session.signed_channel = channel.security && (channel.security->mode() == MessageSecurityMode::Sign ||
                                                  channel.security->mode() == MessageSecurityMode::SignAndEncrypt);
    session.activated = true;
    session.channel_id = channel.channel_id;
    // Kept for a later move: an activation from another channel is compared with this certificate.
    session.client_certificate = channel.security ? channel.security->peer() : std::nullopt;
    session.last_used_ms = clock_.steady_ms();
    // A new nonce after each success makes the signature just verified useless for another
    // activation. The client must use the one in this response next time.
    session.server_nonce = sec::random_bytes(session_nonce_size);
    ActivateSessionResponse response;
    response.response_header = header_for(request.request_header);
    response.server_nonce = session.server_nonce;
    return response;
}

Message ServiceSet::close_session(const CloseSessionRequest& request) {
    const auto it = sessions_.find(request.request_header.authentication_token);
    if (it == sessions_.end()) return fault(request.request_header, status::Bad_SessionIdInvalid);
    const NodeId id = it->second->id;
    // The engine goes first, as its answer decides what happens to the session: if subscriptions
    // remain, the session moves to closed_ so that another session can still prove its right to
    // them. The move has to come before the erase, which ends the iterator.
    subscriptions_.session_closed(id, request.delete_subscriptions);
    if (subscriptions_.has_session(id)) closed_.emplace(id, std::move(it->second));
    sessions_.erase(it);
    counters_.current_subscriptions = static_cast<std::uint32_t>(subscriptions_.subscription_count());
    counters_.current_sessions = static_cast<std::uint32_t>(sessions_.size());
    return CloseSessionResponse{header_for(request.request_header)};
}

// The gate for every service except create, activate and close. The pointer refers to the stored
// session and holds until that session is closed or expired, so it should not be kept beyond the
// request.
Outcome<ServiceSet::Session*> ServiceSet::session_for(const RequestHeader& header, const ChannelContext& channel) {
    expire_sessions();
    const auto it = sessions_.find(header.authentication_token);
    if (it == sessions_.end()) return failure(status::Bad_SessionIdInvalid);
    Session& session = *it->second;
    if (session.channel_id != channel.channel_id) return failure(status::Bad_SecureChannelIdInvalid);
    if (!session.activated) return failure(status::Bad_SessionNotActivated);
    // Only a request that passed all the checks extends the session's life; one from the wrong
    // channel or before activation does not.
    session.last_used_ms = clock_.steady_ms();
    return &session;
}

// Create, activate and close come first because they work without an activated session on this
// channel. An empty result means that the message is none of the services handled here;
// PublishRequest is among those and has its own entry, publish.
std::optional<Message> ServiceSet::handle(const Message& message, const ChannelContext& channel) {
    if (const auto* r = std::get_if<CreateSessionRequest>(&message)) return create_session(*r, channel);
    if (const auto* r = std::get_if<ActivateSessionRequest>(&message)) return activate_session(*r, channel);
    if (const auto* r = std::get_if<CloseSessionRequest>(&message)) return close_session(*r);

    // The request and response types are deduced from the service's function pointer. The session
    // is checked before the count, and a limit of 0 means no limit: with a limit of 100, 100
    // operations pass and 101 are refused as a whole, with none carried out.
    auto serve = [&]<class Request, class Response>(const Request& request, std::uint32_t limit,
                                                    Response (*service)(const ServiceScope&, const Request&))
        -> Message {
        auto session = session_for(request.request_header, channel);
        if (!session) return fault(request.request_header, session.error().status);
        const std::size_t count = operation_count(request);
        if (count == 0) return fault(request.request_header, status::Bad_NothingToDo);
        if (limit != 0 && count > limit) return fault(request.request_header, status::Bad_TooManyOperations);
        // The time is read once for the scope, so every operation of the request works with the
        // same `now_ticks`. The header is written afterwards, as the services leave it to this
        // class.
        Response response = service(ServiceScope{space_, config_, managers_, **session, clock_.utc_ticks()}, request);
        response.response_header = header_for(request.request_header);
        return response;
    };
    const auto& l = config_.limits;
    if (const auto* r = std::get_if<ReadRequest>(&message)) {
        // The arguments of the request are checked before its session, so a request with a bad
        // value gets this fault whatever its token and does not extend the session's life.
        if (r->max_age < 0) return fault(r->request_header, status::Bad_MaxAgeInvalid);
        // An enumeration read from the wire can hold a number outside its named values, so the
        // range is tested at both ends before a service sees it.
        if (r->timestamps_to_return < TimestampsToReturn::Source || r->timestamps_to_return > TimestampsToReturn::Neither)
            return fault(r->request_header, status::Bad_TimestampsToReturnInvalid);
        return serve(*r, l.max_nodes_per_read, &read);
    }
    if (const auto* r = std::get_if<WriteRequest>(&message)) return serve(*r, l.max_nodes_per_write, &write);
    if (const auto* r = std::get_if<BrowseRequest>(&message)) return serve(*r, l.max_nodes_per_browse, &browse);
    if (const auto* r = std::get_if<BrowseNextRequest>(&message)) return serve(*r, l.max_nodes_per_browse, &browse_next);
    if (const auto* r = std::get_if<TranslateBrowsePathsToNodeIdsRequest>(&message))
        return serve(*r, l.max_nodes_per_translate, &translate);
    if (const auto* r = std::get_if<CallRequest>(&message)) return serve(*r, l.max_nodes_per_method_call, &call);
    if (const auto* r = std::get_if<HistoryReadRequest>(&message)) {
        if (r->timestamps_to_return < TimestampsToReturn::Source || r->timestamps_to_return > TimestampsToReturn::Neither)
            return fault(r->request_header, status::Bad_TimestampsToReturnInvalid);
        return serve(*r, l.max_nodes_per_history_read_data, &history_read);
    }
    if (auto response = handle_subscriptions(message, channel)) {
        // Updated after any subscription request, as create, delete and others may change the
        // number of subscriptions.
        counters_.current_subscriptions = static_cast<std::uint32_t>(subscriptions_.subscription_count());
        return response;
    }
    return std::nullopt;
}

std::optional<Message> ServiceSet::handle_subscriptions(const Message& message, const ChannelContext& channel) {
    // A service on the session's subscriptions; a failed outcome becomes a ServiceFault.
    auto on_session = [&]<class Request, class Call>(const Request& request, std::size_t count, Call call) -> Message {
        auto session = session_for(request.request_header, channel);
        if (!session) return fault(request.request_header, session.error().status);
        if (count == 0) return fault(request.request_header, status::Bad_NothingToDo);
        const std::uint32_t limit = config_.limits.max_monitored_items_per_call;
        if (limit != 0 && count > limit) return fault(request.request_header, status::Bad_TooManyOperations);
        // The engine knows sessions by their id, not by the token the client sends.
        auto response = call((*session)->id, request);
        // The engine's calls return one of two shapes: an Outcome, or a plain response that
        // carries a failure in its header. The shape is chosen at compile time, and both end as a
        // ServiceFault or a response with a fresh header.
        if constexpr (requires { response.has_value(); }) {
            if (!response) return fault(request.request_header, response.error().status);
            response->response_header = header_for(request.request_header);
            return std::move(*response);
        } else {
            // Read before the header is replaced, since header_for would overwrite the result with
            // its own.
            const std::uint32_t result = response.response_header.service_result;
            if (result != status::Good) return fault(request.request_header, result);
            response.response_header = header_for(request.request_header);
            return response;
        }
    };
    auto& e = subscriptions_;
    // Requests about a single subscription pass a count of 1, so they never fail as empty; the
    // others pass the length of their list.
    if (const auto* r = std::get_if<CreateSubscriptionRequest>(&message))
        return on_session(*r, 1, [&](const NodeId& s, const auto& q) { return e.create_subscription(s, q); });
    if (const auto* r = std::get_if<ModifySubscriptionRequest>(&message))
        return on_session(*r, 1, [&](const NodeId& s, const auto& q) { return e.modify_subscription(s, q); });
    if (const auto* r = std::get_if<SetPublishingModeRequest>(&message))
        return on_session(*r, r->subscription_ids.size(),
                          [&](const NodeId& s, const auto& q) { return e.set_publishing_mode(s, q); });
    if (const auto* r = std::get_if<DeleteSubscriptionsRequest>(&message))
        return on_session(*r, r->subscription_ids.size(),
                          [&](const NodeId& s, const auto& q) { return e.delete_subscriptions(s, q); });
    if (const auto* r = std::get_if<CreateMonitoredItemsRequest>(&message))
        return on_session(*r, r->items_to_create.size(),
                          [&](const NodeId& s, const auto& q) { return e.create_monitored_items(s, q); });
    if (const auto* r = std::get_if<ModifyMonitoredItemsRequest>(&message))
        return on_session(*r, r->items_to_modify.size(),
                          [&](const NodeId& s, const auto& q) { return e.modify_monitored_items(s, q); });
    if (const auto* r = std::get_if<DeleteMonitoredItemsRequest>(&message))
        return on_session(*r, r->monitored_item_ids.size(),
                          [&](const NodeId& s, const auto& q) { return e.delete_monitored_items(s, q); });
    if (const auto* r = std::get_if<RepublishRequest>(&message))
        return on_session(*r, 1, [&](const NodeId& s, const auto& q) { return e.republish(s, q); });
    if (const auto* r = std::get_if<SetMonitoringModeRequest>(&message))
        return on_session(*r, r->monitored_item_ids.size(),
                          [&](const NodeId& s, const auto& q) { return e.set_monitoring_mode(s, q); });
    if (const auto* r = std::get_if<SetTriggeringRequest>(&message))
        return on_session(*r, r->links_to_add.size() + r->links_to_remove.size(),
                          [&](const NodeId& s, const auto& q) { return e.set_triggering(s, q); });
    if (const auto* r = std::get_if<TransferSubscriptionsRequest>(&message))
        return on_session(*r, r->subscription_ids.size(), [&](const NodeId& s, const auto& q) {
            const Session* taker = find_owner(s);
            // The engine calls back with the id of a subscription's present owner, and this
            // decides whether the transfer is allowed. The owner may be closed already, which is
            // why find_owner searches closed_ too; an owner found in neither place means a
            // refusal.
            return e.transfer_subscriptions(s, q, [&](const NodeId& owner) {
                const Session* from = find_owner(owner);
                return taker && from && same_user(*from, *taker);
            });
        });
    return std::nullopt;
}

const ServiceSet::Session* ServiceSet::find_owner(const NodeId& id) const {
    // sessions_ is keyed by token, so finding an id takes a pass over all of it; closed_ is keyed
    // by id and is looked up directly.
    for (const auto& [token, session] : sessions_)
        if (session->id == id) return session.get();
    const auto closed = closed_.find(id);
    return closed == closed_.end() ? nullptr : closed->second.get();
}

// Passing through session_for renews the session, so a client that does nothing but publish keeps
// it alive. The result is the engine's own and may be empty, while a refused session is answered
// at once.
std::optional<Message> ServiceSet::publish(const PublishRequest& request, const ChannelContext& channel) {
    auto session = session_for(request.request_header, channel);
    if (!session) return fault(request.request_header, session.error().status);
    return subscriptions_.publish((*session)->id, channel.channel_id, channel.request_id, request);
}

void ServiceSet::tick() {
    subscriptions_.tick();
    counters_.current_subscriptions = static_cast<std::uint32_t>(subscriptions_.subscription_count());
}

// Writes values from outside into the nodes under one exclusive lock, so a reader that takes the
// same mutex sees the whole batch or none of it. If an id occurs twice, the later value stays.
void ServiceSet::push_values(std::span<const std::pair<NodeId, opc_core::DataValue>> values) {
    std::unique_lock lock(space_.mutex());
    // One reading serves the whole batch, so all values that arrive without a server timestamp get
    // the same one.
    const std::int64_t now = clock_.utc_ticks();
    for (const auto& [id, value] : values) {
        Node* node = space_.find(id);
        // Unknown ids and nodes that are not variables are passed over silently, and the rest of
        // the batch still goes in.
        if (!node || node->node_class != NodeClass::Variable) continue;
        node->value = value;
        if (!node->value.server_timestamp) node->value.server_timestamp = now;
    }
}

}  // namespace ua::server
