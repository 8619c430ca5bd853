// Joining the chunks of one OPC UA message (OPC 10000-6 §6.7.2). Every UA TCP chunk starts with an
// 8-byte message header:
//
//     0  MessageType  3 bytes   "MSG", "OPN", "CLO", "HEL", ...
//     3  ChunkType    1 byte    'F' final, 'C' intermediate, 'A' abort
//     4  MessageSize  UInt32    the chunk's length, little-endian
//
// and a symmetric chunk (MSG, CLO) carries 24 bytes of headers before its body:
//
//     8  SecureChannelId  UInt32
//    12  TokenId          UInt32
//    16  SequenceNumber   UInt32
//    20  RequestId        UInt32
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <variant>
#include <vector>

namespace opc_core::codec::reassemble {

inline constexpr std::size_t symmetric_header_size = 24;

// The chunk type byte of a UA TCP chunk.
struct ChunkType {
    enum class Kind : std::uint8_t { Final, Intermediate, Abort, Other };

    Kind kind = Kind::Final;
    std::uint8_t other = 0;  // the raw byte, for `Other`

    static ChunkType of(std::uint8_t byte);
    friend bool operator==(const ChunkType&, const ChunkType&) = default;
};

struct ReassembleError {
    struct NoChunks {
        friend bool operator==(const NoChunks&, const NoChunks&) = default;
    };
    // The first chunk, in the given order, that is too short for the symmetric headers.
    struct ChunkTooShort {
        std::size_t index;
        std::size_t length;
        std::size_t needed;
        friend bool operator==(const ChunkTooShort&, const ChunkTooShort&) = default;
    };
    // The first chunk is no MSG or CLO chunk: only those are sent in several chunks.
    struct NotSymmetric {
        friend bool operator==(const NotSymmetric&, const NotSymmetric&) = default;
    };
    // The last chunk is neither final nor an abort.
    struct NotFinal {
        ChunkType chunk_type;
        friend bool operator==(const NotFinal&, const NotFinal&) = default;
    };

    std::variant<NoChunks, ChunkTooShort, NotSymmetric, NotFinal> kind;
    friend bool operator==(const ReassembleError&, const ReassembleError&) = default;
};

// The whole message from its chunks in capture order. One chunk comes back as it is, unchecked.
// Several are put in sequence-number order (with 32-bit wrap-around, relative to the first one
// given) and joined: the first chunk's 24 header bytes, then every chunk's body, with the chunk
// type set to 'F' and the message size to the joined length (saturated at UInt32). A message
// whose last chunk is an abort is that abort chunk alone.
std::expected<std::vector<std::uint8_t>, ReassembleError> reassemble_chunks(
    std::span<const std::vector<std::uint8_t>> chunks);

}  // namespace opc_core::codec::reassemble
