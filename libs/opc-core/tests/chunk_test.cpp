// The chunk decoder: header sections, service bodies, byte ranges and the error texts, over one
// chunk of every message type and every truncation of them.
#include <opc_core_testing/chunk_samples.hpp>

#include <opc_core/codec/chunk.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_core;
using namespace opc_core::codec;
using namespace opc_core::codec::reassemble;
using chunk_samples::Bytes;

DecodedChunk decode(const Bytes& b, bool rows = true) { return decode_chunk(b, Limits{}, rows); }

std::string error_text(const DecodedChunk& d) { return d.error ? decode_error_text(*d.error) : std::string("no error"); }

std::vector<std::string> section_names(const DecodedChunk& d) {
    std::vector<std::string> names;
    for (const auto& f : d.fields)
        if (f.depth == 0) names.emplace_back(f.name.view());
    return names;
}

// The leaves follow each other without gaps from byte 0 to the end of what was decoded.
void expect_leaves_cover(const DecodedChunk& d, std::size_t end, const char* name) {
    std::uint64_t at = 0;
    for (const auto& f : d.fields) {
        if (f.is_container) continue;
        EXPECT_EQ(f.start, at) << name << ": " << f.name.view();
        at = f.end;
    }
    EXPECT_EQ(at, end) << name;
}

TEST(DecodeChunk, EveryMessageTypeDecodesWholeWithItsSections) {
    struct Expected {
        MessageType type;
        const char* service;
        std::vector<std::string> sections;
    };
    const std::vector<Expected> expected = {
        {MessageType::Hello, "Hello", {"Message header", "Hello"}},
        {MessageType::Acknowledge, "Acknowledge", {"Message header", "Acknowledge"}},
        {MessageType::Open, "OpenSecureChannelRequest",
         {"Message header", "Security header", "Sequence header", "TypeId", "OpenSecureChannelRequest"}},
        {MessageType::Message, "ReadRequest", {"Message header", "Security header", "Sequence header", "TypeId", "ReadRequest"}},
        {MessageType::Close, "CloseSecureChannelRequest",
         {"Message header", "Security header", "Sequence header", "TypeId", "CloseSecureChannelRequest"}},
        {MessageType::Error, "Error", {"Message header", "Error"}},
    };
    const auto chunks = chunk_samples::every_type();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const auto& [name, bytes] = chunks[i];
        const auto d = decode(bytes);
        EXPECT_EQ(error_text(d), "no error") << name;
        EXPECT_EQ(d.message_type, expected[i].type) << name;
        EXPECT_EQ(message_type_text(d.message_type), name);
        EXPECT_EQ(d.service, expected[i].service) << name;
        EXPECT_TRUE(d.body) << name;
        EXPECT_EQ(d.message_size, bytes.size()) << name;
        EXPECT_EQ(d.chunk_type, ChunkType::of('F')) << name;
        EXPECT_EQ(d.length, bytes.size()) << name;
        EXPECT_EQ(d.trailing_bytes, 0u) << name;
        EXPECT_EQ(section_names(d), expected[i].sections) << name;
        expect_leaves_cover(d, bytes.size(), name);
        for (const auto& f : d.fields) {
            if (f.depth == 0) {
                EXPECT_TRUE(f.is_container || f.name == "TypeId") << name << ": " << f.name.view();
            }
            EXPECT_LE(f.end, bytes.size()) << name;
        }
    }
}

TEST(DecodeChunk, HeaderRowsAndValues) {
    const auto d = decode(chunk_samples::msg(2, 3));
    ASSERT_GE(d.fields.size(), 11u);
    struct Row {
        const char* name;
        const char* type;
        const char* value;
        std::uint64_t start, end;
        Section section;
    };
    const Row rows[] = {
        {"MessageType", "Byte[3]", "\"MSG\"", 0, 3, Section::MessageHeader},
        {"ChunkType", "Byte", "\"F\" final", 3, 4, Section::MessageHeader},
        {"MessageSize", "UInt32", "", 4, 8, Section::MessageHeader},
        {"Security header", "symmetric", "", 8, 16, Section::SecurityHeader},
        {"SecureChannelId", "UInt32", "5", 8, 12, Section::SecurityHeader},
        {"TokenId", "UInt32", "7", 12, 16, Section::SecurityHeader},
        {"Sequence header", "", "", 16, 24, Section::SequenceHeader},
        {"SequenceNumber", "UInt32", "2", 16, 20, Section::SequenceHeader},
        {"RequestId", "UInt32", "3", 20, 24, Section::SequenceHeader},
        {"TypeId", "NodeId", "i=631 ReadRequest_Encoding_DefaultBinary", 24, 28, Section::ServiceBody},
    };
    const std::size_t first[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& f = d.fields[first[i]];
        EXPECT_EQ(f.name.view(), rows[i].name);
        EXPECT_EQ(f.type_name.view(), rows[i].type) << rows[i].name;
        if (*rows[i].value) {
            EXPECT_EQ(f.value_text, rows[i].value) << rows[i].name;
        }
        EXPECT_EQ(f.start, rows[i].start) << rows[i].name;
        EXPECT_EQ(f.end, rows[i].end) << rows[i].name;
        EXPECT_EQ(f.section, rows[i].section) << rows[i].name;
    }
    EXPECT_EQ(d.fields[3].value_text, std::to_string(d.length) + " bytes");
    EXPECT_EQ(d.security, (SecurityHeader{SymmetricHeader{5, 7}}));
    EXPECT_EQ(d.sequence, (SequenceHeader{2, 3}));
    EXPECT_EQ(d.type_id, (NodeId{0, 631u}));
}

