// From a connection's profile id to the engine's session behind it, and the Server nodes read
// that the server page shows. Both work on the live link alone and never wait for the engine.
//
// The frame's step for each connection's node and server information: answers taken up, follow-up
// reads sent, the views' copy republished when it changed (nodes/node_cache).
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>

#include <hvx_core/result.hpp>

#include <string_view>

namespace opc_ui::server {

struct Session {
    const opc_engine::engine::EngineHandle* engine = nullptr;
    opc_engine::ConnId conn;
};

// The first live entry of the id; refused with the sentence a notice shows.
hvx_core::Result<Session> session_for(const live::EngineView& live, std::string_view id);

// Sends the Read of the Server nodes of the connection's first live entry (nodes/node_cache):
// once, again when `refresh` is set; nothing without an engine or an entry.
void read_server_nodes(live::SessionsView live, std::string_view id, bool refresh);

// Every live entry whose connection the engine lists, under one read lock; the answers used are
// marked taken after it, and a republished copy adds 1 to `ui_revision`. Needs the engine.
void update_server_infos(live::SessionsView live);

}  // namespace opc_ui::server
