// The user's writes and one-off requests: the checks a connection applies before it queues them,
// and the jobs that carry them out.
#pragma once

#include <mb_engine/commands.hpp>
#include <mb_engine/conn.hpp>

#include <asio/awaitable.hpp>

#include <optional>

namespace mb_engine::conn {

void accept_write(Conn& conn, engine::ConnCommand::Write command);
void accept_block_write(Conn& conn, engine::ConnCommand::BlockWrite command);
void accept_request(Conn& conn, engine::ConnCommand::Request command);

// Runs one queued write or one-off read to its end and completes its log entry.
asio::awaitable<void> run_job(Conn& conn, Job job);

// Sends one write (never retried; a broadcast to unit 0 awaits no reply), then, when the
// connection reads back, reads the written range once. With a register index the read-back words
// also become that register's reading.
asio::awaitable<model::WriteResult> execute_write(Conn& conn, std::uint8_t unit, const mb_core::pdu::Request& request,
                                                  std::optional<std::size_t> register_index);

}  // namespace mb_engine::conn
