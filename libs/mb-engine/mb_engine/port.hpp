// One Modbus request/reply exchange on a connection's link: framed in RTU (serial lines, RTU over
// TCP) or MBAP (Modbus TCP), sent, its reply collected and checked under the line's timing rules,
// then logged as a frame record with a statistics sample. Exchanges of one connection never overlap.
#pragma once

#include <mb_engine/conn.hpp>
#include <mb_engine/frame_record.hpp>

#include <mb_core/pdu.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace mb_engine::port {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

struct Exchange {
    std::vector<std::uint8_t> request;   // the whole frame as sent
    std::vector<std::uint8_t> response;  // the whole reply, the bytes so far, or empty
    FrameOutcome outcome;
    Instant sent{};
    Instant finished{};
    std::optional<mb_core::pdu::Response> reply;  // when the reply was decoded (Ok and Exception)

    // finished − sent in µs; 0 when negative, at most 4294967295.
    std::uint32_t latency_us() const;
};

// An RTU reply may be long; an RTU line that keeps talking after an unexpected function code is
// read until it falls silent or this much is buffered.
inline constexpr std::size_t max_unexpected_bytes = 520;

// How long a bad RTU outcome keeps the line quiet: max(time-out / 2, 20 ms).
Clock::duration quiet_period(Clock::duration timeout);

// The time `frame_bytes` take on the line: ceil(bits × bytes × 1e6 / baud) µs; 0 without a line.
std::chrono::microseconds transmission_time(const std::optional<LineSettings>& line, std::size_t frame_bytes);

// Performs one exchange and logs it. nullopt is a link failure: there was no link, or the link was
// lost (then it has been dropped and the loss published, unless the task was being aborted).
// `no_reply` is for broadcasts: nothing is awaited and the outcome is Ok.
asio::awaitable<std::optional<Exchange>> transact(Clock::duration timeout, conn::Conn& conn,
                                                  const mb_core::pdu::Request& request, bool no_reply,
                                                  std::uint8_t purpose, std::uint8_t unit);

// Performs one exchange as transact does, but leaves its logging to the caller: log_exchange, or
// note_exchange and then record_frame within a publish of the caller's own.
asio::awaitable<std::optional<Exchange>> exchange(Clock::duration timeout, conn::Conn& conn,
                                                  const mb_core::pdu::Request& request, bool no_reply,
                                                  std::uint8_t unit);

// Logs an exchange that has an outcome: the statistics sample (and a recomputation when the
// exchange timed out or 200 ms passed since the last), then the frame record, one publish.
void log_exchange(conn::Conn& conn, const Exchange& exchange, std::uint8_t unit, std::uint8_t fc, std::uint8_t purpose);

// What log_exchange does in two steps, so that the frame record can share a publish with what the
// exchange brought: first the connection's own part (the statistics sample with its
// recomputation, the recording's frame), then the shared state's part inside a publish (the frame
// record, and the bus figures when they were recomputed).
struct Logged {
    std::uint64_t start_us = 0;
    std::uint64_t end_us = 0;
    bool recomputed = false;
};
Logged note_exchange(conn::Conn& conn, const Exchange& exchange, std::uint8_t unit, std::uint8_t fc,
                     std::uint8_t purpose);
void record_frame(model::ConnectionModel& model, const conn::Conn& conn, const Exchange& exchange, const Logged& logged,
                  std::uint8_t unit, std::uint8_t fc, std::uint8_t purpose);

}  // namespace mb_engine::port
