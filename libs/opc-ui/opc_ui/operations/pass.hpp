// Once a frame, right after the snapshot: sends what the views asked for and turns the engine's
// answers into what they show next frame. Nothing here waits.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/operations/state.hpp>

namespace opc_ui::operations {

void apply_operation_results(OperationState& ops, const live::LiveLink& live);

// The phases, in the order the pass runs them; each sees what the earlier ones did.
void drain_write_target_requests(OperationState& ops, const live::LiveLink& live);
void drain_method_requests(OperationState& ops, const live::LiveLink& live);
void advance_write_targets(OperationState& ops, const live::LiveLink& live);
void advance_method_facts(OperationState& ops, const live::LiveLink& live);
void step_write_dialog(OperationState& ops, const live::LiveLink& live);
void send_calls(OperationState& ops, const live::LiveLink& live);
void finish_calls(OperationState& ops, const live::LiveLink& live);

}  // namespace opc_ui::operations
