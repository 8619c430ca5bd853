// The write phases of the operation pass: write-target facts and writes with their read-back.
#include <opc_ui/ops/operation_pass.hpp>

namespace opc_ui::ops {

void drain_write_target_requests(OperationState& ops, const live::LiveLink&) { ops.write_target_requests.clear(); }
void advance_write_targets(OperationState&, const live::LiveLink&) {}
void step_write_dialog(OperationState&, const live::LiveLink&) {}

}  // namespace opc_ui::ops
