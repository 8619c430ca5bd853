// Chunk inspection on real bytes: Publish responses and ActivateSession requests node-opcua sent,
// the bench server's own Publish responses read off a loopback session, and chunks built with our
// encoder for the cases peers do not send.
#include "bench_fixture.hpp"
#include "bench_session.hpp"
#include <opc_core_testing/chunk_samples.hpp>
#include <opc_engine_testing/node_opcua_chunks.hpp>

#include <opc_engine/recording/activate_session_chunk.hpp>
#include <opc_engine/sim/chunk_inspection.hpp>

#include <opc_core/codec/chunk.hpp>
#include <opc_core/recording/redact.hpp>

#include <hvx_core/hex_text.hpp>

#include <ua/wire/filter_services.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;
using opc_engine::recording::library::is_activate_session_chunk;
using Bytes = std::vector<std::uint8_t>;
namespace reassemble = opc_core::codec::reassemble;

using node_opcua_chunks::hex;

void set_size(Bytes& chunk) {
    const auto size = static_cast<std::uint32_t>(chunk.size());
    for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

// A final MSG chunk of channel 5, token 7, sequence 9, request 11 around an encoded message.
Bytes msg_chunk(const ua::wire::Message& message) {
    Bytes chunk{'M', 'S', 'G', 'F', 0, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0, 11, 0, 0, 0};
    const Bytes body = ua::wire::encode_message(message);
    chunk.insert(chunk.end(), body.begin(), body.end());
    set_size(chunk);
    return chunk;
}

ua::wire::PublishResponse publish_response(std::size_t notifications) {
    ua::wire::PublishResponse r;
    r.subscription_id = 3;
    r.available_sequence_numbers = {41, 42};
    r.notification_message.sequence_number = 42;
    r.notification_message.publish_time = opc_core::DateTime{133'000'000'000'000'000};
    for (std::size_t i = 0; i < notifications; ++i) {
        ua::wire::DataChangeNotification change;
        ua::wire::MonitoredItemNotification item;
        item.client_handle = static_cast<std::uint32_t>(i);
        item.value.value = opc_core::Variant(1.5 * static_cast<double>(i));
        change.monitored_items.push_back(std::move(item));
        r.notification_message.notification_data.push_back(ua::wire::to_extension(change));
    }
    return r;
}

// Where a field's bytes lie in a chunk, by its name.
opc_core::codec::DecodedField row(std::span<const std::uint8_t> chunk, std::string_view name) {
    const auto decoded = reassemble::decode_chunk(chunk, inspection_limits, true);
    for (const auto& f : decoded.fields)
        if (f.name == name) return f;
    ADD_FAILURE() << "no row " << name;
    return {};
}

opc_core::Structure notification_message(std::span<const std::uint8_t> chunk) {
    const auto decoded = reassemble::decode_chunk(chunk, inspection_limits, false);
    EXPECT_FALSE(decoded.error) << (decoded.error ? reassemble::decode_error_text(*decoded.error) : "");
    if (!decoded.body) return {};
    for (const auto& f : decoded.body->fields)
        if (f.name == "NotificationMessage") return std::get<opc_core::Structure>(f.value);
    return {};
}

std::size_t notification_count(std::span<const std::uint8_t> chunk) {
    for (const auto& f : notification_message(chunk).fields)
        if (f.name == "NotificationData") {
            const auto& list = std::get<opc_core::VariantList>(f.value);
            return list ? list->size() : 0;
        }
    return 0;
}

TEST(ChunkInspection, PublishResponsesWithNotificationsAreFound) {
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    const Bytes keep_alive = hex(node_opcua_chunks::publish_keep_alive);
    Bytes null_data = keep_alive;  // NotificationData written as a null array
    const auto list = row(null_data, "NotificationData");
    std::fill_n(null_data.begin() + static_cast<std::ptrdiff_t>(list.start), 4, 0xFF);
    Bytes long_form = data;  // the encoding id as a full numeric NodeId: 02, namespace UInt16, id UInt32
    long_form.erase(long_form.begin() + 24, long_form.begin() + 28);
    const Bytes full_id{0x02, 0x00, 0x00, 0x3D, 0x03, 0x00, 0x00};
    long_form.insert(long_form.begin() + 24, full_id.begin(), full_id.end());
    set_size(long_form);
    // A response in two chunks: the last one's body continues the first one's.
    Bytes first(data.begin(), data.begin() + 60), last(data.begin(), data.begin() + 24);
    first[3] = 'C';
    set_size(first);
    last.insert(last.end(), data.begin() + 60, data.end());
    set_size(last);

    struct Case {
        const char* note;
        Bytes chunk;
        bool found;
    };
    const std::vector<Case> cases{
        {"node-opcua: a data change", data, true},
        {"node-opcua: a keep-alive", keep_alive, false},
        {"NotificationData null", null_data, false},
        {"the encoding id in another NodeId form", long_form, false},
        {"the first of two chunks", first, false},
        {"the last of two chunks", last, false},
        {"our encoder: three data changes", msg_chunk(publish_response(3)), true},
        {"our encoder: none", msg_chunk(publish_response(0)), false},
        {"cut to 27 bytes", Bytes(data.begin(), data.begin() + 27), false},
        {"cut after the encoding id", Bytes(data.begin(), data.begin() + 40), false},
        {"an ActivateSession request", hex(node_opcua_chunks::activate_session), false},
        {"an OPN chunk", chunk_samples::opn(), false},
        {"empty", Bytes{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_publish_with_notifications(c.chunk), c.found) << c.note;
    // The header check reads the four-byte form that the encoder writes for id 829.
    EXPECT_EQ(Bytes(data.begin() + 24, data.begin() + 28), (Bytes{0x01, 0x00, 0x3D, 0x03}));
}

TEST(ChunkInspection, StrippingEmptiesTheNotificationsAndKeepsEverythingElse) {
    for (const Bytes& chunk : {msg_chunk(publish_response(3)), hex(node_opcua_chunks::publish_with_data)}) {
        const auto stripped = strip_notifications(chunk);
        ASSERT_TRUE(stripped);
        EXPECT_LT(stripped->size(), chunk.size());
        EXPECT_EQ(Bytes(stripped->begin(), stripped->begin() + 4), Bytes(chunk.begin(), chunk.begin() + 4)) << "MSGF";
        EXPECT_EQ(Bytes(stripped->begin() + 8, stripped->begin() + 28), Bytes(chunk.begin() + 8, chunk.begin() + 28))
            << "channel, token, sequence number, request id and encoding id";
        const auto size = reassemble::decode_chunk(*stripped, inspection_limits, false).message_size;
        EXPECT_EQ(size, stripped->size());
        const auto before = notification_message(chunk), after = notification_message(*stripped);
        ASSERT_EQ(after.fields.size(), 3u);
        EXPECT_EQ(after.fields[0], before.fields[0]) << "SequenceNumber";
        EXPECT_EQ(after.fields[1], before.fields[1]) << "PublishTime";
        EXPECT_EQ(after.fields[2].value, opc_core::Variant(opc_core::VariantList(std::vector<opc_core::Variant>{})))
            << "an empty array, not a null one";
        EXPECT_FALSE(is_publish_with_notifications(*stripped));
        // The rest of the body as it was: the same bytes after the notifications.
        const auto old_results = row(chunk, "Results"), new_results = row(*stripped, "Results");
        EXPECT_EQ(Bytes(stripped->begin() + static_cast<std::ptrdiff_t>(new_results.start), stripped->end()),
                  Bytes(chunk.begin() + static_cast<std::ptrdiff_t>(old_results.start), chunk.end()));
    }
}

TEST(ChunkInspection, StrippingWritesOtherChunksAgainAsTheyWere) {
    for (const auto& [name, chunk] : chunk_samples::every_type()) {
        const auto again = strip_notifications(chunk);
        ASSERT_TRUE(again) << name;
        EXPECT_EQ(*again, chunk) << name;
    }
    const Bytes keep_alive = hex(node_opcua_chunks::publish_keep_alive);
    EXPECT_EQ(strip_notifications(keep_alive), keep_alive);
    const Bytes activate = hex(node_opcua_chunks::activate_session);
    EXPECT_EQ(strip_notifications(activate), activate);
}

TEST(ChunkInspection, StrippingGivesNothingForWhatItCannotWriteAgain) {
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    Bytes intermediate = data;
    intermediate[3] = 'C';
    Bytes unknown = data;
    unknown[0] = 'X';
    Bytes unknown_service = data;
    unknown_service[26] = 0x01;  // i=769, no service
    unknown_service[27] = 0x03;
    struct Case {
        const char* note;
        Bytes chunk;
    };
    const std::vector<Case> cases{
        {"an intermediate chunk", intermediate},
        {"an unknown message type", unknown},
        {"a service the decoder does not know", unknown_service},
        {"a chunk cut short", Bytes(data.begin(), data.end() - 5)},
        {"an OPN chunk under a security policy (not plaintext)",
         chunk_samples::opn("http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256")},
        {"empty", Bytes{}},
    };
    for (const auto& c : cases) EXPECT_FALSE(strip_notifications(c.chunk)) << c.note;
}

ua::wire::ActivateSessionRequest activate_with(ua::wire::Message token) {
    ua::wire::ActivateSessionRequest request;
    request.user_identity_token = ua::wire::to_extension(token);
    return request;
}

Bytes masked(Bytes chunk) {
    const auto secrets = opc_core::recording::redact::activate_session_secrets(chunk);
    EXPECT_TRUE(secrets && !secrets->empty());
    if (secrets) opc_core::recording::redact::mask(chunk, *secrets);
    return chunk;
}

TEST(ChunkInspection, MaskedActivateSessionRequestsAreRecognised) {
    const Bytes real = hex(node_opcua_chunks::activate_session);
    auto user = [](const char* password, std::optional<std::string> algorithm) {
        const std::string p = password;
        return activate_with(ua::wire::UserNameIdentityToken{std::string("username_unsecure"), std::string("operator"),
                                                             opc_core::ByteString(p.begin(), p.end()), algorithm});
    };
    const Bytes anonymous = msg_chunk(activate_with(ua::wire::AnonymousIdentityToken{std::string("anonymous")}));
    struct Case {
        const char* note;
        bool received;
        Bytes chunk;
        bool masked;
    };
    const std::vector<Case> cases{
        {"node-opcua: the real password", false, real, false},
        {"node-opcua: the password masked", false, masked(real), true},
        {"the same from the server's side", true, masked(real), false},
        {"our encoder: a masked password", false, msg_chunk(user("******", std::nullopt)), true},
        {"an empty EncryptionAlgorithm counts as none", false, msg_chunk(user("***", std::string())), true},
        {"an encrypted password, even of asterisks", false,
         msg_chunk(user("******", std::string("http://www.w3.org/2001/04/xmlenc#rsa-oaep"))), false},
        {"an empty password", false, msg_chunk(user("", std::nullopt)), false},
        {"an anonymous token", false, anonymous, false},
        {"a 27-byte MSG chunk", false, Bytes(real.begin(), real.begin() + 27), false},
        {"an intermediate chunk", false, [&] {
             Bytes c = masked(real);
             c[3] = 'C';
             return c;
         }(),
         false},
        {"a Publish response", false, hex(node_opcua_chunks::publish_with_data), false},
        {"three bytes", false, Bytes{'M', 'S', 'G'}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_activate_session_chunk(c.received, c.chunk), c.masked) << c.note;
}

// The bench server's own chunks as its client receives them.
TEST(ChunkInspection, TheBenchServersOwnPublishResponsesAreFound) {
    sim_test::Bench bench;
    std::vector<std::pair<ua::wire::Direction, Bytes>> seen;
    bench.tap = [&](const ua::client::TapChunk& c) { seen.emplace_back(c.direction, Bytes(c.bytes.begin(), c.bytes.end())); };
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        const auto id = co_await sim_test::create_subscription(*session);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(co_await sim_test::monitor(*session, id, sim_test::plant("Storage.T301.Level")), 0u);
        const auto with_data = co_await sim_test::publish(*session);
        const auto keep_alive = co_await sim_test::publish(*session);
        EXPECT_TRUE(with_data && !with_data->notification_message.notification_data.empty());
        EXPECT_TRUE(keep_alive && keep_alive->notification_message.notification_data.empty());
        co_await session->disconnect();
    });
    std::vector<Bytes> publishes;
    for (const auto& [direction, chunk] : seen)
        if (direction == ua::wire::Direction::Received && chunk.size() >= 28 && chunk[26] == 0x3D && chunk[27] == 0x03) publishes.push_back(chunk);
    ASSERT_EQ(publishes.size(), 2u);
    EXPECT_EQ(Bytes(publishes[0].begin() + 24, publishes[0].begin() + 28), (Bytes{0x01, 0x00, 0x3D, 0x03}))
        << "the four-byte form, which the fault that loses notifications looks for";
    EXPECT_TRUE(is_publish_with_notifications(publishes[0]));
    EXPECT_FALSE(is_publish_with_notifications(publishes[1]));
    const auto stripped = strip_notifications(publishes[0]);
    ASSERT_TRUE(stripped);
    EXPECT_EQ(notification_count(*stripped), 0u);
    EXPECT_EQ(notification_count(publishes[0]), 1u);
    for (const auto& [direction, chunk] : seen)
        if (direction == ua::wire::Direction::Sent) {
            EXPECT_FALSE(is_activate_session_chunk(false, chunk)) << "an anonymous session";
        }
}

TEST(ChunkInspection, OurClientsUserNameLoginOnTheBenchIsEncrypted) {
    // A bench that takes passwords over None: even there the password goes encrypted.
    auto options = sim_test::test_options();
    options.password_policy_none = true;
    sim_test::Bench bench(options);
    std::vector<Bytes> sent;
    bench.tap = [&](const ua::client::TapChunk& c) {
        if (c.direction == ua::wire::Direction::Sent) sent.emplace_back(c.bytes.begin(), c.bytes.end());
    };
    const auto& login = bench.run->setup().login;
    // A named value: g++ 12 mishandles a temporary handed to a coroutine inside co_await.
    const ua::client::UserIdentity user = ua::client::UserNameUser{login.user_name, login.password.reveal()};
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect(user);
        EXPECT_TRUE(session);
        if (session) co_await session->disconnect();
    });
    std::size_t activations = 0;
    for (Bytes chunk : sent) {
        if (!opc_core::recording::redact::starts_activate_session(chunk)) continue;
        ++activations;
        const auto secrets = opc_core::recording::redact::activate_session_secrets(chunk);
        ASSERT_TRUE(secrets);
        EXPECT_TRUE(secrets->empty()) << "the password travels encrypted, so nothing is in clear";
        std::fill(chunk.begin() + 28, chunk.end(), '*');  // even a copy masked whole
        EXPECT_FALSE(is_activate_session_chunk(false, chunk));
    }
    EXPECT_EQ(activations, 1u);
}

}  // namespace
