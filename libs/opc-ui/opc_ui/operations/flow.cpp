// The operations' frame step, the pass it runs, and what they forget when a session or a
// connection ends.
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/operations/flow.hpp>

#include <utility>

namespace opc_ui::operations {

void apply_operation_results(OperationState& ops, const live::EngineView& live) {
    drain_write_target_requests(ops, live);
    drain_method_requests(ops, live);
    advance_write_targets(ops, live);
    advance_method_facts(ops, live);
    step_write_dialog(ops, live);
    // A call sent here is looked up by finish_calls in this same pass.
    send_calls(ops, live);
    finish_calls(ops, live);
}

void Flow::take_results() {
    apply_operation_results(state_, refs_.live);
    for (halvex::request::ShowToast& n : state_.notices) refs_.notices.push_back(std::move(n));
    // The loop leaves moved-from toasts behind; without this they would be pushed again next
    // frame.
    state_.notices.clear();
}

void Flow::forget_session_facts(std::string_view id) {
    const auto of_this = [&](const auto& facts) { return facts.first.profile == id; };
    std::erase_if(state_.write_targets, of_this);
    // Pending entries go too, so their late answers are no longer looked up; the call forms stay,
    // and with them the typed inputs.
    std::erase_if(state_.method_facts, of_this);
}

void Flow::forget_connection(const std::string& id) {
    forget_session_facts(id);
    const auto of_id = [&](const auto& entry) { return entry.first.profile == id; };
    // A call in flight goes with its form, so it ends without an outcome or a notice.
    std::erase_if(state_.call_forms, of_id);
    std::erase_if(state_.write_editors, of_id);
    state_.write_history.erase(id);
}

}  // namespace opc_ui::operations
