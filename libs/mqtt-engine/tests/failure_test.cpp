// Every failure text with its kind, code and finality, how I/O errors become failures, and the text
// form of the session commands that the event log shows.
#include <mqtt_engine/failure.hpp>
#include <mqtt_engine/session_command.hpp>
#include <mqtt_engine/wall_clock.hpp>

#include <asio/error.hpp>
#include <asio/ssl/error.hpp>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {

using namespace mqtt_engine;
using mqtt_core::Version;
using K = FailureKind;

// One case of the table: the failure as its function builds it, followed by the values its fields
// must have.
struct Row {
    Failure failure;
    std::string text;
    FailureKind kind;
    std::uint8_t code;
    bool final;
};

TEST(FailureTable, TextsKindsCodesAndFinality) {
    // Without a reason string the text ends after the code's name; with one, the reason follows in
    // quotes after a middle dot, as in the rows with "busy" and "bye".
    const std::optional<std::string> no_reason;
    // The final flag separates failures worth retrying from those that would only repeat. A
    // refusal 0x88 (server unavailable) may pass and is not final, while 0x86 (bad user name or
    // password) is. The protocol version matters for CONNACK codes: 3 under 3.1.1 means the same
    // as 0x88 under 5. The code is 0 except where the broker sent one, and IPv6 hosts are
    // bracketed before the port. A handshake cut off by an end of file is not final, unlike the
    // other handshake errors here.
    const Row rows[] = {
        {failures::connect_error("broker", 1883, "Connection refused"), "broker:1883: Connection refused", K::Lost, 0, false},
        {failures::connect_error("::1", 1883, "Connection refused"), "[::1]:1883: Connection refused", K::Lost, 0, false},
        {failures::connection_lost("Broken pipe"), "connection lost: Broken pipe", K::Lost, 0, false},
        {failures::broker_closed(), "the broker closed the connection", K::Lost, 0, false},
        {failures::tls_handshake("certificate verify failed"), "TLS handshake: certificate verify failed", K::TlsError, 0, true},
        {failures::tls_handshake("Certificate expired"), "TLS handshake: Certificate expired", K::TlsError, 0, true},
        {failures::tls_handshake("tls handshake eof"), "TLS handshake: tls handshake eof", K::TlsError, 0, false},
        {failures::tls("sslv3 alert bad record mac"), "TLS: sslv3 alert bad record mac", K::TlsError, 0, true},
        {failures::connack_refused(0x86, Version::V5, no_reason), "CONNACK 0x86 Bad User Name or Password",
         K::ConnackRefused, 0x86, true},
        {failures::connack_refused(0x88, Version::V5, std::string("busy")), "CONNACK 0x88 Server unavailable · \"busy\"",
         K::ConnackRefused, 0x88, false},
        {failures::connack_refused(0x84, Version::V5, no_reason), "CONNACK 0x84 Unsupported Protocol Version",
         K::ConnackRefused, 0x84, true},
        {failures::connack_refused(0x8C, Version::V5, no_reason), "CONNACK 0x8C Bad authentication method",
         K::ConnackRefused, 0x8C, true},
        {failures::connack_refused(3, Version::V311, no_reason),
         "CONNACK 0x03 Server unavailable", K::ConnackRefused, 3, false},
        {failures::connack_refused(5, Version::V311, no_reason), "CONNACK 0x05 not authorized",
         K::ConnackRefused, 5, true},
        {failures::connack_refused(6, Version::V311, no_reason), "CONNACK 0x06 reserved", K::ConnackRefused, 6, false},
        {failures::broker_disconnect(0x8E, no_reason), "the broker sent DISCONNECT 0x8E Session taken over",
         K::BrokerDisconnect, 0x8E, true},
        {failures::broker_disconnect(0x8B, std::string("bye")), "the broker sent DISCONNECT 0x8B Server shutting down · \"bye\"",
         K::BrokerDisconnect, 0x8B, false},
        {failures::broker_disconnect(0x9D, no_reason), "the broker sent DISCONNECT 0x9D Server moved", K::BrokerDisconnect,
         0x9D, true},
        {failures::connect_timeout("10.0.0.9", 8883, 10000), "10.0.0.9:8883: no connection in 10000 ms", K::Timeout, 0, false},
        {failures::connect_timeout("fe80::9", 8883, 10000), "[fe80::9]:8883: no connection in 10000 ms", K::Timeout, 0, false},
        {failures::no_connack(10000), "no CONNACK in 10000 ms", K::Timeout, 0, false},
        {failures::keep_alive_timeout(60), "Keep Alive timeout: no PINGRESP in 60 s", K::Timeout, 0, false},
        {failures::connack_undecodable("bad"), "the CONNACK does not decode: bad", K::ProtocolError, 0, false},
        {failures::before_connack(3), "PUBLISH before CONNACK", K::ProtocolError, 0, false},
        {failures::packet_too_large(300, 256), "the packet is 300 bytes, above the Maximum Packet Size of 256",
         K::ProtocolError, 0, false},
        {failures::malformed_length(), "Remaining Length has more than 4 bytes (Malformed Packet)", K::ProtocolError, 0, false},
        {failures::cannot_encode(8, "too long"), "cannot encode SUBSCRIBE: too long", K::ProtocolError, 0, false},
        {failures::violation("the broker sent a bad packet: x"), "the broker sent a bad packet: x", K::ProtocolError, 0, false},
        {failures::invalid_server_name("bad name"), "\"bad name\" is not a valid TLS server name", K::Config, 0, true},
        {failures::connect_unencodable(), "the CONNECT cannot be encoded (a string over 65,535 bytes)", K::Config, 0, true},
        {failures::tls_config("client key: unreadable"), "client key: unreadable", K::Config, 0, true},
        {failures::tls_config("no CA", false), "no CA", K::Config, 0, false},
    };
    // Taken after the table was built, so the failures can carry a slightly earlier time than this
    // one.
    const std::int64_t before = now_unix_ms();
    for (const auto& row : rows) {
        // Adds the row's text to the message of a failing check, as the line number is the same
        // for every row.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.failure.text, row.text);
        EXPECT_EQ(row.failure.kind, row.kind);
        EXPECT_EQ(row.failure.code, row.code);
        EXPECT_EQ(row.failure.final, row.final);
        EXPECT_GT(row.failure.at_ms, 0);
        EXPECT_LE(row.failure.at_ms, now_unix_ms());
        // Allows a minute between building the rows and taking the time above, and still catches a
        // time that is far off, for example one in seconds instead of milliseconds.
        EXPECT_GE(row.failure.at_ms + 60'000, before);
    }
    EXPECT_EQ(static_cast<int>(FailureKind::Config), 6) << "the kinds keep their numbers";
}

// The decision rests on the category of the error code: one from OpenSSL means that the TLS
// settings or certificates do not fit and trying again will not help, while a stream that merely
// broke off is treated like any lost connection.
TEST(FailureTable, IoErrorsFromTheTlsLibraryAreFinalButALostTlsStreamReconnects) {
    // Packs library and reason number the way OpenSSL does, so the error can be tested without a
    // real handshake. The middle argument, the function number, is left at 0.
    const asio::error_code verify(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_CERTIFICATE_VERIFY_FAILED), asio::error::get_ssl_category());
    const Failure tls = Failure::from_io_error(verify);
    EXPECT_EQ(tls.kind, FailureKind::TlsError);
    EXPECT_TRUE(tls.final);
    // Only the start is compared, because the rest is OpenSSL's own wording and may differ between
    // its releases.
    EXPECT_TRUE(tls.text.starts_with("TLS: ")) << tls.text;

    // A truncated stream comes from the TLS layer as well, when the peer goes away without a
    // proper TLS close, but it must end up with the two plain socket errors as Lost and not as
    // TlsError.
    for (const asio::error_code lost : {asio::error_code(asio::ssl::error::stream_truncated),
                                        asio::error_code(asio::error::connection_reset),
                                        asio::error_code(asio::error::eof)}) {
        const Failure f = Failure::from_io_error(lost);
        EXPECT_EQ(f.kind, FailureKind::Lost) << lost.message();
        EXPECT_FALSE(f.final) << lost.message();
        // The expected text is built from the error's own message, so the check does not depend on
        // the wording of the platform.
        EXPECT_EQ(f.text, "connection lost: " + lost.message());
    }
}

