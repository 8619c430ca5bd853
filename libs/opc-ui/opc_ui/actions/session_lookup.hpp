// From a connection's profile id to the engine's session behind it, and the server-information
// read that the server page shows. Both work on the live link alone and never wait for the engine.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_core/node_id.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <string_view>
#include <vector>

namespace opc_ui::action {

struct Session {
    const opc_engine::engine::EngineHandle* engine = nullptr;
    opc_engine::ConnId conn;
};

// The first live entry of the id; refused with the sentence a notice shows.
hvx_core::Result<Session> session_for(const live::LiveLink& live, std::string_view id);

// The server object's state, clock, build, capability, limit and diagnostics nodes, in the order
// their values are read.
std::vector<opc_core::NodeId> server_info_nodes();

// An outstanding read unanswered for this long is taken as lost, so that the page can ask again.
inline constexpr std::chrono::minutes server_info_patience{2};

// Reads the values of `server_info_nodes` once per connection, again only when `force`d; never
// while a read is outstanding. Values already held stay until the new ones arrive.
void read_server_info(live::LiveLink& live, std::string_view id, bool force);

}  // namespace opc_ui::action
