// The TLS client side of a broker connection: what a connection's TLS choices are, how they become a
// finished OpenSSL client context for one connection attempt, and the certificate summaries the
// certificate panes and the connection's TLS details show. Files are read anew for every attempt, so a
// corrected CA or key file takes effect at the next one.
#pragma once

#include <mqtt_engine/failure.hpp>

#include <mqtt_core/property.hpp>

#include <hvx_core/secret.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace asio::ssl {
class context;
}

namespace mqtt_engine {

// Where PEM text comes from: a file read whole when the configuration is built, or text in memory.
struct PemSource {
    std::variant<std::filesystem::path, std::string> value;
    friend bool operator==(const PemSource&, const PemSource&) = default;
};

enum class TlsVersion : std::uint8_t { Tls12, Tls13 };

struct TlsSettings {
    std::optional<PemSource> ca;    // trusted instead of the system's trust anchors
    std::optional<PemSource> cert;  // the client certificate chain (mutual TLS)
    std::optional<PemSource> key;   // the client's private key, possibly encrypted
    // The passphrase of an encrypted client key, handed in from the secret store by whoever builds
    // the settings; the engine never reads the store itself.
    std::optional<hvx_core::Secret> key_passphrase;
    std::vector<std::string> alpn{"mqtt"};
    TlsVersion min_version = TlsVersion::Tls12;  // the profile's lowest acceptable version
    bool verify = true;                          // false accepts any server certificate
};

// One certificate as the panes show it.
struct CertSummary {
    std::string subject;  // "C=DE, O=Acme, CN=broker"
    std::string issuer;
    std::string sha256;   // "AB:CD:..." over the DER bytes
    mqtt_core::Bytes der;
    std::int64_t not_before_ms = 0;
    std::int64_t not_after_ms = 0;
    friend bool operator==(const CertSummary&, const CertSummary&) = default;
};

// A finished client configuration, shared by the TLS stream of one attempt.
struct TlsClientConfig {
    std::shared_ptr<asio::ssl::context> context;
    bool verify = true;
};

std::expected<TlsClientConfig, Failure> tls_client_config(const TlsSettings& settings);

// The bytes of a source; "cannot read {path}: {error}".
std::expected<std::string, Failure> read_pem_source(const PemSource& source);

// The DER certificates of a source in file order; `what` names it in the failure texts ("CA",
// "client certificate").
std::expected<std::vector<mqtt_core::Bytes>, Failure> read_certificates(const PemSource& source, std::string_view what);

// Every certificate section of PEM text, summarized; sections that do not parse are skipped.
std::vector<CertSummary> read_pem_certificates(std::span<const std::uint8_t> pem);

CertSummary summarize_certificate(std::span<const std::uint8_t> der);

// A server name TLS can carry as SNI: a DNS name (an address literal, hvx_core::is_ip_literal, is not).
bool is_dns_name(std::string_view name);

}  // namespace mqtt_engine
