// The chunk tap: a hook a channel calls for every chunk it sends and receives, HEL, ACK and ERR
// included, with the chunk in plaintext: a sent chunk after it is built and before it is signed
// or encrypted, a received one after it is decrypted and checked. Both ends of a channel offer
// it (the client's channel and the server's connections).
//
// The hook runs inline on the send and receive paths, possibly from both at once, and the chunk
// is only lent to it: it copies what it keeps and returns at once, never waiting (a program that
// keeps the chunks queues them under a byte budget of its own and drops what does not fit).
#pragma once

#include <ua/wire/frame.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace ua::wire {

// Which way a chunk went, seen from this end of the channel.
enum class Direction : std::uint8_t { Sent = 0, Received = 1 };

struct TapChunk {
    std::optional<std::uint32_t> token_id;  // MSG and CLO only
    std::span<const std::uint8_t> bytes;    // the whole chunk, from its message type; borrowed
    std::size_t body_start = 0;             // the body: after the sequence header (after the
    std::size_t body_end = 0;               // 8-byte header for HEL, ACK and ERR)
    std::uint32_t secure_channel_id = 0;
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    Direction direction = Direction::Sent;
};

using ChunkTap = std::function<void(const TapChunk&)>;

// Hands `plain` to `tap` with the numbers of its headers; nothing without a tap.
void tap_chunk(const ChunkTap& tap, ByteSpan plain, Direction direction);

}  // namespace ua::wire
