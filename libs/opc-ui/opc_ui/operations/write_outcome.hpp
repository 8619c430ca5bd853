// What a finished write shows three ways: the dialog's result lines, a notice and a record for the
// write history, made from the engine's answer or from the reason the write ended without one.
#pragma once

#include <opc_ui/operations/state.hpp>
#include <opc_ui/operations/write_state.hpp>

#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/engine/shared.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::operations {

struct WriteOutcome {
    std::vector<ResultLine> lines;
    OperationNotice notice;
    WriteRecord record;  // its time is the caller's to set
};

// Whether the value read back says what was written: equal exactly, or numerically for two scalars
// or for two arrays element by element (two arrays without elements match).
bool values_match(const opc_core::Value& written, const opc_core::Value& read_back);

// The server's answer to the write. Its status is judged before the value read back: a refused
// write never shows "matches", even when the node already held that value.
WriteOutcome written_outcome(const WriteDialogState& dialog, const opc_engine::engine::shared::Written& written,
                             std::int64_t elapsed_ms);
// An engine error whose answer may have been lost on the way (`answer_lost`) is an unanswered write.
WriteOutcome engine_error_outcome(const WriteDialogState& dialog, const opc_engine::engine::shared::EngineError& error);
WriteOutcome other_answer_outcome(const WriteDialogState& dialog);

// A write that ended without an answer (its session went away, or none came in time): whether the
// server did it cannot be said, so the outcome says so and warns.
WriteOutcome unanswered_outcome(const WriteDialogState& dialog, std::string reason);

}  // namespace opc_ui::operations
