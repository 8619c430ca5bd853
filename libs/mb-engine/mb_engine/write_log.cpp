/*
 * Edits the lists of writes and requests in a connection's model, inside the shared state. A
 * logging call appends an entry, and the completing call later finds it by scanning from the front
 * and sets its result. Only the request id, with the block for writes, ties the two together, so
 * logging has to come first.
 */
#include <mb_engine/write_log.hpp>

namespace mb_engine::conn {

void log_write(Conn& conn, std::uint8_t unit, std::uint16_t address, std::vector<std::uint16_t> values,
               std::uint64_t request_id, model::WriteResult result, std::size_t block) {
    conn.shared->publish([&](shared::EngineState& s) {
        auto* c = s.connection(conn.id);
        if (!c) return;
        // Dropping before appending keeps the log within max_writes.
        if (c->writes.size() >= model::max_writes) c->writes.pop_front();
        c->writes.push_back({std::move(values), std::move(result), request_id, shared::engine_now_us(), address,
                             static_cast<std::uint16_t>(block), unit});
    });
}

void complete_write(Conn& conn, std::uint64_t request_id, std::size_t block, model::WriteResult result) {
    // Tested before publishing, so a stopped task does not even count a change.
    if (conn.aborted()) return;
    conn.shared->publish([&](shared::EngineState& s) {
        auto* c = s.connection(conn.id);
        if (!c) return;
        for (auto& entry : c->writes) {
            // The blocks of one block write share a request id and differ only in `block`, so both
            // have to match.
            if (entry.request_id != request_id || entry.block != block) continue;
            entry.result = std::move(result);
            return;
        }
    });
}

void log_request(Conn& conn, std::uint8_t unit, mb_core::RegisterKind table, std::uint16_t start, std::uint16_t count,
                 std::uint64_t request_id, model::RequestResult result) {
    conn.shared->publish([&](shared::EngineState& s) {
        auto* c = s.connection(conn.id);
        if (!c) return;
        if (c->requests.size() >= model::max_requests) c->requests.pop_front();
        c->requests.push_back({std::move(result), request_id, shared::engine_now_us(), start, count, table, unit});
    });
}

void complete_request(Conn& conn, std::uint64_t request_id, model::RequestResult result) {
    if (conn.aborted()) return;
    conn.shared->publish([&](shared::EngineState& s) {
        auto* c = s.connection(conn.id);
        if (!c) return;
        for (auto& entry : c->requests) {
            if (entry.request_id != request_id) continue;
            entry.result = std::move(result);
            // Replaces the time of logging; complete_write leaves that time as it was.
            entry.time_us = shared::engine_now_us();
            return;
        }
    });
}

}  // namespace mb_engine::conn
