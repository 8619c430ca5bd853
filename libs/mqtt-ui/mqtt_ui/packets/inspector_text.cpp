/*
 * Prepares what the inspector shows without drawing anything: decoder fields become hex view
 * spans, the fixed header is measured, and the notes about a packet are chosen and worded. The
 * notes draw on three sources: the logged record, its decoded form, which may be absent, and the
 * session's CONNECT and CONNACK, which supply the negotiated limits. Where a limit was not sent,
 * the text falls back to the default that MQTT 5 defines.
 */
#include <mqtt_ui/packets/inspector_text.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace mqtt_ui::packets {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextFormat;
using tessel_ui::TextJob;

constexpr FontId proportional_font = FontId::proportional(12);
constexpr FontId monospace_font = FontId::monospace(12);

// "Length" must be the whole name, so a field called "Topic Length" would not count. The suffix
// test takes "Property Length" itself, which is 15 characters long, and longer names such as "Will
// Property Length".
bool is_length_field(std::string_view name) {
    return name == "Remaining Length" || name == "Length" || (name.size() >= 15 && name.ends_with("Property Length"));
}

// Empty both when the session has no CONNECT and when the CONNECT lacks the property; the caller
// supplies the default that fits. Property has to be one whose value fits 16 bits.
template <class Property>
std::optional<std::uint16_t> connect_property(const PacketSession& session) {
    if (!session.connect) return std::nullopt;
    return session.connect->props.first<Property>();
}

// Who limits the aliases of a PUBLISH: the client's CONNECT those the broker sends, the broker's
// CONNACK those the client sends.
std::string alias_limit_text(const mqtt_engine::PacketRecord& p, const PacketSession& session) {
    if (!p.outbound)
        return fmt::format("The client allowed {} aliases (CONNECT Topic Alias Maximum).",
                           connect_property<mqtt_core::TopicAliasMaximum>(session).value_or(0));
    // A session without a CONNACK is treated like a CONNACK without the property: both read as 0,
    // which in MQTT 5 means that no aliases are accepted.
    const auto broker = session.connack ? session.connack->props.first<mqtt_core::TopicAliasMaximum>() : std::nullopt;
    return fmt::format("The broker allows {} aliases (CONNACK Topic Alias Maximum).", broker.value_or(0));
}

}  // namespace

std::uint8_t colour_class(mqtt_core::FieldKind kind) {
    using K = mqtt_core::FieldKind;
    switch (kind) {
    case K::FixedHeader: return 1;
    case K::PacketId: return 3;
    case K::Properties: return 4;
    case K::Topic: return 5;
    case K::Reason: return 6;
    default: return 0;  // the variable header, the payload
    }
}

// Gives exactly one span per field, in the same order, even for fields without bytes. The
// inspector's selection is an index into this result, so leaving a field out would shift the
// fields after it.
std::vector<tessel_ui::widgets::hexview::HexField> hex_spans(std::span<const mqtt_core::WireField> fields) {
    std::vector<tessel_ui::widgets::hexview::HexField> out;
    out.reserve(fields.size());
    for (const mqtt_core::WireField& f : fields) {
        tessel_ui::widgets::hexview::HexField h;
        // A field of zero width gets no range and so cannot be highlighted; a section keeps its
        // range even when it is empty.
        if (f.section || f.start != f.end) h.range = tessel_ui::widgets::hexview::ByteRange{f.start, f.end};
        h.name = f.name;
        h.encoding = f.encoding;
        h.value = f.value;
        h.depth = f.depth;
        h.group = f.section;
        h.length = is_length_field(f.name);
        h.colour_class = colour_class(f.kind);
        out.push_back(h);
    }
    return out;
}

// Counts the type byte plus the one to four bytes of the Remaining Length, in which a set high bit
// means that another byte follows. For 30 C1 02, C1 continues and 02 ends the field, so the result
// is 3. Bytes that break off early, or a fourth byte that still continues, give the shortest
// possible header, 2.
std::size_t fixed_header_length(std::span<const std::uint8_t> bytes) {
    std::size_t length = 0;
    for (std::size_t i = 1; i <= 4; ++i) {
        if (i >= bytes.size()) return 2;  // the bytes end inside the field
        ++length;
        if ((bytes[i] & 0x80) == 0) return 1 + length;
    }
    return 2;  // a fourth byte that still continues
}

std::size_t remaining_length_shown(std::span<const std::uint8_t> bytes, const mqtt_core::DecodedPacket* decoded) {
    if (!decoded) return 0;
    const std::size_t header = fixed_header_length(bytes);
    // The decoded length covers the whole packet, so the header is taken off: 324 bytes with a
    // 3-byte header show 321. The comparison keeps the unsigned subtraction from wrapping when the
    // length is not larger than the header.
    return decoded->length > header ? decoded->length - header : 0;
}

