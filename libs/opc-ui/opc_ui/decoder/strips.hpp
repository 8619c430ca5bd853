// The strips above the chunk decoder view's fields: the header strip with the selected message's
// notes as chips and its size, the message strip with one badge per pasted message, and the
// banner of a decode that stopped.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <vector>

namespace opc_ui::decoder {

// The header strip's chips: their height and the gap between two of one row (the decoder view
// sizes the strip from them).
inline constexpr float chip_height = 22;
inline constexpr float chip_gap = 10;

void header_strip(tessel_ui::Ui& ui, const opc_core::codec::paste::PastedMessage& message,
                  const tessel_ui::theme::Colours& colours);
// Only for two or more messages; a click on another message's badge selects it.
void message_strip(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state,
                   const std::vector<opc_core::codec::paste::PastedMessage>& messages);
// Only for a message whose decode stopped.
void error_banner(tessel_ui::Ui& ui, const opc_core::codec::paste::PastedMessage& message,
                  const tessel_ui::theme::Colours& colours);

}  // namespace opc_ui::decoder
