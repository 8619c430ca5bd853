// The narrow views of the live link its features take. `EngineView`: what a feature that sends the
// engine its requests and reads the answers sees: the engine (none while it does not run), its
// shared state, the connections the window started, the saved connections and the clocks; it
// changes none of them. `SessionsView`: the same for a feature that also keeps its part of each
// started connection's state, with the revision that tells the snapshot to rebuild. Neither
// reaches the link's notices, its bench nor what the snapshot is built from.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::live {

// References into a live link, which outlives the view.
struct SessionsView {
    SessionsView(LiveLink& live)  // NOLINT: every link offers this view
        : engine(live.engine), shared(live.shared), live_entries(live.live_entries), ui_revision(live.ui_revision),
          store(live.store), clock(live.clock) {}

    const std::optional<opc_engine::engine::EngineHandle>& engine;  // the command sink while the engine runs
    const std::shared_ptr<opc_engine::engine::shared::Shared>& shared;
    std::vector<LiveEntry>& live_entries;
    std::uint64_t& ui_revision;  // +1 for every change the snapshot shows
    const store::Store& store;
    const LiveClock& clock;

    bool engine_running() const { return shared != nullptr; }
    LiveEntry* entry(std::string_view id) const { return const_cast<LiveEntry*>(find_entry(live_entries, id)); }
};

// References into a live link, which outlives the view.
struct EngineView {
    EngineView(const LiveLink& live)  // NOLINT: every link offers this view
        : engine(live.engine), shared(live.shared), live_entries(live.live_entries), store(live.store), clock(live.clock) {}
    EngineView(const SessionsView& live)  // NOLINT: so does every sessions view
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
