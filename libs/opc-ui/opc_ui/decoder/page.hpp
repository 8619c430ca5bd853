// The OPC UA decoder pages. The plug-in's own decoder view has a box to paste hex into and five
// sample chips above the result; the application's decoder page hands in bytes it parsed itself,
// which are re-parsed here only when they change. Both show the same result: a prompt, the hex
// error, or the decoded messages. And the paste box's body on its own: a multi-line field over the
// pasted hex that parses the text again whenever the user changes it, so the decoded result below
// follows every keystroke.
#pragma once

#include <opc_ui/trace/tab.hpp>

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace opc_ui::decoder {

// The last bytes handed in; none before the first frame.
using KeptBytes = std::optional<std::vector<std::uint8_t>>;

// Keeps a copy of new bytes and parses their hex text into `paste`; the same bytes keep the
// selection.
void take_bytes(KeptBytes& kept, opc_core::codec::paste::PasteState& paste, std::span<const std::uint8_t> bytes);

// The application's page for the bytes it hands in.
void show_decoder_page(tessel_ui::Ui& ui, KeptBytes& kept, opc_core::codec::paste::PasteState& paste,
                       std::span<const std::uint8_t> bytes);

// What the decoder view reads and changes. `state` is never null; the trace page supplies the
// bench simulator's traffic for the PublishResponse sample and may be empty.
struct DecoderPageContext {
    opc_core::codec::paste::PasteState* state = nullptr;
    trace::TracePage traces;
};

// The decoder view: the input band, then the result of the state's text.
void decoder_page(tessel_ui::Ui& ui, const DecoderPageContext& context);

// The top band of the plug-in's decoder page: the box the user pastes hex into, which parses the
// text again at every edit, and under it the row of sample chips with the caption on what the box
// takes.

// Four monospace rows and the box's padding, ceil(4 h + 14), for a line height h.
float input_box_height(float line_height);

// Draws the band across the available width: the box, the samples row and the rule along its bottom.
// An edit parses the text as the user's own; a chip parses its sample under its index.
void input_band(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state, const trace::TracePage& traces);

// The paste field: three monospace rows as wide as `box`; `focused` is set to whether the field
// holds the keyboard after this frame.
void paste_field(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state, const tessel_ui::theme::Colours& colours,
                 const tessel_ui::Rect& box, bool& focused);

}  // namespace opc_ui::decoder
