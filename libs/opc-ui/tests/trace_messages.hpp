// Messages for the trace view tests, taken by the view's store as a joined message: a service
// named by its schema (or none), the bytes, the direction, and the instants that time them; and
// a chunk that aborts its message.
#pragma once

#include "ua_messages.hpp"

#include <opc_ui/trace/trace_store.hpp>

#include <opc_core/codec/schema.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trace_messages {

using opc_ui::trace::TraceMessage;
using opc_ui::trace::TraceStore;
using ua_messages::Bytes;

inline const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

// A request is sent (direction 0), a response received (1); the service by its schema's name.
inline TraceMessage message_with(std::optional<std::string_view> service, Bytes bytes, bool is_response,
                                 std::uint32_t request_id = 0) {
    TraceMessage m;
    m.service = service ? opc_core::codec::structure_by_name(*service) : nullptr;
    m.bytes = std::move(bytes);
    m.direction = is_response ? ua::wire::Direction::Received : ua::wire::Direction::Sent;
    m.request_id = request_id;
    m.chunks = 1;
    m.monotonic = t0;
    return m;
}

// A final chunk that aborts its message: an Error body after the sequence header.
inline Bytes abort_chunk() {
    Bytes b = {'M', 'S', 'G', 'A'};
    const std::string reason = "too large";
    ua_messages::put_u32(b, std::uint32_t(24 + 4 + 4 + reason.size()));
    ua_messages::put_u32(b, 5);
    ua_messages::put_u32(b, 7);
    ua_messages::put_u32(b, 30);
    ua_messages::put_u32(b, 12);
    ua_messages::put_u32(b, 0x8080'0000);  // Bad_RequestTooLarge
    ua_messages::put_u32(b, std::uint32_t(reason.size()));
    b.insert(b.end(), reason.begin(), reason.end());
    return b;
}

// A store whose engine side keeps at most that many messages and bytes.
inline TraceStore limited(std::uint64_t max_messages, std::uint64_t max_bytes = 64ull << 20) {
    TraceStore store;
    store.messages = opc_engine::recording::library::TraceStore(0, 0, max_messages, max_bytes);
    return store;
}

// Messages the store takes and later drops, so that the next one gets index `next`.
inline void skip_to(TraceStore& store, std::uint64_t next) {
    while (store.messages.total() < next)
        opc_ui::trace::add_message(store, message_with(std::nullopt, Bytes(8, 0), false, 0xFFFF'FFFF));
}

}  // namespace trace_messages
