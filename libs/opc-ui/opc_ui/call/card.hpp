// The two cards of the call view, Call and Outputs, and the pieces they are built of: the strip at
// their top, the hairline between their blocks, the argument grids and the chips that judge each
// typed input. Each piece allocates its own place and keeps nothing between frames.
//
// The row under the call view's cards: why the call would fail or what it will ask first, and the
// "Call {}" button.
#pragma once

#include <opc_ui/call/view.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/operations/method_state.hpp>
#include <opc_ui/views/frames.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::call {

inline constexpr float card_radius = 6;

// A block inside the cards' usual margins: 12 px left and right, 6 above and below.
template <class Body>
void card_block(tessel_ui::Ui& ui, Body&& body) {
    views::inset(ui, {12, 12, 6, 6}, body);
}

// A card: its body top-down without spacing, under a field-coloured fill of radius 6 with a 1 px
// `border` on top. The card is recorded under `id`.
template <class Body>
void card(tessel_ui::Ui& ui, tessel_ui::Colour border, std::string_view id, Body&& body) {
    tessel_ui::widgets::ShapeSlot slot(ui);
    const tessel_ui::Ui inner = ui.vertical([&](tessel_ui::Ui& column) {
        column.set_spacing({0, 0});
        body(column);
    });
    tessel_ui::Rect area = inner.min_rect();
    area.max.x = std::max(area.max.x, area.min.x + ui.available_width());
    const tessel_ui::Painter p = ui.painter();
    slot.close([&] { p.rect_filled(area, tessel_ui::Rounding(card_radius), ui.colours().field); });
    p.rect_stroke(area, tessel_ui::Rounding(card_radius), {1, border});
    ui.ctx().record(id, ui.interact(area, id, tessel_ui::Sense::Hover));
}

// The card's top band in the panel colour, its top corners rounded: the texts side by side, 8 px
// apart, 12 px from the left and 7 px from the top and bottom; the last one cut with "…".
struct StripText {
    std::string text;
    tessel_ui::FontId font;
    tessel_ui::Colour colour;
};
void strip(tessel_ui::Ui& ui, std::span<const StripText> texts);

// "Call", the ObjectId and MethodId in the ns= form, the Executable and UserExecutable flags.
void call_strip(tessel_ui::Ui& ui, std::string_view object_text, std::string_view method_text,
                const operations::MethodComplete& facts);
// "Outputs" and "OutputArguments".
void outputs_strip(tessel_ui::Ui& ui);

// A 1 px full-width line in the divider colour.
void divider(tessel_ui::Ui& ui);

// One line of the inputs grid as the view has judged it this frame.
struct InputLine {
    const operations::InputRow* row = nullptr;
    std::string type_text;  // the editor kind's type text
    std::string field_id;
    std::string text;       // a copy of the stored text, edited by the field
    bool typed = false;     // the argument has an editor here
    bool invalid = false;
};

// The inputs grid ("input", "DataType", "value", "description") inside 12/12/6/6 px margins, or
// "This method takes no inputs."; the grid is recorded under `id`. The index of the first line
// whose field changed its text this frame, if any.
std::optional<std::size_t> input_rows(tessel_ui::Ui& ui, std::string_view id, std::span<InputLine> lines);

// The outputs grid ("output", "DataType", "value", "description") with the last outcome's values,
// or "No outputs".
void output_rows(tessel_ui::Ui& ui, std::string_view id, std::span<const operations::Argument> outputs,
                 const operations::CallOutcome* outcome);

// One chip per input: the check glyph and "{name} {type}" in green, or the cross glyph and
// "{name}: {error}" in red, wrapped 14 px across and 4 px down. Recorded as "call-chips".
void input_chips(tessel_ui::Ui& ui, std::span<const InputLine> lines, std::span<const ParsedInput> parsed);

// "The method is not executable on this server.", else "UserExecutable is false for {login}: the
// server would refuse the call.", else on a live plant "{name} is a live plant: the call asks for
// the method name first."; otherwise empty.
std::string call_note(const operations::MethodComplete& facts, const live::ConnSnapshot& conn);

// The note (11 px, muted) and the button, 10 px apart; the button in the danger kind on a live
// plant. Recorded as "call-note" and "call-button". Whether the button was clicked.
bool call_bar(tessel_ui::Ui& ui, const operations::MethodComplete& facts, const live::ConnSnapshot& conn,
              std::string_view method_label, bool enabled);

}  // namespace opc_ui::call
