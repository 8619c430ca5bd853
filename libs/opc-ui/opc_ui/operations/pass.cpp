/*
 * Runs the operation phases in a fixed order: requests are drained before facts advance, and calls
 * are sent before they are finished.
 */
#include <opc_ui/operations/pass.hpp>

namespace opc_ui::operations {

void apply_operation_results(OperationState& ops, const live::LiveLink& live) {
    drain_write_target_requests(ops, live);
    drain_method_requests(ops, live);
    advance_write_targets(ops, live);
    advance_method_facts(ops, live);
    step_write_dialog(ops, live);
    send_calls(ops, live);
    finish_calls(ops, live);
}

}  // namespace opc_ui::operations
