// Certificate summaries of certificates made by the stack and by the openssl command line: names,
// alternative names of every kind, key usages, signature kinds, validity and the self-signed rule.
#include <opc_engine/pki/cert_summary.hpp>

#include "cert_fixtures.hpp"

#include <ua/pki/certificate.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>

namespace {

using namespace opc_engine::pki;
using opc_engine_test::OpensslFixtures;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// Whole seconds since 1970-01-01 UTC, the same unit as not_before.seconds and not_after.seconds,
// so the values compare directly.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A failed parse is a non-fatal failure here: the caller goes on with an empty ParsedCert, so its
// own expectations fail instead of reading a value that is not there. The streamed error() is
// evaluated only when the expectation fails, so a good result is never asked for its error.
ParsedCert summary_of(const std::vector<std::uint8_t>& der) {
    auto parsed = summarize_certificate(der);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed ? std::move(*parsed) : ParsedCert{};
}

TEST(CertSummary, TheOwnCertificateAsTheStackMakesIt) {
    ua::pki::SelfSignedRequest request;
    request.common_name = "Halvex";
    request.organization = "Halvex";
    // Three kinds in one request: each must land in its own list of the summary, and the two
    // addresses must keep the order given here.
    request.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:bench:halvex"},
                         {ua::pki::AltName::Kind::Dns, "bench"},
                         {ua::pki::AltName::Kind::Ip, "10.0.0.5"},
                         {ua::pki::AltName::Kind::Ip, "::1"}};
    auto made = ua::pki::create_self_signed(request);
    ASSERT_TRUE(made) << made.error().text;
    const auto& der = made->certificate.der();
    const ParsedCert p = summary_of(der);
    const CertSummary& s = p.summary;

