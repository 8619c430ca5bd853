#include "abort_chunk.hpp"

#include <ua/server/connection.hpp>

#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <opc_core/codec/writer.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace ua;
using namespace ua::wire;

// Drives one handler as a client would, with a clock the test moves.
struct Client {
    server::ServerConfig config;
    std::uint16_t port = 4840;
    std::int64_t now_ms = 1000;
    server::UnfinishedBytes* shared_unfinished;
    server::ConnectionHandler handler{config, [this] { return port; }, 5,
                                      {[this] { return now_ms; }, [] { return std::int64_t{1}; }}, shared_unfinished};
    std::uint32_t sequence = 1;
    std::uint32_t request_id = 1;
    std::uint32_t token = 0;

    explicit Client(server::UnfinishedBytes* shared = nullptr) : shared_unfinished(shared) { config.path = "/x"; }

    // The first `count` chunks of a message of `size` bytes cut into chunks of 1 KiB: unfinished
    // while `count` is short of all of them.
    server::ConnectionHandler::Output send_chunks(std::size_t size, std::size_t count) {
        GetEndpointsRequest request;
        request.endpoint_url = std::string(size, 'u');
        std::uint32_t numbers = sequence;
        auto chunks = split_message({MessageType::Message, 5, symmetric_security_header(token), request_id++},
                                    encode_message(request), {1024, 0, 0}, numbers, status::Bad_RequestTooLarge);
        server::ConnectionHandler::Output all;
        for (std::size_t i = 0; i < count && i < chunks->size() && !all.close; ++i) {
            ++sequence;  // only the chunks sent use up their numbers
            auto out = handler.on_bytes((*chunks)[i]);
            all.close = out.close;
            all.send.insert(all.send.end(), out.send.begin(), out.send.end());
        }
        return all;
    }

    server::ConnectionHandler::Output hello() {
        return handler.on_bytes(encode_hello({0, {8192, 8192, 0, 0}, "opc.tcp://localhost"}));
    }

    server::ConnectionHandler::Output send(MessageType type, const Message& message, std::uint32_t channel = 5,
                                           Bytes security = {}) {
        if (security.empty())
            security = type == MessageType::Open ? none_asymmetric_header() : symmetric_security_header(token);
        auto chunks = split_message({type, type == MessageType::Open && token == 0 ? 0 : channel, security, request_id++},
                                    encode_message(message), {8192, 0, 0}, sequence, status::Bad_RequestTooLarge);
        server::ConnectionHandler::Output all;
        for (const auto& chunk : *chunks) {
            auto out = handler.on_bytes(chunk);
            all.close = all.close || out.close;
            all.send.insert(all.send.end(), out.send.begin(), out.send.end());
        }
        return all;
    }

    void open() {
        ASSERT_EQ(hello().send.size(), 1u);
        OpenSecureChannelRequest request;
        request.requested_lifetime = 20000;
        auto out = send(MessageType::Open, request);
        ASSERT_EQ(out.send.size(), 1u);
        auto chunk = parse_secure_chunk(out.send[0]);
        ASSERT_TRUE(chunk);
        auto response = decode_message(std::span(out.send[0]).subspan(chunk->body_start));
        ASSERT_TRUE(response);
        const auto& token_info = std::get<OpenSecureChannelResponse>(*response).security_token;
        EXPECT_EQ(token_info.channel_id, 5u);
        EXPECT_EQ(token_info.revised_lifetime, 20000u);
        token = token_info.token_id;
    }

    static Message answer(const Bytes& chunk) {
        auto parsed = parse_secure_chunk(chunk);
        EXPECT_TRUE(parsed);
        return *decode_message(std::span(chunk).subspan(parsed->body_start));
    }

    static std::uint32_t error_status(const server::ConnectionHandler::Output& out) {
        EXPECT_TRUE(out.close);
        if (out.send.empty()) return 0;
        auto err = decode_error(out.send.back());
        return err ? err->status : 0;
    }
};

