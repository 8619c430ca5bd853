// How one broker connection ends. Every problem of connecting, negotiating or running a session
// becomes a `Failure` that carries the sentence shown to the user, the time, its kind, the broker's
// reason code where there is one, and whether trying again can help; the session task decides from
// that flag alone whether to reconnect. Every failure text is made here, with its kind and its
// finality, so that each text has one place.
#pragma once

#include <mqtt_core/packet.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace mqtt_engine {

enum class FailureKind : std::uint8_t {
    Lost = 0,
    TlsError = 1,
    ConnackRefused = 2,
    BrokerDisconnect = 3,
    Timeout = 4,
    ProtocolError = 5,
    Config = 6,
};

struct Failure {
    std::string text;
    std::int64_t at_ms = 0;  // wall clock when the failure was made
    FailureKind kind = FailureKind::Lost;
    std::uint8_t code = 0;  // the reason code of a refused CONNACK or the broker's DISCONNECT; 0 otherwise
    bool final = false;     // trying again cannot help

    // `at_ms` is read from the wall clock now.
    static Failure make(FailureKind kind, std::string text, bool final);
    static Failure with_code(FailureKind kind, std::uint8_t code, std::string text, bool final);
    // A read or write error of the connection. Errors of the TLS library ("TLS: {}") are final, except
    // a stream that was cut without close_notify: that is a lost link like a reset, and reconnects.
    static Failure from_io_error(const std::error_code& error);

    friend bool operator==(const Failure&, const Failure&) = default;
};

// What one run of the session loop returns.
struct SessionEnd {
    struct Disconnected {  // the Disconnect command was carried out
        friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };
    struct Closed {  // the engine dropped the session's command sender
        friend bool operator==(const Closed&, const Closed&) = default;
    };
    std::variant<Disconnected, Closed, Failure> value;
    friend bool operator==(const SessionEnd&, const SessionEnd&) = default;
};

// The failure texts by the step that meets them.
namespace failures {

// Opening the transport.
// An address written as "user:pass@host": the credentials belong to the identity settings.
Failure credentials_in_address();
// "the last will's topic \"{}\" is not a valid topic name: {}" with the rule it breaks.
Failure invalid_will_topic(std::string_view topic, std::string_view rule);
Failure connect_error(std::string_view host, std::uint16_t port, std::string_view error);  // "{}:{}: {}"
Failure connect_timeout(std::string_view host, std::uint16_t port, std::uint64_t timeout_ms);
Failure invalid_server_name(std::string_view name);
// Final when the TLS library's text names a certificate.
Failure tls_handshake(std::string_view error);
// A TLS set-up problem (files, keys); final unless `final` says otherwise.
Failure tls_config(std::string text, bool final = true);

// CONNECT and CONNACK.
Failure connect_unencodable();
Failure no_connack(std::uint64_t timeout_ms);
Failure broker_closed();
Failure packet_too_large(std::uint64_t size, std::uint64_t limit);
Failure malformed_length();
Failure connack_undecodable(std::string_view decoder_error);
Failure before_connack(std::uint8_t packet_type);
// "CONNACK 0x86 Bad User Name or Password · \"reason\"", final by the code and the version.
Failure connack_refused(std::uint8_t code, mqtt_core::Version version, const std::optional<std::string>& reason_string);
// An MQTT 5 CONNECT refused by a CONNACK in MQTT 3.1.1 form: the refusal, then that the broker
// speaks MQTT 3.1.1 and where to choose it; final by the 3.1.1 code.
Failure connack_refused_by_v311_broker(std::uint8_t code);

// While the session runs.
Failure keep_alive_timeout(std::uint16_t keep_alive_s);
Failure cannot_encode(std::uint8_t packet_type, std::string_view encoder_error);
Failure connection_lost(std::string_view error);
Failure tls(std::string_view error);
// The broker's DISCONNECT (MQTT 5 only carries a code), final for the codes that say "do not come back".
Failure broker_disconnect(std::uint8_t code, const std::optional<std::string>& reason_string);
// A protocol violation by the broker.
Failure violation(std::string text);
// The violations the session closes a connection for, each with its own text.
Failure oversized_packet(std::uint64_t size, std::uint64_t maximum);
Failure bad_packet(std::string_view decoder_error);
Failure alias_above_maximum(std::uint16_t alias, std::uint16_t maximum);
Failure alias_not_set(std::uint16_t alias);
Failure receive_maximum_exceeded(std::uint16_t maximum);
Failure auth_from_broker();

}  // namespace failures

}  // namespace mqtt_engine