TEST(WallClock, BeforeNineteenSeventyIsZero) {
    // Five seconds before the epoch would be -5000 ms; the result is held at 0 instead of going
    // negative.
    EXPECT_EQ(unix_ms(std::chrono::system_clock::time_point(std::chrono::seconds(-5))), 0);
    // The last digits, 123, show that milliseconds are kept and not rounded to whole seconds.
    EXPECT_EQ(unix_ms(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'123))),
              1'700'000'000'123);
    // The monotonic clock has no calendar meaning, so the epoch is just any point from which
    // differences are taken.
    const auto epoch = MonoClock::now();
    // The result is unsigned, so a time before the epoch must be held at 0; a difference of
    // -1,000,000 µs would otherwise wrap round to a huge number.
    EXPECT_EQ(mono_us_since(epoch, epoch - std::chrono::seconds(1)), 0u);
    EXPECT_EQ(mono_us_since(epoch, epoch + std::chrono::milliseconds(3)), 3000u);
}

TEST(SessionCommandText, EveryVariantInTheLogForm) {
    using mqtt_core::QoS;
    // The quotes and the line break in the filter have to come out escaped, so that one command
    // stays on one line of the log.
    SubRequest sub{std::nullopt, "a/\"b\"\n", {QoS::AtLeastOnce, true, false, 2}};
    // The three Publish rows differ in the request: 12 gives Some(12), a missing one gives None,
    // and 0 gives Some(0), so zero is a request number like the others and does not stand for
    // none. Payload bytes are written as decimal numbers, 255 and not 0xFF, and an empty payload
    // or filter still shows its brackets or quotes.
    const std::pair<SessionCommand, std::string> rows[] = {
        {{SessionCommand::Subscribe{sub}},
         "Subscribe(SubRequest { id: None, filter: \"a/\\\"b\\\"\\n\", opts: SubOptions { qos: AtLeastOnce, no_local: true, "
         "retain_as_published: false, retain_handling: 2 } })"},
        {{SessionCommand::Unsubscribe{""}}, "Unsubscribe(\"\")"},
        {{SessionCommand::Publish{12, Outgoing{"t", {1, 255}, QoS::ExactlyOnce, true, {}}}},
         "Publish(Some(12), Outgoing { topic: \"t\", payload: [1, 255], qos: ExactlyOnce, retain: true, props: Properties([]) })"},
        {{SessionCommand::Publish{std::nullopt, Outgoing{"t", {}, QoS::AtMostOnce, false, {}}}},
         "Publish(None, Outgoing { topic: \"t\", payload: [], qos: AtMostOnce, retain: false, props: Properties([]) })"},
        {{SessionCommand::Publish{0, Outgoing{"t", {}, QoS::AtMostOnce, false, {}}}},
         "Publish(Some(0), Outgoing { topic: \"t\", payload: [], qos: AtMostOnce, retain: false, props: Properties([]) })"},
        {{SessionCommand::Rebirth{7, "g", "e1"}}, "Rebirth { request: Some(7), group: \"g\", node: \"e1\" }"},
        {{SessionCommand::HoldAcks{true}}, "HoldAcks(true)"},
        {{SessionCommand::Disconnect{false}}, "Disconnect { with_will: false }"},
    };
    for (const auto& [command, text] : rows) EXPECT_EQ(command_text(command), text);
}

}  // namespace
