// Pasted hex text and the messages cut out of it: separators, prefixes, the two hex errors, chunk
// cutting on declared sizes, grouping and joining of multi-chunk messages, and the size checks.
#include <opc_core_testing/chunk_samples.hpp>

#include <opc_core/codec/paste.hpp>

#include <hvx_core/hex_text.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_core::codec::paste;
using chunk_samples::Bytes;
using Hex = HexTextError;

// Positions count characters from 1, not bytes: a two-byte é takes one position. An odd group is
// reported at its first character with its prefix kept in the text, so "12 0x1" gives position 4
// and "0x1". A bad character is reported where it stands and wins over an odd count in the same
// group.
TEST(ParseHexBytes, FormsAndErrors) {
    struct Case {
        std::string_view text;
        std::expected<Bytes, Hex> want;
    };
    const Case cases[] = {
        {"DE AD be ef", Bytes{0xDE, 0xAD, 0xBE, 0xEF}},
        {"0a1b", Bytes{0x0A, 0x1B}},
        {"0a 1b", Bytes{0x0A, 0x1B}},
        {"0a:1b", Bytes{0x0A, 0x1B}},
        {"0x0a1b", Bytes{0x0A, 0x1B}},
        {"0a,\t1b", Bytes{0x0A, 0x1B}},
        {"0a-1b;;  0X2c", Bytes{0x0A, 0x1B, 0x2C}},
        {"0a\u00a01b\u20281c", Bytes{0x0A, 0x1B, 0x1C}},  // no-break space, line separator
        {"0x 0a", Bytes{0x0A}},                          // a bare prefix gives nothing
        {"", Bytes{}},
        {" ,;: ", Bytes{}},
        {"DEA", std::unexpected(Hex{Hex::OddGroup{1, "DEA"}})},
        {"12 zz", std::unexpected(Hex{Hex::BadCharacter{4, "z"}})},
        {"12 0x1", std::unexpected(Hex{Hex::OddGroup{4, "0x1"}})},
        {"12 0g1", std::unexpected(Hex{Hex::BadCharacter{5, "g"}})},  // the bad character comes first
        {"é1", std::unexpected(Hex{Hex::BadCharacter{1, "é"}})},
        {"\u00e9 1x", std::unexpected(Hex{Hex::BadCharacter{1, "é"}})},
        {"12\a34", std::unexpected(Hex{Hex::BadCharacter{3, "U+0007"}})},
        {"12\u009034", std::unexpected(Hex{Hex::BadCharacter{3, "U+0090"}})},
        {"12\u008534", Bytes{0x12, 0x34}},  // NEL is white space
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_bytes(c.text), c.want) << c.text;
}

TEST(ParseHexBytes, ErrorTexts) {
    // Reading error() is valid only because both inputs are known to fail.
    EXPECT_EQ(parse_hex_bytes("12 zz").error().text(), "character 4 (z) is not a hex digit");
    EXPECT_EQ(parse_hex_bytes("12 0x1").error().text(), "\"0x1\" at character 4 has an odd number of hex digits");
}

// std::get throws when the state holds NoBytes or a hex error, so a wrong outcome fails the test
// at once. The reference points into `s` and must not outlive it; a temporary state lasts only to
// the end of the full expression.
const std::vector<PastedMessage>& messages(const PasteState& s) { return std::get<std::vector<PastedMessage>>(s.result); }

