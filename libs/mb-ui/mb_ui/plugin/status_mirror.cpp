/*
 * Keeps the last lists build_status made and rebuilds them only when marked dirty or when the
 * engine state's version differs.
 */
#include <mb_ui/plugin/status_mirror.hpp>

#include <algorithm>

namespace mb_ui::plugin {

// The pointer leads into the current lists, so do not keep it across a refresh.
const ConnectionStatus* StatusMirror::find(std::string_view id) const {
    const auto& rows = lists_.connections;
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const ConnectionStatus& s) { return s.id == id; });
    return it == rows.end() ? nullptr : &*it;
}

void StatusMirror::refresh(const std::vector<mb_engine::ConnectionProfile>& saved,
                           const mb_engine::shared::EngineState& state, std::uint64_t now_us) {
    if (!dirty_ && version_ == state.version) return;
    lists_ = build_status(saved, state, now_us, port_labels_);
    version_ = state.version;
    dirty_ = false;
}

void StatusMirror::refresh(const std::vector<mb_engine::ConnectionProfile>& saved, const EngineLink& engine) {
    // The rebuild happens inside the callback, while the state may be read.
    engine.read_state([&](const mb_engine::shared::EngineState& s) { refresh(saved, s, mb_engine::shared::engine_now_us()); });
}

}  // namespace mb_ui::plugin
