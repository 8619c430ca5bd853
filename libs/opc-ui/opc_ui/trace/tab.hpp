// The trace tab of the server page and of the items workspace: a per-connection copy of the
// engine's traffic log, brought up to date at each draw and handed to the trace list. The copy
// outlives the session so that the traffic stays readable after a disconnect; it goes when its
// connection is removed (`forget_trace`).
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <opc_engine/engine/shared.hpp>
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
TraceState& follow_trace(const live::EngineView& live, TraceStates& states, std::string_view conn_id);

// The connection was removed: its copy goes with it.
void forget_trace(TraceStates& states, std::string_view conn_id);

// Draws the connection's trace list, of one subscription's Publish traffic when `subscription` is
// given; "No wire traffic" in a run without an engine.
void trace_tab(tessel_ui::Ui& ui, const TracePage& page, std::vector<action::UiAction>& queue, std::string_view conn_id,
               std::optional<opc_engine::SubId> subscription);

// The step that keeps a connection's trace store up to date with the engine's live trace, once a
// frame: the channel's security, the session's subscriptions, a new session, and every chunk the
// engine traced since the last frame. The engine keeps a bounded ring of chunks; the store joins
// them into messages and keeps its own bound.

// Takes what the engine's record of the connection holds that the store has not taken yet. A
// record whose trace count fell below the store's count belongs to a new session: the store
// restarts first. Chunks the engine dropped before the store took them are skipped, and with them
// the messages they would have finished.
void feed_from_record(TraceStore& store, const opc_engine::engine::shared::ConnRecord& record);

// The same under the engine state's read lock; nothing when the engine knows no such connection.
void feed_live(TraceStore& store, const opc_engine::engine::shared::Shared& shared, opc_engine::ConnId conn);

// The chunk record the store takes for one traced chunk: a token id only for MSG and CLO chunks,
// and the same redaction mark as a recording's.
opc_engine::recording::ChunkRecord chunk_of(const opc_engine::engine::shared::TraceEntry& entry);

}  // namespace opc_ui::trace
