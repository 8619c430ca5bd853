// The status rows and the problems list as the explorer, notices, menus, status bar and problems
// stripe read them this frame: rebuilt from the saved connections and the engine's shared state
// only when the engine's state moved on or a saved connection or map changed.
#pragma once

#include <mb_ui/plugin/engine_link.hpp>
#include <mb_ui/plugin/status.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace mb_ui::plugin {

class StatusMirror {
public:
    const std::vector<ConnectionStatus>& connections() const { return lists_.connections; }
    const std::vector<Problem>& problems() const { return lists_.problems; }
    // The row of a saved connection; null when it has none.
    const ConnectionStatus* find(std::string_view id) const;
    // The same row to change in place, for tests that plant what the engine would report; the next
    // rebuild replaces it.
    ConnectionStatus* find(std::string_view id) {
        return const_cast<ConnectionStatus*>(std::as_const(*this).find(id));
    }

    // A saved connection or a map changed: the next refresh rebuilds whatever the engine's version.
    void mark_dirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // Rebuilds both lists when due; `now_us` is the engine clock.
    void refresh(const std::vector<mb_engine::ConnectionProfile>& saved, const mb_engine::shared::EngineState& state,
                 std::uint64_t now_us);
    // The same from the engine's state under its read lock, at the engine clock's now: cheap when
    // the engine's state has not moved and nothing was marked.
    void refresh(const std::vector<mb_engine::ConnectionProfile>& saved, const EngineLink& engine);

private:
    StatusLists lists_;
    std::optional<std::uint64_t> version_;  // the engine state's version the lists were built from
    bool dirty_ = true;
    PortLabels port_labels_;  // serial adapters' labels, kept across rebuilds
};

}  // namespace mb_ui::plugin
