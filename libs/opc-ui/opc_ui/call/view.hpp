// The method call view of the node page: a method's arguments as the server declares them, the
// inputs the user types, the request a call would send, the Call button and the last outcome. It
// never talks to the engine: it asks the operations for the method's facts, and a press leaves the
// call in the method's form (or opens the confirmation dialog), which the operation pass sends.
//
// How the view shows a call's outcome: the result panel under the Call card (status, the server's
// verdict on each input, the round trip) and the texts of the Outputs card's columns.
//
// What the view decides from the typed inputs: each input's parse, and what a press on Call does.
// A press never sends: it leaves the call in the method's form (or asks the confirmation dialog
// first), and the operation pass sends it after asking the connection's guard once more. The bytes
// the view previews are one CallMethodRequest as the Call service's MethodsToCall array of length 1
// carries it, so the user sees what would go on the wire before calling.
//
// The confirmation dialog: the last step before a method is called on a connection that asks first
// (a live plant, or one that confirms its changes). It shows the server, the object and the method
// by their NodeIds and the inputs with their values and types, asks a live plant for the method's
// name, and hands the confirmed call to the method's call form, closing at once.
#pragma once

#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/method_state.hpp>
#include <opc_ui/operations/state.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// --- The typed inputs and a press on Call

using ParsedInput = std::expected<opc_core::Value, std::string>;

// One parse per input row, in order, from the form's texts (a missing text parses as empty).
std::vector<ParsedInput> parse_inputs(const operations::MethodComplete& facts, const operations::CallForm& form);

bool all_valid(std::span<const ParsedInput> parsed);

// The values of the parsed inputs; empty unless every input is valid.
std::vector<opc_core::Value> input_values(std::span<const ParsedInput> parsed);

// Whether Call is enabled: valid inputs, executable for the server and the user, no call running.
bool can_call(const operations::MethodComplete& facts, std::span<const ParsedInput> parsed, const operations::CallForm& form);

// Leaves a call in the method's form and marks it running.
void record_call(operations::CallForm& form, const opc_core::NodeId& object, std::vector<opc_core::Value> inputs,
                 std::string_view method_label, std::string_view connection_name);

enum class Pressed : std::uint8_t { Ignored, AskedToConfirm, Recorded };

// A press on Call for the method `key` of the object `object`: ignored unless Call is enabled;
// on a live plant or a connection that confirms its changes the dialog is opened instead, with the
// inputs as they parse now; else the call is recorded at once.
Pressed press_call(operations::OperationState& state, const operations::NodeKey& key, const opc_core::NodeId& object,
                   const live::ConnSnapshot& conn, std::string_view method_label, std::string_view object_label = {});

// 01 00 00 00, then the binary CallMethodRequest of the object, the method and the inputs (each
// wrapped in a Variant); the four bytes alone when the request cannot be encoded.
std::vector<std::uint8_t> request_bytes(const opc_core::NodeId& object, const opc_core::NodeId& method,
                                        std::span<const opc_core::Value> inputs);

// --- The confirmation dialog

// "{name} = {value} " for one input, the type drawn after it.
std::string call_input_text(const operations::CallInputLine& line);

// One frame; true while the dialog stays open. A confirmed call is left in `ops`' form for the
// method. Buttons are recorded by their labels ("Call {method}", "Cancel"), the inputs' value as
// "call-dialog-inputs".
bool show_call_dialog(operations::CallDialogState& d, operations::OperationState& ops, const dialogs::ConnectionBadge& badge,
                      tessel_ui::Context& ctx);

// The dialog host's step: draws the operations' open call dialog, naming the server as the
// snapshot has it, and drops the dialog once it has closed or handed its call on.
void call_dialog_step(operations::OperationState& ops, const live::Snapshot& snapshot, tessel_ui::Context& ctx);

}  // namespace opc_ui::call