// The notes come out in the order of the tests below, which is the order the inspector draws them
// in. Several can apply to one packet. Only the alias note needs the decoded form; the others work
// from the record and the session, so they also appear for bytes that do not decode.
std::vector<InspectorNote> inspector_notes(const mqtt_engine::PacketRecord& p, const mqtt_core::DecodedPacket* decoded,
                                           const PacketSession& session, const tessel_ui::theme::Colours& c) {
    std::vector<InspectorNote> notes;
    const auto secondary = TextFormat::simple(proportional_font, c.text_secondary);
    const auto lead = TextFormat::simple(tessel_ui::theme::semibold(12), c.text);
    const auto note = [&](NoteId id, std::string_view glyph, TextJob job, bool emphasis = false) {
        notes.push_back({id, glyph, std::move(job), emphasis});
    };

    if (session.tls_version)
        note(NoteId::Tls, tessel_ui::icons::lock,
             TextJob::single(fmt::format("On the wire these bytes travel inside {} records ({}). Halvex shows the packet as "
                                         "the client read or wrote it.",
                                         *session.tls_version, session.tls_cipher.value_or("")),
                             secondary));

    // Null for bytes that do not decode as well as for any packet other than a PUBLISH, so the
    // test below covers both.
    const auto* publish = decoded ? std::get_if<mqtt_core::Publish>(&decoded->packet) : nullptr;
    if (publish && p.alias_topic) {
        // The alias number is read from the packet's own properties, while the topic it stands for
        // comes from the record. If the property is absent, the note is left out.
        if (const auto alias = publish->props.first<mqtt_core::TopicAlias>()) {
            TextJob job = TextJob::single("Topic Name is empty: ", secondary);
            job.append(fmt::format("Topic Alias {}", *alias), 0, lead);
            job.append(" stands for ", 0, secondary);
            job.append(p.topic.value_or(""), 0, TextFormat::simple(monospace_font, c.text));
            job.append(", set earlier in this session. " + alias_limit_text(p, session), 0, secondary);
            note(NoteId::Alias, tessel_ui::icons::waypoints, std::move(job));
        }
    }

    if (p.seq_gap) {
        const auto& g = *p.seq_gap;
        TextJob job = TextJob::single("Sequence gap.", lead);
        job.append(fmt::format(" Expected seq {}, got {}: {} Sparkplug message{} never arrived. NDATA and DDATA are QoS 0, so "
                               "nothing retries; a host should ask for a Rebirth.",
                               g.expected, g.received, g.lost, g.lost == 1 ? "" : "s"),
                   0, secondary);
        note(NoteId::SeqGap, tessel_ui::icons::alert_triangle, std::move(job));
    }

    if (p.packet_type == 3 && p.retain && p.topic) {
        const auto parsed = mqtt_core::sparkplug::SparkplugTopic::parse(*p.topic);
        // Null when the topic does not parse as Sparkplug, and also when it parses but names no
        // message, so ordinary retained topics pass without a note.
        const auto* message = parsed ? parsed->as_message() : nullptr;
        using T = mqtt_core::sparkplug::MessageType;
        if (message && (message->message_type == T::NCmd || message->message_type == T::DCmd)) {
            TextJob job = TextJob::single("A retained command.", lead);
            job.append(" Sparkplug forbids retain on NCMD and DCMD: the broker hands this to the edge node on every reconnect. "
                       "Clear it with an empty retained publish.",
                       0, secondary);
            note(NoteId::RetainedCommand, tessel_ui::icons::shield_alert, std::move(job), true);
        }
    }

    // NDEATH is tested first so that it can never get the QoS 0 text of the second branch. An
    // unset type compares unequal to NDeath, which is why that branch checks that there is a type
    // at all.
    if (p.sparkplug_type == mqtt_core::sparkplug::MessageType::NDeath) {
        note(NoteId::NDeath, tessel_ui::icons::info, TextJob::single("Sparkplug NDEATH is the edge node's will, QoS 1.", secondary));
    } else if (p.sparkplug_type && p.qos == 0) {
        note(NoteId::QosZero, tessel_ui::icons::info,
             TextJob::single("Sparkplug BIRTH and DATA messages are QoS 0, not retained: no packet identifier, no acknowledgement.",
                             secondary));
    }

    // Limited to a PUBLISH from the broker at QoS 1 or 2, since QoS 0 is never acknowledged, and
    // to one with no linked packet yet. A CONNECT without Receive Maximum means 65535, so with 20
    // in flight the text reads "20 of 65535".
    if (session.holding_acks && p.packet_type == 3 && !p.outbound && (p.qos == 1 || p.qos == 2) && !p.link) {
        note(NoteId::HeldAck, tessel_ui::icons::hourglass,
             TextJob::single(fmt::format("Not acknowledged yet: the client holds its acks (slow consumer). With {} of {} in "
                                         "flight the broker must stop sending QoS 1 and 2 (Receive Maximum).",
                                         session.inbound_in_flight,
                                         connect_property<mqtt_core::ReceiveMaximum>(session).value_or(65535)),
                             secondary));
    }
    return notes;
}

}  // namespace mqtt_ui::packets
