/*
 * Compares the user's pause flag with the engine's record of each active subscription and turns
 * the differences into SetPublishing commands; the set in `pause` remembers which were already
 * told to stop, so a stop the engine has not yet shown is not sent again every frame.
 */
#include <opc_ui/subscriptions/publishing_pause.hpp>

namespace opc_ui::subscriptions {

namespace shared = opc_engine::engine::shared;

std::vector<opc_engine::engine::SetPublishing> publishing_pause_commands(const shared::State& state,
                                                                        PublishingPause& pause) {
    const bool changed = pause.live != pause.seen;
    pause.seen = pause.live;
    if (changed) pause.paused.clear();
    std::vector<opc_engine::engine::SetPublishing> out;
    if (pause.live && !changed) return out;
    for (const auto& record : state.connections)
        for (const auto& sub : record.subs.subscriptions) {
            if (sub.state != shared::RecordState::Active) continue;
            if (pause.live) {
                if (!sub.publishing_enabled) out.push_back({record.conn, sub.sub, true});
                continue;
            }
            const std::pair key{record.conn, sub.sub};
            if (!sub.publishing_enabled) {
                // Forgetting the key once the stop shows in the engine's state lets a later
                // restart be stopped again.
                pause.paused.erase(key);
            } else if (pause.paused.insert(key).second) {
                out.push_back({record.conn, sub.sub, false});
            }
        }
    return out;
}

}  // namespace opc_ui::subscriptions
