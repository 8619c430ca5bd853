// The chunk decoder view: the OPC UA TCP messages a user pasted as hex, message by message, with
// what the checks on their headers found, every decoded field and the bytes each field occupies.
// The paste parser has already cut, joined and decoded them; the view shows the result and keeps
// the user's choice of message and field in the paste state. The server page's paste box and the
// decoder page call it once per frame.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::decoder {

// The paste state's view fields, as this view uses them: the selected message, the selected field
// (stored one up, so that the parser's reset to 0 means none) and the one-shot request to bring
// the field's bytes into view.
std::size_t selected_message(const opc_core::codec::paste::PasteState& state);
std::optional<std::size_t> selected_field(const opc_core::codec::paste::PasteState& state);
bool scroll_requested(const opc_core::codec::paste::PasteState& state);
// Selects a field of the selected message (none: no field) and sets the scroll request.
void select_field(opc_core::codec::paste::PasteState& state, std::optional<std::size_t> field);
// Selects a message; its field selection and the scroll request are cleared.
void select_message(opc_core::codec::paste::PasteState& state, std::size_t message);

// The messages of the paste; null when it holds none (nothing pasted, or not hex).
const std::vector<opc_core::codec::paste::PastedMessage>* pasted_messages(const opc_core::codec::paste::PasteState& state);

// "{} bytes", or "{} bytes joined from {} pasted" for a message joined from a larger paste.
std::string header_title(const opc_core::codec::paste::PastedMessage& message);

// The header strip's chips laid out in rows: each chip's row, and the number of rows.
struct ChipRows {
    std::vector<std::size_t> row_of;
    std::size_t rows = 1;
};
ChipRows chip_rows(std::span<const float> widths, float available_width);
// The strip's height for `rows` rows of chips.
float header_height(std::size_t rows);

// Draws the view into the ui's area. Nothing is drawn when the paste holds no messages or the
// selected message is past them.
void show(tessel_ui::Ui& ui, opc_core::codec::paste::PasteState& state, const tessel_ui::theme::Colours& colours);

}  // namespace opc_ui::decoder