    EXPECT_EQ(s.der, der);
    EXPECT_EQ(p.common_name, "Halvex");
    EXPECT_EQ(s.subject, "O=Halvex,CN=Halvex") << "the last name part first";
    // Issuer and subject are compared twice, here as printed text and below as DER bytes; the
    // self-signed rule needs the names to match.
    EXPECT_EQ(s.issuer, s.subject);
    EXPECT_EQ(s.application_uri, "urn:bench:halvex");
    EXPECT_THAT(p.uris, ElementsAre("urn:bench:halvex"));
    EXPECT_THAT(s.dns_names, ElementsAre("bench"));
    EXPECT_THAT(s.ip_addresses, ElementsAre("10.0.0.5", "::1"));
    EXPECT_EQ(s.rsa_bits, 2048u);
    EXPECT_EQ(p.issuer_der, p.subject_der);
    EXPECT_EQ(s.signature_algorithm, "sha256WithRSAEncryption");
    EXPECT_EQ(p.signature_kind, SignatureKind::RsaSha256);
    EXPECT_TRUE(s.self_signed);
    EXPECT_TRUE(p.key_usage_present);
    // Bit n of the extension becomes the value 1 << n: 0x2F = 0x01 + 0x02 + 0x04 + 0x08 + 0x20,
    // which is digitalSignature, nonRepudiation, keyEncipherment, dataEncipherment and
    // keyCertSign.
    EXPECT_EQ(p.key_usage, 0x2F);
    // Extended usages stay dotted OIDs in the order of the extension: clientAuth, then serverAuth.
    EXPECT_THAT(p.extended_key_usage, testing::Optional(ElementsAre("1.3.6.1.5.5.7.3.2", "1.3.6.1.5.5.7.3.1")));
    EXPECT_EQ(s.not_after.seconds - s.not_before.seconds, 365 * 86'400);

    // Thumbprints: upper-case hex pairs joined by ":".
    std::string expected_sha1;
    const std::string hex = made->certificate.thumbprint_hex();
    // Puts ":" before each pair except the first, so "A1B2C3" becomes "A1:B2:C3". The comparison
    // also ties the summary's SHA-1 to the thumbprint the stack computes itself.
    for (std::size_t i = 0; i < hex.size(); i += 2) expected_sha1 += (i ? ":" : "") + hex.substr(i, 2);
    EXPECT_EQ(s.sha1, expected_sha1);
    // SHA-1 has 20 bytes: 40 digits and 19 separators make 59. SHA-256 has 32 bytes: 64 digits and
    // 31 separators make 95.
    EXPECT_EQ(s.sha1.size(), 59u);
    EXPECT_EQ(s.sha256.size(), 95u);
    EXPECT_EQ(s.sha256.find_first_not_of("0123456789ABCDEF:"), std::string::npos);
    EXPECT_FALSE(p.tbs_der.empty());
    // An RSA signature is as long as the modulus: 2048 bits are 256 bytes.
    EXPECT_EQ(p.signature.size(), 256u);
}

TEST(CertSummary, ASha384CertificateIsNeverSelfSignedAndListsEveryNameKind) {
    OpensslFixtures f;
    // The clock is read on both sides of the openssl call, so the start of validity, which openssl
    // takes from its own clock, can be bracketed below.
    const auto before = unix_now();
    // The alternative names are interleaved on purpose: each list must pick out its own kind and
    // keep the order within it. "IP:::1" is the prefix "IP:" followed by the address "::1".
    f.openssl({"req", "-x509", "-newkey", "rsa:3072", "-sha384", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
               "-subj", "/CN=Pump station/O=Water, Inc.", "-days", "10", "-addext",
               "subjectAltName=DNS:plc.example,IP:10.0.0.5,URI:urn:plant:pump,IP:::1,URI:urn:second,DNS:plc2.example"});
    const auto after = unix_now();
    const ParsedCert p = summary_of(f.der_of("cert.pem"));
    const CertSummary& s = p.summary;

    EXPECT_EQ(s.signature_algorithm, "sha384WithRSAEncryption");
    EXPECT_EQ(p.signature_kind, SignatureKind::Other);
    EXPECT_EQ(p.issuer_der, p.subject_der) << "self-issued";
    EXPECT_FALSE(s.self_signed) << "only SHA-1 and SHA-256 signatures count";
    EXPECT_EQ(s.rsa_bits, 3072u);
    // The name was given as CN, then O, and prints in reverse. The comma inside "Water, Inc." gets
    // a backslash, as a bare one would read as the border between two name parts.
    EXPECT_EQ(s.subject, "O=Water\\, Inc.,CN=Pump station");
    EXPECT_EQ(p.common_name, "Pump station");
    EXPECT_THAT(s.dns_names, ElementsAre("plc.example", "plc2.example"));
    EXPECT_THAT(s.ip_addresses, ElementsAre("10.0.0.5", "::1"));
    EXPECT_THAT(p.uris, ElementsAre("urn:plant:pump", "urn:second"));
    // Of several URIs the first becomes the application URI; "urn:second" shows up in the full
    // list only.
    EXPECT_EQ(s.application_uri, "urn:plant:pump");
    // An absent extension differs from an empty one: key usage has a flag beside its zero bits,
    // and the extended usages are nullopt rather than an empty list.
    EXPECT_FALSE(p.key_usage_present);
    EXPECT_EQ(p.key_usage, 0);
    EXPECT_EQ(p.extended_key_usage, std::nullopt);
    // One second of slack at the lower end, since openssl reads the clock on its own and the
    // certificate holds whole seconds.
    EXPECT_GE(s.not_before.seconds, before - 1);
    EXPECT_LE(s.not_before.seconds, after);
    EXPECT_EQ(s.not_after.seconds - s.not_before.seconds, 10 * 86'400);
}

// A small CA: its certificate is self-signed with SHA-1; a leaf it issues carries key usages and
// validity dates far outside the range a nanosecond clock holds.
TEST(CertSummary, ACaAndTheLeafItIssued) {
    OpensslFixtures f;
    // "openssl ca" keeps its state in files: it needs an existing database, which may be empty,
    // and the next serial number in hex.
    f.write("index.txt", "");
    f.write("serial", "01\n");
    // The policy decides which name parts of the request reach the certificate: CN must be there,
    // O may be. A part the policy does not list would be dropped, so O has to be named for the
    // leaf's subject below.
    f.write("ca.cnf", "[ca]\ndefault_ca=c\n[c]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\ndefault_md=sha256\n"
                      "policy=p\nunique_subject=no\n[p]\ncommonName=supplied\norganizationName=optional\n");
    // decipherOnly is bit 8, the first bit in the second byte of the key usage, so a reader that
    // takes one byte only would lose it.
    f.write("leaf.ext", "keyUsage=critical,digitalSignature,keyEncipherment,decipherOnly\n"
                        "extendedKeyUsage=serverAuth,1.3.6.1.4.1.99999.1\nsubjectAltName=URI:urn:leaf\n");
    f.openssl({"req", "-x509", "-newkey", "rsa:2048", "-sha1", "-nodes", "-keyout", "ca-key.pem", "-out", "ca.pem", "-subj",
               "/CN=Test CA", "-days", "30"});
    f.openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "leaf-key.pem", "-out", "leaf.csr", "-subj",
               "/CN=leaf/O=Plant"});
    // The leaf is issued with "ca" because it takes explicit start and end dates, here one before
    // 1970 and the last second of the year 9999.
    f.openssl({"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca-key.pem", "-in", "leaf.csr", "-out",
               "leaf.pem", "-startdate", "19650101000000Z", "-enddate", "99991231235959Z", "-extfile", "leaf.ext", "-notext"});

