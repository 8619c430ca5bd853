// The body (variable header and payload) is written first into a writer of its own, so that its
// length, the Remaining Length, is known when the fixed header is written; the body is then appended
// behind the header once, its rows shifted by the header's length.
#include <mqtt_core/encode.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/property_codec.hpp>
#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/sparkplug/explain.hpp>
#include <mqtt_core/text.hpp>

#include <fmt/format.h>

namespace mqtt_core {
namespace {

constexpr std::size_t max_length_prefixed = 65'535;  // a two-byte length (MQTT 5.0 §1.5.4, §1.5.6)

using Status = std::expected<void, EncodeError>;

// Puts the text between quotes without escaping it, so a quote inside a topic shows up unchanged
// in the row.
std::string quoted(std::string_view s) { return fmt::format("\"{}\"", s); }

// Writes the body of one packet through the borrowed writer `w`. Its methods only append, so the
// order of the calls is the order of the bytes on the wire. `version` selects the MQTT 5 parts,
// and `type` serves to label reason codes. A method that fails returns at once, leaving sections
// open and bytes half written; the caller then drops the whole writer.
struct Body {
    FieldWriter& w;
    Version version;
    std::uint8_t type;

    bool v5() const { return version == Version::V5; }
    bool annotating() const { return w.annotating(); }

    // A UTF-8 String or Binary Data field behind its two-byte length, its row covering both.
    Status string(std::string_view name, std::span<const std::uint8_t> data, std::string_view encoding,
                  FieldKind kind, auto&& value) {
        // Checked before anything is written: 65,535 bytes still pass, 65,536 fail, as the
        // two-byte length cannot hold more.
        if (data.size() > max_length_prefixed) return std::unexpected(EncodeError::too_long(std::string(name), data.size()));
        const std::size_t at = w.size();
        w.write_with_length(data);
        // `value` is a callable, run only for annotated output, so a plain encode never pays for
        // formatting the text.
        if (annotating()) w.push_field(at, std::string(name), std::string(encoding), value(), kind);
        return {};
    }
    Status utf8(std::string_view name, std::string_view s, FieldKind kind, auto&& value) {
        return string(name, text::as_bytes(s), "UTF-8 String", kind, value);
    }
    Status utf8(std::string_view name, std::string_view s, FieldKind kind) {
        return utf8(name, s, kind, [s] { return quoted(s); });
    }

    // The pattern of the small writers: note the position, write, then push the row. push_field
    // gets only the start, so the row has to be pushed before further bytes are added.
    void packet_id(std::uint16_t pid) {
        const std::size_t at = w.size();
        w.write_u16(pid);
        if (annotating()) w.push_field(at, "Packet Identifier", "Two Byte Integer", std::to_string(pid), FieldKind::PacketId);
    }
    // The label depends on the packet type as well as the code: 0 is Normal disconnection in a
    // DISCONNECT but Success in an AUTH.
    void reason(std::uint8_t code) {
        const std::size_t at = w.size();
        w.write_u8(code);
        if (annotating())
            w.push_field(at, v5() ? "Reason Code" : "Return Code", "Byte", reason_code_label(code, type, v5()),
                         FieldKind::Reason);
    }
    // The row's kind is fixed to VariableHeader, also for the options byte that subscribe() writes
    // inside the payload.
    void byte(std::string_view name, std::uint8_t b, auto&& value) {
        const std::size_t at = w.size();
        w.write_u8(b);
        if (annotating()) w.push_field(at, std::string(name), "Byte", value(), FieldKind::VariableHeader);
    }
    // CONNECT, PUBLISH and the subscription packets call this in MQTT 5 even for an empty list,
    // because the protocol still wants a Property Length of 0 there. ack() and disconnect() skip
    // it instead.
    Status props(const Properties& p, std::string_view section = "Properties") {
        return encode_properties(p.items, w, section);
    }
    std::optional<std::size_t> begin(std::string_view name, FieldKind kind) {
        return w.begin_section(std::string(name), kind);
    }
    void end(std::optional<std::size_t> section) { w.end_section(section); }
    // The count text is built only for annotated output; otherwise the call does nothing.
    void end_count(std::optional<std::size_t> section, std::size_t count, std::string_view noun) {
        if (annotating()) w.end_section(section, count_text(count, noun));
    }

