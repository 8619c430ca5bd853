// The client's check of a trusted server certificate beyond its bytes: the signature of its
// issuer when the PKI folder holds one, and the revocation lists of "trusted/crl" and
// "issuers/crl". The certificates and lists here are made with OpenSSL directly.
#include "identity.hpp"

#include <ua/pki/trust.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

using namespace ua;
using namespace ua::pki;
namespace fs = std::filesystem;

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// Reads the DER again into an OpenSSL object, so that names, serials and keys can be taken from
// it. `d2i_X509` moves the pointer it is given, hence the local `at`. The result is null when the
// bytes do not parse.
X509Ptr parse(const Certificate& certificate) {
    const unsigned char* at = certificate.der().data();
    return X509Ptr(d2i_X509(nullptr, &at, static_cast<long>(certificate.der().size())), X509_free);
}

// OpenSSL encoders are called twice: with a null buffer they only return the length, then they
// write. The second call moves `at` to the end of the output, so it cannot be given the vector's
// own pointer.
template <class T, int (*Encode)(const T*, unsigned char**)>
Bytes der_of(const T* object) {
    Bytes der(static_cast<std::size_t>(Encode(object, nullptr)));
    unsigned char* at = der.data();
    Encode(object, &at);
    return der;
}

// A certificate for `holder`'s key, named "CN=leaf", issued and signed by `ca`.
Certificate issue(const Identity& ca, const Identity& holder) {
    X509Ptr cert(X509_new(), X509_free);
    X509Ptr issuer = parse(ca.certificate);
    X509_set_version(cert.get(), X509_VERSION_3);
    // The serial is what `revocation_list` copies to name this certificate.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
    // Valid from a minute ago until a day from now, so the current time that `check` passes lies
    // well inside.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86'400);
    // The public key is the holder's while the signature below is made with the CA's key; that
    // split makes this an issued certificate and not a self-signed one.
    X509_set_pubkey(cert.get(), holder.key.handle().get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("leaf"), -1, -1, 0);
    // The issuer name must equal the CA's subject, as it is how an issuer is looked for.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer.get()));
    // Comes last, since the signature covers all the fields set above.
    X509_sign(cert.get(), ca.key.handle().get(), EVP_sha256());
    return *Certificate::from_der(der_of<X509, i2d_X509>(cert.get()));
}

// A revocation list by `issuer` that names `certificate`'s serial.
Bytes revocation_list(const Identity& issuer, const Certificate& certificate) {
    std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> crl(X509_CRL_new(), X509_CRL_free);
    X509Ptr signer = parse(issuer.certificate);
    X509Ptr revoked_cert = parse(certificate);
    // CRL versions are encoded one lower than they are called: 1 is version 2.
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(signer.get()));
    std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> now(ASN1_TIME_set(nullptr, std::time(nullptr)), ASN1_TIME_free);
    X509_CRL_set1_lastUpdate(crl.get(), now.get());
    X509_REVOKED* entry = X509_REVOKED_new();
    // The setters copy the serial and the time, so `revoked_cert` and `now` keep their own.
    X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(revoked_cert.get()));
    X509_REVOKED_set_revocationDate(entry, now.get());
    // Hands `entry` over to the list, which frees it; freeing it here as well would be a double
    // free.
    X509_CRL_add0_revoked(crl.get(), entry);
    // Sorting changes the encoded order of the entries, so it has to precede the signature.
    X509_CRL_sort(crl.get());
    X509_CRL_sign(crl.get(), issuer.key.handle().get(), EVP_sha256());
    return der_of<X509_CRL, i2d_X509_CRL>(crl.get());
}

// A failed assertion leaves only this helper, not the test that called it; the test is marked as
// failed and runs on. The assertion macro also needs the void return type.
void put(const fs::path& file, const Bytes& der) { ASSERT_TRUE(hvx_core::write_atomic(file, std::as_bytes(std::span(der)))); }

