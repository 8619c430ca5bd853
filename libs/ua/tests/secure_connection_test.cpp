// The server connection handler against a client written out chunk by chunk: secured chunks
// with a wrong signature, a replayed or skipped sequence number or an unknown token are refused
// with an ERR and the connection closes; the old token stays usable until the new one is used.
#include "identity.hpp"

#include <ua_testing/scripted_client.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua;
using namespace ua::wire;
using ua_test::ScriptedClient;

// The handler is driven without a socket: bytes go in through on_bytes, and the returned output
// holds the chunks to send and whether to close. Each test starts with a channel already open, and
// the scripted client keeps the token, sequence and request numbers that its next chunk needs.
class SecureConnection : public ::testing::Test {
protected:
    // Besides the framework, the case loop below calls this to get a fresh connection. It
    // therefore has to replace all connection state and not build on what an earlier run left.
    void SetUp() override {
        server_ = ua_test::identity("urn:test:server");
        client_identity_ = ua_test::identity("urn:test:client");
        ASSERT_TRUE(server_ && client_identity_);
        // A single policy and mode are offered, so every other combination counts as not offered.
        config_.security = {{sec::PolicyId::Basic256Sha256, MessageSecurityMode::SignAndEncrypt}};
        config_.identity = server_;
        // emplace destroys an earlier handler before building the new one, so a closed connection
        // leaves nothing behind.
        handler_.emplace(config_, [] { return std::uint16_t{4840}; }, 3);
        client_.emplace(sec::policy(sec::PolicyId::Basic256Sha256), MessageSecurityMode::SignAndEncrypt, client_identity_,
                        server_->certificate);
        // The open must succeed first; without it there is no token and there are no keys to seal
        // a message with.
        ASSERT_TRUE(client_->open(*handler_));
    }

    // The status of the ERR the handler answered with; 0 when it answered otherwise.
    static std::uint32_t refusal(const server::ConnectionHandler::Output& out) {
        // Both signs are needed: the connection closes and something was sent. Only the last chunk
        // is looked at, because answers to earlier valid chunks in the same input may come before
        // the ERR. An undecodable last chunk also gives 0, which never matches an expected Bad
        // status.
        if (!out.close || out.send.empty()) return 0;
        auto err = decode_error(out.send.back());
        return err ? err->status : 0;
    }

    // FindServers needs no session, so it can be sent as soon as the channel is open.
    Message find_servers() const { return FindServersRequest{}; }

    server::ServerConfig config_;
    std::shared_ptr<const pki::Identity> server_, client_identity_;
    std::optional<server::ConnectionHandler> handler_;
    std::optional<ScriptedClient> client_;
};

TEST_F(SecureConnection, ARequestIsAnsweredUnderTheChannelKeys) {
    auto out = handler_->on_bytes(client_->message(find_servers()));
    ASSERT_EQ(out.send.size(), 1u);
    EXPECT_FALSE(out.close);
    // Reading with the current token checks that the answer was secured under that token's keys.
    auto answer = client_->read(out.send[0], client_->token_id);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::holds_alternative<FindServersResponse>(*answer));
}

