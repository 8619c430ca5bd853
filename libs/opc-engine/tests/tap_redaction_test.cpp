// The tap's copies of chunks: an ActivateSession password masked in one chunk and across held
// chunks, received traffic passing while they are held and sent traffic kept in order,
// OpenSecureChannel nonces masked while the channel facts are still read from the real bytes.
#include <opc_core_testing/chunk_samples.hpp>

#include <opc_engine/engine/conn/tap_event.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using namespace opc_core;
using opc_engine::engine::conn::TapEvent;
using opc_engine::engine::conn::TapReader;
using chunk_samples::Bytes;

const std::string password = "s3cret-Pa55";

Variant no_signature() {
    return Variant{samples::make("SignatureData", {{"Algorithm", Variant{NullableString{}}}, {"Signature", Variant{NullableByteString{}}}})};
}

Bytes activate_session_body(bool with_password) {
    const Structure token =
        with_password ? samples::make("UserNameIdentityToken",
                                      {{"PolicyId", samples::text("username")},
                                       {"UserName", samples::text("operator")},
                                       {"Password", Variant{NullableByteString{ByteString(password.begin(), password.end())}}},
                                       {"EncryptionAlgorithm", Variant{NullableString{}}}})
                      : samples::make("AnonymousIdentityToken", {{"PolicyId", samples::text("anonymous")}});
    const Structure request = samples::make(
        "ActivateSessionRequest",
        {{"RequestHeader", Variant{samples::request_header()}},
         {"ClientSignature", no_signature()},
         {"ClientSoftwareCertificates", samples::list({})},
         {"LocaleIds", samples::list({})},
         {"UserIdentityToken", samples::boxed(ExtensionObject{NodeId{0, with_password ? 324u : 321u}, token})},
         {"UserTokenSignature", no_signature()}});
    return chunk_samples::service(467, request);
}

ua::client::TapChunk tap_chunk(const Bytes& bytes, std::uint8_t direction, std::uint32_t request_id) {
    ua::client::TapChunk c;
    c.bytes = bytes;
    c.direction = ua::wire::Direction{direction};
    c.request_id = request_id;
    c.secure_channel_id = 5;
    c.body_start = std::min<std::size_t>(24, bytes.size());
    c.body_end = bytes.size();
    return c;
}

bool holds(const Bytes& bytes, std::string_view text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST(TapRedaction, APasswordInOneChunkIsMaskedInTheCopyOnly) {
    const Bytes sent = chunk_samples::symmetric("MSG", 'F', 4, 4, activate_session_body(true));
    TapReader reader;
    const auto events = reader.read(tap_chunk(sent, 0, 4));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].redacted);
    EXPECT_EQ(events[0].bytes.size(), sent.size());
    EXPECT_FALSE(holds(events[0].bytes, password));
    EXPECT_TRUE(holds(events[0].bytes, std::string(password.size(), '*')));
    EXPECT_TRUE(holds(sent, password)) << "what is sent keeps its bytes";

    const Bytes anonymous = chunk_samples::symmetric("MSG", 'F', 5, 5, activate_session_body(false));
    const auto plain = reader.read(tap_chunk(anonymous, 0, 5));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(plain[0].redacted);
    EXPECT_EQ(plain[0].bytes, anonymous);
}

TEST(TapRedaction, ChunksOfOneRequestAreHeldUntilItsLastOne) {
    const Bytes body = activate_session_body(true);
    const auto at = std::size_t(std::search(body.begin(), body.end(), password.begin(), password.end()) - body.begin());
    const std::size_t cut = at + 3;  // the password starts in the first chunk
    const Bytes first = chunk_samples::symmetric("MSG", 'C', 4, 9, Bytes(body.begin(), body.begin() + std::ptrdiff_t(cut)));
    const Bytes last = chunk_samples::symmetric("MSG", 'F', 5, 9, Bytes(body.begin() + std::ptrdiff_t(cut), body.end()));
    TapReader reader;
    EXPECT_TRUE(reader.read(tap_chunk(first, 0, 9)).empty());
    const auto answer = reader.read(tap_chunk(chunk_samples::msg(3, 3), 1, 3));
    ASSERT_EQ(answer.size(), 1u) << "received chunks pass while the request is held";
    const auto released = reader.read(tap_chunk(last, 0, 9));
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].sequence_number, 0u);
    EXPECT_TRUE(released[0].redacted);
    EXPECT_TRUE(released[1].redacted);
    EXPECT_EQ(Bytes(released[0].bytes.end() - 3, released[0].bytes.end()), Bytes(3, '*'));
    EXPECT_EQ(Bytes(released[1].bytes.begin() + 24, released[1].bytes.begin() + 24 + std::ptrdiff_t(password.size() - 3)),
              Bytes(password.size() - 3, '*'));
    EXPECT_EQ(released[0].bytes.size(), first.size());
    EXPECT_EQ(released[1].bytes.size(), last.size());
}

