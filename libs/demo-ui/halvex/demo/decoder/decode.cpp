/*
 * Sends bytes to the decoder named by an id and, separately, guesses an id from the shape of the
 * bytes. detect picks one test by protocol kind, and each id a test returns is one that decode
 * accepts, so a guess can be passed on with the same bytes. The tests check sizes before they read
 * at fixed offsets.
 */
#include <halvex/demo/decoder/decode.hpp>

#include <halvex/demo/decoder/modbus.hpp>
#include <halvex/demo/decoder/mqtt.hpp>
#include <halvex/demo/decoder/sparkplug.hpp>
#include <halvex/demo/decoder/ua_chunk.hpp>

#include <hvx_core/byte_order.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace halvex::demo::decode {
namespace {

constexpr std::uint8_t highest_unit = 247;

std::optional<std::string> detect_modbus(Bytes bytes) {
    // The shortest RTU frame is a unit, a function code and two CRC bytes.
    if (bytes.size() < 4) return std::nullopt;
    // The length field counts what follows the first six bytes, so an ADU of 23 bytes has to say
    // 17. Testing the size first keeps both reads in range and size - 6 from wrapping.
    if (bytes.size() >= 8 && hvx_core::be16(bytes, 2) == 0 && bytes.size() - 6 == hvx_core::be16(bytes, 4))
        return "mb-tcp";
    // An RTU frame has no signature, so a matching CRC is the evidence and the unit limit narrows
    // it further. Unit 0, the Modbus broadcast address, passes too.
    if (crc_matches(bytes) && bytes[0] <= highest_unit) return "mb-rtu";
    return std::nullopt;
}

std::optional<std::string> detect_ua(Bytes bytes) {
    constexpr std::array<std::string_view, 7> types{"HEL", "ACK", "ERR", "RHE", "MSG", "OPN", "CLO"};
    constexpr std::string_view chunk_types = "ACF";
    if (bytes.size() < 8) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(bytes.data()), 3);
    if (std::ranges::find(types, type) == types.end()) return std::nullopt;
    if (chunk_types.find(char(bytes[3])) == std::string_view::npos) return std::nullopt;
    // A declared size above the actual one is accepted, so a chunk cut short is still recognised:
    // with 70 bytes present, 100 passes and 60 does not. The dereference relies on the size test
    // above, which ensures bytes 4 to 7 exist.
    if (*read_u32_le(bytes, 4) < bytes.size()) return std::nullopt;
    return "ua";
}

std::optional<std::string> detect_mqtt(Bytes bytes) {
    constexpr std::uint8_t connect = 1;
    constexpr std::uint8_t level_311 = 4;
    const auto header = mqtt_fixed_header(bytes);
    if (!header) return std::nullopt;
    if (header->type == connect && bytes.size() >= 9 && bytes[8] == level_311) return "mqtt311";
    // Only a CONNECT states its protocol level; other packets do not tell the version and are
    // taken as MQTT 5.
    return "mqtt5";
}

}  // namespace

Rows decode(std::string_view decoder_id, Bytes bytes) {
    if (decoder_id == "mb-rtu") return rtu_rows(bytes);
    if (decoder_id == "mb-tcp") return tcp_rows(bytes);
    if (decoder_id == "ua") return ua_rows(bytes);
    if (decoder_id == "mqtt5") return mqtt_rows(bytes, MqttVersion::V5);
    if (decoder_id == "mqtt311") return mqtt_rows(bytes, MqttVersion::V311);
    if (decoder_id == "spb") return sparkplug_rows(bytes);
    return verdict_only(::fmt::format("unknown mode {}", decoder_id));
}

std::optional<std::string> detect(ProtocolKind kind, Bytes bytes) {
    switch (kind) {
        case ProtocolKind::Modbus: return detect_modbus(bytes);
        case ProtocolKind::OpcUa: return detect_ua(bytes);
        case ProtocolKind::Mqtt: return detect_mqtt(bytes);
    }
    return std::nullopt;
}

}  // namespace halvex::demo::decode
