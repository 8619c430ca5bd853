// The top band of the OPC UA decoder page: the box the user pastes hex into, which parses the text
// again at every edit, and under it the row of sample chips with the caption on what the box takes.
#pragma once

#include <opc_ui/trace/tab.hpp>

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui::decoder {

// Four monospace rows and the box's padding, ceil(4 h + 14), for a line height h.
float input_box_height(float line_height);

// Draws the band across the available width: the box, the samples row and the rule along its bottom.
// An edit parses the text as the user's own; a chip parses its sample under its index.
void input_band(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state, const trace::TracePage& traces);

}  // namespace opc_ui::decoder