// A capture keeps the sent chunks in the order they went out: a chunk of another request sent
// while an ActivateSession request is held leaves behind it, unmasked, and a received one at once.
TEST(TapRedaction, SentChunksKeepTheirOrderWhileARequestIsHeld) {
    const Bytes body = activate_session_body(true);
    const std::size_t half = body.size() / 2;
    const Bytes first = chunk_samples::symmetric("MSG", 'C', 4, 9, Bytes(body.begin(), body.begin() + std::ptrdiff_t(half)));
    const Bytes other = chunk_samples::msg(5, 6);
    const Bytes last = chunk_samples::symmetric("MSG", 'F', 6, 9, Bytes(body.begin() + std::ptrdiff_t(half), body.end()));
    TapReader reader;
    std::vector<TapEvent> sent;
    std::size_t received = 0;
    for (const auto& [bytes, direction, request] :
         std::vector<std::tuple<Bytes, std::uint8_t, std::uint32_t>>{{first, 0, 9}, {chunk_samples::msg(3, 3), 1, 3}, {other, 0, 6}, {last, 0, 9}})
        for (auto& event : reader.read(tap_chunk(bytes, direction, request))) {
            if (event.direction == ua::wire::Direction::Received) ++received;
            else sent.push_back(std::move(event));
        }
    EXPECT_EQ(received, 1u);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].request_id, 9u);
    EXPECT_EQ(sent[1].request_id, 6u);
    EXPECT_EQ(sent[2].request_id, 9u);
    EXPECT_EQ(sent[1].bytes, other);
    EXPECT_FALSE(sent[1].redacted);
    EXPECT_TRUE(sent[0].redacted || sent[2].redacted);
    for (const auto& event : sent) EXPECT_FALSE(holds(event.bytes, password));
}

TEST(TapRedaction, AHeldRequestIsReleasedAtTheChunkLimit) {
    const Bytes body = activate_session_body(true);
    TapReader reader;
    std::size_t released = 0;
    for (std::size_t i = 0; i < TapReader::max_held; ++i) {
        const auto events = reader.read(tap_chunk(chunk_samples::symmetric("MSG", 'C', std::uint32_t(i), 9, body), 0, 9));
        if (i + 1 < TapReader::max_held) {
            EXPECT_TRUE(events.empty()) << i;
        }
        released += events.size();
    }
    EXPECT_EQ(released, TapReader::max_held);
}

TEST(TapRedaction, OpenSecureChannelNoncesAreMaskedAfterTheFactsAreRead) {
    const Bytes nonce = chunk_samples::client_nonce();
    TapReader reader;
    const Bytes request = chunk_samples::opn("http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256");
    const auto sent = reader.read(tap_chunk(request, 0, 1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].redacted);
    EXPECT_TRUE(sent[0].open_channel);
    EXPECT_EQ(std::search(sent[0].bytes.begin(), sent[0].bytes.end(), nonce.begin(), nonce.end()), sent[0].bytes.end());
    EXPECT_EQ(std::count(sent[0].bytes.begin(), sent[0].bytes.end(), '*'), 32);

    const auto other = reader.read(tap_chunk(chunk_samples::hel(), 0, 0));
    ASSERT_EQ(other.size(), 1u);
    EXPECT_FALSE(other[0].redacted);
    EXPECT_EQ(other[0].bytes, chunk_samples::hel());
}

}  // namespace
