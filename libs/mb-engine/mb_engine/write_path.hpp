// The checks a connection applies to the user's writes and one-off requests before it queues them.
#pragma once

#include <mb_engine/commands.hpp>
#include <mb_engine/conn.hpp>

namespace mb_engine::conn {

void accept_write(Conn& conn, engine::ConnCommand::Write command);
void accept_block_write(Conn& conn, engine::ConnCommand::BlockWrite command);
void accept_request(Conn& conn, engine::ConnCommand::Request command);

}  // namespace mb_engine::conn
