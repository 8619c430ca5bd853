#include <ua/server/connection.hpp>

#include <ua/pki/trust.hpp>
#include <ua/server/clock.hpp>
#include <ua/server/service_set.hpp>
#include <ua/wire/url.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace ua::server {

using namespace ua::wire;

ConnectionHandler::ConnectionHandler(const ServerConfig& config, std::function<std::uint16_t()> port,
                                     std::uint32_t channel_id, Clock clock, UnfinishedBytes* shared)
    : config_(config),
      port_(std::move(port)),
      channel_id_(channel_id),
      clock_(std::move(clock)),
      // Until the Hello is in, nothing bigger than the smallest buffer is accepted.
      reader_(min_buffer_size),
      reassembler_(config.limits.max_message_size, config.limits.max_chunk_count),
      unfinished_(shared ? *shared : own_unfinished_) {
    if (!clock_.steady_ms) clock_.steady_ms = steady_now_ms;
    if (!clock_.utc_ticks) clock_.utc_ticks = utc_now_ticks;
    connected_ms_ = clock_.steady_ms();
}

ConnectionHandler::~ConnectionHandler() {
    release_unfinished();
    if (config_.services) config_.services->channel_closed(channel_id_);
}

void ConnectionHandler::release_unfinished() {
    unfinished_.held -= charged_;
    charged_ = 0;
}

ConnectionHandler::Output ConnectionHandler::on_bytes(ByteSpan bytes) {
    Output out;
    if (closed_) return out;
    reader_.append(bytes);
    while (!closed_) {
        auto chunk = reader_.next();
        if (!chunk) {
            fail(out, chunk.error());
            break;
        }
        if (!*chunk) break;
        chunk_started_ms_.reset();
        on_chunk(**chunk, out);
    }
    if (reader_.buffered() == 0)
        chunk_started_ms_.reset();
    else if (!chunk_started_ms_)
        chunk_started_ms_ = clock_.steady_ms();
    out.close = closed_;
    return out;
}

std::optional<std::int64_t> ConnectionHandler::message_deadline_ms() const {
    std::optional<std::int64_t> started = chunk_started_ms_;
    for (const auto& [id, at] : message_started_ms_) started = std::min(started.value_or(at), at);
    if (!started) return std::nullopt;
    return *started + config_.message_timeout.count();
}

std::optional<std::int64_t> ConnectionHandler::next_deadline_ms() const {
    if (closed_) return std::nullopt;
    // Answers to Publish requests are ready: at once.
    if (config_.services && config_.services->has_outgoing(channel_id_)) return clock_.steady_ms();
    return own_deadline_ms();
}

std::optional<std::int64_t> ConnectionHandler::own_deadline_ms() const {
    if (closed_) return std::nullopt;
    if (!hello_) return connected_ms_ + config_.hello_timeout.count();
    // The first millisecond in which the newest token has expired.
    const std::int64_t channel_due =
        channel_.current() ? token_expires_ms_ + 1 : hello_ms_ + config_.open_timeout.count();
    const auto message_due = message_deadline_ms();
    return message_due ? std::min(*message_due, channel_due) : channel_due;
}

ConnectionHandler::Output ConnectionHandler::on_time() {
    Output out;
    if (closed_) return out;
    if (config_.services && config_.services->has_outgoing(channel_id_)) {
        bool close = false;
        for (auto& answer : config_.services->take_outgoing(channel_id_, close))
            respond(MessageType::Message, answer.message, answer.request_id, out);
        if (close) {
            closed_ = true;
            out.close = true;
            return out;
        }
    }
    const auto due = own_deadline_ms();
    const std::int64_t now = clock_.steady_ms();
    if (!due || now < *due) return out;
    if (!hello_) {
        // A client that does not say Hello in time is dropped without an answer.
        closed_ = true;
    } else if (const auto message_due = message_deadline_ms(); message_due && now >= *message_due) {
        fail(out, error(status::Bad_Timeout, "a message was not completed in time"));
    } else if (!channel_.current()) {
        fail(out, error(status::Bad_Timeout, "the secure channel was not opened in time"));
    } else {
        fail(out, error(status::Bad_SecureChannelTokenUnknown, "the security token has expired"));
    }
    out.close = closed_;
    return out;
}

