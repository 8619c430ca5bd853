// The method call view of the node page: a method's arguments as the server declares them, the
// inputs the user types, the request a call would send, the Call button and the last outcome. It
// never talks to the engine: it asks the operations for the method's facts, and a press leaves the
// call in the method's form (or opens the confirmation dialog), which the operation pass sends.
//
// How the view shows a call's outcome: the result panel under the Call card (status, the server's
// verdict on each input, the round trip) and the texts of the Outputs card's columns.
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/method_state.hpp>
#include <opc_ui/operations/state.hpp>

#include <opc_core/node_id.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::call {

// The method the view shows: on which connection, of which object, and the names the user knows
// them by (display names, or NodeId texts when none is known).
struct MethodRef {
    std::string connection;  // the profile id
    opc_core::NodeId object;
    opc_core::NodeId method;
    std::string object_label;
    std::string method_label;
};

// The paragraph that opens the view: "{object}.{method}" in "inter-semibold", then the
// description (when there is one) and where the arguments come from, all at 12 px.
void header_text(tessel_ui::Ui& ui, const MethodRef& ref, std::string_view description);

// Draws the view inside 14 px margins, at most 760 px wide. Asks for the method's facts when the
// operations have none and no request is waiting. Widgets recorded for tests: "call-header",
// "call-reading", "notice-callout", the cards "call-card" and "call-outputs", the grids under
// `value_entry::widget_id("call-inputs" / "call-outputs", connection, method)`, each input's field under
// `input_field_id(ref, index)`, "call-preview", "call-chips", "call-calling", "call-result",
// "call-note" and "call-button".
void show(tessel_ui::Ui& ui, operations::OperationState& ops, const MethodRef& ref, const live::ConnSnapshot& conn);

std::string input_field_id(const MethodRef& ref, std::size_t index);

// --- The outcome

// The type text of an output argument, as an input of that type would show it ("Int32[]", "i=13").
std::string output_type_text(const operations::Argument& argument);

// The shown value of output `index` of the outcome: "true"/"false", a scalar's display text,
// "null", or an array as "Int32[3]"; none without an outcome or a value at that position.
std::optional<std::string> output_value_text(const operations::CallOutcome* outcome, std::size_t index);

// Monospace 12 px, wrapped at `width`: "{name} 0x{code:08X}" (strong when Good, red otherwise), or
// the failure text ("not called" without one) in red; then, when the server judged the inputs,
// " · InputArgumentResults [" with each input's status name in green or red, and "]".
tessel_ui::TextJob result_paragraph(const operations::CallOutcome& outcome, const tessel_ui::theme::Colours& colours, float width);

// The panel: a green tint 7 % into the field colour when the status is Good; the check or cross
// glyph, the paragraph and "{} ms" under it. Recorded as "call-result".
void result_panel(tessel_ui::Ui& ui, const operations::CallOutcome& outcome);

}  // namespace opc_ui::call
