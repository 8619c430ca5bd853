// The server-to-client direction of the fault front-end on bytes held in memory: how it frames
// the server's chunks, decides a channel's mode from its OpenSecureChannel answer, and empties the
// notifications of every fifth Publish response while LosePublishResponse is on.
#include <opc_engine_testing/node_opcua_chunks.hpp>

#include <opc_engine/sim/chunk_inspection.hpp>
#include <opc_engine/sim/front_chunks.hpp>

#include <hvx_core/hex_text.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace opc_engine::sim;
using Bytes = std::vector<std::uint8_t>;

using node_opcua_chunks::hex;

void put_le32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A server's OpenSecureChannel answer naming `policy` (or a null URI), with a few bytes after it.
Bytes open_chunk(const std::string& policy, bool null_uri = false) {
    Bytes chunk{'O', 'P', 'N', 'F', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    put_le32(chunk, 12, null_uri ? 0xFFFFFFFFu : static_cast<std::uint32_t>(policy.size()));
    if (!null_uri) chunk.insert(chunk.end(), policy.begin(), policy.end());
    for (int i = 0; i < 12; ++i) chunk.push_back(0xEE);
    put_le32(chunk, 4, static_cast<std::uint32_t>(chunk.size()));
    return chunk;
}
const std::string none_policy = "http://opcfoundation.org/UA/SecurityPolicy#None";
const std::string secured_policy = "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256";

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What the direction sends on after `bytes`, as bytes of its own.
Bytes fed(ServerChunks& chunks, const Bytes& bytes) {
    const auto out = chunks.feed(bytes);
    return {out.begin(), out.end()};
}

struct Channel {
    FaultState faults;
    ServerChunks chunks{faults};
    Channel(bool lose = true) {
        if (lose) faults.set(Fault::LosePublishResponse, true, 0);
    }
};

TEST(SimFrontChunks, AnOpenAnswerDecidesTheMode) {
    struct Case {
        const char* note;
        Bytes chunk;
        ChunkMode mode;
    };
    Bytes short_length = open_chunk(none_policy);
    put_le32(short_length, 12, 18);
    Bytes past_end = open_chunk(none_policy);
    put_le32(past_end, 12, 4096);
    const std::vector<Case> cases{
        {"None", open_chunk(none_policy), ChunkMode::Inspect},
        {"Basic256Sha256", open_chunk(secured_policy), ChunkMode::PassThrough},
        {"a null URI", open_chunk("", true), ChunkMode::PassThrough},
        {"a URI shorter than the tail", short_length, ChunkMode::PassThrough},
        {"a URI past the chunk's end", past_end, ChunkMode::PassThrough},
        {"the bare policy name", open_chunk("SecurityPolicy#None"), ChunkMode::Inspect},
    };
    for (const auto& c : cases) {
        Channel channel;
        EXPECT_EQ(fed(channel.chunks, c.chunk), c.chunk) << c.note << ": the answer itself goes on unchanged";
        EXPECT_EQ(channel.chunks.mode(), c.mode) << c.note;
    }
}

TEST(SimFrontChunks, EveryFifthPublishWithDataLosesItsNotificationsOnANoneChannel) {
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    const Bytes keep_alive = hex(node_opcua_chunks::publish_keep_alive);
    const auto stripped = strip_notifications(data);
    ASSERT_TRUE(stripped);
    Channel channel;
    ASSERT_EQ(fed(channel.chunks, open_chunk(none_policy)).size(), open_chunk(none_policy).size());
    std::vector<bool> emptied;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(fed(channel.chunks, keep_alive), keep_alive) << "a keep-alive is neither counted nor changed";
        const Bytes out = fed(channel.chunks, data);
        EXPECT_TRUE(out == data || out == *stripped) << i;
        emptied.push_back(out == *stripped);
    }
    EXPECT_EQ(emptied, (std::vector<bool>{false, false, false, false, true, false, false, false, false, true, false, false}));
    EXPECT_EQ(channel.faults.publish_count.load(), 12u);
    EXPECT_FALSE(is_publish_with_notifications(*stripped));
}

TEST(SimFrontChunks, TheCountIsSharedAndSurvivesTheFaultBeingSwitchedOff) {
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    FaultState faults;
    faults.set(Fault::LosePublishResponse, true, 0);
    ServerChunks first(faults), second(faults);
    (void)fed(first, open_chunk(none_policy));
    (void)fed(second, open_chunk(none_policy));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(fed(first, data), data);
    faults.set(Fault::LosePublishResponse, false, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fed(second, data), data) << "not counted while off";
    faults.set(Fault::LosePublishResponse, true, 0);
    EXPECT_EQ(fed(second, data), data);
    EXPECT_EQ(fed(second, data), data);
    EXPECT_NE(fed(first, data), data) << "the fifth counted over both connections";
    EXPECT_EQ(faults.publish_count.load(), 5u);
}

