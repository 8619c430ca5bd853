// The trace store: chunks joined into messages, services named, responses paired with their
// requests, and the message, byte and pending-message bounds.
#include <opc_core_testing/chunk_samples.hpp>

#include <opc_engine/recording/trace_store.hpp>

#include <hvx_core/byte_order.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace opc_engine::recording;
using namespace opc_engine::recording::library;
namespace cs = chunk_samples;
using cs::Bytes;

const auto trace_t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

ChunkRecord record(Bytes bytes, std::uint8_t direction, std::uint32_t request, std::uint32_t sequence, int ms = 0) {
    ChunkRecord r;
    r.bytes = std::move(bytes);
    r.direction = ua::wire::Direction{direction};
    r.request_id = request;
    r.sequence_number = sequence;
    r.secure_channel_id = 5;
    r.token_id = 7;
    r.wire_size = r.bytes.size();
    r.monotonic = trace_t0 + std::chrono::milliseconds(ms);
    r.wall = {1'700'000'000 + ms, 0};
    return r;
}

Bytes read_body() { return cs::service(631, samples::read_request()); }

std::string service_name(const TraceMessage& m) { return m.service ? std::string(m.service->name) : "none"; }

TEST(TraceStore, OneFinalChunkIsOneMessageNamedByItsTypeId) {
    TraceStore store(0, 0);
    store.add(record(cs::msg(4, 3), 0, 3, 4));
    ASSERT_EQ(store.messages().size(), 1u);
    const auto& m = store.messages()[0];
    EXPECT_EQ(m.chunks, 1u);
    EXPECT_EQ(m.index, 0u);
    EXPECT_EQ(service_name(m), "ReadRequest");
    EXPECT_EQ(m.bytes, cs::msg(4, 3));
    EXPECT_EQ(m.wire_size, cs::msg(4, 3).size());
    EXPECT_FALSE(m.aborted);
    EXPECT_EQ(store.bytes(), m.bytes.size());
}

TEST(TraceStore, ChunksOfOneMessageJoinAndOthersStayApart) {
    TraceStore store(0, 0);
    const Bytes body = read_body();
    const auto third = std::ptrdiff_t(body.size() / 3);
    const Bytes a(body.begin(), body.begin() + third), b(body.begin() + third, body.begin() + 2 * third),
        c(body.begin() + 2 * third, body.end());
    store.add(record(cs::symmetric("MSG", 'C', 10, 3, a), 0, 3, 10, 0));
    store.add(record(cs::symmetric("MSG", 'C', 20, 4, a), 0, 4, 20, 1));
    store.add(record(cs::symmetric("MSG", 'C', 11, 3, b), 0, 3, 11, 2));
    EXPECT_TRUE(store.messages().empty());
    EXPECT_EQ(store.pending(), 2u);
    store.add(record(cs::symmetric("MSG", 'F', 12, 3, c), 0, 3, 12, 3));
    ASSERT_EQ(store.messages().size(), 1u);
    const auto& m = store.messages()[0];
    EXPECT_EQ(m.chunks, 3u);
    EXPECT_EQ(m.bytes, cs::msg(10, 3)) << "the first chunk's headers and the three bodies";
    EXPECT_EQ(m.wall, (opc_engine::WallTime{1'700'000'000, 0})) << "the first chunk's wall time";
    EXPECT_EQ(m.monotonic, trace_t0 + std::chrono::milliseconds(3)) << "the final chunk's monotonic time";
    EXPECT_EQ(m.sequence, 10u);
    EXPECT_EQ(service_name(m), "ReadRequest");
    EXPECT_EQ(store.pending(), 1u) << "request 4 is still open";
}

// The sequence number is the one of the chunk record: the bytes at 16 of an OPN chunk are inside
// its policy URI, and those of HEL and ACK inside their bodies.
TEST(TraceStore, SequenceIsTheChunkRecordsForEveryMessageType) {
    TraceStore store(0, 0);
    store.add(record(cs::hel(), 0, 0, 0));
    store.add(record(cs::ack(), 1, 0, 0));
    store.add(record(cs::opn(), 0, 1, 1));
    store.add(record(cs::msg(42, 2), 0, 2, 42));
    ASSERT_EQ(store.messages().size(), 4u);
    EXPECT_EQ(store.messages()[0].sequence, 0u);
    EXPECT_EQ(store.messages()[1].sequence, 0u);
    EXPECT_EQ(store.messages()[2].sequence, 1u);
    EXPECT_EQ(service_name(store.messages()[2]), "OpenSecureChannelRequest");
    EXPECT_EQ(store.messages()[3].sequence, 42u);
    EXPECT_EQ(service_name(store.messages()[0]), "none");
}

TEST(TraceStore, ServicesOfOddHeaders) {
    // An OPN whose policy URI is null (length -1) still has its body found.
    Bytes opn = cs::opn();
    const std::uint32_t uri = hvx_core::le32(opn, 12);
    opn.erase(opn.begin() + 16, opn.begin() + 16 + std::ptrdiff_t(uri));
    for (int i = 0; i < 4; ++i) opn[std::size_t(12 + i)] = 0xFF;
    opn[4] = std::uint8_t(opn.size()), opn[5] = std::uint8_t(opn.size() >> 8), opn[6] = opn[7] = 0;
    // A type id of namespace 1 names no service.
    Bytes other_namespace = cs::msg(3, 3);
    other_namespace[25] = 1;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* service;
    } cases[] = {{"null policy", opn, "OpenSecureChannelRequest"}, {"namespace 1", other_namespace, "none"},
                 {"short MSG", Bytes(opn.begin(), opn.begin() + 8), "none"}};
    for (const auto& c : cases) {
        TraceStore store(0, 0);
        store.add(record(c.bytes, 0, 1, 1));
        ASSERT_EQ(store.messages().size(), 1u) << c.name;
        EXPECT_EQ(service_name(store.messages()[0]), c.service) << c.name;
    }
}

TEST(TraceStore, AnAbortEndsItsMessage) {
    TraceStore store(0, 0);
    store.add(record(cs::symmetric("MSG", 'C', 1, 3, read_body()), 0, 3, 1));
    store.add(record(cs::symmetric("MSG", 'A', 2, 3, Bytes{0, 0, 0, 0, 0, 0, 0, 0}), 0, 3, 2));
    ASSERT_EQ(store.messages().size(), 1u);
    EXPECT_TRUE(store.messages()[0].aborted);
    EXPECT_EQ(store.messages()[0].chunks, 2u);
    EXPECT_EQ(store.pending(), 0u);
}

TEST(TraceStore, ResponsesPairWithTheirRequests) {
    TraceStore store(0, 0);
    store.add(record(cs::msg(1, 9), 0, 9, 1, 100));
    store.add(record(cs::msg(2, 9), 1, 9, 2, 135));
    store.add(record(cs::msg(3, 9), 1, 9, 3, 150));
    const auto& m = store.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].answered_by, 1u);
    EXPECT_EQ(m[1].answers, 0u);
    EXPECT_EQ(m[1].round_trip_ms, 35.0);
    EXPECT_FALSE(m[2].answers) << "the request was answered already";
    EXPECT_FALSE(m[2].round_trip_ms);
}

TEST(TraceStore, KeepsTheNewestMessagesByCountAndBytes) {
    TraceStore store(0, 0);
    for (std::uint32_t i = 0; i <= max_trace_messages; ++i) store.add(record(cs::msg(i, i), 1, i, i));
    EXPECT_EQ(store.messages().size(), max_trace_messages);
    EXPECT_EQ(store.total(), max_trace_messages + 1);
    EXPECT_EQ(store.messages().front().index, 1u) << "the first message went";
    EXPECT_EQ(store.find(0), nullptr);
    ASSERT_NE(store.find(max_trace_messages), nullptr);
    EXPECT_EQ(store.find(max_trace_messages)->sequence, max_trace_messages);

    Bytes big = cs::msg(1, 1);
    big.resize(70u << 20);
    store.add(record(big, 0, 1, 1));
    ASSERT_EQ(store.messages().size(), 1u) << "a message past the byte bound leaves only itself";
    EXPECT_EQ(store.bytes(), big.size());
    EXPECT_EQ(store.messages()[0].index, max_trace_messages + 1);
}

// The views keep a message's decoded form beside it; the form goes when its message is evicted,
// and a form for a message already gone is not taken.
TEST(TraceStore, DecodedFormsGoWithTheirMessages) {
    TraceStore store(0, 0, 3);
    const auto decode = [&](std::uint64_t index) {
        return opc_core::codec::reassemble::decode_chunk(store.find(index)->bytes, {}, true);
    };
    for (std::uint32_t i = 0; i < 3; ++i) store.add(record(cs::msg(i, i), 0, i, i));
    EXPECT_EQ(store.decoded_count(), 0u) << "adding chunks decodes nothing";
    store.keep_decoded(0, decode(0));
    store.keep_decoded(2, decode(2));
    ASSERT_NE(store.decoded(0), nullptr);
    EXPECT_EQ(store.decoded(0)->service, "ReadRequest");
    EXPECT_EQ(store.decoded(1), nullptr);

    store.add(record(cs::msg(3, 3), 0, 3, 3));
    EXPECT_EQ(store.find(0), nullptr);
    EXPECT_EQ(store.decoded(0), nullptr) << "evicted with its message";
    EXPECT_NE(store.decoded(2), nullptr);
    EXPECT_EQ(store.decoded_count(), 1u);

    const auto form = *store.decoded(2);
    store.keep_decoded(0, form);
    EXPECT_EQ(store.decoded(0), nullptr) << "message 0 is no longer kept";
    EXPECT_EQ(store.decoded_count(), 1u);
}

TEST(TraceStore, UnfinishedMessagesAreBounded) {
    TraceStore store(0, 0);
    const Bytes part = cs::symmetric("MSG", 'C', 1, 1, read_body());
    for (std::uint32_t i = 0; i < max_pending_groups; ++i) store.add(record(part, 0, i, 1));
    EXPECT_EQ(store.pending(), max_pending_groups);
    store.add(record(part, 0, 7, 2));
    EXPECT_EQ(store.pending(), max_pending_groups) << "a chunk of a message already begun adds none";
    store.add(record(part, 0, 1000, 1));
    EXPECT_EQ(store.pending(), 1u) << "the 257th leaves only itself";
    store.add(record(cs::symmetric("MSG", 'F', 2, 1000, Bytes{}), 0, 1000, 2));
    ASSERT_EQ(store.messages().size(), 1u);
    EXPECT_EQ(store.messages()[0].request_id, 1000u);
}

TEST(TraceStore, PolicyAndModeNumbers) {
    EXPECT_EQ(policy_number("Basic256Sha256"), 1);
    EXPECT_EQ(policy_number("Aes256_Sha256_RsaPss"), 5);
    EXPECT_EQ(policy_number("None"), 0);
    EXPECT_EQ(policy_number("basic256"), 0);
    EXPECT_EQ(mode_number("SignAndEncrypt"), 2);
    EXPECT_EQ(mode_number("Sign"), 1);
    EXPECT_EQ(mode_number("sign"), 0);
}

}  // namespace

