#include <mqtt_ui/decoder/breakdown.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/packet_summary.hpp>
#include <mqtt_core/reader.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <fmt/format.h>

namespace mqtt_ui::proto::decoder {
namespace {

std::string version_text(mqtt_core::Version v) { return v == mqtt_core::Version::V5 ? "MQTT 5.0" : "MQTT 3.1.1"; }

bool carries_sparkplug_content(const mqtt_core::sparkplug::Payload& p) {
    return p.timestamp || !p.metrics.empty() || p.seq;
}

Breakdown packet_breakdown(std::span<const std::uint8_t> bytes, mqtt_core::Version version) {
    Breakdown out;
    mqtt_core::DecodeOptions options;
    options.version = version;
    options.annotate = true;
    auto decoded = mqtt_core::decode_packet(bytes, options);
    if (!decoded) {
        out.fields = std::move(decoded.error().fields);
        out.error = decoded.error().fmt();
        out.error_at = decoded.error().offset;
        if (!bytes.empty() && bytes[0] >> 4 != 0) out.title = fmt::format("{} \u00b7 {}", mqtt_core::packet_type_name(bytes[0] >> 4), version_text(version));
        return out;
    }
    out.title = fmt::format("{} \u00b7 {}", mqtt_core::packet_name(decoded->packet), version_text(decoded->version));
    out.summary = mqtt_core::packet_summary(decoded->packet, std::nullopt, decoded->version, 0);
    out.fields = std::move(decoded->fields);
    out.trailing = decoded->trailing;
    if (decoded->version != version)
        out.note = fmt::format("A CONNECT names its own version: read as {}.", version_text(decoded->version));
    return out;
}

Breakdown payload_breakdown(std::span<const std::uint8_t> bytes) {
    Breakdown out;
    out.title = "Sparkplug B payload";
    auto read = mqtt_core::sparkplug::pb::read_payload(bytes);
    out.fields = std::move(read.rows);
    if (read.error) {
        out.error = fmt::format("{} (at byte {})", read.error->message, read.error->at);
        out.error_at = read.error->at;
        return out;
    }
    const auto& p = read.payload;
    std::string summary = mqtt_core::count_text(p.metrics.size(), "metric");
    if (p.seq) summary += fmt::format(" \u00b7 seq {}", *p.seq);
    if (p.timestamp) summary += fmt::format(" \u00b7 timestamp {}", *p.timestamp);
    out.summary = std::move(summary);
    return out;
}

}  // namespace

std::optional<std::string> detect(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    if (auto packet = mqtt_core::decode_packet_any_version(bytes); packet && packet->trailing == 0)
        return std::string(packet->version == mqtt_core::Version::V5 ? mqtt5_id : mqtt311_id);
    if (auto payload = mqtt_core::sparkplug::pb::decode_payload(bytes); payload && carries_sparkplug_content(*payload))
        return std::string(sparkplug_id);
    return std::nullopt;
}

Breakdown decode(std::span<const std::uint8_t> bytes, std::string_view decoder_id) {
    if (decoder_id == mqtt5_id) return packet_breakdown(bytes, mqtt_core::Version::V5);
    if (decoder_id == mqtt311_id) return packet_breakdown(bytes, mqtt_core::Version::V311);
    if (decoder_id == sparkplug_id) return payload_breakdown(bytes);
    Breakdown out;
    out.error = fmt::format("The MQTT plug-in has no decoder \"{}\".", decoder_id);
    return out;
}

}  // namespace mqtt_ui::proto::decoder
