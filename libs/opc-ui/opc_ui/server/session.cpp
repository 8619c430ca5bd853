/*
 * Connects the page's profile ids with the engine through the live link: two functions look up one
 * entry by id and stop early without an engine or entry, the third walks the live entries once per
 * frame. Request and update share the node state in `entry.info`.
 */
#include <opc_ui/server/session.hpp>

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/nodes/node_cache.hpp>

#include <vector>

namespace opc_ui::server {

hvx_core::Result<Session> session_for(const live::EngineView& live, std::string_view id) {
    if (!live.engine) return hvx_core::fail("The engine is not running.");
    const live::LiveEntry* entry = live.entry(id);
    if (!entry) return hvx_core::fail("That server has no connection.");
    // The Session borrows the engine that `live` holds and doesn't keep it alive.
    return Session{&*live.engine, entry->conn};
}

void read_server_nodes(live::SessionsView live, std::string_view id, bool refresh) {
    live::LiveEntry* entry = live.entry(id);
    if (!live.engine || !entry) return;
    nodes::request_server_nodes(entry->info, nodes::engine_reads(*live.engine, entry->conn), live.clock.steady(), refresh);
}

void update_server_infos(live::SessionsView live) {
    if (!live.engine || !live.shared) return;
    std::vector<opc_engine::RequestId> answered;
    bool changed = false;
    const auto now = live.clock.steady();
    live.shared->read([&](const opc_engine::engine::shared::State& state) {
        for (live::LiveEntry& entry : live.live_entries) {
            if (!state.connection(entry.conn)) continue;
            const nodes::ReadSender read = nodes::engine_reads(*live.engine, entry.conn);
            // The call stands left of `||` so that it runs even when `changed` is already true;
            // the other way round, later entries would be skipped after the first change.
            changed = nodes::update_server_info(entry.info, {read, state, now, answered}) || changed;
        }
    });
    live.shared->mark_taken(answered);
    if (changed) ++live.ui_revision;
}

}  // namespace opc_ui::server
