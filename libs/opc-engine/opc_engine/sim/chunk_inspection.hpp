// Looks into single OPC UA TCP chunks held in memory, for the fault that loses Publish
// responses: whether a chunk is a Publish response carrying notifications, and the same chunk with
// its notifications taken out. Only chunks of channels without security are readable this way.
// Neither logs nor fails visibly: a chunk they cannot read is no Publish response, and gives no
// new chunk.
#pragma once

#include <opc_core/codec/decoder.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace opc_engine::sim {

// The decoding limits of every inspection.
inline constexpr opc_core::codec::Limits inspection_limits{1'000'000, 16'777'216, 32};

// A final MSG chunk whose body starts with PublishResponse's encoding id in the four-byte form
// (01 00 3D 03) and whose NotificationMessage holds at least one NotificationData. A keep-alive
// (no notifications) is not; neither is the last chunk of a response sent in several.
bool is_publish_with_notifications(std::span<const std::uint8_t> chunk);

// The chunk encoded again with every NotificationMessage's NotificationData emptied (an empty
// array, not a null one) and all else kept: headers, sequence number, request id. Nothing when
// the chunk does not decode or cannot be encoded again.
std::optional<std::vector<std::uint8_t>> strip_notifications(std::span<const std::uint8_t> chunk);

}  // namespace opc_engine::sim