void ConnectionHandler::fail(Output& out, const Error& error) {
    // The reason is the description after "Name: ". A failed security check tells the peer nothing
    // of its cause: which check failed (decryption, signature, padding) would help an attacker.
    std::string reason;
    if (error.status != status::Bad_SecurityChecksFailed) {
        const auto colon = error.text.find(": ");
        reason = colon == std::string::npos ? error.text : error.text.substr(colon + 2);
    }
    send_plain(encode_error({error.status, std::move(reason)}), out);
    closed_ = true;
}

void ConnectionHandler::on_chunk(Bytes& chunk, Output& out) {
    auto header = parse_header(chunk);
    if (!header) return fail(out, header.error());
    if (!hello_) {
        if (header->type != MessageType::Hello)
            return fail(out, error(status::Bad_TcpMessageTypeInvalid, "the first message must be a Hello"));
        tap_chunk(config_.tap, chunk, wire::Direction::Received);
        auto hello = decode_hello(chunk);
        if (!hello) return fail(out, hello.error());
        auto revised = revise_limits(config_.limits, *hello);
        if (!revised) return fail(out, revised.error());
        hello_ = std::move(*hello);
        hello_ms_ = clock_.steady_ms();
        reader_.set_max_chunk_size(revised->receive_buffer_size);
        send_limits_ = {revised->send_buffer_size, hello_->limits.max_message_size, hello_->limits.max_chunk_count};
        send_plain(encode_acknowledge({0, *revised}), out);
        return;
    }
    if (header->type == MessageType::Hello || header->type == MessageType::Acknowledge ||
        header->type == MessageType::Error || header->type == MessageType::ReverseHello)
        return fail(out, error(status::Bad_TcpMessageTypeInvalid,
                               fmt::format("a {} message is not expected here", message_type_text(header->type))));
    auto plain = unseal(chunk);
    if (!plain) return fail(out, plain.error());
    tap_chunk(config_.tap, *plain, wire::Direction::Received);
    auto secure = parse_secure_chunk(*plain);
    if (!secure) return fail(out, secure.error());
    const bool open = secure->header.type == MessageType::Open;
    if (auto ok = channel_.accept_sequence(secure->sequence_number); !ok) return fail(out, ok.error());
    // Every connection's unfinished messages count against one bound, so that many connections
    // cannot each hold their maximum message size.
    if (secure->header.chunk_type == 'C' &&
        unfinished_.held + (plain->size() - secure->body_start) > config_.max_unfinished_bytes)
        return fail(out, error(status::Bad_TcpNotEnoughResources, "the server holds too many unfinished messages"));
    auto event = reassembler_.add(*secure, *plain);
    if (!event) return fail(out, event.error());
    track_unfinished(secure->request_id, *event);
    auto* done = std::get_if<Reassembler::Complete>(&*event);
    if (!done) return;  // more chunks to come, or the client gave the request up
    auto message = decode_message_into(done->body, request_);
    if (done->type == MessageType::Close) {
        closed_ = true;
        return;
    }
    if (open) {
        const auto* request = message ? std::get_if<OpenSecureChannelRequest>(&request_) : nullptr;
        if (!request)
            return fail(out, message ? error(status::Bad_TcpMessageTypeInvalid, "an OPN must carry an OpenSecureChannelRequest")
                                     : message.error());
        return on_open(*request, done->request_id, out);
    }
    if (!message) {
        // The request cannot be read: a fault for it alone, echoing its handle when at least its
        // header can be read (clients take the echo as the proof of the match).
        ServiceFault fault;
        fault.response_header = header_for(peek_request_header(done->body).value_or(RequestHeader{}),
                                           message.error().status);
        return respond(MessageType::Message, fault, done->request_id, out);
    }
    on_message(request_, done->request_id, out);
}

void ConnectionHandler::track_unfinished(std::uint32_t request_id, const Reassembler::Event& event) {
    const std::size_t held = reassembler_.held();
    unfinished_.held = unfinished_.held - charged_ + held;
    unfinished_.peak = std::max(unfinished_.peak, unfinished_.held);
    charged_ = held;
    auto started = std::find_if(message_started_ms_.begin(), message_started_ms_.end(),
                                [&](const auto& entry) { return entry.first == request_id; });
    if (std::holds_alternative<Reassembler::Partial>(event)) {
        if (started == message_started_ms_.end()) message_started_ms_.emplace_back(request_id, clock_.steady_ms());
    } else if (started != message_started_ms_.end()) {
        message_started_ms_.erase(started);
    }
}

