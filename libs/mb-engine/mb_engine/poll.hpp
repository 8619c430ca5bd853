// The poll cycle of one device: every read block once, in plan order, with retries; the words land
// in the unit's readings and chart histories, the latency figures and the bus statistics follow,
// and the unit's status tells whether it answers.
#pragma once

#include <mb_engine/conn.hpp>
#include <mb_engine/port.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace mb_engine::conn {

// One cycle of device `device`; `purpose` 0 for the schedule, 1 for a queued request. Between two
// blocks it applies waiting commands and runs queued writes and requests, and it stops without
// finishing when the task stops, the link is gone, a scan starts or the device disappears.
asio::awaitable<void> poll_cycle(Conn& conn, std::size_t device, std::uint8_t purpose);

// One exchange with the connection's time-out, repeated at once while it times out or comes back
// damaged and retries are left. nullopt: the link failed.
asio::awaitable<std::optional<port::Exchange>> transact_with_retries(Conn& conn, const mb_core::pdu::Request& request,
                                                                     std::uint8_t unit, std::uint8_t purpose);

// The back-off of a unit after `timeouts` consecutive time-outs: 1, 2, 4, then 8 s.
Clock::duration unit_backoff(std::uint32_t timeouts);

// Counts a failed block of device `device`: errors + 1, the message as its last error, and the new
// status unless none is given (the status is kept).
void report_unit_failure(Conn& conn, std::size_t device, std::optional<model::UnitStatus> status, std::string message);

// Recomputes the connection's bus figures at engine time `now_us` with its line timing.
void recompute_stats(Conn& conn, std::uint64_t now_us);

}  // namespace mb_engine::conn
