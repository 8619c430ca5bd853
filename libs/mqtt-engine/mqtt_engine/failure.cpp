#include <mqtt_engine/failure.hpp>

#include <mqtt_engine/wall_clock.hpp>

#include <mqtt_core/packet_summary.hpp>
#include <mqtt_core/reason_codes.hpp>

#include <hvx_core/host_port.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace mqtt_engine {
namespace {

constexpr std::uint8_t connack_type = 2;
constexpr std::uint8_t disconnect_type = 14;

// The category name Asio gives the TLS library's errors.
constexpr std::string_view tls_library_category = "asio.ssl";

bool connack_code_is_final(std::uint8_t code, mqtt_core::Version version) {
    if (version == mqtt_core::Version::V5) {
        constexpr std::array<std::uint8_t, 6> final_codes{0x84, 0x85, 0x86, 0x87, 0x8A, 0x8C};
        return std::ranges::find(final_codes, code) != final_codes.end();
    }
    return code == 1 || code == 2 || code == 4 || code == 5;
}

bool disconnect_code_is_final(std::uint8_t code) {
    constexpr std::array<std::uint8_t, 5> final_codes{0x87, 0x8A, 0x8E, 0x9C, 0x9D};
    return std::ranges::find(final_codes, code) != final_codes.end();
}

std::string suffix(const std::optional<std::string>& reason_string) {
    return mqtt_core::reason_suffix(reason_string).value_or(std::string());
}

}  // namespace

Failure Failure::make(FailureKind kind, std::string text, bool final) {
    return Failure{std::move(text), now_unix_ms(), kind, 0, final};
}

Failure Failure::with_code(FailureKind kind, std::uint8_t code, std::string text, bool final) {
    return Failure{std::move(text), now_unix_ms(), kind, code, final};
}

Failure Failure::from_io_error(const std::error_code& error) {
    if (error.category().name() == tls_library_category) return failures::tls(error.message());
    // Everything else is a lost link, the TLS stream's own errors among them: a stream truncated by
    // the peer or the network (no close_notify) reconnects as a reset does.
    return failures::connection_lost(error.message());
}

