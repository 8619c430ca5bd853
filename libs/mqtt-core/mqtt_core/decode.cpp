// Fixed header (MQTT 5.0 §2.1, MQTT 3.1.1 §2.2): byte 0 is the packet type (high four bits) and its
// flags (low four bits), then the Remaining Length as a Variable Byte Integer; the variable header and
// payload follow, their layout set by the type. Every offset counts from byte 0.
#include <mqtt_core/decode.hpp>

#include <mqtt_core/property_codec.hpp>
#include <mqtt_core/sparkplug/explain.hpp>

#include <fmt/format.h>

namespace mqtt_core {
namespace {

using enum DecodeErrorKind;

// The flags each type must carry (MQTT 5.0 §2.1.3): 0010 for PUBREL, SUBSCRIBE and UNSUBSCRIBE.
constexpr std::uint8_t required_flags(std::uint8_t type) { return type == 6 || type == 8 || type == 10 ? 2 : 0; }

std::string flags_text(std::uint8_t type, std::uint8_t flags) {
    if (type == 3) return fmt::format("DUP {} · QoS {} · RETAIN {}", flags >> 3 & 1, flags >> 1 & 3, flags & 1);
    return fmt::format("flags {:04b}", required_flags(type));
}

std::string remaining_length_text(std::uint32_t r) {
    if (r < 128) return fmt::format("{} bytes", r);
    return fmt::format("{} bytes · {}-byte encoding", r, r < 16'384 ? 2 : r < 2'097'152 ? 3 : 4);
}

std::string quoted(std::string_view s) { return fmt::format("\"{}\"", s); }

struct Body {
    PacketReader& r;
    Version version;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint32_t remaining;
    std::size_t header;  // the fixed header's length
    const DecodeOptions& options;

    bool v5() const { return version == Version::V5; }
    std::string_view name() const { return packet_type_name(type); }
    std::string_view code_name() const { return v5() ? "Reason Code" : "Return Code"; }

    Decoded<Packet> decode();
    Decoded<Packet> connack();
    Decoded<Packet> publish();
    Decoded<Ack> ack();
    Decoded<Packet> subscribe();
    Decoded<Packet> unsubscribe();
    Decoded<Packet> sub_or_unsub_ack();
    Decoded<Disconnect> disconnect();
    Decoded<std::string> topic_filter();
};

Decoded<Packet> Body::decode() {
    auto ack_as = [this]<class T>(std::type_identity<T>) -> Decoded<Packet> {
        auto a = ack();
        if (!a) return std::unexpected(std::move(a.error()));
        return Packet{T{std::move(*a)}};
    };
    switch (type) {
        case 1: {
            auto c = decode_connect_body(r);
            if (!c) return std::unexpected(std::move(c.error()));
            version = c->version;
            return Packet{std::move(*c)};
        }
        case 2: return connack();
        case 3: return publish();
        case 4: return ack_as(std::type_identity<PubAck>{});
        case 5: return ack_as(std::type_identity<PubRec>{});
        case 6: return ack_as(std::type_identity<PubRel>{});
        case 7: return ack_as(std::type_identity<PubComp>{});
        case 8: return subscribe();
        case 9:
        case 11: return sub_or_unsub_ack();
        case 10: return unsubscribe();
        case 12:
        case 13:
            if (remaining != 0)
                return r.fail(fmt::format("{} has Remaining Length 0, not {}", name(), remaining), header, Malformed);
            return type == 12 ? Packet{PingReq{}} : Packet{PingResp{}};
        default: {  // 14 DISCONNECT, 15 AUTH
            auto d = disconnect();
            if (!d) return std::unexpected(std::move(d.error()));
            return type == 14 ? Packet{std::move(*d)} : Packet{Auth{std::move(*d)}};
        }
    }
}

Decoded<Packet> Body::connack() {
    ConnAck c;
    auto section = r.begin_section("Variable header", FieldKind::VariableHeader);
    const std::size_t at = r.position;
    auto ack_flags = r.read_u8("Acknowledge Flags");
    if (!ack_flags) return std::unexpected(std::move(ack_flags.error()));
    if (r.annotate)
        r.push_field(at, "Acknowledge Flags", "Byte",
                     fmt::format("session present {}{}", *ack_flags & 1, *ack_flags > 1 ? " · reserved bits set" : ""),
                     FieldKind::VariableHeader);
    // MQTT 5.0 §3.2.2.1: bits 7-1 are reserved and set to 0.
    if (*ack_flags > 1) return r.fail("reserved bits set in Acknowledge Flags (Malformed Packet)", r.position, Malformed);
    c.session_present = *ack_flags & 1;
    auto code = r.read_reason_code(code_name(), type, v5());
    if (!code) return std::unexpected(std::move(code.error()));
    c.code = *code;
    if (v5()) {
        auto props = decode_properties(r, "Properties", type);
        if (!props) return std::unexpected(std::move(props.error()));
        c.props = std::move(*props);
    }
    r.end_section(section);
    return Packet{std::move(c)};
}

Decoded<Packet> Body::publish() {
    Publish p;
    p.dup = flags & 0x08;
    p.qos = static_cast<QoS>(flags >> 1 & 3);
    p.retain = flags & 0x01;
    auto section = r.begin_section("Variable header", FieldKind::VariableHeader);

    const std::size_t topic_at = r.position;
    auto topic = r.read_utf8_string("Topic Name");
    if (!topic) return std::unexpected(std::move(topic.error()));
    p.topic = std::move(*topic);
    if (r.annotate)
        r.push_field(topic_at, "Topic Name", "UTF-8 String",
                     p.topic.empty() ? std::string("\"\" · the Topic Alias names it") : quoted(p.topic),
                     FieldKind::Topic);
    // MQTT 5.0 §3.3.2.1: "The Topic Name in the PUBLISH packet MUST NOT contain wildcard characters."
    if (p.topic.find_first_of("+#") != std::string::npos)
        return r.fail(fmt::format("Topic Name \"{}\" contains a wildcard: allowed only in filters", p.topic), topic_at,
                      ProtocolError);
    if (p.topic.empty() && !v5())
        return r.fail("an empty Topic Name is not allowed in MQTT 3.1.1", topic_at, ProtocolError);

    if (p.qos != QoS::AtMostOnce) {
        auto pid = r.read_packet_identifier();
        if (!pid) return std::unexpected(std::move(pid.error()));
        p.pid = *pid;
    }
    if (v5()) {
        auto props = decode_properties(r, "Properties", type);
        if (!props) return std::unexpected(std::move(props.error()));
        p.props = std::move(*props);
        // MQTT 5.0 §3.3.2.3.4: an empty Topic Name needs a Topic Alias, and alias 0 is not allowed.
        const auto alias = p.props.first<TopicAlias>();
        if (p.topic.empty() && !alias)
            return r.fail("an empty Topic Name needs a Topic Alias (Protocol Error)", topic_at, ProtocolError);
        if (alias && *alias == 0) return r.fail("Topic Alias 0 is not allowed (Protocol Error)", r.position, ProtocolError);
    }
    r.end_section(section);

    const std::size_t payload_at = r.position;
    const auto payload = r.input.subspan(payload_at, r.limit - payload_at);
    p.payload.assign(payload.begin(), payload.end());
    r.position = r.limit;
    if (r.annotate && !r.truncated) {
        std::optional<std::string_view> topic_for_payload;
        if (!p.topic.empty()) topic_for_payload = p.topic;
        else if (options.alias_topic) topic_for_payload = *options.alias_topic;
        auto rows = sparkplug::pb::explain_publish_payload(payload, payload_at, topic_for_payload, p.retain);
        r.fields.insert(r.fields.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    return Packet{std::move(p)};
}

Decoded<Ack> Body::ack() {
    Ack a;
    auto section = r.begin_section("Variable header", FieldKind::VariableHeader);
    auto pid = r.read_packet_identifier();
    if (!pid) return std::unexpected(std::move(pid.error()));
    a.pid = *pid;
    // MQTT 5.0 §3.4.2.1: the Reason Code and the properties may be left out, in that order.
    if (v5() && r.remaining() > 0) {
        auto code = r.read_reason_code("Reason Code", type, true);
        if (!code) return std::unexpected(std::move(code.error()));
        a.reason = *code;
        if (r.remaining() > 0) {
            auto props = decode_properties(r, "Properties", type);
            if (!props) return std::unexpected(std::move(props.error()));
            a.props = std::move(*props);
        }
    }
    r.end_section(section);
    return a;
}

Decoded<std::string> Body::topic_filter() {
    const std::size_t at = r.position;
    auto filter = r.read_utf8_string("Topic Filter");
    if (!filter) return filter;
    if (r.annotate) r.push_field(at, "Topic Filter", "UTF-8 String", quoted(*filter), FieldKind::Topic);
    return filter;
}

Decoded<Packet> Body::subscribe() {
    Subscribe s;
    auto section = r.begin_section("Variable header", FieldKind::VariableHeader);
    auto pid = r.read_packet_identifier();
    if (!pid) return std::unexpected(std::move(pid.error()));
    s.pid = *pid;
    if (v5()) {
        // Read even when nothing is left, so that a missing Property Length fails.
        auto props = decode_properties(r, "Properties", type);
        if (!props) return std::unexpected(std::move(props.error()));
        s.props = std::move(*props);
    }
    r.end_section(section);
    auto payload = r.begin_section("Payload", FieldKind::Payload);
    // MQTT 5.0 §3.8.3: "The Payload MUST contain at least one Topic Filter and Subscription Options pair."
    if (r.remaining() == 0)
        return r.fail("SUBSCRIBE without a topic filter (Protocol Error)", r.position,
                      r.truncated ? Incomplete : ProtocolError);
    while (r.remaining() > 0) {
        auto filter = topic_filter();
        if (!filter) return std::unexpected(std::move(filter.error()));
        const std::size_t at = r.position;
        auto options = r.read_u8("Subscription Options");
        if (!options) return std::unexpected(std::move(options.error()));
        const std::uint8_t o = *options;
        if (r.annotate)
            r.push_field(at, v5() ? "Subscription Options" : "Requested QoS", "Byte",
                         subscription_options_text(o, version), FieldKind::VariableHeader);
        if ((o & 3) == 3) return r.fail("QoS 3 in Subscription Options (Malformed Packet)", r.position, Malformed);
        if (o & (v5() ? 0xC0 : 0xFC))
            return r.fail("reserved bits set in Subscription Options (Malformed Packet)", r.position, Malformed);
        if ((o >> 4 & 3) == 3) return r.fail("Retain Handling 3 is not allowed (Protocol Error)", r.position, ProtocolError);
        s.filters.push_back({std::move(*filter), SubOptions{static_cast<QoS>(o & 3), (o & 0x04) != 0, (o & 0x08) != 0,
                                                            static_cast<std::uint8_t>(o >> 4 & 3)}});
    }
    r.end_section_count(payload, s.filters.size(), "topic filter");
    return Packet{std::move(s)};
}

Decoded<Packet> Body::unsubscribe() {
    Unsubscribe u;
    auto section = r.begin_section("Variable header", FieldKind::VariableHeader);
    auto pid = r.read_packet_identifier();
    if (!pid) return std::unexpected(std::move(pid.error()));
    u.pid = *pid;
    if (v5()) {
        auto props = decode_properties(r, "Properties", type);
        if (!props) return std::unexpected(std::move(props.error()));
        u.props = std::move(*props);
    }
    r.end_section(section);
    auto payload = r.begin_section("Payload", FieldKind::Payload);
    // MQTT 5.0 §3.10.3: "The Payload of an UNSUBSCRIBE packet MUST contain at least one Topic Filter."
    if (r.remaining() == 0)
        return r.fail("UNSUBSCRIBE without a topic filter (Protocol Error)", r.position,
                      r.truncated ? Incomplete : ProtocolError);
    while (r.remaining() > 0) {
        auto filter = topic_filter();
        if (!filter) return std::unexpected(std::move(filter.error()));
        u.filters.push_back(std::move(*filter));
    }
    r.end_section(payload);
    return Packet{std::move(u)};
}

Decoded<Packet> Body::sub_or_unsub_ack() {
    std::uint16_t pid_value = 0;
    Properties props;
    std::vector<std::uint8_t> codes;
    auto section = r.begin_section("Variable header", FieldKind::VariableHeader);
    auto pid = r.read_packet_identifier();
    if (!pid) return std::unexpected(std::move(pid.error()));
    pid_value = *pid;
    if (v5()) {
        auto p = decode_properties(r, "Properties", type);
        if (!p) return std::unexpected(std::move(p.error()));
        props = std::move(*p);
    }
    r.end_section(section);
    // An MQTT 3.1.1 UNSUBACK has no payload (§3.11.3).
    if (v5() || type == 9) {
        auto payload = r.begin_section("Payload", FieldKind::Payload);
        while (r.remaining() > 0) {
            auto code = r.read_reason_code(code_name(), type, v5());
            if (!code) return std::unexpected(std::move(code.error()));
            codes.push_back(*code);
        }
        r.end_section_count(payload, codes.size(), "reason code");
    }
    if (type == 9) return Packet{SubAck{pid_value, std::move(props), std::move(codes)}};
    return Packet{UnsubAck{pid_value, std::move(props), std::move(codes)}};
}

Decoded<Disconnect> Body::disconnect() {
    Disconnect d;
    if (!v5()) {
        if (remaining != 0) return r.fail(fmt::format("MQTT 3.1.1 {} has Remaining Length 0", name()), header, Malformed);
        if (type == 15) return r.fail("AUTH does not exist in MQTT 3.1.1", header, Malformed);
        return d;
    }
    // MQTT 5.0 §3.14.2.1: a Remaining Length of 0 means reason 0 and no properties.
    if (r.remaining() > 0) {
        auto section = r.begin_section("Variable header", FieldKind::VariableHeader);
        auto code = r.read_reason_code("Reason Code", type, true);
        if (!code) return std::unexpected(std::move(code.error()));
        d.reason = *code;
        if (r.remaining() > 0) {
            auto props = decode_properties(r, "Properties", type);
            if (!props) return std::unexpected(std::move(props.error()));
            d.props = std::move(*props);
        }
        r.end_section(section);
    }
    return d;
}

}  // namespace

std::string subscription_options_text(std::uint8_t o, Version version) {
    if (version == Version::V311) return fmt::format("QoS {}", o & 3);
    return fmt::format("0x{:02X} · QoS {} · no local {} · retain as published {} · retain handling {}", o, o & 3,
                       o >> 2 & 1, o >> 3 & 1, o >> 4 & 3);
}

Decoded<DecodedPacket> decode_packet(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    if (bytes.size() < 2)
        return std::unexpected(DecodeError{
            fmt::format("{}: an MQTT packet has at least 2 (type and Remaining Length)", count_text(bytes.size(), "byte")),
            {}, 0, Incomplete});

    PacketReader r(bytes, options.annotate);
    auto fixed = r.begin_section("Fixed header", FieldKind::FixedHeader);
    const std::uint8_t first = bytes[0];
    const std::uint8_t type = first >> 4, flags = first & 0x0F;
    r.position = 1;
    if (type == 0)
        return r.fail(fmt::format("type 0 in byte 0 (0x{:02X}) is reserved: not an MQTT control packet", first), 0,
                      Malformed);
    const std::string_view name = packet_type_name(type);
    std::string flag_text;
    if (r.annotate) {
        flag_text = flags_text(type, flags);
        r.push_field(0, "Packet type and flags", "Byte", fmt::format("0x{:02X} = {} ({}) · {}", first, name, type, flag_text),
                     FieldKind::FixedHeader);
    }
    if (type == 3) {
        // MQTT 5.0 §3.3.1.1: DUP is 0 on every QoS 0 message; §3.3.1.2: QoS 3 does not exist.
        if ((flags & 0x08) && (flags & 0x06) == 0)
            return r.fail("DUP is 1 on a QoS 0 PUBLISH (Malformed Packet)", 0, Malformed);
        if ((flags & 0x06) == 0x06) return r.fail("QoS bits are 11: QoS 3 does not exist (Malformed Packet)", 0, Malformed);
    } else if (flags != required_flags(type)) {
        return r.fail(fmt::format("{} must carry flags {:04b}, not {:04b} (Malformed Packet)", name, required_flags(type),
                                  flags),
                      0, Malformed);
    }

    // While the Remaining Length itself is read, running out of input means more may come.
    r.truncated = true;
    auto remaining = r.read_variable_byte_integer("Remaining Length");
    if (!remaining) return std::unexpected(std::move(remaining.error()));
    if (r.annotate) {
        r.push_field(1, "Remaining Length", "Variable Byte Integer", remaining_length_text(*remaining),
                     FieldKind::FixedHeader);
        r.fields[*fixed].end = r.position;
        r.fields[*fixed].value = fmt::format("{} · {}", name, flag_text);
    }
    const std::size_t header = r.position;
    const std::size_t end = header + *remaining;
    r.truncated = bytes.size() < end;
    r.limit = std::min(end, bytes.size());

    Body body{r, options.version, type, flags, *remaining, header, options};
    auto packet = body.decode();
    if (!packet) return std::unexpected(std::move(packet.error()));

    if (r.truncated)
        return r.fail(fmt::format("Remaining Length says {} bytes, {} follow the header", *remaining, bytes.size() - header),
                      r.position, Incomplete);
    if (r.position < end)
        return r.fail(fmt::format("{} after the last field of {} (Remaining Length {})",
                                  count_text(end - r.position, "byte"), name, *remaining),
                      r.position, Malformed);
    return DecodedPacket{std::move(r.fields), std::move(*packet), end, bytes.size() - end, body.version};
}

Decoded<DecodedPacket> decode_packet_any_version(std::span<const std::uint8_t> bytes) {
    DecodeOptions options{std::nullopt, Version::V5, true};
    if (!bytes.empty() && bytes[0] >> 4 == 1) return decode_packet(bytes, options);  // the protocol level decides

    auto v5 = decode_packet(bytes, options);
    // MQTT 5.0 §3.9.3 and §3.11.3: a SUBACK or UNSUBACK holds one Reason Code per filter of its request,
    // so one without codes is no valid MQTT 5 reading; the MQTT 3.1.1 one (where a code byte was taken
    // for a Property Length of 0) is tried.
    const auto without_codes = [](const Packet& p) {
        if (const auto* s = std::get_if<SubAck>(&p)) return s->codes.empty();
        if (const auto* u = std::get_if<UnsubAck>(&p)) return u->codes.empty();
        return false;
    };
    if (v5 && v5->trailing == 0 && !without_codes(v5->packet)) return v5;
    options.version = Version::V311;
    auto v311 = decode_packet(bytes, options);
    if (v311 && v311->trailing == 0) return v311;
    return v5;
}

}  // namespace mqtt_core
