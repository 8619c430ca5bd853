// The self-signed certificate operation and the certificate and key readers, checked with the
// openssl command line tool as an independent reader where it matters.
#include <ua/pki/certificate.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace ua::pki;

void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

SelfSignedRequest app_request() {
    SelfSignedRequest request;
    request.key_bits = 2048;
    request.validity_days = 730;
    request.serial = 42;
    request.common_name = "Halvex";
    request.organization = "Halvex";
    request.alt_names = {{AltName::Kind::Uri, "urn:host:halvex"},
                         {AltName::Kind::Dns, "host.example"},
                         {AltName::Kind::Ip, "127.0.0.1"},
                         {AltName::Kind::Ip, "::1"}};
    return request;
}

TEST(Certificates, SelfSignedCarriesTheRequestedFields) {
    auto made = create_self_signed(app_request());
    ASSERT_TRUE(made) << made.error().text;
    const Certificate& cert = made->certificate;
    EXPECT_EQ(cert.common_name(), "Halvex");
    EXPECT_EQ(cert.uris(), std::vector<std::string>{"urn:host:halvex"});
    EXPECT_EQ(cert.dns_names(), std::vector<std::string>{"host.example"});
    EXPECT_EQ(cert.ip_addresses(), (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_EQ(cert.not_after() - cert.not_before(), 730 * 86'400);
    EXPECT_EQ(cert.key_bits(), 2048u);
    EXPECT_EQ(made->key.bits(), 2048u);
    EXPECT_TRUE(cert.self_signed());
    EXPECT_EQ(cert.thumbprint(), ua::sec::sha1(cert.der()));
    EXPECT_EQ(cert.thumbprint_hex().size(), 40u);

    hvx_test::TempDir dir;
    write_bytes(dir / "cert.der", cert.der());
    const std::string text = hvx_test::command_output("openssl x509 -inform DER -noout -text -in " + (dir / "cert.der").string());
    EXPECT_NE(text.find("Serial Number: 42"), std::string::npos) << text;
    EXPECT_NE(text.find("Subject: CN = Halvex, O = Halvex"), std::string::npos) << text;
    EXPECT_NE(text.find("sha256WithRSAEncryption"), std::string::npos);
    EXPECT_NE(text.find("Public-Key: (2048 bit)"), std::string::npos);
    EXPECT_NE(text.find("CA:FALSE"), std::string::npos);
    EXPECT_NE(text.find("Digital Signature, Non Repudiation, Key Encipherment, Data Encipherment, Certificate Sign"),
              std::string::npos) << text;
    EXPECT_NE(text.find("TLS Web Client Authentication, TLS Web Server Authentication"), std::string::npos);
    EXPECT_NE(text.find("URI:urn:host:halvex, DNS:host.example, IP Address:127.0.0.1, IP Address:0:0:0:0:0:0:0:1"),
              std::string::npos) << text;
    EXPECT_NE(text.find("X509v3 Subject Key Identifier"), std::string::npos);
    EXPECT_NE(text.find("X509v3 Authority Key Identifier"), std::string::npos);
    const std::string fingerprint = hvx_test::command_output("openssl x509 -inform DER -noout -fingerprint -sha1 -in " + (dir / "cert.der").string());
    std::string colonless;
    for (char c : fingerprint.substr(fingerprint.find('=') + 1)) if (c != ':' && c != '\n') colonless += c;
    EXPECT_EQ(colonless, cert.thumbprint_hex());
}

TEST(Certificates, EncodersAndReadersRoundTrip) {
    auto made = create_self_signed(app_request());
    ASSERT_TRUE(made);
    hvx_test::TempDir dir;
    auto pem = made->certificate.pem();
    ASSERT_TRUE(pem);
    EXPECT_TRUE(pem->starts_with("-----BEGIN CERTIFICATE-----\n"));
    EXPECT_EQ(pem->find('\r'), std::string::npos);
    hvx_test::write_text(dir / "cert.pem", *pem);
    write_bytes(dir / "cert.der", made->certificate.der());
    hvx_test::write_text(dir / "cert.crt", *pem);
    for (const char* name : {"cert.pem", "cert.der"}) {
        auto read = Certificate::read_file(dir / name);
        ASSERT_TRUE(read) << name << ": " << read.error().text;
        EXPECT_EQ(*read, made->certificate);
    }
    auto refused = Certificate::read_file(dir / "cert.crt");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, ua::status::Bad_CertificateInvalid);
    EXPECT_EQ(Certificate::from_der({}).error().text.find("Cannot make certificate from null bytestring") != std::string::npos, true);
    EXPECT_FALSE(Certificate::from_der(ua::sec::Bytes{0x30, 0x03, 0x01, 0x01, 0x00}));

    auto key_pem = made->key.pkcs8_pem();
    ASSERT_TRUE(key_pem);
    EXPECT_TRUE(key_pem->starts_with("-----BEGIN PRIVATE KEY-----\n"));
    EXPECT_TRUE(key_pem->ends_with("-----END PRIVATE KEY-----\n"));
    hvx_test::write_text(dir / "key.pem", *key_pem);
    // openssl reads it as PKCS#8 and finds the certificate's key.
    const std::string modulus_key = hvx_test::command_output("openssl pkey -in " + (dir / "key.pem").string() + " -pubout");
    const std::string modulus_cert = hvx_test::command_output("openssl x509 -in " + (dir / "cert.pem").string() + " -noout -pubkey");
    EXPECT_FALSE(modulus_key.empty());
    EXPECT_EQ(modulus_key, modulus_cert);
    auto key = PrivateKey::read_file(dir / "key.pem");
    ASSERT_TRUE(key) << key.error().text;
    auto identity = read_identity(dir / "cert.der", dir / "key.pem");
    ASSERT_TRUE(identity) << identity.error().text;
    EXPECT_EQ(identity->certificate, made->certificate);
    auto other = create_self_signed(app_request());
    ASSERT_TRUE(other);
    hvx_test::write_text(dir / "other.pem", *other->key.pkcs8_pem());
    EXPECT_FALSE(read_identity(dir / "cert.der", dir / "other.pem"));
    auto der = made->key.pkcs8_der();
    ASSERT_TRUE(der);
    auto from_der = PrivateKey::from_der(*der);
    ASSERT_TRUE(from_der);
    EXPECT_EQ(*from_der->pkcs8_der(), *der);
}

TEST(Certificates, ValidityCanStartInThePastAndBadRequestsFail) {
    auto request = app_request();
    request.key_bits = 1024;
    request.validity_days = 1;
    request.not_before = 1577836800;  // 2020-01-01
    auto made = create_self_signed(request);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->certificate.not_before(), 1577836800);
    EXPECT_EQ(made->certificate.not_after(), 1577923200);
    EXPECT_TRUE(made->certificate.self_signed());

    request.alt_names = {{AltName::Kind::Ip, "not-an-address"}};
    EXPECT_FALSE(create_self_signed(request));
    request.alt_names = {{AltName::Kind::Dns, "h\xc3\xb6st"}};
    EXPECT_FALSE(create_self_signed(request));
    request = app_request();
    request.key_bits = 100;
    EXPECT_FALSE(create_self_signed(request));
}

TEST(Certificates, AnotherKeyDoesNotVerifyAndUnnamedSerialsAreRandom) {
    auto request = app_request();
    request.serial.reset();
    auto a = create_self_signed(request);
    auto b = create_self_signed(request);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->certificate.signed_by(b->certificate));
    EXPECT_NE(a->certificate.thumbprint(), b->certificate.thumbprint());
    // Positive 128-bit numbers: 32 hexadecimal digits with the top bit clear.
    for (const auto* made : {&*a, &*b}) {
        const std::string serial = made->certificate.serial_hex();
        EXPECT_EQ(serial.size(), 32u) << serial;
        EXPECT_LT(std::stoi(serial.substr(0, 1), nullptr, 16), 8) << serial;
    }
    EXPECT_NE(a->certificate.serial_hex(), b->certificate.serial_hex());
    auto named = create_self_signed(app_request());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->certificate.serial_hex(), "2A");
}

TEST(Certificates, TheLeafOfAChainIsItsFirstCertificate) {
    auto a = create_self_signed(app_request());
    auto b = create_self_signed(app_request());
    ASSERT_TRUE(a && b);
    const Bytes& leaf = a->certificate.der();
    Bytes chain = leaf;
    chain.insert(chain.end(), b->certificate.der().begin(), b->certificate.der().end());
    const Bytes cut(leaf.begin(), leaf.end() - 1);
    const Bytes junk{0x04, 0x01, 0x00};
    struct Case {
        const Bytes* bytes;
        std::size_t leaf_size;
    };
    for (const auto& c : {Case{&leaf, leaf.size()}, Case{&chain, leaf.size()}, Case{&cut, cut.size()},
                          Case{&junk, junk.size()}}) {
        EXPECT_EQ(leaf_of(*c.bytes).size(), c.leaf_size);
    }
    EXPECT_TRUE(same_leaf(chain, leaf));
    EXPECT_FALSE(same_leaf(cut, leaf));
    EXPECT_FALSE(same_leaf(b->certificate.der(), chain));
    EXPECT_FALSE(same_leaf({}, leaf));
}

}  // namespace