Outcome<Bytes> ConnectionHandler::unseal(Bytes& chunk) {
    auto outer = parse_secure_chunk(chunk);
    if (!outer) return std::unexpected(outer.error());
    if (outer->header.type == MessageType::Open) {
        if (channel_.current() && outer->channel_id != channel_.channel_id())
            return failure(status::Bad_TcpSecureChannelUnknown, "the secure channel id is not this channel's");
        if (auto ok = accept_open_header(*outer); !ok) return std::unexpected(ok.error());
        if (!security_.secured()) return std::move(chunk);
        return security_.unseal_open(chunk, outer->body_start - sequence_header_size);
    }
    if (!channel_.current() || outer->channel_id != channel_.channel_id())
        return failure(status::Bad_TcpSecureChannelUnknown, "the secure channel is not open");
    if (auto ok = channel_.accept_token(*outer->token_id); !ok) return std::unexpected(ok.error());
    const bool newest = *outer->token_id == channel_.current()->token_id;
    if (newest) channel_.use_newest();
    // The previous token, until the client uses the new one, only as long as it lasts itself.
    if (clock_.steady_ms() > (newest ? token_expires_ms_ : previous_expires_ms_))
        return failure(status::Bad_SecureChannelTokenUnknown, "the security token has expired");
    if (!security_.secured()) return std::move(chunk);
    return security_.unseal(*outer->token_id, chunk);
}

Outcome<void> ConnectionHandler::accept_open_header(const SecureChunk& chunk) {
    const sec::SecurityPolicy* policy = sec::find_policy(chunk.policy_uri.value_or(""));
    // An unsecured channel is always open for discovery; discovery_only() limits what it serves.
    const bool offered = policy && (!policy->secured() ||
                                    std::any_of(config_.security.begin(), config_.security.end(),
                                                [&](const EndpointSecurity& e) { return e.policy == policy->id; }));
    if (!offered)
        return failure(status::Bad_SecurityPolicyRejected,
                       fmt::format("the security policy {} is not offered", chunk.policy_uri.value_or("")));
    if (channel_.current()) {
        // A renewal keeps the policy and the client certificate of the channel.
        if (policy != &security_.policy())
            return failure(status::Bad_SecurityPolicyRejected, "a renewal must keep the channel's security policy");
        if (policy->secured() &&
            !pki::same_leaf(chunk.sender_certificate.value_or(opc_core::ByteString{}), security_.peer()->der()))
            return failure(status::Bad_SecurityChecksFailed, "a renewal must keep the channel's client certificate");
        return {};
    }
    if (!policy->secured()) {
        security_ = {};
        return {};
    }
    if (!config_.identity) return failure(status::Bad_SecurityPolicyRejected, "the server has no certificate");
    if (chunk.receiver_thumbprint != config_.identity->certificate.thumbprint())
        return failure(status::Bad_SecurityChecksFailed, "the request is not encrypted for this server's certificate");
    // A chain's first certificate is the client's; its issuers follow.
    auto client = pki::Certificate::from_der(pki::leaf_of(chunk.sender_certificate.value_or(opc_core::ByteString{})));
    if (!client) return failure(status::Bad_SecurityChecksFailed, client.error().text);
    if (auto trusted = pki::check_client_certificate({config_.trust_clients, config_.trusted_clients_dir}, *client,
                                                     clock_.utc_ticks() / opc_core::codec::text::ticks_per_second -
                                                         opc_core::codec::text::seconds_1601_to_1970);
        !trusted)
        return std::unexpected(trusted.error());
    const std::uint32_t bits = client->key_bits();
    if (bits < policy->min_key_bits || bits > policy->max_key_bits)
        return failure(status::Bad_SecurityChecksFailed,
                       fmt::format("the client's {}-bit key is outside what {} allows", bits, policy->name));
    security_ = sec::ChannelSecurity(*policy, MessageSecurityMode::Invalid, config_.identity, std::move(*client), false);
    return {};
}

