/*
 * Translates the status variant of a session entry into the shell's state codes and a tab key into
 * a tab with its target, without keeping any state; a null entry reads as no session.
 */
#include <mqtt_ui/connection_states.hpp>

namespace mqtt_ui::proto {

std::uint8_t connection_state(const mqtt_engine::ConnState* entry, bool sim_profile) {
    using S = mqtt_engine::SessionStatus;
    if (!entry) return 0;
    const auto& v = entry->status.value;
    if (std::holds_alternative<S::Up>(v)) return sim_profile ? 3 : 2;
    if (std::holds_alternative<S::Connecting>(v) || std::holds_alternative<S::Reconnecting>(v)) return 1;
    if (std::holds_alternative<S::Disconnected>(v)) return 0;
    // Failed: only two codes exist, so any set flag gives 4.
    return entry->last_failure && entry->last_failure->final ? 4 : 5;
}

bool is_live(const mqtt_engine::ConnState* entry) {
    if (!entry) return false;
    // Topics keep an entry live after its session has ended, so what was received still counts.
    return std::holds_alternative<mqtt_engine::SessionStatus::Up>(entry->status.value) || !entry->topics.empty();
}

std::optional<std::pair<WorkspaceTab, std::string>> parse_tab_key(const halvex::TabKey& key) {
    const auto tab = tab_from_name(key.kind);
    if (!tab) return std::nullopt;
    // A map key must have an item and no target. The other tabs need a target, and their item is
    // ignored.
    if (*tab == WorkspaceTab::Map) {
        if (key.target || !key.item) return std::nullopt;
        return std::pair{*tab, *key.item};
    }
    if (!key.target) return std::nullopt;
    return std::pair{*tab, *key.target};
}

}  // namespace mqtt_ui::proto
