// Our server's connection handler driven without sockets: a scripted client opens a channel
// without security and an anonymous session, then hands over whole Read requests as bytes. What
// one Read costs the server's thread apart from the kernel and the event loop.
#pragma once

#include <ua/server/connection.hpp>
#include <ua/server/service_set.hpp>
#include <ua/wire/identity_tokens.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ua_bench {

class HandlerSession {
public:
    // `config` carries the services; the session reads `nodes` with `timestamps`.
    HandlerSession(ua::server::ServerConfig config, std::vector<ua::wire::ReadValueId> nodes,
                   ua::wire::TimestampsToReturn timestamps = ua::wire::TimestampsToReturn::Both)
        : config_(std::move(config)),
          handler_(config_, [] { return std::uint16_t{4840}; }, 1) {
        using namespace ua::wire;
        if (handler_.on_bytes(encode_hello({0, {65536, 65536, 1 << 24, 256}, "opc.tcp://localhost:4840"})).send.empty())
            return;
        OpenSecureChannelRequest open;
        open.requested_lifetime = 3'600'000;
        auto opened = answer(MessageType::Open, open);
        const auto* channel = opened ? std::get_if<OpenSecureChannelResponse>(&*opened) : nullptr;
        if (!channel) return;
        channel_id_ = channel->security_token.channel_id;
        token_id_ = channel->security_token.token_id;
        auto created = answer(MessageType::Message, CreateSessionRequest{});
        const auto* session = created ? std::get_if<ua::wire::CreateSessionResponse>(&*created) : nullptr;
        if (!session) return;
        token_ = session->authentication_token;
        ActivateSessionRequest activate;
        activate.user_identity_token = to_extension(AnonymousIdentityToken{std::string("anonymous")});
        auto activated = answer(MessageType::Message, activate);
        if (!activated || !std::holds_alternative<ActivateSessionResponse>(*activated)) return;
        ReadRequest read;
        read.timestamps_to_return = timestamps;
        read.nodes_to_read = std::move(nodes);
        const auto chunks = request_chunks(MessageType::Message, read);
        if (chunks.size() != 1) return;
        read_bytes_ = chunks[0];
        --sequence_;  // not sent: every Read takes its number when it goes
        ready_ = true;
    }

    bool ready() const { return ready_; }

    // One Read through the handler: the number of bytes it answered with (0 when it did not).
    std::size_t read_once() {
        // The same request again under the next sequence number and request id.
        renumber();
        const auto out = handler_.on_bytes(read_bytes_);
        std::size_t sent = 0;
        for (const auto& chunk : out.send) sent += chunk.size();
        return out.close ? 0 : sent;
    }

    // One more Read, its answer decoded.
    std::optional<ua::wire::Message> read_answer() {
        renumber();
        return decoded(handler_.on_bytes(read_bytes_));
    }

private:
    static void put_u32(ua::wire::Bytes& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    // The same request again under the next sequence number and request id.
    void renumber() {
        put_u32(read_bytes_, ua::wire::symmetric_header_size, sequence_++);
        put_u32(read_bytes_, ua::wire::symmetric_header_size + 4, request_id_++);
    }

    template <class Request>
    std::vector<ua::wire::Bytes> request_chunks(ua::wire::MessageType type, Request request) {
        using namespace ua::wire;
        request.request_header.authentication_token = token_;
        const bool open = type == MessageType::Open;
        ChunkPlan plan{type, channel_id_, open ? none_asymmetric_header() : symmetric_security_header(token_id_),
                       request_id_++};
        auto chunks = split_message(plan, encode_message(request), {65536, 0, 0}, sequence_, ua::status::Bad_RequestTooLarge);
        return chunks ? *chunks : std::vector<Bytes>{};
    }

    static std::optional<ua::wire::Message> decoded(const ua::server::ConnectionHandler::Output& out) {
        if (out.send.size() != 1) return std::nullopt;
        auto chunk = ua::wire::parse_secure_chunk(out.send[0]);
        if (!chunk) return std::nullopt;
        auto message = ua::wire::decode_message(ua::wire::ByteSpan(out.send[0]).subspan(chunk->body_start));
        if (!message) return std::nullopt;
        return std::move(*message);
    }

    template <class Request>
    std::optional<ua::wire::Message> answer(ua::wire::MessageType type, Request request) {
        ua::wire::Bytes bytes;
        for (const auto& chunk : request_chunks(type, std::move(request))) bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return decoded(handler_.on_bytes(bytes));
    }

    ua::server::ServerConfig config_;
    ua::server::ConnectionHandler handler_;
    std::uint32_t channel_id_ = 0;
    std::uint32_t token_id_ = 0;
    std::uint32_t sequence_ = 1;
    std::uint32_t request_id_ = 1;
    opc_core::NodeId token_;
    ua::wire::Bytes read_bytes_;
    bool ready_ = false;
};

}  // namespace ua_bench
