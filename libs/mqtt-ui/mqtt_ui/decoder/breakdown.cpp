/*
 * Turns raw bytes into the decoder view's breakdown: field rows, a title and summary, notes, hints
 * and, on failure, the error with its offset. The decoder id chooses between two paths, one for
 * MQTT control packets and one for bare Sparkplug B payloads. Detection is separate: it tries the
 * strict decoders on the bytes and returns the id that fits, which a caller can then pass to the
 * decode function. Both paths keep the rows that were read before an error.
 */
#include <mqtt_ui/decoder/breakdown.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/packet_summary.hpp>
#include <mqtt_core/reader.hpp>
#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::decoder {
namespace {

constexpr std::string_view implied_success_hint =
    "Without a reason code this packet reads the same in MQTT 3.1.1 and 5: Success is implied.";
constexpr std::string_view alias_hint =
    "Metrics carry aliases and no names: this is NDATA or DDATA. The names are in the BIRTH of the same edge node; a "
    "decoder without it can only show the aliases.";

// The packet type is the high half of the first byte, so 0x10 is a CONNECT. The empty test must
// come first.
bool is_connect(std::span<const std::uint8_t> bytes) { return !bytes.empty() && bytes[0] >> 4 == 1; }

// The Remaining Length of a whole packet: its bytes after the fixed header's length field.
std::size_t remaining_length(std::span<const std::uint8_t> packet) {
    // Walks the length field until a byte without the continuation bit, going no further than
    // index 4, as MQTT allows four length bytes. In 30 80 01 it stops at index 2, so the header is
    // 3 bytes and a packet of 131 bytes has a remaining length of 128.
    std::size_t field = 1;
    while (field < packet.size() && field < 5 && (packet[field] & 0x80) != 0) ++field;
    // The minimum keeps the subtraction from wrapping when the input ends inside the length field.
    const std::size_t header = std::min(packet.size(), field + 1);
    return packet.size() - header;
}

// The reason code a packet carries (the first of a SUBACK's or UNSUBACK's list); none for the others.
std::optional<std::uint8_t> reason_code(const mqtt_core::Packet& p) {
    using namespace mqtt_core;
    // The generic last lambda catches the packet types without a reason code; a new type that has
    // one needs its own case, or it silently gives none.
    return std::visit(hvx_core::overloaded{
                          [](const ConnAck& a) -> std::optional<std::uint8_t> { return a.code; },
                          [](const PubAck& a) -> std::optional<std::uint8_t> { return a.reason; },
                          [](const PubRec& a) -> std::optional<std::uint8_t> { return a.reason; },
                          [](const PubRel& a) -> std::optional<std::uint8_t> { return a.reason; },
                          [](const PubComp& a) -> std::optional<std::uint8_t> { return a.reason; },
                          [](const Disconnect& a) -> std::optional<std::uint8_t> { return a.reason; },
                          [](const Auth& a) -> std::optional<std::uint8_t> { return a.reason; },
                          [](const SubAck& a) -> std::optional<std::uint8_t> {
                              // Calling front on an empty list would be undefined, so an empty
                              // list counts as having no code.
                              return a.codes.empty() ? std::nullopt : std::optional(a.codes.front());
                          },
                          [](const UnsubAck& a) -> std::optional<std::uint8_t> {
                              return a.codes.empty() ? std::nullopt : std::optional(a.codes.front());
                          },
                          [](const auto&) -> std::optional<std::uint8_t> { return std::nullopt; },
                      },
                      p);
}

// The Sparkplug B metrics of a PUBLISH on a Sparkplug message topic whose payload decodes.
std::optional<std::size_t> sparkplug_metrics(const mqtt_core::Packet& p) {
    const auto* publish = std::get_if<mqtt_core::Publish>(&p);
    if (!publish) return std::nullopt;
    const auto topic = mqtt_core::sparkplug::SparkplugTopic::parse(publish->topic);
    // The topic must parse and also be a message topic before the payload is tried, so an ordinary
    // PUBLISH whose bytes happen to decode is not called Sparkplug.
    if (!topic || !topic->as_message()) return std::nullopt;
    const auto payload = mqtt_core::sparkplug::pb::decode_payload(publish->payload);
    if (!payload) return std::nullopt;
    return payload->metrics.size();
}

bool short_ack(const mqtt_core::Packet& p) {
    const auto type = mqtt_core::packet_type(p);
    return type == 4 || type == 5 || type == 6 || type == 7 || type == 14;  // PUBACK to PUBCOMP, DISCONNECT
}

Breakdown packet_breakdown(std::span<const std::uint8_t> bytes, mqtt_core::Version version) {
    Breakdown out;
    mqtt_core::DecodeOptions options;
    options.version = version;
    options.annotate = true;
    // A CONNECT names its own version; every other packet is read as the chosen decoder says.
    auto decoded = is_connect(bytes) ? mqtt_core::decode_packet_any_version(bytes) : mqtt_core::decode_packet(bytes, options);
    if (!decoded) {
        // The rows come along with the error, so the view can still show the part before the
        // offset.
        out.fields = std::move(decoded.error().fields);
        out.error = decoded.error().message;  // the verdict line and the banner say where
        out.error_at = decoded.error().offset;
        return out;
    }
    const bool v5 = decoded->version == mqtt_core::Version::V5;
    const mqtt_core::Packet& packet = decoded->packet;
    // Length of the packet alone: 6 bytes with 2 trailing give 4. The clamp keeps the unsigned
    // subtraction from wrapping.
    const std::size_t length = bytes.size() - std::min(bytes.size(), decoded->trailing);
    out.ok = true;
    out.title = fmt::format("MQTT {} \u00b7 {}", v5 ? "5" : "3.1.1", mqtt_core::packet_name(packet));
    out.summary = mqtt_core::packet_summary(packet, std::nullopt, decoded->version, 0);
    // Measured without the trailing bytes, which get their own note. A PUBACK 40 02 00 01 gives 2
    // here.
    out.notes.push_back({false, fmt::format("Remaining Length {} matches", remaining_length(bytes.first(length)))});
    if (decoded->trailing > 0) out.notes.push_back({true, fmt::format("{} bytes left over", decoded->trailing)});
    // MQTT reason codes from 0x80 up mean failure, such as the 0x80 of a refused subscription.
    // Lower codes add no note.
    if (const auto code = reason_code(packet); code && *code >= 0x80)
        out.notes.push_back({true, fmt::format("0x{:02X} {}", *code, mqtt_core::reason_code_name(*code, mqtt_core::packet_type(packet), v5))});
    if (const auto metrics = sparkplug_metrics(packet)) out.notes.push_back({false, fmt::format("payload: Sparkplug B, {} metrics", *metrics)});
    // A PUBACK of four bytes is the two-byte fixed header and the packet identifier; a reason code
    // would be the fifth byte.
    if (v5 && short_ack(packet) && length <= 4) out.hints.emplace_back(implied_success_hint);
    out.fields = std::move(decoded->fields);
    out.trailing = decoded->trailing;
    return out;
}

Breakdown payload_breakdown(std::span<const std::uint8_t> bytes) {
    Breakdown out;
    auto read = mqtt_core::sparkplug::pb::read_payload(bytes);
    // Moved out before the error check, so a payload that breaks off keeps its finished rows.
    out.fields = std::move(read.rows);
    if (read.error) {
        out.error = read.error->message;
        out.error_at = read.error->at;
        return out;
    }
    const auto& p = read.payload;
    out.ok = true;
    const std::size_t n = p.metrics.size();
    // The plural and the sequence number are optional parts: one metric with seq 7 reads
    // "Sparkplug B · 1 metric · seq 7".
    out.title = fmt::format("Sparkplug B \u00b7 {} metric{}{}", n, n == 1 ? "" : "s", p.seq ? fmt::format(" \u00b7 seq {}", *p.seq) : std::string());
    if (p.timestamp) out.summary = fmt::format("timestamp {}", *p.timestamp);
    // One metric without a name is enough for the hint; an empty list gives none.
    if (std::any_of(p.metrics.begin(), p.metrics.end(), [](const auto& m) { return !m.name; })) out.hints.emplace_back(alias_hint);
    return out;
}

}  // namespace

