/*
 * Checks the message framing in memory, with no sockets: messages are encoded to bytes, parsed
 * back, split into chunks and joined again, and malformed input must give a particular status. In
 * the splitting tests data goes from split_message through parse_secure_chunk to Reassembler::add,
 * and a sequence counter passed by reference runs on from one message to the next. Where a test
 * needs an unfinished or aborted message, it overwrites byte 3 of an encoded chunk, the chunk
 * type: 'F' for final, 'C' for intermediate, 'A' for abort.
 */
#include <ua/wire/frame.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace ua::wire;
using ua::Outcome;
namespace st = ua::status;

TEST(Frame, HelloAcknowledgeAndErrorRoundTrip) {
    Hello hello{0, {8192, 16384, 1 << 20, 16}, "opc.tcp://h:1/p"};
    const Bytes wire = encode_hello(hello);
    // The size field counts the whole message, its own header included, low byte first: 8 header
    // bytes, 20 for the version and the four limits, 4 for the url's length and 15 for the url
    // make 47, which is 2F.
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 8), hvx_test::bytes("48 45 4C 46 2F 00 00 00"));
    auto back = decode_hello(wire);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(back->limits, hello.limits);
    EXPECT_EQ(back->endpoint_url, hello.endpoint_url);

    auto ack = decode_acknowledge(encode_acknowledge({0, {1, 2, 3, 4}}));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->limits, (TransportLimits{1, 2, 3, 4}));

    auto err = decode_error(encode_error({st::Bad_TcpMessageTooLarge, "too big"}));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->status, st::Bad_TcpMessageTooLarge);
    EXPECT_EQ(err->reason, "too big");
}

TEST(Frame, HeadersRefuseUnknownTypesChunkTypesAndShortSizes) {
    struct Case {
        const char* hex;
        std::uint32_t status;
    };
    const Case cases[] = {
        {"58 59 5A 46 08 00 00 00", st::Bad_TcpMessageTypeInvalid},  // XYZ
        {"48 45 4C 43 08 00 00 00", st::Bad_TcpMessageTypeInvalid},  // HEL may not be chunked
        {"43 4C 4F 41 08 00 00 00", st::Bad_TcpMessageTypeInvalid},  // nor CLO aborted
        {"4D 53 47 58 08 00 00 00", st::Bad_TcpMessageTypeInvalid},  // chunk type X
        {"4D 53 47 46 07 00 00 00", st::Bad_DecodingError},          // size below the header
        {"4D 53 47 46", st::Bad_DecodingError},                      // incomplete header
    };
    for (const auto& c : cases) {
        auto got = parse_header(hvx_test::bytes(c.hex));
        ASSERT_FALSE(got) << c.hex;
        EXPECT_EQ(got.error().status, c.status) << c.hex;
    }
    // MSG may come in chunks, unlike the HEL in the table, so 'C' is accepted here. 20 00 00 00
    // reads low byte first as 32, and the header parses although no body follows it.
    auto ok = parse_header(hvx_test::bytes("4D 53 47 43 20 00 00 00"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->chunk_type, 'C');
    EXPECT_EQ(ok->size, 32u);
}

// The limits are listed as receive buffer, send buffer, message size and chunk count. Each revised
// buffer is the smaller of the server's own and the client's opposite one, so min(65536, 20000)
// and min(65536, 9000). The client's 0 for the message size sets no bound, so the server's 1 << 24
// stands.
TEST(Frame, ServerRevisesBuffersToTheClientsOpposites) {
    Hello hello{0, {9000, 20000, 0, 0}, ""};
    auto revised = revise_limits({65536, 65536, 1 << 24, 256}, hello);
    ASSERT_TRUE(revised);
    EXPECT_EQ(revised->receive_buffer_size, 20000u);  // the client sends at most 20000
    EXPECT_EQ(revised->send_buffer_size, 9000u);      // and receives at most 9000
    EXPECT_EQ(revised->max_message_size, 1u << 24);
    // One byte under 8192, the smallest buffer the protocol allows: the Hello is refused, not
    // rounded up.
    hello.limits.receive_buffer_size = 8191;
    EXPECT_FALSE(revise_limits({}, hello));
}

TEST(Frame, ReaderChecksTheDeclaredSizeBeforeTheBodyArrives) {
    ChunkReader reader(8192);
    const Bytes hel = encode_hello({0, {}, "opc.tcp://x"});
    reader.append(ByteSpan(hel).first(5));
    // Too few bytes are not an error: next() succeeds with an empty optional and the reader keeps
    // what it has. Five bytes do not even complete the 8-byte header.
    EXPECT_FALSE(reader.next()->has_value());
    reader.append(ByteSpan(hel).subspan(5));
    // The start of a following message arrives along with the end of the first. These three bytes
    // must neither become part of the first message nor count as a second one.
    reader.append(ByteSpan(hel).first(3));
    auto first = reader.next();
    ASSERT_TRUE(first && first->has_value());
    EXPECT_EQ(**first, hel);
    EXPECT_FALSE(reader.next()->has_value());

    ChunkReader big(8192);
    big.append(hvx_test::bytes("4D 53 47 46 01 20 00 00"));  // 8193 bytes declared, none sent
    auto got = big.next();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().status, st::Bad_TcpMessageTooLarge);
}

