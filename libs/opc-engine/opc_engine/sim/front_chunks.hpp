// The server-to-client direction of one front-end relay: it follows the server's bytes as OPC UA
// TCP chunks and, on a channel without security while LosePublishResponse is on, empties the
// notifications of every fifth Publish response that carries some (counted over all connections of
// the simulator). A secured channel, or bytes that cannot be followed as chunks, pass unchanged
// from then on, in the order they came.
#pragma once

#include <opc_engine/sim/fault_state.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace opc_engine::sim {

enum class ChunkMode : std::uint8_t {
    Undecided,    // no OpenSecureChannel answer yet: whole chunks, unchanged
    Inspect,      // a channel without security: whole chunks, Publish responses subject to the fault
    PassThrough,  // secured, or not chunks: every block as read
};

// The largest chunk held back while inspecting.
inline constexpr std::uint32_t max_held_chunk = 16 * 1024 * 1024;

class ServerChunks {
public:
    explicit ServerChunks(FaultState& faults) : faults_(faults) {}

    // What to send the client after `bytes` came from the server: every complete chunk (changed
    // where the fault says), while an incomplete one waits for the next read. Whole chunks that
    // pass unchanged are the caller's own bytes, not a copy; the view holds until the next feed.
    std::span<const std::uint8_t> feed(std::span<const std::uint8_t> bytes);

    ChunkMode mode() const { return mode_; }
    std::size_t held() const { return pending_.size(); }

private:
    // The chunk the fault puts in place of `chunk`, if any.
    std::optional<std::vector<std::uint8_t>> replacement(std::span<const std::uint8_t> chunk);

    FaultState& faults_;
    ChunkMode mode_ = ChunkMode::Undecided;
    std::vector<std::uint8_t> pending_;  // an incomplete chunk of an earlier read
    std::vector<std::uint8_t> out_;      // the output, when it is not the caller's bytes
};

// Decides from the server's first OpenSecureChannel chunk: Inspect when its security policy URI
// ends in "SecurityPolicy#None", PassThrough otherwise.
ChunkMode mode_of_open_chunk(std::span<const std::uint8_t> chunk);

}  // namespace opc_engine::sim