std::optional<std::string> detect(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return std::nullopt;
    // Packet type 0 is reserved in MQTT, so a first byte below 0x10 cannot start a packet.
    if (bytes[0] >= 0x10) {
        // Bytes left over rule the packet out here, though the breakdown itself accepts them with
        // a note. This keeps a chance match at the front of other data from being taken for MQTT.
        if (auto packet = mqtt_core::decode_packet_any_version(bytes); packet && packet->trailing == 0)
            return std::string(packet->version == mqtt_core::Version::V5 ? mqtt5_id : mqtt311_id);
    }
    // These are the protobuf tags of field 2 with a length and field 1 as a varint, the metrics
    // and the timestamp of a Sparkplug payload. 0x12 also looks like a CONNECT, so it gets here
    // only after the packet attempt failed. At least one metric is required, because very short
    // input can decode as an empty payload.
    if (bytes[0] == 0x12 || bytes[0] == 0x08) {
        if (auto payload = mqtt_core::sparkplug::pb::decode_payload(bytes); payload && !payload->metrics.empty())
            return std::string(sparkplug_id);
    }
    return std::nullopt;
}

Breakdown decode(std::span<const std::uint8_t> bytes, std::string_view decoder_id) {
    if (decoder_id == sparkplug_id) return payload_breakdown(bytes);
    // An id other than the Sparkplug and 3.1.1 ones is read as MQTT 5. For a CONNECT the choice
    // has no effect, since the packet names its version.
    return packet_breakdown(bytes, decoder_id == mqtt311_id ? mqtt_core::Version::V311 : mqtt_core::Version::V5);
}

}  // namespace mqtt_ui::decoder