// The values wrap to 0 after 255. As 8168, the body size of a full chunk, is no multiple of 256,
// each chunk starts at a different point of the pattern, and chunks joined in the wrong order
// would not compare equal.
Bytes body_of(std::size_t n) {
    Bytes body(n);
    std::iota(body.begin(), body.end(), std::uint8_t{0});
    return body;
}

TEST(Frame, SplitsToTheReceiveBufferAndReassemblesByRequestId) {
    const Bytes body = body_of(20000);
    const ChunkPlan plan{MessageType::Message, 7, symmetric_security_header(3), 42};
    std::uint32_t sequence = 10;
    // The braces hold the chunk size, message size and chunk count limits, with 0 for none.
    // Headers take 24 bytes of a chunk (8 transport, 4 channel id, 4 token id, 8 sequence number
    // and request id), so 20000 splits into 8168, 8168 and 3664.
    auto chunks = split_message(plan, body, {8192, 0, 0}, sequence, st::Bad_RequestTooLarge);
    ASSERT_TRUE(chunks);
    ASSERT_EQ(chunks->size(), 3u);  // 8168 body bytes per chunk
    // The counter holds the next number to use: 10, 11 and 12 went into the chunks.
    EXPECT_EQ(sequence, 13u);
    Reassembler reassembler(1 << 20, 8);
    for (std::size_t i = 0; i < chunks->size(); ++i) {
        const Bytes& chunk = (*chunks)[i];
        EXPECT_LE(chunk.size(), 8192u);
        auto parsed = parse_secure_chunk(chunk);
        ASSERT_TRUE(parsed) << parsed.error().text;
        EXPECT_EQ(parsed->channel_id, 7u);
        EXPECT_EQ(parsed->token_id, 3u);
        EXPECT_EQ(parsed->sequence_number, 10 + i);
        EXPECT_EQ(parsed->header.chunk_type, i + 1 == chunks->size() ? 'F' : 'C');
        auto event = reassembler.add(*parsed, chunk);
        ASSERT_TRUE(event);
        if (i + 1 < chunks->size()) {
            EXPECT_TRUE(std::holds_alternative<Reassembler::Partial>(*event));
        } else {
            auto* done = std::get_if<Reassembler::Complete>(&*event);
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->request_id, 42u);
            EXPECT_EQ(done->body, body);
        }
    }
    // A completed message must leave no entry behind, or finished requests would count towards the
    // cap on unfinished ones.
    EXPECT_EQ(reassembler.pending(), 0u);
}

TEST(Frame, SplitRefusesMessagesOverThePeersLimits) {
    const ChunkPlan plan{MessageType::Message, 1, symmetric_security_header(1), 1};
    std::uint32_t sequence = 1;
    const Bytes body = body_of(20000);
    // The limit is one byte below the body's 20000. The status is the caller's choice, so that one
    // function can serve both requests and responses.
    auto too_big = split_message(plan, body, {8192, 19999, 0}, sequence, st::Bad_RequestTooLarge);
    ASSERT_FALSE(too_big);
    EXPECT_EQ(too_big.error().status, st::Bad_RequestTooLarge);
    auto too_many = split_message(plan, body, {8192, 0, 2}, sequence, st::Bad_ResponseTooLarge);
    ASSERT_FALSE(too_many);
    EXPECT_EQ(too_many.error().status, st::Bad_ResponseTooLarge);
    // Neither refusal may use up a number, or the peer would see a gap in the sequence.
    EXPECT_EQ(sequence, 1u);
    // Even an empty body takes one chunk, because the receiver needs a final chunk to finish the
    // message.
    auto empty = split_message(plan, {}, {8192, 0, 0}, sequence, st::Bad_RequestTooLarge);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 1u);
}

TEST(Frame, SequenceNumbersWrapBelow1024) {
    EXPECT_EQ(next_sequence_number(5), 6u);
    // 4294966271 is 4294967295 - 1024, the last number before the wrap. The next one is 1, not 0.
    EXPECT_EQ(next_sequence_number(4294966271u), 1u);
}

// A reassembler for messages of at most 20000 bytes and 3 chunks, with the sequence counter that
// its messages share. feed() splits with no message or chunk count limit, so that a refusal comes
// from the reassembler and not from the split.
struct Fed {
    Reassembler reassembler{20000, 3};
    std::uint32_t sequence = 1;
    Outcome<Reassembler::Event> feed(std::uint32_t request_id, std::size_t n, std::size_t max_chunk = 8192) {
        const ChunkPlan plan{MessageType::Message, 1, symmetric_security_header(1), request_id};
        auto chunks = split_message(plan, body_of(n), {static_cast<std::uint32_t>(max_chunk), 0, 0}, sequence,
                                    st::Bad_RequestTooLarge);
        // A starting value that the first chunk replaces. After the loop it is the event of the
        // last chunk, or the error of the first one refused.
        Outcome<Reassembler::Event> last = Reassembler::Event{Reassembler::Partial{}};
        for (const Bytes& chunk : *chunks) {
            auto parsed = parse_secure_chunk(chunk);
            last = reassembler.add(*parsed, chunk);
            if (!last) break;
        }
        return last;
    }
};

