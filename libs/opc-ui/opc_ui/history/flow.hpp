// The history pages' share of the frame, and the flow that owns their state. Pages closed since
// the last frame are forgotten (their continuation points given back), each page's reads and export
// move on, and the finished CSV writes become toasts. It runs after the snapshot is refreshed, so it
// sees the connections as the views do, and it never waits. The flow owns each connection's form and
// what its reads and exports left; the rest it works on belongs to the plug-in and is handed in by
// reference.
#pragma once

#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/history/csv_export.hpp>
#include <opc_ui/history/history_state.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/plugin/window_link.hpp>
#include <opc_ui/state/views.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/thread.hpp>

#include <tessel_ui/context.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::history {

// The connections of the open history pages, in the order of the views.
std::vector<std::string> open_history_pages(const state::ViewsState& views);

// `now` is the frame's time: an answer that does not come is given up by it, never by waiting. The
// answer is when the next frame must run at the latest to give up a read in time.
std::optional<std::chrono::steady_clock::time_point> history_step(history::HistoryStore& store, const live::LiveLink& live, std::span<const std::string> open,
                  std::chrono::steady_clock::time_point now, const history::ExportHost& host);

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    const live::LiveLink& live;
    const state::ViewsState& views;  // which history pages are open
    std::vector<halvex::PluginRequest>& app_requests;
    const std::chrono::steady_clock::time_point& frame_time;
    const hvx_core::EnvLookup& env;
    const hvx_core::DetachedSpawn& spawn;
    const plugin::Wake& wake;
    // Where an export's save dialog opens (the plug-in's file dialogs).
    std::function<dialogs::file::Host()> dialog_host;
};

class Flow {
public:
    explicit Flow(FlowParts parts) : parts_(std::move(parts)) {}
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // The history pages' forms and what their reads and exports left.
    HistoryStore& store() { return store_; }
    // The frame's turn (`history_step` at the frame's time); its toasts join the frame's requests.
    void step(tessel_ui::Context& toolkit);

private:
    ExportHost export_host() const;

    FlowParts parts_;
    HistoryStore store_;
};

}  // namespace opc_ui::history