void ConnectionHandler::on_open(const OpenSecureChannelRequest& request, std::uint32_t request_id, Output& out) {
    if (request.client_protocol_version != hello_->protocol_version)
        return fail(out, error(status::Bad_ProtocolVersionUnsupported,
                               fmt::format("the OpenSecureChannel's protocol version {} is not the Hello's {}",
                                           request.client_protocol_version, hello_->protocol_version)));
    const bool renew = request.request_type == SecurityTokenRequestType::Renew;
    if (renew != channel_.current().has_value())
        return fail(out, error(status::Bad_SecurityChecksFailed,
                               renew ? "there is no token to renew" : "the secure channel is already open"));
    const sec::PolicyId policy = security_.policy().id;
    const bool offered =
        (discovery_only() && request.security_mode == MessageSecurityMode::None) ||
        std::any_of(config_.security.begin(), config_.security.end(), [&](const EndpointSecurity& e) {
            return e.policy == policy && e.mode == request.security_mode;
        });
    if (!offered || (renew && request.security_mode != security_.mode()))
        return fail(out, error(status::Bad_SecurityModeRejected,
                               fmt::format("the security mode {} is not offered with {}",
                                           static_cast<int>(request.security_mode), security_.policy().name)));
    const std::size_t nonce_size = request.client_nonce ? request.client_nonce->size() : 0;
    if (security_.secured() && nonce_size != security_.policy().nonce_size)
        return fail(out, error(status::Bad_SecurityChecksFailed,
                               fmt::format("the client nonce has {} bytes instead of {}", nonce_size,
                                           security_.policy().nonce_size)));
    security_.set_mode(request.security_mode);
    ChannelSecurityToken token{channel_id_, next_token_id_++, {clock_.utc_ticks()},
                               sec::revise_lifetime(request.requested_lifetime, config_.max_token_lifetime_ms)};
    channel_.install(token);
    const Bytes server_nonce = security_.make_nonce();
    if (security_.secured()) security_.install_keys(token.token_id, *request.client_nonce, server_nonce);
    previous_expires_ms_ = token_expires_ms_;
    // A token stays usable for a quarter of its lifetime past its end (OPC 10000-4 §5.5.2).
    token_expires_ms_ = clock_.steady_ms() + token.revised_lifetime + token.revised_lifetime / 4;
    OpenSecureChannelResponse response;
    response.response_header = header_for(request.request_header);
    response.security_token = token;
    response.server_nonce = server_nonce;
    respond(MessageType::Open, response, request_id, out);
}

bool ConnectionHandler::discovery_only() const {
    if (security_.secured()) return false;
    return std::none_of(config_.security.begin(), config_.security.end(),
                        [](const EndpointSecurity& e) { return e.policy == sec::PolicyId::None; });
}

ApplicationDescription ConnectionHandler::description() const {
    ApplicationDescription app;
    app.application_uri = config_.application_uri;
    app.product_uri = config_.product_uri;
    app.application_name = {std::nullopt, config_.application_name};
    app.application_type = ApplicationType::Server;
    app.discovery_urls = {endpoint_url_text(config_.host, port_(), config_.path)};
    return app;
}

std::vector<EndpointDescription> ConnectionHandler::endpoints() const {
    std::vector<EndpointDescription> out;
    for (const auto& offered : config_.security) {
        const sec::SecurityPolicy& policy = sec::policy(offered.policy);
        EndpointDescription endpoint;
        endpoint.endpoint_url = endpoint_url_text(config_.host, port_(), config_.path);
        endpoint.server = description();
        if (config_.identity) endpoint.server_certificate = config_.identity->certificate.der();
        endpoint.security_mode = offered.mode;
        endpoint.security_policy_uri = std::string(policy.uri);
        endpoint.user_identity_tokens =
            config_.services ? config_.services->user_token_policies(offered.policy, config_.identity != nullptr)
                             : std::vector<UserTokenPolicy>{{std::string("anonymous"), UserTokenType::Anonymous,
                                                             std::nullopt, std::nullopt, std::nullopt}};
        endpoint.transport_profile_uri = std::string(uatcp_binary_profile);
        // Encryption above signing alone, the newer policies above the older ones.
        const int rank = static_cast<int>(offered.policy);
        endpoint.security_level = static_cast<std::uint8_t>(
            offered.mode == MessageSecurityMode::SignAndEncrypt ? 10 + rank : offered.mode == MessageSecurityMode::Sign ? rank : 0);
        out.push_back(std::move(endpoint));
    }
    return out;
}