// Folds the outcome into one status code, so that a test can compare success and each refusal in
// the same way.
std::uint32_t check(const fs::path& pki, const Certificate& certificate) {
    auto checked = check_server_certificate(pki, certificate, "", unix_now());
    return checked ? status::Good : checked.error().status;
}

// Starts from a certificate that passes, adds lists that must not matter, and ends with one that
// must. The second check for Good shows that the refusal at the end comes from the last list
// alone.
TEST(ServerCertificateTrust, RevocationListsOfTheIssuerAreHonoured) {
    const auto server = ua_test::identity("urn:test:server");
    const auto stranger = ua_test::identity("urn:test:stranger");
    ASSERT_TRUE(server && stranger);
    hvx_test::TempDir pki;
    put(pki.path() / "trusted" / "certs" / certificate_file_name(server->certificate), server->certificate.der());
    EXPECT_EQ(check(pki.path(), server->certificate), status::Good);

    // Lists another key signed, or that name another serial, change nothing.
    put(pki.path() / "trusted" / "crl" / "forged.crl", revocation_list(*stranger, server->certificate));
    // Signed with the right key this time, but the serial in it is the stranger's.
    put(pki.path() / "trusted" / "crl" / "other.der", revocation_list(*server, stranger->certificate));
    // A file that cannot be read as a list is passed over and does not fail the check.
    hvx_test::write_text(pki.path() / "trusted" / "crl" / "broken.pem", "-----BEGIN X509 CRL-----\nAAAA\n");
    EXPECT_EQ(check(pki.path(), server->certificate), status::Good);

    // The server's certificate stands as its own issuer here, so a list signed with its key
    // counts. It lies under "issuers" this time, which shows that both folders are read.
    put(pki.path() / "issuers" / "crl" / "server.crl", revocation_list(*server, server->certificate));
    EXPECT_EQ(check(pki.path(), server->certificate), status::Bad_CertificateRevoked);
}

// The PKI folder grows step by step and nothing is taken out, so each expectation also depends on
// the files put there before it.
TEST(ServerCertificateTrust, AnIssuedCertificateIsCheckedWithItsIssuerWhenOneIsThere) {
    const auto ca = ua_test::identity("urn:test:ca");
    const auto holder = ua_test::identity("urn:test:holder");
    ASSERT_TRUE(ca && holder);
    const Certificate leaf = issue(*ca, *holder);
    hvx_test::TempDir pki;
    // Directly under "trusted", without the "certs" folder the other test uses; both places are
    // read.
    put(pki.path() / "trusted" / "leaf.der", leaf.der());
    // No issuer at hand: the trust covers this certificate alone.
    EXPECT_EQ(check(pki.path(), leaf), status::Good);

    // A certificate of the issuer's name with another key.
    auto impostor_request = SelfSignedRequest{};
    impostor_request.common_name = ca->certificate.common_name();
    impostor_request.organization = "Halvex";
    auto impostor = create_self_signed(impostor_request);
    ASSERT_TRUE(impostor);
    // Makes sure that the impostor is found as a possible issuer. If the names differed, the check
    // below would not reach the signature.
    ASSERT_TRUE(leaf.issuer_named(impostor->certificate));
    put(pki.path() / "issuers" / "certs" / "impostor.der", impostor->certificate.der());
    EXPECT_EQ(check(pki.path(), leaf), status::Bad_CertificateInvalid);

    // The impostor is still there: one certificate of that name whose key fits the signature is
    // enough.
    put(pki.path() / "issuers" / "certs" / "ca.der", ca->certificate.der());
    EXPECT_EQ(check(pki.path(), leaf), status::Good);
    // Signed by the CA and naming the leaf's serial 7, so it revokes the leaf although the leaf
    // itself is in the trusted folder.
    put(pki.path() / "issuers" / "crl" / "ca.crl", revocation_list(*ca, leaf));
    EXPECT_EQ(check(pki.path(), leaf), status::Bad_CertificateRevoked);
}

}  // namespace
