// The chunk decoder view: the OPC UA TCP messages a user pasted as hex, message by message, with
// what the checks on their headers found, every decoded field and the bytes each field occupies.
// The paste parser has already cut, joined and decoded them; the view shows the result and keeps
// the user's choice of message and field in the paste state. The server page's paste box and the
// decoder page call it once per frame. Above the fields, the strips show the selected message's
// notes, one badge per pasted message and the banner of a decode that stopped.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The texts of a pasted message on the chunk decoder view: its label, the notes that sum up what
// the paste parser found about it, and the sentence of a decode that stopped. Pure: they read a
// message and build fresh values every frame.

enum class NoteKind : std::uint8_t { Ok, Warn, Error };

struct Note {
    std::string text;
    std::optional<std::string_view> icon;  // one glyph of the icon font
    NoteKind kind = NoteKind::Ok;
    friend bool operator==(const Note&, const Note&) = default;
};

// "Not a UA TCP chunk", the three-letter message type, or "MSG · ReadRequest".
std::string message_label(const opc_core::codec::paste::PastedMessage& message);

// What the header strip shows about a message, in a fixed order: how it decoded, how its sizes
// compare, the status it carries, bytes left after it, and a message that is not whole.
std::vector<Note> message_notes(const opc_core::codec::paste::PastedMessage& message);

// The sentence of the message's decode error; none when it decoded.
std::optional<std::string> decode_error_text(const opc_core::codec::paste::PastedMessage& message);

// The byte where decoding stopped: the error's offset, else the end of the message.
std::size_t decoded_up_to(const opc_core::codec::paste::PastedMessage& message);

// The name of a status code, or for a code the table does not know the severity word and the code
// without its info bits: "Bad_0x80AB0000".
std::string status_text(std::uint32_t code);

// The strips above the chunk decoder view's fields: the header strip with the selected message's
// notes as chips and its size, the message strip with one badge per pasted message, and the
// banner of a decode that stopped.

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