TEST(DecodeChunk, EveryTruncationStopsWithAnErrorInsideTheBytes) {
    for (const auto& [name, whole] : chunk_samples::every_type()) {
        for (std::size_t n = 0; n < whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            const auto with = decode(cut);
            const auto without = decode(cut, false);
            ASSERT_TRUE(with.error) << name << " cut at " << n;
            EXPECT_EQ(with.error, without.error) << name << " cut at " << n;
            EXPECT_EQ(with.service, without.service) << name << " cut at " << n;
            EXPECT_EQ(with.sequence, without.sequence) << name << " cut at " << n;
            EXPECT_EQ(with.security, without.security) << name << " cut at " << n;
            EXPECT_TRUE(without.fields.empty());
            EXPECT_LE(with.error->offset, n) << name << " cut at " << n;
            for (const auto& f : with.fields) {
                EXPECT_LE(f.start, f.end) << name << " cut at " << n << ": " << f.name.view();
                EXPECT_LE(f.end, n) << name << " cut at " << n << ": " << f.name.view();
            }
            if (n < 8) {
                EXPECT_EQ(with.fields.size(), 0u);
            }
        }
    }
}

TEST(DecodeChunk, ErrorTextsOfTheChunkLayer) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* text;
    };
    Bytes unknown_service = chunk_samples::symmetric("MSG", 'F', 1, 1, hvx_test::bytes("01 00 e7 03"));
    const Case cases[] = {
        {"seven bytes", hvx_test::bytes("4d 53 47 46 07 00 00"), "message ends at byte 7, Message header needs 1 more byte"},
        {"nothing", {}, "message ends at byte 0, Message header needs 8 more bytes"},
        {"XYZ", hvx_test::bytes("58 59 5a 46 08 00 00 00"),
         "MessageType at byte 0: [88, 89, 90] is not a UA TCP message type (HEL, ACK, ERR, RHE, OPN, MSG, CLO)"},
        {"i=999", unknown_service, "TypeId at byte 28: TypeId i=999 is not a service this decoder knows"},
        {"short MSG", chunk_samples::chunk("MSG", 'F', hvx_test::bytes("05 00 00 00 07 00")),
         "message ends at byte 14, TokenId needs 2 more bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text(decode(c.bytes)), c.text) << c.name;

    const auto d = decode(unknown_service);
    ASSERT_FALSE(d.fields.empty());
    EXPECT_EQ(d.fields.back().name.view(), "TypeId");
    EXPECT_EQ(d.fields.back().value_text, "i=999 (not a service this decoder knows)");
    EXPECT_FALSE(d.service);
}

TEST(DecodeChunk, BodiesThatAreNotDecoded) {
    Bytes intermediate = chunk_samples::msg();
    intermediate[3] = 'C';
    const auto c = decode(intermediate);
    EXPECT_EQ(error_text(c), "no error");
    EXPECT_EQ(section_names(c), (std::vector<std::string>{"Message header", "Security header", "Sequence header", "Body"}));
    EXPECT_EQ(c.fields.back().value_text, "intermediate chunk, not reassembled");
    EXPECT_EQ(c.fields.back().type_name.view(), "Byte[]");
    EXPECT_EQ(c.fields.back().start, 24u);
    EXPECT_EQ(c.fields.back().end, intermediate.size());
    EXPECT_FALSE(c.service);

    // The tap hands OPN chunks over in plaintext, but under a real policy the body stays opaque.
    const auto secured = decode(chunk_samples::opn("http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256"));
    EXPECT_EQ(error_text(secured), "no error");
    EXPECT_EQ(secured.fields.back().value_text, "encrypted, not decoded");
    const auto& header = std::get<AsymmetricHeader>(secured.security);
    EXPECT_EQ(header.security_policy_uri, NullableString("http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256"));
    EXPECT_EQ(header.sender_certificate, std::optional<NullableByteString>(NullableByteString()));
    EXPECT_EQ(header.secure_channel_id, 0u);
}

TEST(DecodeChunk, AbortChunkCarriesAnError) {
    const Bytes body = samples::encode(samples::make(
        "Error", {{"Error", Variant{StatusCode{0x80AB0000}}}, {"Reason", samples::text("request cancelled")}}));
    const auto d = decode(chunk_samples::symmetric("MSG", 'A', 4, 4, body));
    EXPECT_EQ(error_text(d), "no error");
    EXPECT_EQ(d.service, "Error");
    EXPECT_EQ(d.chunk_type, ChunkType::of('A'));
    EXPECT_EQ(section_names(d).back(), "Error");
}

TEST(DecodeChunk, TrailingBytesAndOddChunkTypes) {
    Bytes longer = chunk_samples::hel();
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(decode(longer).trailing_bytes, 3u);

    Bytes odd = chunk_samples::ack();
    odd[3] = 0x01;
    const auto d = decode(odd);
    EXPECT_EQ(d.chunk_type, ChunkType::of(0x01));
    EXPECT_EQ(d.fields[2].value_text, "\"?\" ?");
    EXPECT_EQ(chunk_type_text(*d.chunk_type), "Other (1)");
}

}  // namespace
