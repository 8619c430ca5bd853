/*
 * Reads a session entry's status for the shell, as one state code and as the live rule; both
 * accept a null entry as no session.
 */
#include <mqtt_ui/proto/connection_states.hpp>

namespace mqtt_ui::proto {

halvex::LinkState connection_state(const mqtt_engine::ConnState* entry, bool sim_profile) {
    using S = mqtt_engine::SessionStatus;
    using halvex::LinkState;
    if (!entry) return LinkState::NotConnected;
    const auto& v = entry->status.value;
    if (std::holds_alternative<S::Up>(v)) return sim_profile ? LinkState::Serving : LinkState::Connected;
    if (std::holds_alternative<S::Connecting>(v) || std::holds_alternative<S::Reconnecting>(v)) return LinkState::Connecting;
    if (std::holds_alternative<S::Disconnected>(v)) return LinkState::NotConnected;
    // Failed: only two kinds exist, so any set flag gives Failed.
    return entry->last_failure && entry->last_failure->final ? LinkState::Failed : LinkState::FailedOther;
}

bool is_live(const mqtt_engine::ConnState* entry) {
    if (!entry) return false;
    // A closed session whose entry still holds topics is live here, although connection_state
    // reports it as NotConnected.
    return std::holds_alternative<mqtt_engine::SessionStatus::Up>(entry->status.value) || !entry->topics.empty();
}

}  // namespace mqtt_ui::proto
