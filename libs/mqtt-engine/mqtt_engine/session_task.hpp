// The task of one connected connection: it drives the session loop once per network connection,
// writes the connection's status, and after a lost session that had been up waits and tries again,
// with pauses that double from the first (1 s) up to the longest (30 s). A first connection that fails
// is not retried. While it waits, the task keeps taking the session's commands, so that the user
// interface never waits on a pause.
#pragma once

#include <mqtt_engine/session.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>

namespace mqtt_engine::session {

// The pause before the next attempt, `attempt` counting from 1: base × 2^(attempt − 1), the doubling
// stopped after 20 steps, never above the cap (a cap of 0 counts as 1).
std::uint64_t reconnect_delay_ms(std::uint32_t attempt, std::uint64_t base_ms, std::uint64_t cap_ms);

// The body of a session task (fits `engine::SessionTask`). Ends when the connection is over.
asio::awaitable<void> run_session(Session s);

// Runs the task on a record the caller keeps (tests look into it while it runs).
asio::awaitable<void> run_session_on(Session& s);

}  // namespace mqtt_engine::session
