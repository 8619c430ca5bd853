// Folding a batch of a connection's traffic into its record: the session facts read off the wire,
// the publish statistics with their sliding windows, and the trace ring, bounded by its entry
// count and its byte budget. The window is woken only when a session fact changed or it watches
// this connection; the version moves either way.
#pragma once

#include <opc_engine/engine/conn/tap_event.hpp>
#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace opc_engine::engine::conn {

// The size of a chunk as sent, after signing and encryption, from its plaintext under the
// record's policy and mode; none where it cannot be told (OPN, short encrypted chunks).
std::optional<std::uint64_t> wire_size(SecurityPolicy policy, SecurityMode mode, std::span<const std::uint8_t> chunk);

// Offers a copy of every chunk of `batch` to the connection's running recording, if it has one,
// without waiting: a full queue drops the chunk and counts it, as it counts the `dropped` chunks
// the tap could not keep.
void record_traffic(shared::Shared& shared, ConnId conn, const std::vector<TapEvent>& batch, std::uint64_t dropped,
                    SecurityPolicy policy, SecurityMode mode);

// Empties `batch` (its capacity stays for the next one).
void absorb_traffic(shared::Shared& shared, ConnId conn, std::vector<TapEvent>& batch, const Limits& limits,
                    std::uint64_t dropped);

}  // namespace opc_engine::engine::conn
