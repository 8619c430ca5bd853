// X.509 application instance certificates and RSA private keys on OpenSSL 3: reading (DER, PEM,
// PKCS#8), the facts the channel and the trust checks need, the SHA-1 thumbprint, and the
// self-signed certificate operation with its DER, PEM and PKCS#8 encoders.
#pragma once

#include <ua/sec/crypto.hpp>
#include <ua/wire/error.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct x509_st;

namespace ua::pki {

using sec::Bytes;
using sec::ByteSpan;

class PrivateKey {
public:
    // PKCS#8 (or traditional RSA) in DER, or PEM text.
    static Outcome<PrivateKey> from_der(ByteSpan der);
    static Outcome<PrivateKey> from_pem(std::string_view pem);
    static Outcome<PrivateKey> read_file(const std::filesystem::path& path);

    // The PKCS#8 PrivateKeyInfo, unencrypted.
    Outcome<Bytes> pkcs8_der() const;
    // PEM with the label "PRIVATE KEY" and LF line endings (RFC 7468).
    Outcome<std::string> pkcs8_pem() const;
    std::uint32_t bits() const { return sec::rsa_bits(key_); }
    const sec::KeyHandle& handle() const { return key_; }

private:
    explicit PrivateKey(sec::KeyHandle key) : key_(std::move(key)) {}
    friend struct Maker;
    sec::KeyHandle key_;
};

class Certificate {
public:
    static Outcome<Certificate> from_der(ByteSpan der);
    // The first "CERTIFICATE" block of the text.
    static Outcome<Certificate> from_pem(std::string_view pem);
    // By extension: ".der" DER, ".pem" PEM; any other is refused.
    static Outcome<Certificate> read_file(const std::filesystem::path& path);

    const Bytes& der() const { return der_; }
    Outcome<std::string> pem() const;  // label "CERTIFICATE", LF line endings
    // The SHA-1 of the DER bytes (OPC 10000-6 §6.7.2.3).
    Bytes thumbprint() const { return sec::sha1(der_); }
    std::string thumbprint_hex() const;  // upper-case hexadecimal
    std::string serial_hex() const;      // upper-case hexadecimal, no leading zeros

    sec::KeyHandle public_key() const;
    std::uint32_t key_bits() const;
    std::string common_name() const;
    // Subject alternative names.
    std::vector<std::string> uris() const;
    std::vector<std::string> dns_names() const;
    std::vector<std::string> ip_addresses() const;  // standard text forms
    // The names as RFC 4514 text: the last relative distinguished name first, joined by ","
    // without blanks, UTF-8 kept as it is ("CN=Halvex,O=Halvex").
    std::string subject_text() const;
    std::string issuer_text() const;
    // The value of the subject's first common name as that text writes it (escapes included).
    std::optional<std::string> common_name_text() const;
    Bytes subject_der() const;
    Bytes issuer_der() const;
    // The to-be-signed part, encoded again as DER.
    Outcome<Bytes> tbs_der() const;
    // The bits of the signature value, and its algorithm as a dotted OID.
    Bytes signature() const;
    std::string signature_algorithm_oid() const;
    // From the certificate's one extension of the kind; none when it is missing, occurs more than
    // once or does not decode (the alternative names above follow the same rule).
    std::optional<std::uint16_t> key_usage() const;  // bit n is RFC 5280's bit n (see application_key_usage)
    std::optional<std::vector<std::string>> extended_key_usage() const;  // dotted OIDs
    std::int64_t not_before() const;  // Unix seconds
    std::int64_t not_after() const;
    // Issuer equals subject.
    bool claims_self_signed() const;
    // Issuer equals subject and the signature verifies with the certificate's own key.
    bool self_signed() const;
    // The signature verifies with `issuer`'s key.
    bool signed_by(const Certificate& issuer) const;
    // The issuer name is `issuer`'s subject name.
    bool issuer_named(const Certificate& issuer) const;

    friend bool operator==(const Certificate& a, const Certificate& b) { return a.der_ == b.der_; }

private:
    Certificate(std::shared_ptr<x509_st> cert, Bytes der) : cert_(std::move(cert)), der_(std::move(der)) {}
    friend struct Maker;
    std::shared_ptr<x509_st> cert_;
    Bytes der_;
};

struct AltName {
    enum class Kind : std::uint8_t { Uri, Dns, Ip };
    Kind kind = Kind::Uri;
    std::string value;  // an IP entry in the text form of an IPv4 or IPv6 address
};

// Key usage bits as RFC 5280 §4.2.1.3 numbers them: bit 0 digitalSignature, 1 nonRepudiation,
// 2 keyEncipherment, 3 dataEncipherment, 4 keyAgreement, 5 keyCertSign, 6 cRLSign.
inline constexpr std::uint16_t application_key_usage = 0x2F;
inline constexpr std::string_view client_auth_oid = "1.3.6.1.5.5.7.3.2";
inline constexpr std::string_view server_auth_oid = "1.3.6.1.5.5.7.3.1";

struct SelfSignedRequest {
    std::uint32_t key_bits = 2048;  // RSA, public exponent 65537
    std::uint32_t validity_days = 365;
    // The validity starts now unless given (Unix seconds).
    std::optional<std::int64_t> not_before;
    // Absent: a random positive 128-bit number, so that issuer and serial stay unique across
    // renewals and installations.
    std::optional<std::uint64_t> serial;
    std::string common_name;
    std::string organization;
    std::string organizational_unit;
    std::string country;
    std::string state;
    std::vector<AltName> alt_names;
    std::uint16_t key_usage = application_key_usage;
    std::vector<std::string> extended_key_usage{std::string(client_auth_oid), std::string(server_auth_oid)};
};

// A certificate with its private key: an application instance identity.
struct Identity {
    Certificate certificate;
    PrivateKey key;
};
using SelfSigned = Identity;

// The certificate (read by its extension) and the private key (PEM or DER) of an identity;
// fails when the key is not the certificate's.
Outcome<Identity> read_identity(const std::filesystem::path& certificate, const std::filesystem::path& key);

// A new RSA key and a certificate signed with it (sha256WithRSAEncryption), with the extensions
// subject key identifier, authority key identifier, basic constraints (not a CA), key usage,
// extended key usage and subject alternative names, in that order. Empty subject fields are left out.
Outcome<SelfSigned> create_self_signed(const SelfSignedRequest& request);

// The first certificate of `chain`: DER certificates one after another, the leaf first, as a
// sender or endpoint certificate may carry them. Bytes that do not start with a whole DER element
// come back unchanged.
ByteSpan leaf_of(ByteSpan chain);
// Whether two certificates or chains start with the same certificate.
bool same_leaf(ByteSpan a, ByteSpan b);

// PEM armour (RFC 7468) with LF line endings and lines of 64 characters.
std::string pem_armour(std::string_view label, ByteSpan der);

}  // namespace ua::pki
