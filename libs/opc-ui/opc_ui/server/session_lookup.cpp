/*
 * Looks up a live entry by profile id, either to pair its connection with the engine or to request
 * its Server nodes into `entry->info`.
 */
#include <opc_ui/server/session_lookup.hpp>

#include <opc_ui/nodes/node_reads.hpp>

namespace opc_ui::server {

hvx_core::Result<Session> session_for(const live::LiveLink& live, std::string_view id) {
    if (!live.engine) return hvx_core::fail("The engine is not running.");
    const live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail("That server has no connection.");
    // Points at the engine held by `live`, so the Session must not outlive it.
    return Session{&*live.engine, entry->conn};
}

void read_server_nodes(live::LiveLink& live, std::string_view id, bool refresh) {
    live::LiveEntry* entry = live.entry(id);
    if (!live.engine || !entry) return;
    nodes::request_server_nodes(entry->info, nodes::engine_reads(*live.engine, entry->conn), live.clock.steady(), refresh);
}

}  // namespace opc_ui::server
