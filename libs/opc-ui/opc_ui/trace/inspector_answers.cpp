#include <opc_ui/trace/inspector_answers.hpp>

#include <opc_ui/trace/message_facts.hpp>
#include <opc_ui/views/view_texts.hpp>

namespace opc_ui::trace {

void apply_inspector_answers(TraceStore& store, TraceViewState& view, const InspectorAnswers& answers,
                             std::vector<UiAction>& actions) {
    const TraceMessage* row = view.selected ? message_of(store, *view.selected) : nullptr;
    if (row == nullptr) return;
    if (answers.copy_hex || answers.open_in_decoder) {
        // The copies leave the session's token out, as the inspector shows it.
        const DecodeCache& cache = decoded_message(store, row->index);
        const std::string hex = hex_pairs(cache.message ? cache.message->bytes : row->bytes);
        if (answers.copy_hex) actions.emplace_back(action::CopyText{"Hex", hex});
        if (answers.open_in_decoder) actions.emplace_back(action::DecodePastedChunks{hex});
    }
    if (answers.clicked_field) {
        view.selected_field = answers.clicked_field;
        view.hex_scroll = true;
    }
    // Another message selected: a field highlight never outlives its message.
    if (const auto paired = partner(*row); answers.partner_clicked && paired) {
        view.selected = paired;
        view.selected_field.reset();
        view.scroll_to = paired;
    }
}

}  // namespace opc_ui::trace
