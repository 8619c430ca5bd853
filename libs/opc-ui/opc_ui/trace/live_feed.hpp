// The step that keeps a connection's trace store up to date with the engine's live trace, once a
// frame: the channel's security, the session's subscriptions, a new session, and every chunk the
// engine traced since the last frame. The engine keeps a bounded ring of chunks; the store joins
// them into messages and keeps its own bound.
#pragma once

#include <opc_ui/trace/trace_store.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/ids.hpp>

namespace opc_ui::trace {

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
