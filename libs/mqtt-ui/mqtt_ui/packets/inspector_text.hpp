// What the packet inspector says about one logged packet, as data: the hex view's spans of the
// decoder's fields, the sizes of the fixed header and the Remaining Length, and the notes that
// explain situations a user is likely to misread (TLS framing, a topic alias, a Sparkplug sequence
// gap, a retained command, NDEATH and QoS 0 Sparkplug messages, held acknowledgements).
#pragma once

#include <mqtt_ui/packets/model.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/wire_field.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/hexview.hpp>

#include <span>
#include <string_view>
#include <vector>

namespace mqtt_ui::packets {

// One span per field, same order; the texts are borrowed from `fields`.
std::vector<tessel_ui::widgets::hexview::HexField> hex_spans(std::span<const mqtt_core::WireField> fields);
// The hex view's colour class of a field kind.
std::uint8_t colour_class(mqtt_core::FieldKind kind);

// 1 + the length of the Remaining Length field read from the bytes (1 to 4 bytes; 1 when the bytes
// end inside it or a fourth byte still continues).
std::size_t fixed_header_length(std::span<const std::uint8_t> bytes);
// The bytes the decoder consumed less the fixed header, never below 0; 0 without a decode.
std::size_t remaining_length_shown(std::span<const std::uint8_t> bytes, const mqtt_core::DecodedPacket* decoded);

enum class NoteId : std::uint8_t { Tls, Alias, SeqGap, RetainedCommand, NDeath, QosZero, HeldAck };

struct InspectorNote {
    NoteId id;
    std::string_view glyph;
    tessel_ui::TextJob text;
    bool emphasis = false;
    std::string plain() const { return text.text; }
};

// The notes of the packet, in the order they are shown.
std::vector<InspectorNote> inspector_notes(const mqtt_engine::PacketRecord& p, const mqtt_core::DecodedPacket* decoded,
                                           const PacketSession& session, const tessel_ui::theme::Colours& c);

}  // namespace mqtt_ui::packets
