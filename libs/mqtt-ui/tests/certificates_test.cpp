// The MQTT part of the certificates page: validity texts around the 30-day line, the client
// certificate read from a real PEM file once and cached, broker rows only for sessions that hold a
// presented chain.
#include <mqtt_ui/proto/certificates.hpp>

#include <mqtt_engine_testing/wire_fixture.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t day = 86'400'000;
constexpr std::int64_t checked_at = 1'760'000'000'000;

mqtt_ui::store::Profile cert_profile(std::string id, const std::filesystem::path& cert) {
    mqtt_ui::store::Profile p;
    p.id = std::move(id);
    p.name = p.id;
    p.url = "mqtts://127.0.0.1:8883";
    p.color = "#1E9AA6";
    p.identity = mqtt_ui::store::Certificate{cert.string(), "/nowhere/client.key"};
    return p;
}

TEST(Certificates, ValidityTextsAroundTheThirtyDayLine) {
    using mqtt_ui::proto::validity_text;
    EXPECT_EQ(validity_text(checked_at + 30 * day, checked_at, false), "to " + mqtt_ui::views::format_date_ms(checked_at + 30 * day));
    EXPECT_EQ(validity_text(checked_at + 29 * day, checked_at, false), "29 days left");
    EXPECT_EQ(validity_text(checked_at - 3 * day, checked_at, false), "-3 days left");
    EXPECT_EQ(validity_text(checked_at + 1, checked_at, false), "1 days left") << "1 ms ahead rounds up to a day";
    EXPECT_EQ(validity_text(checked_at - 1, checked_at, false), "0 days left") << "1 ms past rounds up to 0";
    EXPECT_EQ(validity_text(checked_at + 29 * day, checked_at, true), "client \u00b7 29 days left");
    EXPECT_EQ(validity_text(checked_at + 400 * day, checked_at, true), "client \u00b7 to " + mqtt_ui::views::format_date_ms(checked_at + 400 * day));
}

TEST(Certificates, TheClientCertificateIsTheFirstOfItsFileAndIsReadOnce) {
    wire_test::TestPki pki;
    ASSERT_TRUE(pki.ok());
    hvx_test::TempDir dir;
    // A chain with its key in the same file: the certificate rows see only the first certificate.
    const auto chain = dir / "chain.pem";
    hvx_test::write_text(chain, hvx_test::read_text(pki.file("client.crt")) + hvx_test::read_text(pki.file("ca.crt")) +
                                    hvx_test::read_text(pki.file("client.key")));
    mqtt_ui::proto::CertCache cache;
    const auto certs = mqtt_ui::proto::cert_cache_lookup(cache, cert_profile("line-a", chain));
    ASSERT_EQ(certs.size(), 1u);
    EXPECT_EQ(mqtt_ui::views::common_name(certs[0].subject), "CN=hvx-client");

    std::filesystem::remove(chain);
    EXPECT_EQ(mqtt_ui::proto::cert_cache_lookup(cache, cert_profile("line-a", chain)), certs) << "kept once read";

    mqtt_ui::store::Profile plain = cert_profile("plain", chain);
    plain.identity = mqtt_ui::store::Anonymous{};
    EXPECT_TRUE(mqtt_ui::proto::cert_cache_lookup(cache, plain).empty());
    EXPECT_TRUE(mqtt_ui::proto::cert_cache_lookup(cache, cert_profile("missing", dir / "none.pem")).empty());
    EXPECT_TRUE(mqtt_ui::proto::cert_cache_lookup(cache, cert_profile("endless", "/dev/zero")).empty())
        << "a device that never ends is not read";
    hvx_test::write_text(dir / "key-only.pem", hvx_test::read_text(pki.file("client.key")));
    EXPECT_TRUE(mqtt_ui::proto::cert_cache_lookup(cache, cert_profile("key-only", dir / "key-only.pem")).empty());

    const std::vector<mqtt_ui::store::Profile> profiles{cert_profile("line-a", chain), plain};
    const auto rows = mqtt_ui::proto::client_cert_rows(profiles, cache, checked_at);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].conn, "line-a");
    EXPECT_EQ(rows[0].title, "CN=hvx-client");
    EXPECT_TRUE(rows[0].client);
    EXPECT_TRUE(rows[0].validity.starts_with("client \u00b7 ")) << rows[0].validity;
    EXPECT_EQ(rows[0].colour, (mqtt_ui::views::Rgba{0x1E, 0x9A, 0xA6, 255}));
}

TEST(Certificates, BrokerRowsOnlyForSessionsThatHoldAPresentedChain) {
    mqtt_engine::shared::State state;
    mqtt_engine::ConnState pending;
    pending.conn_id = "pending";  // an mqtts:// session that is not up yet
    mqtt_engine::ConnState up;
    up.conn_id = "up";
    mqtt_engine::TlsInfo tls;
    mqtt_engine::CertSummary broker, issuer;
    broker.subject = "O=Plant, CN=broker.plant";
    broker.not_after_ms = checked_at + 12 * day;
    issuer.subject = "CN=Plant CA";
    tls.certificates = {broker, issuer};
    up.tls_info = tls;
    state.conns = {pending, up};
    const std::vector<mqtt_ui::store::Profile> profiles{cert_profile("pending", "/x"), cert_profile("gone", "/x"), cert_profile("up", "/x")};
    const auto rows = mqtt_ui::proto::broker_cert_rows(profiles, state, checked_at);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].conn, "up");
    EXPECT_EQ(rows[0].title, "CN=broker.plant") << "the broker's own certificate, not its issuer";
    EXPECT_EQ(rows[0].validity, "12 days left");
    EXPECT_FALSE(rows[0].client);
}

}  // namespace
