/*
 * Joins the chunks of one message into a single chunk that looks as if it had been sent whole.
 * reassemble_chunks checks the lengths first, then sorts indexes by sequence number, judges the
 * message by its first and last chunk in that order, and finally copies the bodies behind one
 * rewritten header. The input chunks are never changed.
 */
#include <opc_core/codec/reassemble.hpp>

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

namespace opc_core::codec::reassemble {
namespace {

constexpr std::size_t chunk_type_offset = 3;
constexpr std::size_t message_size_offset = 4;
constexpr std::size_t sequence_number_offset = 16;

std::uint32_t read_u32(const std::vector<std::uint8_t>& chunk, std::size_t at) {
    return std::uint32_t(chunk[at]) | std::uint32_t(chunk[at + 1]) << 8 | std::uint32_t(chunk[at + 2]) << 16 |
           std::uint32_t(chunk[at + 3]) << 24;
}

void write_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
}

// Reads 3 bytes without a length test; the caller has already checked for 24.
bool is_symmetric(const std::vector<std::uint8_t>& chunk) {
    const std::string_view type(reinterpret_cast<const char*>(chunk.data()), 3);
    return type == "MSG" || type == "CLO";
}

}  // namespace

ChunkType ChunkType::of(std::uint8_t byte) {
    switch (byte) {
        case 'F': return {Kind::Final, 0};
        case 'C': return {Kind::Intermediate, 0};
        case 'A': return {Kind::Abort, 0};
        // The raw byte is kept so that an error can show what was found.
        default: return {Kind::Other, byte};
    }
}

std::expected<std::vector<std::uint8_t>, ReassembleError> reassemble_chunks(
    std::span<const std::vector<std::uint8_t>> chunks) {
    if (chunks.empty()) return std::unexpected(ReassembleError{ReassembleError::NoChunks{}});
    // Returned before the length check, so a short or non-symmetric chunk also passes when it is
    // alone.
    if (chunks.size() == 1) return chunks.front();
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].size() < symmetric_header_size)
            return std::unexpected(
                ReassembleError{ReassembleError::ChunkTooShort{i, chunks[i].size(), symmetric_header_size}});

    // Sequence numbers wrap at 2^32 (OPC 10000-6 §6.7.2.4): ordering by the signed distance from
    // the first chunk keeps 4294967295 before 0, and a chunk numbered just below the first one
    // before it.
    const std::uint32_t base = read_u32(chunks.front(), sequence_number_offset);
    // Equal numbers keep the given order: the index breaks ties.
    std::vector<std::size_t> order(chunks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The subtraction wraps in 32 bits before the cast: with base 4294967295, number 0 gives 1 and
    // sorts after it; with base 5, number 4 gives -1 and sorts before it.
    std::ranges::sort(order, std::less<>{}, [&](std::size_t i) {
        return std::pair(std::int32_t(read_u32(chunks[i], sequence_number_offset) - base), i);
    });

    const auto& first = chunks[order.front()];
    const auto& last = chunks[order.back()];
    // Only the first chunk's type is tested; that the others belong to the same message is up to
    // the caller.
    if (!is_symmetric(first)) return std::unexpected(ReassembleError{ReassembleError::NotSymmetric{}});
    const ChunkType last_type = ChunkType::of(last[chunk_type_offset]);
    // Must come before the test for a final chunk, which would turn an abort into an error.
    if (last_type.kind == ChunkType::Kind::Abort) return last;
    if (last_type.kind != ChunkType::Kind::Final)
        return std::unexpected(ReassembleError{ReassembleError::NotFinal{last_type}});

    // Counts the headers once: chunks of 100 and 50 bytes give 24 + 76 + 26 = 126.
    std::size_t length = symmetric_header_size;
    for (const auto& chunk : chunks) length += chunk.size() - symmetric_header_size;
    std::vector<std::uint8_t> message;
    message.reserve(length);
    message.insert(message.end(), first.begin(), first.begin() + symmetric_header_size);
    for (std::size_t i : order) message.insert(message.end(), chunks[i].begin() + symmetric_header_size, chunks[i].end());
    // The copied header still has the first chunk's type, usually 'C', and that chunk's own size,
    // so both are overwritten.
    message[chunk_type_offset] = 'F';
    write_u32(message, message_size_offset,
              std::uint32_t(std::min<std::size_t>(message.size(), std::numeric_limits<std::uint32_t>::max())));
    return message;
}

}  // namespace opc_core::codec::reassemble
