/*
 * Caches answers about the engine's sessions and turns a frame's marks into the engine's wake
 * filter. Views mark what they draw, then `follow_wake_filter` merges the marks, publishes a
 * changed set and empties them. It has to run between one frame's drawing and the next, or the
 * marks of two frames mix.
 */
#include <mqtt_ui/plugin/session_mirror.hpp>

#include <mqtt_ui/proto/connection_states.hpp>

#include <utility>

namespace mqtt_ui::plugin {

halvex::LinkState SessionMirror::link_state(const mqtt_engine::shared::EngineShared& shared, std::string_view id) {
    shared.read([&](const mqtt_engine::shared::State& st) {
        // Compared inside the read, so the version and the states copied belong together.
        if (link_version_ == st.version) return;
        link_version_ = st.version;
        link_states_.clear();
        for (const auto& c : st.conns)  // the first entry of an id counts
            link_states_.try_emplace(c.conn_id, proto::connection_state(&c, false));
    });
    const auto found = link_states_.find(id);
    return found == link_states_.end() ? halvex::LinkState::NotConnected : found->second;
}

double SessionMirror::inbound_rate(const mqtt_engine::ConnState& conn, std::int64_t now_ms) const {
    // 12999 ms falls in second 12; 13000 ms starts second 13 and counts again.
    const std::int64_t second = now_ms / 1000;
    auto [at, fresh] = rates_.try_emplace(conn.conn_id);
    Rate& kept = at->second;
    if (fresh || kept.generation != conn.generation || kept.second != second)
        kept = {conn.generation, second, mqtt_engine::topic_rate(conn, now_ms)};
    return kept.value;
}

void SessionMirror::follow_wake_filter(mqtt_engine::shared::EngineShared* shared, bool dialog_open) {
    mqtt_engine::shared::ShownConns shown;
    for (const std::string& id : whole_) shown.emplace(id, mqtt_engine::shared::ShownParts{});
    // Whole ids went in first, and `try_emplace` leaves them whole.
    for (auto& [id, rows] : topic_rows_) shown.try_emplace(id, mqtt_engine::shared::ShownParts{true, std::move(rows)});
    shown_.clear();
    whole_.clear();
    topic_rows_.clear();
    if (dialog_open) {
        if (published_ && shared) {
            shared->set_shown(std::nullopt);
            shared->changed.notify();
        }
        // Empty never equals a set, so the first call after the dialog publishes again.
        published_.reset();
        return;
    }
    if (published_ == shown) return;
    if (shared) {
        const bool had_filter = published_.has_value();
        shared->set_shown(shown);
        // Changes the old filter held back may concern what is drawn now.
        if (had_filter) shared->changed.notify();
    }
    published_ = std::move(shown);
}

}  // namespace mqtt_ui::plugin