TEST(ServerConnection, AnswersDiscoveryWithThePortAtAnswerTimeAndClosesOnClose) {
    Client client;
    client.open();
    client.port = 5001;
    GetEndpointsRequest request;
    request.request_header.request_handle = 77;
    auto out = client.send(MessageType::Message, request);
    ASSERT_EQ(out.send.size(), 1u);
    auto response = std::get<GetEndpointsResponse>(Client::answer(out.send[0]));
    EXPECT_EQ(response.response_header.request_handle, 77u);
    ASSERT_EQ(response.endpoints.size(), 1u);
    EXPECT_EQ(response.endpoints[0].endpoint_url, "opc.tcp://localhost:5001/x");
    EXPECT_EQ(response.endpoints[0].transport_profile_uri, std::string(uatcp_binary_profile));

    request.profile_uris = {std::string("http://opcfoundation.org/UA-Profile/Transport/https-uabinary")};
    EXPECT_TRUE(std::get<GetEndpointsResponse>(Client::answer(client.send(MessageType::Message, request).send[0])).endpoints.empty());

    auto closed = client.send(MessageType::Close, CloseSecureChannelRequest{});
    EXPECT_TRUE(closed.close);
    EXPECT_TRUE(closed.send.empty());
}

TEST(ServerConnection, AnAbortedRequestIsDroppedAndTheNextOneAnswered) {
    Client client;
    client.open();
    GetEndpointsRequest big;
    big.endpoint_url = std::string(10000, 'u');
    auto chunks = split_message({MessageType::Message, 5, symmetric_security_header(client.token), client.request_id++},
                                encode_message(big), {8192, 0, 0}, client.sequence, status::Bad_RequestTooLarge);
    ASSERT_TRUE(chunks);
    ASSERT_EQ(chunks->size(), 2u);
    auto first = client.handler.on_bytes((*chunks)[0]);
    EXPECT_TRUE(first.send.empty());
    // The second chunk's place is taken by the abort chunk.
    auto aborted = client.handler.on_bytes(ua_test::abort_of((*chunks)[1], status::Bad_RequestInterrupted, "given up"));
    EXPECT_TRUE(aborted.send.empty());
    EXPECT_FALSE(aborted.close);
    auto next = client.send(MessageType::Message, FindServersRequest{});
    EXPECT_FALSE(next.close);
    ASSERT_EQ(next.send.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<FindServersResponse>(Client::answer(next.send[0])));
}

TEST(ServerConnection, ServicesItDoesNotServeGetAFault) {
    Client client;
    client.open();
    auto fault = Client::answer(client.send(MessageType::Message, OpenSecureChannelResponse{}).send.at(0));
    EXPECT_EQ(std::get<ServiceFault>(fault).response_header.service_result, status::Bad_ServiceUnsupported);
}

TEST(ServerConnection, TokensRenewAndExpire) {
    Client client;
    client.open();
    const std::uint32_t first = client.token;
    OpenSecureChannelRequest renew;
    renew.request_type = SecurityTokenRequestType::Renew;
    renew.requested_lifetime = 20000;
    auto out = client.send(MessageType::Open, renew);
    const auto token = std::get<OpenSecureChannelResponse>(Client::answer(out.send.at(0))).security_token;
    EXPECT_NE(token.token_id, first);
    // The old token still works until the new one is used.
    EXPECT_FALSE(client.send(MessageType::Message, FindServersRequest{}).close);
    client.token = token.token_id;
    EXPECT_FALSE(client.send(MessageType::Message, FindServersRequest{}).close);
    client.token = first;
    EXPECT_EQ(Client::error_status(client.send(MessageType::Message, FindServersRequest{})),
              status::Bad_SecureChannelTokenUnknown);

    Client late;
    late.open();
    late.now_ms += 25001;  // the lifetime and a quarter of it
    EXPECT_EQ(Client::error_status(late.send(MessageType::Message, FindServersRequest{})),
              status::Bad_SecureChannelTokenUnknown);

    // Renewed early, the old token still ends when it would have; the new one runs on.
    for (bool use_new : {false, true}) {
        SCOPED_TRACE(use_new ? "the new token" : "the old token");
        Client early;
        early.open();
        early.now_ms += 10000;
        auto renewal = early.send(MessageType::Open, renew);
        const auto renewed = std::get<OpenSecureChannelResponse>(Client::answer(renewal.send.at(0))).security_token;
        if (use_new) early.token = renewed.token_id;
        early.now_ms += 15001;  // past the old token's lifetime and a quarter of it
        auto out = early.send(MessageType::Message, FindServersRequest{});
        if (use_new) {
            EXPECT_FALSE(out.close);
        } else {
            EXPECT_EQ(Client::error_status(out), status::Bad_SecureChannelTokenUnknown);
        }
    }
}

