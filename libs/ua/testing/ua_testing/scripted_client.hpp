// A client written out chunk by chunk against a server connection handler, with the channel
// security of a real client: it opens a secured channel, then sends chunks that may be altered
// on the way, so tests and the fuzz target can reach every check of a secured connection.
// Free of test framework headers.
#pragma once

#include <ua/pki/certificate.hpp>
#include <ua/sec/channel_security.hpp>
#include <ua/server/connection.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <optional>

namespace ua_test {

struct ScriptedClient {
    ua::sec::ChannelSecurity security;
    std::uint32_t channel_id = 0;
    std::uint32_t token_id = 0;
    std::uint32_t sequence = 1;
    std::uint32_t request_id = 1;

    ScriptedClient(const ua::sec::SecurityPolicy& policy, ua::wire::MessageSecurityMode mode,
                   std::shared_ptr<const ua::pki::Identity> own, const ua::pki::Certificate& server)
        : security(policy, mode, std::move(own), server, true) {}

    static ua::wire::Bytes hello() {
        return ua::wire::encode_hello({0, {65536, 65536, 1 << 20, 64}, "opc.tcp://localhost:4840"});
    }

    // The plaintext chunks of a message; OPN chunks carry the asymmetric header.
    std::vector<ua::wire::Bytes> plain(ua::wire::MessageType type, const ua::wire::Message& message,
                                       std::uint32_t token) {
        using namespace ua::wire;
        const bool open = type == MessageType::Open;
        ChunkPlan plan{type, channel_id, open ? security.open_header() : symmetric_security_header(token), request_id++};
        const auto limit = open ? security.open_plain_limit(65536) : security.message_plain_limit(65536);
        auto chunks = split_message(plan, encode_message(message), {static_cast<std::uint32_t>(limit), 0, 0}, sequence,
                                    ua::status::Bad_RequestTooLarge);
        return chunks ? *chunks : std::vector<Bytes>{};
    }

    ua::wire::Bytes seal(const ua::wire::Bytes& plain_chunk, std::optional<std::uint32_t> token = std::nullopt) {
        auto sealed = plain_chunk[0] == 'O' ? security.seal_open(plain_chunk)
                                            : security.seal(token.value_or(token_id), plain_chunk);
        return sealed ? *sealed : ua::wire::Bytes{};
    }

    // A whole sealed message in one buffer.
    ua::wire::Bytes message(const ua::wire::Message& message) {
        ua::wire::Bytes out;
        for (const auto& chunk : plain(ua::wire::MessageType::Message, message, token_id)) {
            const auto sealed = seal(chunk);
            out.insert(out.end(), sealed.begin(), sealed.end());
        }
        return out;
    }

    ua::wire::Bytes open_request(ua::wire::SecurityTokenRequestType type, ua::wire::Bytes& nonce) {
        ua::wire::OpenSecureChannelRequest request;
        request.request_type = type;
        request.security_mode = security.mode();
        nonce = security.make_nonce();
        request.client_nonce = nonce;
        request.requested_lifetime = 60'000;
        ua::wire::Bytes out;
        for (const auto& chunk : plain(ua::wire::MessageType::Open, request, 0)) {
            const auto sealed = seal(chunk);
            out.insert(out.end(), sealed.begin(), sealed.end());
        }
        return out;
    }

    // Reads the server's OPN answer and takes the new token and its keys.
    bool take_open_answer(const ua::wire::Bytes& chunk, const ua::wire::Bytes& nonce) {
        auto outer = ua::wire::parse_secure_chunk(chunk);
        if (!outer || outer->header.type != ua::wire::MessageType::Open) return false;
        auto plain = security.unseal_open(chunk, outer->body_start - ua::wire::sequence_header_size);
        if (!plain) return false;
        auto parsed = ua::wire::parse_secure_chunk(*plain);
        if (!parsed) return false;
        auto message = ua::wire::decode_message(ua::wire::ByteSpan(*plain).subspan(parsed->body_start));
        auto* response = message ? std::get_if<ua::wire::OpenSecureChannelResponse>(&*message) : nullptr;
        if (!response || !response->server_nonce) return false;
        channel_id = response->security_token.channel_id;
        token_id = response->security_token.token_id;
        security.install_keys(token_id, nonce, *response->server_nonce);
        return true;
    }

    // Hello and OpenSecureChannel through `handler`; false when the handler did not open.
    bool open(ua::server::ConnectionHandler& handler) {
        if (handler.on_bytes(hello()).send.empty()) return false;
        ua::wire::Bytes nonce;
        auto out = handler.on_bytes(open_request(ua::wire::SecurityTokenRequestType::Issue, nonce));
        return out.send.size() == 1 && take_open_answer(out.send[0], nonce);
    }

    // The plaintext message of a received MSG chunk.
    std::optional<ua::wire::Message> read(const ua::wire::Bytes& chunk, std::uint32_t token) {
        auto plain = security.unseal(token, chunk);
        if (!plain) return std::nullopt;
        auto parsed = ua::wire::parse_secure_chunk(*plain);
        if (!parsed) return std::nullopt;
        auto message = ua::wire::decode_message(ua::wire::ByteSpan(*plain).subspan(parsed->body_start));
        if (!message) return std::nullopt;
        return *message;
    }
};

}  // namespace ua_test