namespace {

// A new session: nothing of the old one joins, pairs or stays, and indexes keep counting so that
// a number a view still holds names no message of the new session.
TEST(TraceStore, ClearStartsANewSession) {
    TraceStore store(1, 2);
    store.add(record(cs::msg(1, 9), 0, 9, 1, 100));  // a request of the old session
    store.add(record(cs::symmetric("MSG", 'C', 2, 4, read_body()), 1, 4, 2));  // an unfinished response
    store.clear();
    EXPECT_TRUE(store.messages().empty());
    EXPECT_EQ(store.bytes(), 0u);
    EXPECT_EQ(store.pending(), 0u);
    EXPECT_EQ(store.first(), 1u);

    store.add(record(cs::msg(1, 9), 1, 9, 1, 120));  // the same request id, answered in the new session
    store.add(record(cs::symmetric("MSG", 'F', 3, 4, Bytes{}), 1, 4, 3));
    ASSERT_EQ(store.messages().size(), 2u);
    EXPECT_EQ(store.messages()[0].index, 1u);
    EXPECT_FALSE(store.messages()[0].answers) << "its request was of the old session";
    EXPECT_EQ(store.messages()[1].chunks, 1u) << "the old session's first chunk does not join";
    EXPECT_EQ(store.policy(), 1);
    store.set_security(3, 1);
    EXPECT_EQ(store.policy(), 3);
    EXPECT_EQ(store.mode(), 1);
}

}  // namespace
