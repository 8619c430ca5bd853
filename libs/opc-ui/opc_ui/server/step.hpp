// The frame's step for each connection's node and server information: answers taken up, follow-up
// reads sent, the views' copy republished when it changed (nodes/node_cache).
#pragma once

#include <opc_ui/live/live_link.hpp>

namespace opc_ui::server {

// Every live entry whose connection the engine lists, under one read lock; the answers used are
// marked taken after it, and a republished copy adds 1 to `ui_revision`. Needs the engine.
void update_server_infos(live::LiveLink& live);

}  // namespace opc_ui::server
