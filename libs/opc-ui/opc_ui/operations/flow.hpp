// The writes, calls and look-ups the views leave between them and the engine: the state that holds
// them, the frame's pass that sends them and takes up the answers, what a connection's end forgets
// of its nodes, and what a finished write shows, made from the engine's answer or from the reason
// the write ended without one.
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/operations/state.hpp>
#include <opc_ui/operations/write_state.hpp>

#include <opc_core/value.hpp>

#include <opc_engine/engine/service_results.hpp>
#include <opc_engine/engine/shared.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::operations {

class Flow {
public:
    // What the flow works on: the engine's link, and the frame's toasts its notices join.
    struct Refs {
        live::EngineView live;
        std::vector<halvex::request::ShowToast>& notices;
    };

    explicit Flow(Refs refs) : refs_(refs) {}

    // What the views ask to write, call or look up, and what came back.
    OperationState& state() { return state_; }
    const OperationState& state() const { return state_; }

    // Once a frame, right after the snapshot: the operation pass; its notices join the frame's
    // toasts.
    void take_results();

    // A new session on `id`: its nodes' write facts and its methods' facts are asked again, since
    // another login may write or run other nodes, an edited address may reach another server, and
    // a read the earlier session failed is asked again.
    void forget_session_facts(std::string_view id);

    // A deleted connection: what the operations kept of its nodes goes with it, since a connection
    // saved later under the same id may be another server and starts with none of it.
    void forget_connection(const std::string& id);

private:
    Refs refs_;
    OperationState state_;
};

// The operation pass: once a frame, right after the snapshot, it sends what the views asked for and
// turns the engine's answers into what they show next frame. Nothing here waits.
void apply_operation_results(OperationState& ops, const live::EngineView& live);

// The phases, in the order the pass runs them; each sees what the earlier ones did.
void drain_write_target_requests(OperationState& ops, const live::EngineView& live);
void drain_method_requests(OperationState& ops, const live::EngineView& live);
void advance_write_targets(OperationState& ops, const live::EngineView& live);
void advance_method_facts(OperationState& ops, const live::EngineView& live);
void step_write_dialog(OperationState& ops, const live::EngineView& live);
void send_calls(OperationState& ops, const live::EngineView& live);
void finish_calls(OperationState& ops, const live::EngineView& live);

// What a finished write shows three ways, as the write phase makes it: the dialog's result lines,
// a notice and a record for the write history.
struct WriteOutcome {
    std::vector<ResultLine> lines;
    halvex::request::ShowToast notice;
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