ResponseHeader ConnectionHandler::header_for(const RequestHeader& request, std::uint32_t result) const {
    ResponseHeader header;
    header.timestamp = {clock_.utc_ticks()};
    header.request_handle = request.request_handle;
    header.service_result = result;
    return header;
}

void ConnectionHandler::on_message(const Message& message, std::uint32_t request_id, Output& out) {
    if (const auto* request = std::get_if<GetEndpointsRequest>(&message)) {
        GetEndpointsResponse response;
        response.response_header = header_for(request->request_header);
        // Only the binary TCP profile is offered: a filter without it leaves nothing.
        bool wanted = request->profile_uris.empty();
        for (const auto& uri : request->profile_uris) wanted = wanted || uri == uatcp_binary_profile;
        if (wanted) response.endpoints = endpoints();
        return respond(MessageType::Message, response, request_id, out);
    }
    if (const auto* request = std::get_if<FindServersRequest>(&message)) {
        FindServersResponse response;
        response.response_header = header_for(request->request_header);
        bool wanted = request->server_uris.empty();
        for (const auto& uri : request->server_uris) wanted = wanted || uri == config_.application_uri;
        if (wanted) response.servers = {description()};
        return respond(MessageType::Message, response, request_id, out);
    }
    if (const auto* request = std::get_if<CloseSecureChannelRequest>(&message)) {
        (void)request;
        closed_ = true;
        return;
    }
    if (config_.services && !discovery_only()) {
        const ChannelContext channel{channel_id_, &security_, config_.identity, [this] { return endpoints(); },
                                     request_id};
        // A Publish request waits for its answer unless it is refused at once.
        if (const auto* publish = std::get_if<PublishRequest>(&message)) {
            if (auto response = config_.services->publish(*publish, channel))
                respond(MessageType::Message, *response, request_id, out);
            return;
        }
        if (auto response = config_.services->handle(message, channel))
            return respond(MessageType::Message, *response, request_id, out);
    }
    const RequestHeader* header = request_header_of(message);
    const std::uint32_t refused = discovery_only() ? status::Bad_SecurityPolicyRejected : status::Bad_ServiceUnsupported;
    ServiceFault fault;
    fault.response_header = header ? header_for(*header, refused) : header_for(RequestHeader{}, refused);
    respond(MessageType::Message, fault, request_id, out);
}

void ConnectionHandler::respond(MessageType type, const Message& message, std::uint32_t request_id, Output& out) {
    encode_message_into(message, answer_body_);
    const Bytes& body = answer_body_;
    const bool open = type == MessageType::Open;
    const std::uint32_t token_id = channel_.send_token();
    ChunkPlan plan{type, channel_id_, open ? security_.open_header() : symmetric_security_header(token_id), request_id};
    SendLimits limits = send_limits_;
    limits.max_chunk_size = static_cast<std::uint32_t>(open ? security_.open_plain_limit(limits.max_chunk_size)
                                                            : security_.message_plain_limit(limits.max_chunk_size));
    auto chunks = split_message(plan, body, limits, channel_.send_sequence(), status::Bad_ResponseTooLarge);
    if (!chunks) {
        // Too large for the client: a fault in its place.
        const auto* header = response_header_of(message);
        ServiceFault fault;
        fault.response_header = header ? *header : ResponseHeader{};
        fault.response_header.service_result = chunks.error().status;
        chunks = split_message(plan, encode_message(fault), limits, channel_.send_sequence(),
                               status::Bad_ResponseTooLarge);
        if (!chunks) return fail(out, chunks.error());
    }
    for (auto& chunk : *chunks) {
        tap_chunk(config_.tap, chunk, wire::Direction::Sent);
        if (!security_.secured()) {
            out.send.push_back(std::move(chunk));
            continue;
        }
        auto sealed = open ? security_.seal_open(chunk) : security_.seal(token_id, chunk);
        if (!sealed) return fail(out, sealed.error());
        out.send.push_back(std::move(*sealed));
    }
}

// An unsealed message (ACK, ERR) goes out as it is tapped.
void ConnectionHandler::send_plain(wire::Bytes bytes, Output& out) const {
    tap_chunk(config_.tap, bytes, wire::Direction::Sent);
    out.send.push_back(std::move(bytes));
}

}  // namespace ua::server