TEST(SimFrontChunks, ASecuredChannelPassesEveryByteWhateverTheFaults) {
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    Channel channel;
    const Bytes open = open_chunk(secured_policy);
    // The answer and the first response arrive in one read.
    EXPECT_EQ(fed(channel.chunks, joined({open, data})), joined({open, data}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(fed(channel.chunks, data), data);
    EXPECT_EQ(channel.faults.publish_count.load(), 0u);
}

TEST(SimFrontChunks, AChunkInSeveralReadsGoesOnWholeAndInOrder) {
    const Bytes open = open_chunk(none_policy);
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    const Bytes stream = joined({open, data, data});
    Channel channel(false);
    Bytes out;
    std::vector<std::size_t> pieces;
    for (std::uint8_t b : stream) {
        const Bytes got = fed(channel.chunks, Bytes{b});
        if (got.empty()) continue;
        pieces.push_back(got.size());
        out.insert(out.end(), got.begin(), got.end());
        EXPECT_EQ(channel.chunks.held(), 0u);
    }
    EXPECT_EQ(out, stream);
    EXPECT_EQ(pieces, (std::vector<std::size_t>{open.size(), data.size(), data.size()}));
}

TEST(SimFrontChunks, WhatCannotBeFramedPassesUnchangedFromThenOn) {
    const Bytes open = open_chunk(none_policy);
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    Bytes zero_size = data;
    put_le32(zero_size, 4, 0);
    Bytes too_big = data;
    put_le32(too_big, 4, max_held_chunk + 1);
    Bytes hello = data;
    hello[0] = 'H', hello[1] = 'E', hello[2] = 'L';
    Bytes continued = data;
    continued[3] = 'C';  // a response sent in several chunks
    struct Case {
        const char* note;
        Bytes odd;
        ChunkMode mode;
    };
    const std::vector<Case> cases{
        {"a size of 0", zero_size, ChunkMode::PassThrough},
        {"a size over 16 MiB", too_big, ChunkMode::PassThrough},
        {"an unknown type", hello, ChunkMode::PassThrough},
        {"an intermediate chunk of a Publish response", continued, ChunkMode::Inspect},
    };
    for (const auto& c : cases) {
        Channel channel;
        for (int i = 0; i < 4; ++i) (void)fed(channel.chunks, i == 0 ? open : data);  // three counted
        // Past a chunk that cannot be framed, two more would be the counted fifth.
        const bool framed = c.mode != ChunkMode::PassThrough;
        const Bytes stream = framed ? c.odd : joined({c.odd, data, data, data});
        EXPECT_EQ(fed(channel.chunks, stream), stream) << c.note << ": nothing lost, changed or reordered";
        EXPECT_EQ(channel.chunks.mode(), c.mode) << c.note;
        if (!framed) {
            EXPECT_EQ(fed(channel.chunks, data), data) << c.note << ": later reads pass as they are";
        }
        EXPECT_EQ(channel.faults.publish_count.load(), 3u) << c.note;
    }
}

// Whole chunks that pass unchanged go on as the bytes that were read; an incomplete one waits,
// and once complete goes on with the chunks after it.
TEST(SimFrontChunks, UnchangedChunksAreForwardedWithoutACopy) {
    Channel channel(false);
    const Bytes open = open_chunk(none_policy);
    const Bytes data = hex(node_opcua_chunks::publish_with_data);
    const Bytes both = joined({open, data});
    const auto out = channel.chunks.feed(both);
    EXPECT_EQ(out.data(), both.data());
    EXPECT_EQ(out.size(), both.size());
    const Bytes cut_then_whole = joined({data, Bytes(data.begin(), data.begin() + 10)});
    const auto first = channel.chunks.feed(cut_then_whole);
    EXPECT_EQ(first.data(), cut_then_whole.data());
    EXPECT_EQ(first.size(), data.size());
    EXPECT_EQ(channel.chunks.held(), 10u);
    const Bytes rest = joined({Bytes(data.begin() + 10, data.end()), data});
    EXPECT_EQ(fed(channel.chunks, rest), joined({data, data}));
    EXPECT_EQ(channel.chunks.held(), 0u);
    const auto after = channel.chunks.feed(data);
    EXPECT_EQ(after.data(), data.data());
}

}  // namespace

