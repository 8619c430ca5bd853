// The bench broker's TLS listener with a key and certificate made for this run only (nothing of the
// kind is kept in the source tree), used by mosquitto_pub and mosquitto_sub over TLS, while the extra
// plain listener keeps serving clients that speak plain MQTT.
#include <mqtt_engine_testing/broker_fixture.hpp>

#include <hvx_test/support.hpp>

#include <asio/ssl/context.hpp>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <memory>

namespace broker_test {
namespace {

// PEM text of both halves. The certificate is self-signed, so the same cert_pem serves the
// listener as its chain and the clients as their CA file.
struct Material {
    std::string key_pem;
    std::string cert_pem;
};

// Runs the writer against an in-memory BIO. The data pointer belongs to the BIO, so the returned
// string copies the bytes before the BIO is freed at the end of the function.
std::string pem_of(const std::function<int(BIO*)>& write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    write(bio.get());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return {data, static_cast<std::size_t>(n)};
}

// A P-256 key and a self-signed certificate for 127.0.0.1, valid for one day.
Material make_material() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    // The version field counts from zero: 2 means X.509 v3, the version that may carry the
    // extensions added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting 60 seconds in the past keeps the certificate valid even where the clock is read in
    // whole seconds or slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // The clients connect by address, so the name check needs the address as an IP entry. CA:TRUE
    // lets this certificate act as the trust anchor passed with --cafile.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy (-1 appends it), so the extension made here is still ours to
        // free.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers every field and extension, so signing has to come after all of them are
    // set.
    X509_sign(cert.get(), key.get(), EVP_sha256());
    return {pem_of([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
            pem_of([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); })};
}

TEST(BrokerTls, MosquittoClientsOverTlsAndPlainListenerBeside) {
    if (std::system("command -v mosquitto_sub > /dev/null") != 0) GTEST_SKIP() << "mosquitto-clients missing";
    const Material material = make_material();
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    context->use_certificate_chain(asio::buffer(material.cert_pem));
    context->use_private_key(asio::buffer(material.key_pem), asio::ssl::context::pem);

    SimConfig config = RunningBroker::quiet_config();
    config.tls = context;
    RunningBroker broker(config);
    EXPECT_EQ(mqtt_engine::sim::status(broker.shared()).broker_url, "mqtts://127.0.0.1:" + std::to_string(broker.port()));
    const auto plain_port = broker.core().clients_address.port();
    ASSERT_NE(plain_port, broker.port());

    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "ca.pem", material.cert_pem);
    const std::string tls = "-h 127.0.0.1 -p " + std::to_string(broker.port()) + " --cafile " + (dir / "ca.pem").string();
    const auto out = dir / "sub.txt";
    // The trailing & sends the subscriber to the background, so status 0 only says that the shell
    // started it. It exits by itself after two messages (-C 2) or ten seconds.
    ASSERT_EQ(std::system(("timeout 10 mosquitto_sub " + tls + " -i tls-sub -t 'tls/#' -C 2 -v > " + out.string() + " 2>&1 &").c_str()), 0);
    // The messages are not retained, so publishing before the subscription is in place would lose
    // the first one.
    ASSERT_TRUE(eventually([&] {
        for (const auto& c : broker.core().stats().clients)
            if (c.client_id == "tls-sub" && c.subscriptions) return true;
        return false;
    }));
    // This runs in the foreground at QoS 1, so tls/a is with the broker before the plain client
    // sends tls/b, which fixes the order of the expected output.
    ASSERT_EQ(std::system(("timeout 10 mosquitto_pub " + tls + " -t tls/a -m secure -q 1").c_str()), 0);
    TestClient plain(plain_port, Version::V311);
    ASSERT_TRUE(plain.connect(make_connect("plain", Version::V311)));
    ASSERT_TRUE(plain.publish(message("tls/b", "plain")));
    ASSERT_TRUE(eventually([&] { return hvx_test::read_text(out) == "tls/a secure\ntls/b plain\n"; }))
        << hvx_test::read_text(out);

    // A client that speaks plain MQTT to the TLS listener gets no MQTT answer at all.
    TestClient wrong(broker.port(), Version::V5);
    EXPECT_FALSE(wrong.connect(make_connect("wrong", Version::V5)));
}

}  // namespace
}  // namespace broker_test
