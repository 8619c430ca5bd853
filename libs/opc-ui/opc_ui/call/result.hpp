// How the call view shows a call's outcome: the result panel under the Call card (status, the
// server's verdict on each input, the round trip) and the texts of the Outputs card's columns.
#pragma once

#include <opc_ui/operations/method_state.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace opc_ui::call {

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