TEST_F(SecureConnection, AlteredReplayedAndMisnumberedChunksAreRefused) {
    struct Case {
        std::string what;
        // Each maker gets the client of the fresh connection and returns everything that is fed to
        // the handler in one call.
        std::function<Bytes(ScriptedClient&)> make;
        std::uint32_t status;
    };
    const std::vector<Case> cases{
        {"a flipped bit in the encrypted part",
         [&](ScriptedClient& c) {
             Bytes chunk = c.message(find_servers());
             // Encryption starts at byte 16, so byte 40 lies in the second encrypted block.
             chunk[40] ^= 1;
             return chunk;
         },
         status::Bad_SecurityChecksFailed},
        {"a cut chunk with a corrected size",
         [&](ScriptedClient& c) {
             Bytes chunk = c.message(find_servers());
             // Cutting exactly one AES block keeps the encrypted part at whole blocks, and the
             // size field is corrected below. The length alone thus gives nothing away, and the
             // refusal has to come from the content.
             chunk.resize(chunk.size() - 16);
             for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<std::uint8_t>(chunk.size() >> (8 * i));
             return chunk;
         },
         status::Bad_SecurityChecksFailed},
        {"a replayed chunk",
         [&](ScriptedClient& c) {
             // The chunk is sealed once and its bytes are repeated. Signature and token are valid
             // both times, so only the sequence number tells the second from the first.
             Bytes chunk = c.message(find_servers());
             Bytes twice = chunk;
             twice.insert(twice.end(), chunk.begin(), chunk.end());
             return twice;
         },
         status::Bad_SequenceNumberInvalid},
        {"a skipped sequence number",
         [&](ScriptedClient& c) {
             // The counter moves on before the chunk is built, so the chunk is properly sealed but
             // leaves a gap of one number.
             c.sequence += 1;
             return c.message(find_servers());
         },
         status::Bad_SequenceNumberInvalid},
        {"an unknown token",
         [&](ScriptedClient& c) {
             // The header names a token never issued, while the sealing uses the keys of the real
             // one. The expected status shows that the token is looked up before a signature
             // failure could be reported.
             const Bytes plain = c.plain(MessageType::Message, find_servers(), c.token_id + 7).front();
             return c.seal(plain, c.token_id);
         },
         status::Bad_SecureChannelTokenUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case ends with a closed connection, so the next needs a new handler and client.
        SetUp();
        auto out = handler_->on_bytes(c.make(*client_));
        EXPECT_EQ(refusal(out), c.status);
        // A failed security check does not say which check failed.
        if (c.status == status::Bad_SecurityChecksFailed && !out.send.empty()) {
            // The fallback text "?" makes an ERR that can't be decoded fail the comparison instead
            // of passing as an empty reason.
            EXPECT_EQ(decode_error(out.send.back()).value_or(ErrorMessage{0, "?"}).reason, "");
        }
        EXPECT_TRUE(handler_->closed());
        // Nothing more is read after the close.
        EXPECT_TRUE(handler_->on_bytes(client_->message(find_servers())).send.empty());
    }
}

TEST_F(SecureConnection, TheOldTokenIsAcceptedUntilTheNewOneIsUsed) {
    // Kept aside because taking the renewal's answer moves the client on to the new token.
    const std::uint32_t old_token = client_->token_id;
    Bytes nonce;
    // open_request fills in the nonce, and the same one is needed to take the answer, since the
    // new keys are derived from both sides' nonces.
    auto renewed = handler_->on_bytes(client_->open_request(SecurityTokenRequestType::Renew, nonce));
    ASSERT_EQ(renewed.send.size(), 1u);
    ASSERT_TRUE(client_->take_open_answer(renewed.send[0], nonce));
    const std::uint32_t new_token = client_->token_id;
    ASSERT_NE(new_token, old_token);

    // Still the old token: accepted, and the server answers with the old one too.
    auto out = handler_->on_bytes([&] {
        // The client's message() uses its current token, now the new one. The chunks are therefore
        // built and sealed step by step with the old token given explicitly.
        Bytes all;
        for (const auto& chunk : client_->plain(MessageType::Message, find_servers(), old_token)) {
            const Bytes sealed = client_->seal(chunk, old_token);
            all.insert(all.end(), sealed.begin(), sealed.end());
        }
        return all;
    }());
    ASSERT_EQ(out.send.size(), 1u);
    // Renewing alone doesn't switch the server over: until a chunk arrives under the new token, it
    // keeps answering with the old one.
    EXPECT_TRUE(client_->read(out.send[0], old_token));
    // The new token: the server switches to it.
    out = handler_->on_bytes(client_->message(find_servers()));
    ASSERT_EQ(out.send.size(), 1u);
    EXPECT_TRUE(client_->read(out.send[0], new_token));
    // The old one is gone now.
    const Bytes late = client_->seal(client_->plain(MessageType::Message, find_servers(), old_token).front(), old_token);
    // The late chunk is sealed with the right old keys, so the refusal concerns the token and not
    // the signature. Using the new token has ended the old one.
    EXPECT_EQ(refusal(handler_->on_bytes(late)), status::Bad_SecureChannelTokenUnknown);
}

// An OPN whose sender certificate field carries `chain`, signed with the client's key.
Bytes chained_open(ScriptedClient& client, const pki::Identity& own, const pki::Certificate& server, const Bytes& chain,
                   SecurityTokenRequestType type, Bytes& nonce) {
    // The OPN is assembled by hand so that the certificate field can hold any bytes, while the
    // signature always comes from the client's own key.
    const auto& policy = sec::policy(sec::PolicyId::Basic256Sha256);
    OpenSecureChannelRequest request;
    request.request_type = type;
    request.security_mode = MessageSecurityMode::SignAndEncrypt;
    // Handed back through the reference, because the caller needs it to take the server's answer.
    nonce = client.security.make_nonce();
    request.client_nonce = nonce;
    request.requested_lifetime = 60'000;
    const Bytes header = sec::asymmetric_header(policy.uri, chain, server.thumbprint());
    const sec::AsymmetricKeys keys{own.key.handle(), server.public_key()};
    const std::size_t prefix = 12 + header.size();
    // A chain lengthens the prefix, which leaves less room for plaintext. The limit is computed
    // from the actual prefix so that a sealed chunk stays within 65536 bytes.
    const auto limit = static_cast<std::uint32_t>(sec::asymmetric_plain_limit(policy, keys, prefix, 65536));
    // Channel id, request id and sequence number come from the client's own state, so its later
    // messages continue the same numbering.
    auto chunks = split_message({MessageType::Open, client.channel_id, header, client.request_id++}, encode_message(request),
                                {limit, 0, 0}, client.sequence, status::Bad_RequestTooLarge);
    Bytes out;
    // A failed split yields an empty list, and a chunk that can't be sealed is left out. The
    // caller then gets too few bytes and sees no proper answer.
    for (const auto& chunk : chunks ? *chunks : std::vector<Bytes>{}) {
        auto sealed = sec::seal_asymmetric(policy, keys, chunk, prefix);
        if (sealed) out.insert(out.end(), sealed->begin(), sealed->end());
    }
    return out;
}

TEST_F(SecureConnection, AClientCertificateChainOpensAndRenewsWithItsFirstCertificate) {
    const auto issuer = ua_test::identity("urn:test:issuer");
    Bytes chain = client_identity_->certificate.der();
    // The chain is plain concatenation of the DER encodings, with the client's own certificate
    // first.
    chain.insert(chain.end(), issuer->certificate.der().begin(), issuer->certificate.der().end());
    // The fixture's handler already has an open channel, so the first OPN with a chain needs a
    // connection of its own.
    server::ConnectionHandler handler(config_, [] { return std::uint16_t{4840}; }, 5);
    ScriptedClient client(sec::policy(sec::PolicyId::Basic256Sha256), MessageSecurityMode::SignAndEncrypt,
                          client_identity_, server_->certificate);
    // The hello has to come before the first OPN.
    ASSERT_FALSE(handler.on_bytes(ScriptedClient::hello()).close);
    // The order matters: Renew needs the channel that Issue opened, and taking the first answer
    // gives the client that channel and its token.
    for (auto type : {SecurityTokenRequestType::Issue, SecurityTokenRequestType::Renew}) {
        Bytes nonce;
        auto out = handler.on_bytes(chained_open(client, *client_identity_, server_->certificate, chain, type, nonce));
        ASSERT_EQ(out.send.size(), 1u);
        ASSERT_FALSE(out.close) << refusal(out);
        ASSERT_TRUE(client.take_open_answer(out.send[0], nonce));
        // A request and answer after each OPN show that both sides really derived the same keys.
        out = handler.on_bytes(client.message(find_servers()));
        ASSERT_EQ(out.send.size(), 1u);
        EXPECT_TRUE(client.read(out.send[0], client.token_id));
    }
    // A renewal whose chain starts with another certificate is refused.
    Bytes nonce;
    const Bytes other = issuer->certificate.der();
    // The field now names the issuer's certificate, but the signature is still made with the
    // client's key, and the channel was opened with the client's certificate.
    EXPECT_EQ(refusal(handler.on_bytes(chained_open(client, *client_identity_, server_->certificate, other,
                                                    SecurityTokenRequestType::Renew, nonce))),
              status::Bad_SecurityChecksFailed);
}

TEST_F(SecureConnection, AnOpenForAnotherCertificateOrWithAnUnknownPolicyIsRefused) {
    const auto other = ua_test::identity("urn:test:other");
    struct Case {
        std::string what;
        const sec::SecurityPolicy* policy;
        const pki::Certificate* server_certificate;
        std::uint32_t status;
    };
    // The first case uses the offered policy but the wrong receiver certificate. The second uses
    // the right certificate with a policy that the library knows and this server's configuration
    // doesn't list.
    const std::vector<Case> cases{
        {"encrypted for another certificate", &sec::policy(sec::PolicyId::Basic256Sha256), &other->certificate,
         status::Bad_SecurityChecksFailed},
        {"a policy the server does not offer", &sec::policy(sec::PolicyId::Basic256), &server_->certificate,
         status::Bad_SecurityPolicyRejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal closes the connection, so each case gets its own handler.
        server::ConnectionHandler handler(config_, [] { return std::uint16_t{4840}; }, 4);
        ScriptedClient client(*c.policy, MessageSecurityMode::SignAndEncrypt, client_identity_, *c.server_certificate);
        ASSERT_FALSE(handler.on_bytes(ScriptedClient::hello()).close);
        Bytes nonce;
        EXPECT_EQ(refusal(handler.on_bytes(client.open_request(SecurityTokenRequestType::Issue, nonce))), c.status);
    }
}

}  // namespace
