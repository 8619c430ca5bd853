// One captured chunk as a recording and the trace views keep it: a copy of the plaintext chunk
// (with "*" where a secret was masked), its header values, when the tap saw it and its size on
// the wire when that can be told.
#pragma once

#include <opc_engine/wall_time.hpp>

#include <ua/wire/tap.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace opc_engine::recording {

struct ChunkRecord {
    std::optional<std::uint64_t> wire_size;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> token_id;  // MSG and CLO only
    std::chrono::steady_clock::time_point monotonic;
    WallTime wall;
    std::uint32_t secure_channel_id = 0;
    std::uint32_t sequence_number = 0;
    std::uint32_t request_id = 0;
    ua::wire::Direction direction = ua::wire::Direction::Sent;  // seen from this program
    bool redacted = false;

    // A chunk that does not end its message (its fourth byte is "C").
    bool intermediate() const { return bytes.size() >= 4 && bytes[3] == 'C'; }
};

}  // namespace opc_engine::recording
