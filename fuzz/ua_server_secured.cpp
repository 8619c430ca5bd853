// Secured chunks from a client that holds the channel keys, fed into the server's connection
// handler: the harness opens a Basic256Sha256 SignAndEncrypt channel (with a key pair made once
// per process), then cuts the input into pieces, each the plaintext of one MSG or CLO chunk after
// its token id (sequence header and body, or anything else), which it signs and encrypts under
// the channel's keys. A flag byte may flip one byte of the sealed chunk or send it under a wrong
// token. The handler must never crash; what it sends is whole messages within the client's
// buffer; a close after bad input ends with an ERR; after the close nothing more goes out.
#include "scripted_client.hpp"

#include <ua/pki/certificate.hpp>

#include <cstdlib>
#include <memory>

namespace {

using namespace ua;
using namespace ua::wire;

void check(bool ok) {
    if (!ok) std::abort();
}

std::shared_ptr<const pki::Identity> make_identity(const char* uri) {
    pki::SelfSignedRequest request;
    request.common_name = uri;
    request.alt_names = {{pki::AltName::Kind::Uri, uri}};
    auto made = pki::create_self_signed(request);
    check(made.has_value());
    return std::make_shared<const pki::Identity>(std::move(*made));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto server_identity = make_identity("urn:fuzz:server");
    static const auto client_identity = make_identity("urn:fuzz:client");
    server::ServerConfig config;
    config.security = {{sec::PolicyId::Basic256Sha256, MessageSecurityMode::SignAndEncrypt}};
    config.identity = server_identity;
    server::ConnectionHandler handler(config, [] { return std::uint16_t{4840}; }, 1);
    ua_test::ScriptedClient client(sec::policy(sec::PolicyId::Basic256Sha256), MessageSecurityMode::SignAndEncrypt,
                                   client_identity, server_identity->certificate);
    check(client.open(handler));

    bool closed = false;
    std::size_t at = 0;
    // Each piece: a flag byte, a length byte, then that many bytes.
    while (at + 2 <= size && !closed) {
        const std::uint8_t flags = data[at];
        const std::size_t n = std::min<std::size_t>(data[at + 1], size - at - 2);
        ByteSpan piece(data + at + 2, n);
        at += 2 + n;
        Bytes plain{'M', 'S', 'G', static_cast<std::uint8_t>("FCA"[flags % 3]), 0, 0, 0, 0};
        if (flags & 0x80) plain[0] = 'C', plain[1] = 'L', plain[2] = 'O', plain[3] = 'F';
        for (std::uint32_t value : {client.channel_id, (flags & 0x40) ? client.token_id + 1 : client.token_id})
            for (int i = 0; i < 4; ++i) plain.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        plain.insert(plain.end(), piece.begin(), piece.end());
        for (int i = 0; i < 4; ++i) plain[4 + i] = static_cast<std::uint8_t>(plain.size() >> (8 * i));
        Bytes sealed = client.seal(plain);
        if (sealed.empty()) continue;  // too short to seal
        if ((flags & 0x20) && n > 0) sealed[16 + piece[0] % (sealed.size() - 16)] ^= 0x01;
        auto out = handler.on_bytes(sealed);
        for (const auto& message : out.send) {
            auto header = parse_header(message);
            check(header.has_value() && header->size == message.size() && message.size() <= 65536);
        }
        if (out.close) {
            closed = true;
            if (!out.send.empty()) check(out.send.back()[0] == 'E' || out.send.back()[0] == 'M');
        }
    }
    if (closed) check(handler.on_bytes(client.message(FindServersRequest{})).send.empty());
    return 0;
}
