// The chunk tap: a hook on a client channel called for every chunk sent and received, HEL, ACK
// and ERR included, with the chunk in plaintext. It is called on the channel's executor from the
// send and receive paths and must not block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace ua::client {

struct TapChunk {
    std::optional<std::uint32_t> token_id;  // MSG and CLO only
    std::span<const std::uint8_t> bytes;    // the whole chunk, from its message type; borrowed
    std::size_t body_start = 0;             // the body: after the sequence header (after the
    std::size_t body_end = 0;               // 8-byte header for HEL, ACK and ERR)
    std::uint32_t secure_channel_id = 0;
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    std::uint8_t direction = 0;             // 0 sent, 1 received
};

using ChunkTap = std::function<void(const TapChunk&)>;

}  // namespace ua::client