TEST(ServerConnection, DeadlinesEndTheConnection) {
    // Each case: how far the client gets, and when and how the connection then ends.
    struct Case {
        const char* name;
        std::function<void(Client&)> start;
        std::int64_t due_after_ms;  // from the last step
        std::uint32_t status;       // 0: closed without an answer
    };
    const std::vector<Case> cases{
        {"no Hello", [](Client&) {}, 10'000, 0},
        {"Hello but no OpenSecureChannel", [](Client& c) { c.hello(); }, 10'000, status::Bad_Timeout},
        {"half an OpenSecureChannel",
         [](Client& c) {
             c.hello();
             c.handler.on_bytes(Bytes{'O', 'P', 'N', 'F', 200, 0, 0, 0});
         },
         10'000, status::Bad_Timeout},
        {"a message left unfinished",
         [](Client& c) {
             c.open();
             c.send_chunks(5000, 2);
         },
         20'000, status::Bad_Timeout},
        {"a chunk left half sent",
         [](Client& c) {
             c.open();
             c.handler.on_bytes(Bytes{'M', 'S', 'G', 'F', 200, 0, 0, 0});
         },
         20'000, status::Bad_Timeout},
        {"an expired token", [](Client& c) { c.open(); }, 25'001, status::Bad_SecureChannelTokenUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        // Shorter than the token's 25 s, which has its own case.
        client.config.message_timeout = std::chrono::milliseconds(20'000);
        c.start(client);
        const std::int64_t due = client.now_ms + c.due_after_ms;
        EXPECT_EQ(client.handler.next_deadline_ms(), due);
        client.now_ms = due - 1;
        auto early = client.handler.on_time();
        EXPECT_FALSE(early.close);
        EXPECT_TRUE(early.send.empty());
        client.now_ms = due;
        auto out = client.handler.on_time();
        ASSERT_TRUE(out.close);
        if (c.status == 0) {
            EXPECT_TRUE(out.send.empty());
        } else {
            EXPECT_EQ(Client::error_status(out), c.status);
        }
        EXPECT_EQ(client.handler.next_deadline_ms(), std::nullopt);
    }
}

TEST(ServerConnection, ACompletedMessageOrARenewalMovesTheDeadlineOn) {
    Client client;
    client.open();
    EXPECT_EQ(client.handler.next_deadline_ms(), 1000 + 25'001);
    client.send_chunks(5000, 2);
    EXPECT_EQ(client.handler.next_deadline_ms(), 1000 + 25'001);
    client.config.message_timeout = std::chrono::milliseconds(5000);
    EXPECT_EQ(client.handler.next_deadline_ms(), 1000 + 5000);
    client.now_ms += 4000;
    auto done = client.send(MessageType::Message, FindServersRequest{});
    EXPECT_FALSE(done.close);
    // The unfinished message still counts from its start.
    EXPECT_EQ(client.handler.next_deadline_ms(), 1000 + 5000);
    OpenSecureChannelRequest renew;
    renew.request_type = SecurityTokenRequestType::Renew;
    renew.requested_lifetime = 20000;
    client.send(MessageType::Open, renew);
    client.config.message_timeout = std::chrono::milliseconds(60'000);
    EXPECT_EQ(client.handler.next_deadline_ms(), 5000 + 25'001);
}

TEST(ServerConnection, AnOpenWithAnotherProtocolVersionThanTheHelloIsRefused) {
    Client client;
    ASSERT_EQ(client.hello().send.size(), 1u);
    OpenSecureChannelRequest request;
    request.client_protocol_version = 1;
    request.requested_lifetime = 20000;
    EXPECT_EQ(Client::error_status(client.send(MessageType::Open, request)), status::Bad_ProtocolVersionUnsupported);
}

TEST(ServerConnection, UnfinishedMessagesOfAllConnectionsShareOneBound) {
    server::UnfinishedBytes shared;
    auto a = std::make_unique<Client>(&shared);
    auto b = std::make_unique<Client>(&shared);
    a->config.max_unfinished_bytes = b->config.max_unfinished_bytes = 10'000;
    a->open();
    b->open();
    // Six chunks of about a kilobyte each, held by a.
    EXPECT_FALSE(a->send_chunks(20'000, 6).close);
    const std::size_t held_by_a = shared.held;
    EXPECT_GT(held_by_a, 5000u);
    EXPECT_LE(held_by_a, 6000u);
    // b may add until the sum would pass the bound.
    auto out = b->send_chunks(20'000, 20);
    EXPECT_EQ(Client::error_status(out), status::Bad_TcpNotEnoughResources);
    EXPECT_LE(shared.held, 10'000u);
    b.reset();
    EXPECT_EQ(shared.held, held_by_a);
    // A message that completes gives its bytes back.
    EXPECT_FALSE(a->send(MessageType::Message, FindServersRequest{}).close);
    auto c = std::make_unique<Client>(&shared);
    c->open();
    c->config.max_unfinished_bytes = 10'000;
    EXPECT_FALSE(c->send_chunks(3000, 10).close);
    EXPECT_EQ(shared.held, held_by_a);
    a.reset();
    EXPECT_EQ(shared.held, 0u);
}

TEST(ServerConnection, SequenceNumbersMayCountOnPastTheWrapPointBeforeTheyWrap) {
    Client client;
    client.sequence = 4294967293u;
    client.open();
    // The test's chunk writer wraps at 4294966271 itself, so each request sets its number.
    for (std::uint32_t number : {4294967294u, 4294967295u, 0u, 1u}) {
        client.sequence = number;
        auto out = client.send(MessageType::Message, FindServersRequest{});
        EXPECT_FALSE(out.close) << number;
        ASSERT_EQ(out.send.size(), 1u) << number;
        EXPECT_TRUE(std::holds_alternative<FindServersResponse>(Client::answer(out.send[0])));
    }
    client.sequence = 3;
    EXPECT_EQ(Client::error_status(client.send(MessageType::Message, FindServersRequest{})),
              status::Bad_SequenceNumberInvalid);
}

TEST(ServerConnection, ChannelViolationsEndTheConnectionWithAnErr) {
    {
        Client client;
        client.open();
        client.sequence += 5;
        EXPECT_EQ(Client::error_status(client.send(MessageType::Message, FindServersRequest{})),
                  status::Bad_SequenceNumberInvalid);
    }
    {
        Client client;
        client.open();
        EXPECT_EQ(Client::error_status(client.send(MessageType::Message, FindServersRequest{}, 6)),
                  status::Bad_TcpSecureChannelUnknown);
    }
    {
        Client client;
        client.hello();
        opc_core::codec::writer::Writer header;
        (void)opc_core::codec::writer::write_string(header, "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256");
        (void)opc_core::codec::writer::write_byte_string(header, std::nullopt);
        (void)opc_core::codec::writer::write_byte_string(header, std::nullopt);
        EXPECT_EQ(Client::error_status(client.send(MessageType::Open, OpenSecureChannelRequest{}, 0, header.bytes)),
                  status::Bad_SecurityPolicyRejected);
    }
    {
        // The refusal quotes the policy URI; its ERR still keeps to the 4096 bytes of a reason and
        // cuts between characters.
        Client client;
        client.hello();
        std::string uri = "x";
        while (uri.size() < 6000) uri += "\u00e9";
        opc_core::codec::writer::Writer header;
        (void)opc_core::codec::writer::write_string(header, uri);
        (void)opc_core::codec::writer::write_byte_string(header, std::nullopt);
        (void)opc_core::codec::writer::write_byte_string(header, std::nullopt);
        auto out = client.send(MessageType::Open, OpenSecureChannelRequest{}, 0, header.bytes);
        EXPECT_EQ(Client::error_status(out), status::Bad_SecurityPolicyRejected);
        auto err = decode_error(out.send.at(0));
        ASSERT_TRUE(err);
        EXPECT_LE(err->reason.size(), 4096u);
        EXPECT_GT(err->reason.size(), 4000u);
        EXPECT_TRUE(err->reason.ends_with("\u00e9")) << err->reason.substr(err->reason.size() - 3);
    }
    {
        Client client;
        client.hello();
        OpenSecureChannelRequest request;
        request.security_mode = MessageSecurityMode::SignAndEncrypt;
        EXPECT_EQ(Client::error_status(client.send(MessageType::Open, request)), status::Bad_SecurityModeRejected);
    }
    {
        Client client;
        client.hello();
        EXPECT_EQ(Client::error_status(client.send(MessageType::Message, FindServersRequest{})),
                  status::Bad_TcpSecureChannelUnknown);
    }
}

}  // namespace