    const ParsedCert ca = summary_of(f.der_of("ca.pem"));
    EXPECT_EQ(ca.summary.signature_algorithm, "sha1WithRSAEncryption");
    EXPECT_EQ(ca.signature_kind, SignatureKind::RsaSha1);
    EXPECT_TRUE(ca.summary.self_signed) << "SHA-1 signatures verify too";
    EXPECT_EQ(ca.summary.application_uri, std::nullopt);

    const ParsedCert leaf = summary_of(f.der_of("leaf.pem"));
    EXPECT_EQ(leaf.summary.issuer, "CN=Test CA");
    EXPECT_EQ(leaf.summary.subject, "O=Plant,CN=leaf");
    // The link from leaf to CA is made on the encoded name, byte for byte, not on the printed
    // text.
    EXPECT_EQ(leaf.issuer_der, ca.subject_der);
    EXPECT_FALSE(leaf.summary.self_signed);
    EXPECT_EQ(leaf.signature_kind, SignatureKind::RsaSha256);
    EXPECT_TRUE(leaf.key_usage_present);
    EXPECT_EQ(leaf.key_usage, 0x1 | 0x4 | 0x100) << "digitalSignature, keyEncipherment, decipherOnly";
    EXPECT_THAT(leaf.extended_key_usage, testing::Optional(ElementsAre("1.3.6.1.5.5.7.3.1", "1.3.6.1.4.1.99999.1")));
    EXPECT_EQ(leaf.summary.application_uri, "urn:leaf");
    // Dates before 1970 are negative: 1965 to 1969 are 1826 days with the leap day of 1968, and
    // 1826 * 86'400 = 157'766'400.
    EXPECT_EQ(leaf.summary.not_before.seconds, -157'766'400) << "1965-01-01";
    // A signed 64-bit count of nanoseconds since 1970 ends in the year 2262, so this date must be
    // carried in seconds all the way.
    EXPECT_EQ(leaf.summary.not_after.seconds, 253'402'300'799) << "9999-12-31T23:59:59Z";
}

TEST(CertSummary, SignedWithItsOwnKeyButNamedByAnotherIsNotSelfSigned) {
    OpensslFixtures f;
    f.openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "leaf.csr", "-subj", "/CN=leaf"});
    f.openssl({"req", "-x509", "-key", "key.pem", "-out", "other.pem", "-subj", "/CN=Other", "-days", "5"});
    // The request and the CA certificate share key.pem, so the leaf's signature verifies with the
    // leaf's own public key. Only the issuer name differs, which shows that a matching signature
    // alone is not enough.
    f.openssl({"x509", "-req", "-in", "leaf.csr", "-CA", "other.pem", "-CAkey", "key.pem", "-set_serial", "7", "-days", "5",
               "-out", "leaf.pem"});
    const ParsedCert p = summary_of(f.der_of("leaf.pem"));
    EXPECT_EQ(p.summary.issuer, "CN=Other");
    EXPECT_NE(p.issuer_der, p.subject_der);
    EXPECT_FALSE(p.summary.self_signed);
}

