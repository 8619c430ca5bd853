// The texts of a pasted message on the chunk decoder view: its label, the notes that sum up what
// the paste parser found about it, and the sentence of a decode that stopped. Pure: they read a
// message and build fresh values every frame.
#pragma once

#include <opc_core/codec/paste.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::decoder {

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

}  // namespace opc_ui::decoder
