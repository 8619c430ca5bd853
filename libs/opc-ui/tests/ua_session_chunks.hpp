// The chunks of a short UA TCP session as the project's own stack puts them on the wire: Hello,
// Acknowledge, an OpenSecureChannel with policy None, a Read and its answer, and an Error. The
// decoder tests paste them as hex.
#pragma once

#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace opc_ui_test::session {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t channel_id = 7;
inline constexpr std::int64_t ticks_2026 = 134'100'000'000'000'000;  // a DateTime in 2026

inline Bytes hello() {
    return ua::wire::encode_hello({0, {65535, 65535, 0, 0}, "opc.tcp://127.0.0.1:4841/halvex"});
}

inline Bytes acknowledge() { return ua::wire::encode_acknowledge({0, {65535, 65535, 0, 0}}); }

inline Bytes error(std::uint32_t status) { return ua::wire::encode_error({status, "Certificate validation failed"}); }

// The chunks of one message of `type`, cut at `max_chunk` bytes.
inline std::vector<Bytes> chunks(ua::wire::MessageType type, const ua::wire::Message& message, std::uint32_t request_id,
                                 std::uint32_t max_chunk = 65536) {
    const bool open = type == ua::wire::MessageType::Open;
    const ua::wire::ChunkPlan plan{type, channel_id,
                                   open ? ua::wire::none_asymmetric_header() : ua::wire::symmetric_security_header(1), request_id};
    std::uint32_t sequence = request_id + 50;
    auto out = ua::wire::split_message(plan, ua::wire::encode_message(message), {max_chunk, 0, 0}, sequence, 0);
    return out ? *out : std::vector<Bytes>{};
}

inline Bytes one(ua::wire::MessageType type, const ua::wire::Message& message, std::uint32_t request_id) {
    return chunks(type, message, request_id).front();
}

inline ua::wire::RequestHeader request_header(std::uint32_t handle) {
    ua::wire::RequestHeader h;
    h.timestamp = {ticks_2026};
    h.request_handle = handle;
    h.timeout_hint = 10000;
    return h;
}

inline Bytes open_request() {
    ua::wire::OpenSecureChannelRequest r;
    r.request_header = request_header(1);
    r.requested_lifetime = 3'600'000;
    return one(ua::wire::MessageType::Open, r, 1);
}

inline ua::wire::ReadRequest read_request() {
    ua::wire::ReadRequest r;
    r.request_header = request_header(2);
    for (const opc_core::NodeId& id : {opc_core::NodeId{2, std::string("Sim.Setpoint")}, opc_core::NodeId{0, std::uint32_t{2258}}}) {
        ua::wire::ReadValueId item;
        item.node_id = id;
        r.nodes_to_read.push_back(item);
    }
    return r;
}

inline Bytes read() { return one(ua::wire::MessageType::Message, read_request(), 2); }

inline Bytes read_response() {
    ua::wire::ReadResponse r;
    r.response_header.timestamp = {ticks_2026};
    r.response_header.request_handle = 2;
    opc_core::DataValue v;
    v.value = opc_core::Value(opc_core::Variant(42.5));
    v.status = 0x808C0000;
    v.source_timestamp = ticks_2026;
    r.results.push_back(v);
    return one(ua::wire::MessageType::Message, r, 2);
}

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The session in the order the peers sent it.
inline Bytes whole_session() { return join({hello(), acknowledge(), open_request(), read(), read_response()}); }

}  // namespace opc_ui_test::session
