// What a feature that sends the engine its requests and reads the answers sees of the live link:
// the engine (none while it does not run), its shared state, the connections the window started,
// the saved connections and the clocks. It changes none of them, so a feature given the view
// reaches neither the link's notices, its bench nor what the snapshot is built from.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::live {

// References into a live link, which outlives the view.
struct EngineView {
    EngineView(const LiveLink& live)  // NOLINT: every link offers this view
        : engine(live.engine), shared(live.shared), live_entries(live.live_entries), store(live.store), clock(live.clock) {}

    const std::optional<opc_engine::engine::EngineHandle>& engine;  // the command sink while the engine runs
    const std::shared_ptr<opc_engine::engine::shared::Shared>& shared;
    const std::vector<LiveEntry>& live_entries;
    const store::Store& store;
    const LiveClock& clock;

    bool engine_running() const { return shared != nullptr; }
    const LiveEntry* entry(std::string_view id) const { return find_entry(live_entries, id); }
};

}  // namespace opc_ui::live
