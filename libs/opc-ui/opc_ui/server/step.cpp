/*
 * Updates the entries' node information from the engine's shared state, collecting the ids of used
 * answers in one list for the whole pass.
 */
#include <opc_ui/server/step.hpp>

#include <opc_ui/nodes/node_cache.hpp>

#include <vector>

namespace opc_ui::server {

void update_server_infos(live::LiveLink& live) {
    if (!live.engine || !live.shared) return;
    std::vector<opc_engine::RequestId> answered;
    bool changed = false;
    const auto now = live.clock.steady();
    live.shared->read([&](const opc_engine::engine::shared::State& state) {
        for (live::LiveEntry& entry : live.live_entries) {
            if (!state.connection(entry.conn)) continue;
            const nodes::ReadSender read = nodes::engine_reads(*live.engine, entry.conn);
            // `|| changed` comes last because a short circuit would leave later entries without
            // their update.
            changed = nodes::update_server_info(entry.info, {read, state, now, answered}) || changed;
        }
    });
    live.shared->mark_taken(answered);
    if (changed) ++live.ui_revision;
}

}  // namespace opc_ui::server
