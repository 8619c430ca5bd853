/*
 * Builds small symmetric chunks by hand and checks how reassemble_chunks joins or refuses them.
 * One table lists chunk sets that must join, with the expected body and sequence number; the other
 * lists sets that must fail, with the exact error. Each table drives a parameterized test, so
 * every row runs and is reported under its own name. A separate test covers the inputs that come
 * back without being joined.
 */
#include <opc_core/codec/reassemble.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace opc_core::codec::reassemble;

// A symmetric chunk: the 24 header bytes (size field as given, channel 7, token 1, request 9),
// then `body`.
std::vector<std::uint8_t> chunk(std::string_view type, char chunk_type, std::uint32_t sequence, std::string_view body) {
    std::vector<std::uint8_t> c(type.begin(), type.end());
    c.push_back(std::uint8_t(chunk_type));
    auto u32 = [&](std::uint32_t v) {
        // Writes the low byte first, as the protocol's integers are little-endian: 26 becomes 1a
        // 00 00 00.
        for (int i = 0; i < 4; ++i) c.push_back(std::uint8_t(v >> (8 * i)));
    };
    // The size is the true length of the chunk, so a two-byte body gives 26.
    u32(std::uint32_t(24 + body.size()));
    u32(7);
    u32(1);
    u32(sequence);
    u32(9);
    c.insert(c.end(), body.begin(), body.end());
    return c;
}

// Reads back what the `u32` lambda in `chunk` writes; the caller must make sure that four bytes
// exist from `at` on.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// Needs a message of at least 24 bytes, because the iterator range would otherwise start past its
// end.
std::string body_of(const std::vector<std::uint8_t>& message) { return {message.begin() + 24, message.end()}; }

struct JoinCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> chunks;
    std::string body;        // of the joined message
    std::uint32_t sequence;  // the joined message keeps the first chunk's headers
};

// Order comes from the sequence numbers, not from the position in the list. Numbers may wrap
// within a message: 4294967295 is followed by 0, so the chunk numbered 0 goes last whichever way
// the two are given.
const JoinCase join_cases[] = {
    {"in_order", {chunk("MSG", 'C', 5, "ab"), chunk("MSG", 'F', 6, "cd")}, "abcd", 5},
    {"out_of_order", {chunk("MSG", 'F', 7, "ef"), chunk("MSG", 'C', 5, "ab"), chunk("MSG", 'C', 6, "cd")}, "abcdef", 5},
    {"across_the_wrap", {chunk("MSG", 'C', 4294967295u, "ab"), chunk("MSG", 'F', 0, "cd")}, "abcd", 4294967295u},
    {"across_the_wrap_given_after", {chunk("MSG", 'F', 0, "cd"), chunk("MSG", 'C', 4294967295u, "ab")}, "abcd",
     4294967295u},
    {"close", {chunk("CLO", 'C', 1, "x"), chunk("CLO", 'F', 2, "")}, "x", 1},
    // Equal sequence numbers keep the order they were given in.
    {"stable", {chunk("MSG", 'C', 3, "b"), chunk("MSG", 'C', 3, "a"), chunk("MSG", 'F', 4, "")}, "ba", 3},
};

class Join : public testing::TestWithParam<JoinCase> {};

TEST_P(Join, GivesOneFinalMessageWhoseSizeIsItsLength) {
    const JoinCase& c = GetParam();
    auto got = reassemble_chunks(c.chunks);
    // Stops here on a refusal, since the lines below dereference the result.
    ASSERT_TRUE(got);
    EXPECT_EQ(body_of(*got), c.body);
    EXPECT_EQ((*got)[3], 'F');
    // The size field must be rewritten for the joined message: three chunks with two body bytes
    // each give 24 + 6 = 30, not the 26 that the first chunk declared.
    EXPECT_EQ(u32_at(*got, 4), got->size());
    EXPECT_EQ(u32_at(*got, 16), c.sequence);
}

// The row name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Chunks, Join, testing::ValuesIn(join_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reassemble, OneChunkComesBackUncheckedAndAnAbortAlone) {
    // Five bytes are fewer than the 24 of the headers, yet a lone chunk is returned as it is; the
    // length check applies only when there is something to join.
    const std::vector<std::vector<std::uint8_t>> five_bytes{{1, 2, 3, 4, 5}};
    EXPECT_EQ(reassemble_chunks(five_bytes), five_bytes.front());

    // An abort chunk ends the message, so it comes back by itself and the body collected before it
    // is dropped.
    const auto abort = chunk("MSG", 'A', 6, "why");
    const std::vector<std::vector<std::uint8_t>> aborted{chunk("MSG", 'C', 5, "ab"), abort};
    EXPECT_EQ(reassemble_chunks(aborted), abort);
}

struct RefusalCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> chunks;
    ReassembleError error;
};

// ChunkTooShort gives the index of the chunk in the list, its length and the length needed. That
// row has no final chunk either, so the length is checked first. NotFinal describes the chunk that
// sorts last; for an unknown chunk type it also carries the character code, 88 for 'X'.
const RefusalCase refusal_cases[] = {
    {"no_chunks", {}, {ReassembleError::NoChunks{}}},
    {"second_chunk_short", {chunk("MSG", 'C', 1, ""), std::vector<std::uint8_t>(23, 0)},
     {ReassembleError::ChunkTooShort{1, 23, 24}}},
    {"open_secure_channel", {chunk("OPN", 'C', 1, "a"), chunk("OPN", 'F', 2, "b")}, {ReassembleError::NotSymmetric{}}},
    // The type that counts is the one of the chunk that sorts first.
    {"first_after_sorting_not_symmetric", {chunk("MSG", 'F', 2, "b"), chunk("OPN", 'C', 1, "a")},
     {ReassembleError::NotSymmetric{}}},
    {"missing_final", {chunk("MSG", 'C', 1, "a"), chunk("MSG", 'C', 2, "b")},
     {ReassembleError::NotFinal{{ChunkType::Kind::Intermediate, 0}}}},
    // The final chunk given first but numbered below the rest is not the last one.
    {"final_numbered_first", {chunk("MSG", 'F', 1, "a"), chunk("MSG", 'C', 2, "b")},
     {ReassembleError::NotFinal{{ChunkType::Kind::Intermediate, 0}}}},
    {"other_chunk_type", {chunk("MSG", 'C', 1, "a"), chunk("MSG", 'X', 2, "b")},
     {ReassembleError::NotFinal{{ChunkType::Kind::Other, 88}}}},
};

class Refuse : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refuse, NamesWhatIsWrong) {
    const RefusalCase& c = GetParam();
    auto got = reassemble_chunks(c.chunks);
    // Calling error() on a result that holds a value is undefined, so the test must stop here if
    // the chunks were joined.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(Chunks, Refuse, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
