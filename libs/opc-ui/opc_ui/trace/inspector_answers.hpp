// What the trace list does with the trace inspector's answers once the panel is drawn: a clicked
// field highlights its bytes, the partner badge selects the paired message, and the message's
// bytes are copied or opened in the decoder as hex text.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace opc_ui::trace {

struct InspectorAnswers {
    std::optional<std::size_t> clicked_field;  // index into the decode cache's fields
    bool partner_clicked = false;
    bool copy_hex = false;
    bool open_in_decoder = false;
};

// Applies the answers to the view of the selected message, queueing the copy ("Hex") and the
// decoder request with the message bytes as "0A 1B FF" text, the session's token masked.
void apply_inspector_answers(TraceStore& store, TraceViewState& view, const InspectorAnswers& answers,
                             std::vector<UiAction>& actions);

}  // namespace opc_ui::trace
