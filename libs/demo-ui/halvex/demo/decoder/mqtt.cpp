/*
 * Decodes one MQTT packet into rows. mqtt_fixed_header is the gate: unless it accepts the bytes as
 * exactly one packet, mqtt_rows returns a verdict alone. After that the header length gives the
 * offset where the variable header starts, and the packet type picks which fields are read from
 * there. The protocol version matters only for the PUBLISH properties and for the name of the
 * CONNACK code.
 */
#include <halvex/demo/decoder/mqtt.hpp>

#include <hvx_core/byte_order.hpp>

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace halvex::demo::decode {
namespace {

constexpr std::uint8_t publish = 3;
constexpr std::uint8_t connack = 2;
constexpr std::uint8_t subscribe = 8;
constexpr std::uint8_t unsubscribe = 10;

constexpr std::array<std::string_view, 16> type_names{
    "Reserved", "CONNECT",   "CONNACK",     "PUBLISH",  "PUBACK",  "PUBREC",   "PUBREL",     "PUBCOMP",
    "SUBSCRIBE", "SUBACK", "UNSUBSCRIBE", "UNSUBACK", "PINGREQ", "PINGRESP", "DISCONNECT", "AUTH"};

// The low four bits are fixed for every type but PUBLISH: 0x82 is a valid SUBSCRIBE start, 0x80 is
// not. A PUBLISH is refused only for QoS 3.
bool flags_fit(std::uint8_t type, std::uint8_t flags) {
    if (type == 6 || type == subscribe || type == unsubscribe) return flags == 2;
    if (type == publish) return ((flags >> 1) & 3) != 3;
    return flags == 0;
}

std::string flags_text(std::uint8_t type, std::uint8_t flags) {
    if (type == publish) return ::fmt::format("DUP {} · QoS {} · retain {}", flags >> 3 & 1, flags >> 1 & 3, flags & 1);
    return ::fmt::format("{:04b}", flags);
}

void publish_fields(Rows& rows, Bytes bytes, const FixedHeader& header, MqttVersion version) {
    const std::size_t h = header.length;
    const std::size_t n = bytes.size();
    if (h + 1 >= n) return;
    // p walks over the variable header. In 30 05 00 01 61 68 69, h is 2 and the topic length 1, so
    // p becomes 5: the topic is "a" and two payload bytes remain. A topic length past the end
    // gives no topic row and a payload of 0.
    std::size_t p = h + 2 + hvx_core::be16(bytes, h);
    if (p <= n) push_row(rows, "topic", text_of(bytes, h + 2, p));
    const unsigned qos = header.flags >> 1 & 3;
    // Only QoS 1 and 2 carry a packet id; reading one at QoS 0 would eat two payload bytes.
    if ((qos == 1 || qos == 2) && p + 1 < n) {
        push_row(rows, "packet id", std::to_string(hvx_core::be16(bytes, p)));
        p += 2;
    }
    if (version == MqttVersion::V5) {
        if (const auto properties = read_varint(bytes, p)) {
            push_row(rows, "properties", ::fmt::format("{} bytes", properties->value));
            p = add_saturated(p + properties->length, properties->value);
        }
    }
    push_row(rows, "payload", ::fmt::format("{} bytes", p <= n ? n - p : 0));
}

}  // namespace

std::optional<FixedHeader> mqtt_fixed_header(Bytes bytes) {
    if (bytes.empty()) return std::nullopt;
    FixedHeader header;
    header.type = bytes[0] >> 4;
    header.flags = bytes[0] & 0x0F;
    if (header.type == 0 || !flags_fit(header.type, header.flags) || bytes.size() < 2) return std::nullopt;
    constexpr std::size_t most_length_bytes = 4;
    std::size_t used = 0;
    for (bool more = true; more; ++used) {
        // Stops before a fifth length byte and before the end of the bytes. With four bytes the
        // shift is at most 21, so the value fits 32 bits; C1 02 gives 65 + 2 * 128 = 321.
        if (used == most_length_bytes || 1 + used >= bytes.size()) return std::nullopt;
        const std::uint8_t byte = bytes[1 + used];
        header.remaining_length |= std::uint32_t(byte & 0x7F) << (7 * used);
        more = byte & 0x80;
    }
    // The loop increments used after its last byte too, so used is the number of length bytes. All
    // of them were present, so the subtraction below cannot wrap.
    header.length = std::uint8_t(1 + used);
    if (header.remaining_length != bytes.size() - header.length) return std::nullopt;
    return header;
}

Rows mqtt_rows(Bytes bytes, MqttVersion version) {
    const auto header = mqtt_fixed_header(bytes);
    if (!header) return verdict_only("not a whole MQTT packet: fixed header or Remaining Length do not match");
    const std::string_view name = type_names[header->type];
    Rows rows = verdict_only(::fmt::format("{} packet", name));
    push_row(rows, "type", ::fmt::format("{} {}", header->type, name));
    push_row(rows, "flags", flags_text(header->type, header->flags));
    push_row(rows, "Remaining Length", std::to_string(header->remaining_length));
    const std::size_t h = header->length;
    // Two bytes must follow the fixed header: CONNACK's flags and code, or a packet id.
    const bool fields_there = h + 1 < bytes.size();
    if (header->type == publish) {
        publish_fields(rows, bytes, *header, version);
    } else if (header->type == connack && fields_there) {
        push_row(rows, "session present", std::to_string(bytes[h] & 1));
        push_row(rows, version == MqttVersion::V5 ? "reason code" : "return code", ::fmt::format("0x{:02X}", bytes[h + 1]));
    } else if ((header->type == subscribe || header->type == unsubscribe) && fields_there) {
        push_row(rows, "packet id", std::to_string(hvx_core::be16(bytes, h)));
    }
    return rows;
}

}  // namespace halvex::demo::decode
