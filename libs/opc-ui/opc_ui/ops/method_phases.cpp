// The method phases of the operation pass: method facts, call forms and calls.
#include <opc_ui/ops/operation_pass.hpp>

namespace opc_ui::ops {

void drain_method_requests(OperationState& ops, const live::LiveLink&) { ops.method_requests.clear(); }
void advance_method_facts(OperationState&, const live::LiveLink&) {}
void send_calls(OperationState&, const live::LiveLink&) {}
void finish_calls(OperationState&, const live::LiveLink&) {}

}  // namespace opc_ui::ops