TEST(Frame, ReassemblyEnforcesChunkCountAndMessageSize) {
    Fed count;
    auto four_chunks = count.feed(1, 4 * 8168 - 100);
    ASSERT_FALSE(four_chunks);
    EXPECT_EQ(four_chunks.error().status, st::Bad_TcpMessageTooLarge);

    Fed size;
    // With chunks of up to 65536 bytes the body fits in one, so the chunk count cannot be the
    // cause: 20001 is one byte over the message size.
    auto too_big = size.feed(1, 20001, 65536);
    ASSERT_FALSE(too_big);
    EXPECT_EQ(too_big.error().status, st::Bad_TcpMessageTooLarge);

    // First chunks of one new request id after another, each with an empty body: the number of unfinished
    // messages is capped too, or a sender could grow the reassembler without bound.
    Fed many;
    auto first_chunk = [&](std::uint32_t request_id) {
        const ChunkPlan plan{MessageType::Message, 1, symmetric_security_header(1), request_id};
        Bytes chunk = (*split_message(plan, {}, {8192, 0, 0}, many.sequence, st::Bad_RequestTooLarge))[0];
        // Splitting an empty body gives one final chunk. Marked as intermediate, it leaves the
        // request waiting for more and so keeps its place in the reassembler.
        chunk[3] = 'C';
        return many.reassembler.add(*parse_secure_chunk(chunk), chunk);
    };
    for (std::uint32_t id = 1; id <= Reassembler::max_unfinished; ++id) ASSERT_TRUE(first_chunk(id)) << id;
    EXPECT_EQ(many.reassembler.pending(), Reassembler::max_unfinished);
    auto one_more = first_chunk(Reassembler::max_unfinished + 1);
    ASSERT_FALSE(one_more);
    EXPECT_EQ(one_more.error().status, st::Bad_TcpMessageTooLarge);
}

TEST(Frame, AbortChunkFailsOnlyItsRequest) {
    Fed fed;
    fed.reassembler = Reassembler(1 << 20, 16);
    // Request 1 sends its first chunk, request 2 sends one and aborts.
    const ChunkPlan one{MessageType::Message, 1, symmetric_security_header(1), 1};
    const ChunkPlan two{MessageType::Message, 1, symmetric_security_header(1), 2};
    // 10000 bytes make two chunks, 8168 and 1832. Request 1 gets sequence numbers 1 and 2, request
    // 2 gets 3 and 4, and the abort gets 5. They are added in the order 1, 3, 5, 2, which works
    // because the reassembler sorts by request id and leaves the sequence numbers alone.
    auto first = split_message(one, body_of(10000), {8192, 0, 0}, fed.sequence, st::Bad_RequestTooLarge);
    auto other = split_message(two, body_of(10000), {8192, 0, 0}, fed.sequence, st::Bad_RequestTooLarge);
    ASSERT_TRUE(first && other);
    auto add = [&](const Bytes& chunk) { return fed.reassembler.add(*parse_secure_chunk(chunk), chunk); };
    ASSERT_TRUE(add((*first)[0]));
    ASSERT_TRUE(add((*other)[0]));
    // The abort chunk of request 2 carries an Error body.
    Bytes abort_chunk = encode_error({st::Bad_RequestInterrupted, "gave up"});
    // Dropping the 8-byte header of the ERR message leaves the status and reason, which is the
    // body an abort chunk carries behind its own headers.
    Bytes error_body(abort_chunk.begin() + 8, abort_chunk.end());
    const ChunkPlan abort_plan{MessageType::Message, 1, symmetric_security_header(1), 2};
    auto aborted_chunks = split_message(abort_plan, error_body, {8192, 0, 0}, fed.sequence, st::Bad_RequestTooLarge);
    Bytes aborted = (*aborted_chunks)[0];
    aborted[3] = 'A';
    auto event = add(aborted);
    ASSERT_TRUE(event);
    auto* gone = std::get_if<Reassembler::Aborted>(&*event);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->request_id, 2u);
    EXPECT_EQ(gone->error.status, st::Bad_RequestInterrupted);
    EXPECT_EQ(gone->error.text, "Bad_RequestInterrupted: gave up");
    // The first chunk of request 1 must have survived the abort: its second chunk completes the
    // body.
    auto rest = add((*first)[1]);
    ASSERT_TRUE(rest);
    auto* done = std::get_if<Reassembler::Complete>(&*rest);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->body, body_of(10000));
}

}  // namespace
