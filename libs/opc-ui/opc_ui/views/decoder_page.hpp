// The OPC UA part of the application's offline decoder page: the bytes the application parsed
// from the user's hex, re-parsed into UA TCP messages only when they change, and shown as a
// prompt, the parse error, or the decoded messages.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace opc_ui::views {

// The last bytes handed in; none before the first frame.
using KeptBytes = std::optional<std::vector<std::uint8_t>>;

// Keeps a copy of new bytes and parses their hex text into `paste`; the same bytes keep the
// selection.
void take_bytes(KeptBytes& kept, opc_core::codec::paste::PasteState& paste, std::span<const std::uint8_t> bytes);

void show_decoder_page(tessel_ui::Ui& ui, KeptBytes& kept, opc_core::codec::paste::PasteState& paste,
                       std::span<const std::uint8_t> bytes);

}  // namespace opc_ui::views