    Status encode(const Packet& p);
    Status connect(const Connect& c);
    Status publish(const Publish& p);
    Status ack(const Ack& a);
    Status subscribe(const Subscribe& s);
    Status unsubscribe(const Unsubscribe& u);
    Status codes(std::uint16_t pid, const Properties& p, const std::vector<std::uint8_t>& codes, bool write_codes);
    Status disconnect(const Disconnect& d);
};

// Picks the writer for the packet's type at compile time. The base-class tests let one branch
// serve PUBACK, PUBREC, PUBREL and PUBCOMP through Ack, and another DISCONNECT and AUTH through
// Disconnect. A new packet type without a branch would compile and be sent with an empty body.
Status Body::encode(const Packet& p) {
    return std::visit(
        [this](const auto& b) -> Status {
            using B = std::remove_cvref_t<decltype(b)>;
            if constexpr (std::is_same_v<B, Connect>) return connect(b);
            else if constexpr (std::is_same_v<B, ConnAck>) {
                auto section = begin("Variable header", FieldKind::VariableHeader);
                const std::uint8_t flags = b.session_present ? 1 : 0;
                byte("Acknowledge Flags", flags, [flags] { return fmt::format("session present {}", flags); });
                reason(b.code);
                if (v5())
                    if (auto ok = props(b.props); !ok) return ok;
                end(section);
                return {};
            } else if constexpr (std::is_same_v<B, Publish>) return publish(b);
            else if constexpr (std::is_base_of_v<Ack, B>) return ack(b);
            else if constexpr (std::is_same_v<B, Subscribe>) return subscribe(b);
            else if constexpr (std::is_same_v<B, SubAck>) return codes(b.pid, b.props, b.codes, true);
            else if constexpr (std::is_same_v<B, Unsubscribe>) return unsubscribe(b);
            else if constexpr (std::is_same_v<B, UnsubAck>) return codes(b.pid, b.props, b.codes, v5());
            else if constexpr (std::is_base_of_v<Disconnect, B>) return disconnect(b);
            else return {};  // PINGREQ, PINGRESP: no body
        },
        p);
}

// The flags byte announces which payload fields follow, and the payload then has to hold them in
// the protocol's order: client identifier, will, user name, password. Each `if` on an optional
// field below must therefore match the flag set for it here.
Status Body::connect(const Connect& c) {
    auto header = begin("Variable header", FieldKind::VariableHeader);
    if (auto ok = utf8("Protocol Name", "MQTT", FieldKind::VariableHeader); !ok) return ok;
    const std::uint8_t level = protocol_level(c.version);
    byte("Protocol Level", level, [level] { return protocol_level_text(level); });
    std::uint8_t flags = 0;
    // Presence counts, not content. User name, password and clean start give 0x80 | 0x40 | 0x02 =
    // 0xC2; a retained will with QoS 1 adds 0x04 | 0x08 | 0x20 = 0x2C.
    if (c.username) flags |= 0x80;
    if (c.password) flags |= 0x40;
    if (c.clean_start) flags |= 0x02;
    if (c.will) flags |= static_cast<std::uint8_t>(0x04 | static_cast<std::uint8_t>(c.will->qos) << 3 | (c.will->retain ? 0x20 : 0));
    byte("Connect Flags", flags, [&] { return connect_flags_text(flags, c.version); });
    const std::size_t keep_alive_at = w.size();
    w.write_u16(c.keep_alive);
    if (annotating())
        w.push_field(keep_alive_at, "Keep Alive", "Two Byte Integer", fmt::format("{} s", c.keep_alive),
                     FieldKind::VariableHeader);
    if (v5())
        if (auto ok = props(c.props); !ok) return ok;
    end(header);

    auto payload = begin("Payload", FieldKind::Payload);
    if (auto ok = utf8("Client Identifier", c.client_id, FieldKind::VariableHeader,
                       [&] { return c.client_id.empty() ? std::string("\"\" (the server assigns one)") : quoted(c.client_id); });
        !ok)
        return ok;
    if (c.will) {
        const Will& will = *c.will;
        // The Will Properties come before the topic and are separate from the CONNECT's own
        // properties in the variable header.
        if (v5())
            if (auto ok = props(will.props, "Will Properties"); !ok) return ok;
        if (auto ok = utf8("Will Topic", will.topic, FieldKind::Topic); !ok) return ok;
        if (auto ok = string("Will Payload", will.payload, "Binary Data", FieldKind::Payload,
                             [&] {
                                 return fmt::format("{} bytes · {}", will.payload.size(),
                                                    describe_payload(will.payload, will.topic, 40));
                             });
            !ok)
            return ok;
    }
    // A user name that is present but empty is still written, as the two length bytes 00 00, since
    // its flag is set.
    if (c.username)
        if (auto ok = utf8("User Name", *c.username, FieldKind::Payload); !ok) return ok;
    if (c.password) {
        // No row ever shows the password itself.
        const std::size_t n = c.password->size();
        // The lambda captures the length alone, so the row's text has no access to the bytes,
        // which still go out in the encoded packet.
        if (auto ok = string("Password", *c.password, "Binary Data", FieldKind::Payload,
                             [n] { return fmt::format("{} bytes (hidden)", n); });
            !ok)
            return ok;
    }
    end(payload);
    return {};
}

// The payload has no length of its own: the receiver takes whatever remains of the Remaining
// Length, so nothing may be written after it.
Status Body::publish(const Publish& p) {
    auto header = begin("Variable header", FieldKind::VariableHeader);
    if (auto ok = utf8("Topic Name", p.topic, FieldKind::Topic,
                       [&] { return p.topic.empty() ? std::string("\"\" · the Topic Alias names it") : quoted(p.topic); });
        !ok)
        return ok;
    // With QoS 0 there is no identifier on the wire, and `p.pid` is ignored whatever it holds.
    if (p.qos != QoS::AtMostOnce) packet_id(p.pid);
    if (v5())
        if (auto ok = props(p.props); !ok) return ok;
    end(header);
    // An offset within the body, not the packet. For topic "a/b", QoS 1 and no MQTT 5 properties
    // it is 2 + 3 + 2 + 1 = 8; behind a two-byte fixed header the payload ends up at 10.
    const std::size_t payload_at = w.size();
    w.write_raw(p.payload);
    if (annotating()) {
        // An empty topic is passed on as no topic, because the name behind a Topic Alias is not
        // known here.
        std::optional<std::string_view> topic;
        if (!p.topic.empty()) topic = p.topic;
        w.push_rows(sparkplug::pb::explain_publish_payload(p.payload, payload_at, topic, p.retain));
    }
    return {};
}

// For MQTT 5 the body has three forms: the identifier alone (2 bytes), identifier and reason (3
// bytes), or both followed by properties. MQTT 3.1.1 uses just the first, and any reason or
// properties set in the packet are dropped.
Status Body::ack(const Ack& a) {
    auto section = begin("Variable header", FieldKind::VariableHeader);
    packet_id(a.pid);
    // MQTT 5.0 §3.4.2.1: the Reason Code may be left out when it is 0 and there are no properties.
    if (v5() && (a.reason != 0 || !a.props.empty())) {
        // Written even when it is 0 if properties follow, since they can only stand behind a
        // Reason Code.
        reason(a.reason);
        // Without properties the Property Length is left out too; a receiver takes it as 0 when
        // the Remaining Length is below 4.
        if (!a.props.empty())
            if (auto ok = props(a.props); !ok) return ok;
    }
    end(section);
    return {};
}

Status Body::subscribe(const Subscribe& s) {
    auto header = begin("Variable header", FieldKind::VariableHeader);
    packet_id(s.pid);
    if (v5())
        if (auto ok = props(s.props); !ok) return ok;
    end(header);
    auto payload = begin("Payload", FieldKind::Payload);
    // Each filter is followed directly by its own options byte, so the two writes must stay
    // paired.
    for (const auto& f : s.filters) {
        if (auto ok = utf8("Topic Filter", f.filter, FieldKind::Topic); !ok) return ok;
        const auto qos = static_cast<std::uint8_t>(f.opts.qos);
        // QoS 1 with no_local and retain_handling 2 gives 0x01 | 0x04 | 0x20 = 0x25. The mask
        // keeps retain_handling within bits 4 and 5, away from the reserved bits above. For MQTT
        // 3.1.1 everything but the QoS is dropped.
        const std::uint8_t options =
            v5() ? static_cast<std::uint8_t>(qos | (f.opts.no_local ? 0x04 : 0) | (f.opts.retain_as_published ? 0x08 : 0) |
                                             (f.opts.retain_handling & 3) << 4)
                 : qos;
        byte(v5() ? "Subscription Options" : "Requested QoS", options,
             [&] { return subscription_options_text(options, version); });
    }
    end_count(payload, s.filters.size(), "topic filter");
    return {};
}

Status Body::unsubscribe(const Unsubscribe& u) {
    auto header = begin("Variable header", FieldKind::VariableHeader);
    packet_id(u.pid);
    if (v5())
        if (auto ok = props(u.props); !ok) return ok;
    end(header);
    auto payload = begin("Payload", FieldKind::Payload);
    // Unlike in subscribe(), no options byte follows a filter.
    for (const auto& f : u.filters)
        if (auto ok = utf8("Topic Filter", f, FieldKind::Topic); !ok) return ok;
    end(payload);
    return {};
}

// SUBACK and UNSUBACK; an MQTT 3.1.1 UNSUBACK carries no codes (§3.11.3).
Status Body::codes(std::uint16_t pid, const Properties& p, const std::vector<std::uint8_t>& list, bool write_codes) {
    auto header = begin("Variable header", FieldKind::VariableHeader);
    packet_id(pid);
    if (v5())
        if (auto ok = props(p); !ok) return ok;
    end(header);
    // Leaves before the Payload section is opened, so the rows show no empty payload.
    if (!write_codes) return {};
    auto payload = begin("Payload", FieldKind::Payload);
    // The codes carry no count or identifier; they match the filters of the request by position
    // alone, so their order must be kept.
    for (std::uint8_t code : list) reason(code);
    end_count(payload, list.size(), "reason code");
    return {};
}

Status Body::disconnect(const Disconnect& d) {
    // MQTT 3.1.1 has no body here (and no AUTH: its fixed header alone is written); MQTT 5 leaves the
    // body out for reason 0 without properties (§3.14.2.1, §3.15.2.1).
    if (!v5() || (d.reason == 0 && d.props.empty())) return {};
    auto section = begin("Variable header", FieldKind::VariableHeader);
    // A non-zero reason without properties makes a body of this single byte.
    reason(d.reason);
    if (!d.props.empty())
        if (auto ok = props(d.props); !ok) return ok;
    end(section);
    return {};
}

// The packet type fills the upper four bits and the flags the lower four. A PUBLISH with DUP, QoS
// 1 and RETAIN gives 0x30 | 8 | 2 | 1 = 0x3B.
std::uint8_t first_byte(const Packet& p) {
    const std::uint8_t type = packet_type(p);
    std::uint8_t flags = 0;
    if (const auto* publish = std::get_if<Publish>(&p))
        flags = static_cast<std::uint8_t>((publish->dup ? 8 : 0) | static_cast<std::uint8_t>(publish->qos) << 1 |
                                          (publish->retain ? 1 : 0));
    else if (type == 6 || type == 8 || type == 10)
        flags = 2;
    return static_cast<std::uint8_t>(type << 4 | (flags & 0x0F));
}

// Reads the flags back from the finished byte, so the text shows what is really sent: 0x3B gives
// DUP 1, QoS 1, RETAIN 1.
std::string flags_text(const Packet& p, std::uint8_t first) {
    if (std::holds_alternative<Publish>(p))
        return fmt::format("DUP {} · QoS {} · RETAIN {}", first >> 3 & 1, first >> 1 & 3, first & 1);
    return fmt::format("flags {:04b}", first & 0x0F);
}

}  // namespace

std::expected<EncodedPacket, EncodeError> encode_packet_annotated(const Packet& packet, Version version, bool annotate) {
    // Has to happen before Body is built, so that the level byte, taken from the CONNECT, and the
    // choice of MQTT 5 parts, taken from Body, agree.
    if (const auto* c = std::get_if<Connect>(&packet)) version = c->version;
    FieldWriter body(annotate);
    Body b{body, version, packet_type(packet)};
    if (auto ok = b.encode(packet); !ok) return std::unexpected(std::move(ok.error()));
    // Must come before the cast to 32 bits below, which could otherwise cut a larger size down to
    // a wrong length.
    if (body.size() > max_variable_byte_integer) return std::unexpected(EncodeError::packet_too_large(body.size()));

    const auto remaining = static_cast<std::uint32_t>(body.size());
    const std::uint8_t first = first_byte(packet);
    FieldWriter out(annotate);
    auto fixed = out.begin_section("Fixed header", FieldKind::FixedHeader);
    out.write_u8(first);
    std::string flag_text;
    if (annotate) {
        flag_text = flags_text(packet, first);
        out.push_field(0, "Packet type and flags", "Byte",
                       fmt::format("0x{:02X} = {} ({}) · {}", first, packet_name(packet), packet_type(packet), flag_text),
                       FieldKind::FixedHeader);
    }
    // Seven bits go into each byte, lowest first, with the top bit meaning that more follow: 321 =
    // 65 + 2 × 128 becomes C1 02.
    out.write_variable_byte_integer(remaining);
    if (annotate) {
        // Everything written so far except the first byte, which is 1 to 4 length bytes: 127 takes
        // one, 128 takes two.
        const std::size_t used = out.size() - 1;
        out.push_field(1, "Remaining Length", "Variable Byte Integer",
                       used == 1 ? fmt::format("{} bytes", remaining)
                                 : fmt::format("{} bytes · {}-byte encoding", remaining, used),
                       FieldKind::FixedHeader);
        // The section is closed while `out` holds nothing but the fixed header, so it has to stay
        // ahead of the append.
        out.end_section(fixed, fmt::format("{} · {}", packet_name(packet), flag_text));
    }
    out.append(std::move(body));
    return EncodedPacket{out.take_bytes(), out.take_fields()};
}

// Takes the same path as the annotated form, so both give the same bytes; merely the rows are left
// out.
std::expected<std::vector<std::uint8_t>, EncodeError> encode_packet(const Packet& packet, Version version) {
    auto e = encode_packet_annotated(packet, version, false);
    if (!e) return std::unexpected(std::move(e.error()));
    return std::move(e->bytes);
}

}  // namespace mqtt_core
