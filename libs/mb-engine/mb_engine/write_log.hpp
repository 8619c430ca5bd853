// The write and read logs of a connection model: entries are appended when a command is accepted
// or refused and completed once when its job ends. Each call is one publish of the shared state;
// a connection id that is not found drops the entry but still counts a change. A task being
// stopped completes nothing: its replacement has the model, and the supervisor answered its entries.
#pragma once

#include <mb_engine/conn.hpp>
#include <mb_engine/model.hpp>

#include <cstdint>
#include <vector>

namespace mb_engine::conn {

// Appends to `writes`, dropping the oldest entry of a full log. `block` is the entry's place in a
// block write (0 for a single write).
void log_write(Conn& conn, std::uint8_t unit, std::uint16_t address, std::vector<std::uint16_t> values,
               std::uint64_t request_id, model::WriteResult result, std::size_t block = 0);
// Replaces the result of the entry of this request id and block; an entry already dropped from
// the log loses its result silently (and never passes it to the block after it).
void complete_write(Conn& conn, std::uint64_t request_id, std::size_t block, model::WriteResult result);

// Appends to `requests`, dropping the oldest entry of a full log.
void log_request(Conn& conn, std::uint8_t unit, mb_core::RegisterKind table, std::uint16_t start, std::uint16_t count,
                 std::uint64_t request_id, model::RequestResult result);
// Completes the first entry with this request id and stamps it with the completion time.
void complete_request(Conn& conn, std::uint64_t request_id, model::RequestResult result);

}  // namespace mb_engine::conn