TEST(CertSummary, AnEcCertificateHasNoRsaBits) {
    OpensslFixtures f;
    f.openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-sha256", "-nodes", "-keyout",
               "key.pem", "-out", "cert.pem", "-subj", "/CN=ec", "-days", "5"});
    // The names match and the hash is SHA-256, yet the kind is Other: the RSA kinds need an RSA
    // signature. The size 0 marks a key that is not RSA.
    const ParsedCert p = summary_of(f.der_of("cert.pem"));
    EXPECT_EQ(p.summary.signature_algorithm, "ecdsa-with-SHA256");
    EXPECT_EQ(p.signature_kind, SignatureKind::Other);
    EXPECT_EQ(p.summary.rsa_bits, 0u);
    EXPECT_FALSE(p.summary.self_signed);
}

// The command line refuses to write an extension twice, so this one is made through OpenSSL.
TEST(CertSummary, TwoAlternativeNameExtensionsGiveNoNames) {
    // The key size travels as a variadic argument that OpenSSL reads as size_t; a plain int
    // literal would have the wrong type there.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t{2048});
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    // Extensions belong to version 3 certificates only.
    X509_set_version(cert, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 3);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86'400);
    X509_set_pubkey(cert, key);
    // This pointer belongs to the certificate, so the entry is added in place and nothing is freed
    // here. X509_set_issuer_name copies the name, so it has to come after the entry is added.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("twice"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    for (const char* san : {"URI:urn:one,DNS:one.example", "URI:urn:two"}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, san);
        ASSERT_NE(ext, nullptr);
        // X509_add_ext stores a copy at the end, which is why the extension is freed right after.
        // It does not look for one of the same kind, so the second round really adds a duplicate.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last, as the signature covers the fields and extensions set above. The result
    // is the signature's size, or 0 on failure.
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    unsigned char* out = nullptr;
    // With a null output pointer i2d_X509 allocates the buffer itself; the bytes are copied into
    // the vector before it is freed.
    const int size = i2d_X509(cert, &out);
    std::vector<std::uint8_t> der(out, out + size);
    OPENSSL_free(out);
    X509_free(cert);
    EVP_PKEY_free(key);

    const ParsedCert p = summary_of(der);
    // Neither extension wins: not even the names of the first one are taken.
    EXPECT_EQ(p.summary.application_uri, std::nullopt);
    EXPECT_THAT(p.uris, IsEmpty());
    EXPECT_THAT(p.summary.dns_names, IsEmpty());
    EXPECT_TRUE(p.summary.self_signed) << "the rest of the summary stands";
}

TEST(CertSummary, BytesThatAreNoCertificate) {
    const std::vector<std::uint8_t> junk{0x30, 0x03, 0x02, 0x01, 0x01};
    // Bytes that do not parse give an error text and no half-filled summary.
    auto parsed = summarize_certificate(junk);
    ASSERT_FALSE(parsed);
    EXPECT_THAT(parsed.error(), StartsWith("not a valid X.509 certificate: "));
    EXPECT_GT(parsed.error().size(), std::string("not a valid X.509 certificate: ").size()) << "with the parser's text";
}

TEST(CertSummary, AnUnknownSignatureAlgorithmNamesItsOid) {
    // A readable name does not imply a kind the self-signed rule accepts: PSS is known by name and
    // still Other.
    const auto named = signature_algorithm_name("1.2.840.113549.1.1.10");
    EXPECT_EQ(named.name, "RSASSA-PSS");
    EXPECT_EQ(named.kind, SignatureKind::Other);
    const auto unknown = signature_algorithm_name("1.3.101.112");
    // Without a known name the dotted OID itself is returned, so the field is never left empty for
    // it.
    EXPECT_EQ(unknown.name, "1.3.101.112");
    EXPECT_EQ(unknown.kind, SignatureKind::Other);
}

}  // namespace