namespace failures {

Failure connect_error(std::string_view host, std::uint16_t port, std::string_view error) {
    return Failure::make(FailureKind::Lost, fmt::format("{}: {}", hvx_core::host_port(host, port), error), false);
}

Failure credentials_in_address() {
    return Failure::make(FailureKind::Config,
                         "the broker address holds a user name or password: enter them under Identity "
                         "(user name and password) and keep the address to host and port",
                         true);
}

Failure connect_timeout(std::string_view host, std::uint16_t port, std::uint64_t timeout_ms) {
    return Failure::make(FailureKind::Timeout,
                         fmt::format("{}: no connection in {} ms", hvx_core::host_port(host, port), timeout_ms), false);
}

Failure invalid_server_name(std::string_view name) {
    return Failure::make(FailureKind::Config, fmt::format("\"{}\" is not a valid TLS server name", name), true);
}

Failure tls_handshake(std::string_view error) {
    const bool names_certificate = error.find("certificate") != std::string_view::npos ||
                                   error.find("Certificate") != std::string_view::npos;
    return Failure::make(FailureKind::TlsError, fmt::format("TLS handshake: {}", error), names_certificate);
}

Failure tls_config(std::string text, bool final) { return Failure::make(FailureKind::Config, std::move(text), final); }

Failure invalid_will_topic(std::string_view topic, std::string_view rule) {
    return Failure::make(FailureKind::Config,
                         fmt::format("the last will's topic \"{}\" is not a valid topic name: {}; correct it under Last will",
                                     topic, rule),
                         true);
}

Failure connect_unencodable() {
    return Failure::make(FailureKind::Config, "the CONNECT cannot be encoded (a string over 65,535 bytes)", true);
}

Failure no_connack(std::uint64_t timeout_ms) {
    return Failure::make(FailureKind::Timeout, fmt::format("no CONNACK in {} ms", timeout_ms), false);
}

Failure broker_closed() { return Failure::make(FailureKind::Lost, "the broker closed the connection", false); }

Failure packet_too_large(std::uint64_t size, std::uint64_t limit) {
    return Failure::make(FailureKind::ProtocolError,
                         fmt::format("the packet is {} bytes, above the Maximum Packet Size of {}", size, limit), false);
}

Failure malformed_length() {
    return Failure::make(FailureKind::ProtocolError, "Remaining Length has more than 4 bytes (Malformed Packet)", false);
}

Failure connack_undecodable(std::string_view decoder_error) {
    return Failure::make(FailureKind::ProtocolError, fmt::format("the CONNACK does not decode: {}", decoder_error), false);
}

Failure before_connack(std::uint8_t packet_type) {
    return Failure::make(FailureKind::ProtocolError,
                         fmt::format("{} before CONNACK", mqtt_core::packet_type_name(packet_type)), false);
}

Failure connack_refused(std::uint8_t code, mqtt_core::Version version, const std::optional<std::string>& reason_string) {
    const bool v5 = version == mqtt_core::Version::V5;
    return Failure::with_code(
        FailureKind::ConnackRefused, code,
        fmt::format("CONNACK {}{}", mqtt_core::reason_code_label(code, connack_type, v5), suffix(reason_string)),
        connack_code_is_final(code, version));
}

Failure connack_refused_by_v311_broker(std::uint8_t code) {
    Failure refused = connack_refused(code, mqtt_core::Version::V311, std::nullopt);
    refused.text += ": the broker speaks MQTT 3.1.1; choose MQTT 3.1.1 under Protocol";
    return refused;
}

Failure keep_alive_timeout(std::uint16_t keep_alive_s) {
    return Failure::make(FailureKind::Timeout, fmt::format("Keep Alive timeout: no PINGRESP in {} s", keep_alive_s),
                         false);
}

Failure cannot_encode(std::uint8_t packet_type, std::string_view encoder_error) {
    return Failure::make(FailureKind::ProtocolError,
                         fmt::format("cannot encode {}: {}", mqtt_core::packet_type_name(packet_type), encoder_error),
                         false);
}

Failure connection_lost(std::string_view error) {
    return Failure::make(FailureKind::Lost, fmt::format("connection lost: {}", error), false);
}

Failure tls(std::string_view error) { return Failure::make(FailureKind::TlsError, fmt::format("TLS: {}", error), true); }

Failure broker_disconnect(std::uint8_t code, const std::optional<std::string>& reason_string) {
    return Failure::with_code(FailureKind::BrokerDisconnect, code,
                              fmt::format("the broker sent DISCONNECT {}{}",
                                          mqtt_core::reason_code_label(code, disconnect_type, true),
                                          suffix(reason_string)),
                              disconnect_code_is_final(code));
}

Failure violation(std::string text) { return Failure::make(FailureKind::ProtocolError, std::move(text), false); }

Failure oversized_packet(std::uint64_t size, std::uint64_t maximum) {
    return violation(
        fmt::format("the broker sent a packet of {} bytes, above this client's Maximum Packet Size of {}", size, maximum));
}

Failure bad_packet(std::string_view decoder_error) {
    return violation(fmt::format("the broker sent a bad packet: {}", decoder_error));
}

Failure alias_above_maximum(std::uint16_t alias, std::uint16_t maximum) {
    return violation(fmt::format("Topic Alias {} is above this client's Topic Alias Maximum of {}", alias, maximum));
}

Failure alias_not_set(std::uint16_t alias) {
    return violation(fmt::format("the broker used Topic Alias {} before setting it", alias));
}

Failure receive_maximum_exceeded(std::uint16_t maximum) {
    return violation(
        fmt::format("the broker sent more than this client's Receive Maximum of {} unacknowledged messages", maximum));
}

Failure auth_from_broker() {
    return violation("the broker started enhanced authentication (AUTH), which this client does not support");
}

}  // namespace failures

}  // namespace mqtt_engine
