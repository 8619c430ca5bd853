// The trace tab of the server page and of the items workspace: a per-connection copy of the
// engine's traffic log, brought up to date at each draw and handed to the trace list. The copy
// outlives the session so that the traffic stays readable after a disconnect; it goes when its
// connection is removed (`forget_trace`).
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/ui.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::trace {

// One connection's copy, with the engine connection it last followed: a reconnect is a new engine
// connection whose log starts again, whatever its count says.
struct TraceState {
    TraceStore store;
    std::optional<opc_engine::ConnId> followed;
};

// By connection id.
using TraceStates = std::map<std::string, TraceState, std::less<>>;

struct TracePage {
    const live::LiveLink* live = nullptr;  // null, or without an engine: a run with no sessions
    TraceStates* states = nullptr;         // never null when `live` runs an engine
};

// Made on first sight; brought up to date from the engine when it knows the connection.
TraceState& follow_trace(const live::LiveLink& live, TraceStates& states, std::string_view conn_id);

// The connection was removed: its copy goes with it.
void forget_trace(TraceStates& states, std::string_view conn_id);

// Draws the connection's trace list, of one subscription's Publish traffic when `subscription` is
// given; "No wire traffic" in a run without an engine.
void trace_tab(tessel_ui::Ui& ui, const TracePage& page, std::vector<UiAction>& queue, std::string_view conn_id,
               std::optional<opc_engine::SubId> subscription);

}  // namespace opc_ui::trace
