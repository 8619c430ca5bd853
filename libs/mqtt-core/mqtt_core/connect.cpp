// CONNECT body (MQTT 5.0 §3.1.2-3.1.3, MQTT 3.1.1 §3.1.2-3.1.3):
//   Protocol Name (UTF-8 String "MQTT") | Protocol Level (4 or 5) | Connect Flags | Keep Alive (u16)
//   | [MQTT 5: Properties] | Client Identifier | [Will: (MQTT 5: Will Properties) Will Topic, Will Payload]
//   | [User Name] | [Password]
// Connect Flags: bit 7 User Name, 6 Password, 5 Will Retain, 4-3 Will QoS, 2 Will Flag,
// 1 Clean Start (Clean Session in 3.1.1), 0 reserved.
#include <mqtt_core/decode.hpp>

#include <mqtt_core/property_codec.hpp>
#include <mqtt_core/sparkplug/explain.hpp>

#include <fmt/format.h>

namespace mqtt_core {
namespace {

std::string quoted(std::string_view s) { return fmt::format("\"{}\"", s); }

constexpr std::string_view mqisdp_refused = "MQTT 3.1 (\"MQIsdp\", level 3) is not supported";
constexpr std::string_view level_refused_prefix = "Protocol Level ";
constexpr std::string_view level_refused_suffix = ": Unsupported Protocol Version (0x84)";

}  // namespace

std::string protocol_level_text(std::uint8_t level) {
    switch (level) {
        case 3: return "3 (MQTT 3.1)";
        case 4: return "4 (MQTT 3.1.1)";
        case 5: return "5 (MQTT 5.0)";
        default: return fmt::format("{} (unknown)", level);
    }
}

std::string connect_flags_text(std::uint8_t f, Version version) {
    return fmt::format("0x{:02X} · user {} · password {} · will retain {} · will QoS {} · will {} · {} {}{}", f,
                       f >> 7 & 1, f >> 6 & 1, f >> 5 & 1, f >> 3 & 3, f >> 2 & 1,
                       version == Version::V5 ? "clean start" : "clean session", f >> 1 & 1,
                       f & 1 ? " · reserved bit set (Malformed)" : "");
}

bool unsupported_version(const DecodeError& error) {
    const std::string_view text = error.message;
    return text == mqisdp_refused || (text.starts_with(level_refused_prefix) && text.ends_with(level_refused_suffix));
}

Decoded<Connect> decode_connect_body(PacketReader& r) {
    using enum DecodeErrorKind;
    Connect c;
    auto header = r.begin_section("Variable header", FieldKind::VariableHeader);

    const std::size_t name_at = r.position;
    auto name = r.read_utf8_string("Protocol Name");
    if (!name) return std::unexpected(std::move(name.error()));
    if (r.annotate) r.push_field(name_at, "Protocol Name", "UTF-8 String", quoted(*name), FieldKind::VariableHeader);
    if (*name == "MQIsdp") return r.fail(std::string(mqisdp_refused), name_at, ProtocolError);
    if (*name != "MQTT")
        return r.fail(fmt::format("Protocol Name \"{}\" is not \"MQTT\"", *name), name_at, ProtocolError);

    const std::size_t level_at = r.position;
    auto level = r.read_u8("Protocol Level");
    if (!level) return std::unexpected(std::move(level.error()));
    if (r.annotate) r.push_field(level_at, "Protocol Level", "Byte", protocol_level_text(*level), FieldKind::VariableHeader);
    if (*level != 4 && *level != 5)
        return r.fail(fmt::format("{}{}{}", level_refused_prefix, *level, level_refused_suffix), level_at, ProtocolError);
    c.version = *level == 5 ? Version::V5 : Version::V311;
    const bool v5 = c.version == Version::V5;

    const std::size_t flags_at = r.position;
    auto flags_read = r.read_u8("Connect Flags");
    if (!flags_read) return std::unexpected(std::move(flags_read.error()));
    const std::uint8_t flags = *flags_read;
    if (r.annotate)
        r.push_field(flags_at, "Connect Flags", "Byte", connect_flags_text(flags, c.version), FieldKind::VariableHeader);
    const bool has_user = flags & 0x80, has_password = flags & 0x40, will_retain = flags & 0x20, has_will = flags & 0x04;
    const std::uint8_t will_qos = flags >> 3 & 3;
    // MQTT 5.0 §3.1.2.3: the reserved bit is 0; §3.1.2.6-3.1.2.7: Will QoS and Retain are 0 without a will.
    if (flags & 0x01) return r.fail("the reserved bit of Connect Flags is set (Malformed Packet)", r.position, Malformed);
    if (will_qos == 3 || (!has_will && (will_retain || will_qos != 0)))
        return r.fail("Will QoS and Will Retain must agree with the Will Flag (Malformed Packet)", r.position, Malformed);
    // MQTT 3.1.1 §3.1.2.9: "If the User Name Flag is set to 0, the Password Flag MUST be set to 0."
    if (!v5 && has_password && !has_user)
        return r.fail("MQTT 3.1.1: a password needs a user name (Malformed Packet)", r.position, Malformed);
    c.clean_start = flags & 0x02;

    const std::size_t keep_alive_at = r.position;
    auto keep_alive = r.read_u16("Keep Alive");
    if (!keep_alive) return std::unexpected(std::move(keep_alive.error()));
    c.keep_alive = *keep_alive;
    if (r.annotate)
        r.push_field(keep_alive_at, "Keep Alive", "Two Byte Integer", fmt::format("{} s", c.keep_alive),
                     FieldKind::VariableHeader);

    if (v5) {
        auto props = decode_properties(r, "Properties", 1);
        if (!props) return std::unexpected(std::move(props.error()));
        c.props = std::move(*props);
    }
    r.end_section(header);
    auto payload = r.begin_section("Payload", FieldKind::Payload);

    const std::size_t id_at = r.position;
    auto client_id = r.read_utf8_string("Client Identifier");
    if (!client_id) return std::unexpected(std::move(client_id.error()));
    c.client_id = std::move(*client_id);
    if (r.annotate)
        r.push_field(id_at, "Client Identifier", "UTF-8 String",
                     c.client_id.empty() ? std::string("\"\" (the server assigns one)") : quoted(c.client_id),
                     FieldKind::VariableHeader);

    if (has_will) {
        Will w;
        w.qos = static_cast<QoS>(will_qos);
        w.retain = will_retain;
        if (v5) {
            auto props = decode_properties(r, "Will Properties", will_placement);
            if (!props) return std::unexpected(std::move(props.error()));
            w.props = std::move(*props);
        }
        const std::size_t topic_at = r.position;
        auto topic = r.read_utf8_string("Will Topic");
        if (!topic) return std::unexpected(std::move(topic.error()));
        w.topic = std::move(*topic);
        if (r.annotate) r.push_field(topic_at, "Will Topic", "UTF-8 String", quoted(w.topic), FieldKind::Topic);
        const std::size_t payload_at = r.position;
        auto will_payload = r.read_binary_data("Will Payload");
        if (!will_payload) return std::unexpected(std::move(will_payload.error()));
        w.payload = std::move(*will_payload);
        if (r.annotate)
            r.push_field(payload_at, "Will Payload", "Binary Data",
                         fmt::format("{} bytes · {}", w.payload.size(), describe_payload(w.payload, w.topic, 40)),
                         FieldKind::Payload);
        c.will = std::move(w);
    }
    if (has_user) {
        const std::size_t at = r.position;
        auto user = r.read_utf8_string("User Name");
        if (!user) return std::unexpected(std::move(user.error()));
        if (r.annotate) r.push_field(at, "User Name", "UTF-8 String", quoted(*user), FieldKind::Payload);
        c.username = std::move(*user);
    }
    if (has_password) {
        // The row and every message name the password's length only, never its bytes.
        const std::size_t at = r.position;
        auto password = r.read_binary_data("Password");
        if (!password) return std::unexpected(std::move(password.error()));
        if (r.annotate)
            r.push_field(at, "Password", "Binary Data", fmt::format("{} bytes (hidden)", password->size()),
                         FieldKind::Payload);
        c.password = std::move(*password);
    }
    r.end_section(payload);
    return c;
}

}  // namespace mqtt_core