// Sets two view fields to non-default values before parsing, so that a test can see parse_chunks
// reset them. The bytes go in as spaced hex text, which takes the same path as a real paste.
PasteState pasted(const Bytes& bytes) {
    PasteState s;
    s.view_position = 9;
    s.view_flag = true;
    parse_chunks(s, hvx_core::hex::spaced(bytes), own_text_sample);
    return s;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A ReadRequest in two chunks of one request id.
std::pair<Bytes, Bytes> split_message(std::uint32_t second_request = 2) {
    const Bytes whole = chunk_samples::msg();
    // The 24 header bytes are left out here because each half gets headers of its own below. The
    // halves carry sequence numbers 2 and 3; a `second_request` other than 2 puts them in
    // different requests.
    const Bytes body(whole.begin() + 24, whole.end());
    const std::size_t half = body.size() / 2;
    return {chunk_samples::symmetric("MSG", 'C', 2, 2, Bytes(body.begin(), body.begin() + std::ptrdiff_t(half))),
            chunk_samples::symmetric("MSG", 'F', 3, second_request, Bytes(body.begin() + std::ptrdiff_t(half), body.end()))};
}

TEST(ParseChunks, StateAndEmptyText) {
    // One state is parsed twice to show that a new paste replaces the result and text and raises
    // the revision by one, whether the text held no bytes or was malformed.
    PasteState s;
    s.view_second = 4;
    parse_chunks(s, " ;, ", 2);
    EXPECT_TRUE(std::holds_alternative<NoBytes>(s.result));
    EXPECT_EQ(s.revision, 1u);
    EXPECT_EQ(s.sample, 2);
    EXPECT_EQ(s.view_second, 0u);
    parse_chunks(s, "0xZ", own_text_sample);
    ASSERT_TRUE(std::holds_alternative<Hex>(s.result));
    EXPECT_EQ(std::get<Hex>(s.result), (Hex{Hex::BadCharacter{3, "Z"}}));
    EXPECT_EQ(s.revision, 2u);
    EXPECT_EQ(s.text, "0xZ");
}

TEST(ParseChunks, OneChunkAndTwoMessages) {
    const auto one = pasted(chunk_samples::msg());
    EXPECT_EQ(one.view_position, 0u);
    EXPECT_FALSE(one.view_flag);
    ASSERT_EQ(messages(one).size(), 1u);
    const auto& m = messages(one)[0];
    EXPECT_EQ(m.chunks.size(), 1u);
    EXPECT_FALSE(m.join_error);
    EXPECT_FALSE(m.decode_error);
    EXPECT_EQ(m.decoded.service, "ReadRequest");
    EXPECT_FALSE(m.size_mismatch);
    EXPECT_EQ(m.declared_size, chunk_samples::msg().size());
    EXPECT_EQ(m.byte_kinds.size(), m.bytes.size());
    // There is one kind per byte of the message. Byte 16 is where the sequence number starts,
    // after 8 bytes of message header, 4 of channel id and 4 of token id; the last byte belongs to
    // the body.
    EXPECT_EQ(m.byte_kinds[0], 1);
    EXPECT_EQ(m.byte_kinds[16], 2);
    EXPECT_EQ(m.byte_kinds.back(), 3);

    const auto two = pasted(join({chunk_samples::opn(), chunk_samples::msg()}));
    ASSERT_EQ(messages(two).size(), 2u);
    EXPECT_EQ(messages(two)[0].decoded.service, "OpenSecureChannelRequest");
    // Ranges are start and end offsets into the whole paste, not into the message. The end is the
    // total byte count recovered from the text: N bytes take 3N - 1 characters, so dividing by 3
    // and adding 1 gives N. Two bytes are 5 characters, and 5 / 3 + 1 is 2.
    EXPECT_EQ(messages(two)[1].chunks, (std::vector<ChunkRange>{{chunk_samples::opn().size(), two.text.size() / 3 + 1}}));
}

TEST(ParseChunks, ChunksOfOneRequestAreJoined) {
    const auto [first, last] = split_message();
    const auto s = pasted(join({first, last}));
    ASSERT_EQ(messages(s).size(), 1u);
    const auto& m = messages(s)[0];
    EXPECT_EQ(m.chunks.size(), 2u);
    // The total length counts both chunks as pasted, headers included, while `bytes` holds the
    // joined message with a single set of headers. The two therefore differ by 24.
    EXPECT_EQ(m.total_length, first.size() + last.size());
    EXPECT_FALSE(m.join_error);
    EXPECT_FALSE(m.last_intermediate);
    EXPECT_EQ(m.decoded.service, "ReadRequest");
    EXPECT_EQ(m.bytes.size(), chunk_samples::msg().size());

    // With request ids 2 and 6 the chunks are not grouped, although they are adjacent and numbered
    // in order. The lone intermediate chunk is flagged as such but reports neither a join nor a
    // decode error.
    const auto [other_first, other_last] = split_message(6);
    const auto apart = pasted(join({other_first, other_last}));
    ASSERT_EQ(messages(apart).size(), 2u);
    EXPECT_TRUE(messages(apart)[0].last_intermediate);
    EXPECT_FALSE(messages(apart)[0].join_error);
    EXPECT_EQ(messages(apart)[0].decode_error, std::nullopt);
}

TEST(ParseChunks, MessagesThatNeverEnd) {
    const auto [first, last] = split_message();
    // Both chunks share a request id, so they form one group, but neither is final and joining
    // fails. The message then falls back to the bytes of its first chunk.
    Bytes second_intermediate = first;
    const auto s = pasted(join({first, second_intermediate}));
    ASSERT_EQ(messages(s).size(), 1u);
    EXPECT_EQ(messages(s)[0].join_error, "the message ends with Intermediate, not a final chunk");
    EXPECT_EQ(messages(s)[0].bytes, first);

    // A single intermediate chunk needs no joining, so the same lack of a final chunk shows up as
    // a flag and not as an error.
    const auto alone = pasted(first);
    ASSERT_EQ(messages(alone).size(), 1u);
    EXPECT_TRUE(messages(alone)[0].last_intermediate);
    EXPECT_FALSE(messages(alone)[0].join_error);
}

TEST(ParseChunks, SizesThatDoNotFit) {
    Bytes overlong = chunk_samples::msg();
    // Byte 4 is the low byte of the little-endian size field. Adding 10 there raises the declared
    // size by exactly 10 only while that byte stays below 246, since nothing carries into byte 5.
    overlong[4] = std::uint8_t(overlong[4] + 10);
    const auto s = pasted(join({overlong, chunk_samples::clo()}));
    ASSERT_EQ(messages(s).size(), 1u) << "a chunk whose size runs past the end takes the rest";
    // The mismatch holds the declared size followed by the number of bytes the chunk really took,
    // which here includes the whole CLO chunk.
    EXPECT_EQ(messages(s)[0].size_mismatch,
              (SizeMismatch{0, std::uint32_t(overlong.size() + 10), overlong.size() + chunk_samples::clo().size()}));

    // Two bytes cannot start a chunk, so they are added to the HEL chunk before them. The message
    // still decodes and reports them as trailing.
    const auto stray = pasted(join({chunk_samples::hel(), Bytes{0xAB, 0xCD}}));
    ASSERT_EQ(messages(stray).size(), 1u);
    EXPECT_EQ(messages(stray)[0].chunks, (std::vector<ChunkRange>{{0, chunk_samples::hel().size() + 2}}));
    EXPECT_EQ(messages(stray)[0].size_mismatch,
              (SizeMismatch{0, std::uint32_t(chunk_samples::hel().size()), chunk_samples::hel().size() + 2}));
    EXPECT_EQ(messages(stray)[0].decoded.trailing_bytes, 2u);
}

TEST(ParseChunks, ErrorMessagesKeepTheirStatusAndDecodeErrorsAreWorded) {
    const auto s = pasted(chunk_samples::err(0x80800000));
    ASSERT_EQ(messages(s).size(), 1u);
    EXPECT_EQ(messages(s)[0].error_status, 0x80800000u);  // Bad_TcpMessageTooLarge

    EXPECT_FALSE(messages(pasted(chunk_samples::msg()))[0].error_status);
    const Bytes whole = chunk_samples::msg();
    // Thirty bytes leave 24 of headers, 4 of type id and 2 of the request header, so decoding
    // stops inside its first field. The error names the full path of that field and how many bytes
    // it lacks.
    const auto cut = pasted(Bytes(whole.begin(), whole.begin() + 30));
    EXPECT_EQ(messages(cut)[0].decode_error, "message ends at byte 30, ReadRequest.RequestHeader.AuthenticationToken needs 2 more bytes");
}

}  // namespace
