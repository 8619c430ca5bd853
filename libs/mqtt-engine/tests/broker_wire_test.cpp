// Real peer: Debian's mosquitto 2.0.11, started by each test on a loopback port of its own with a
// generated configuration (plain, password file, TLS with a CA made at run time, mutual TLS). A
// session attempt connects, sends its CONNECT, applies the CONNACK and disconnects.
#include <mqtt_engine_testing/wire_fixture.hpp>

#include <mqtt_engine/send_path.hpp>

#include <mqtt_core/decode.hpp>

#include <asio/ip/tcp.hpp>
#include <asio/ssl.hpp>

#include <gtest/gtest.h>

namespace {

using namespace wire_test;
using mqtt_core::Version;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// expand inside the test body to end the test.
#define REQUIRE_MOSQUITTO()                                \
    if (!have_mosquitto()) {                               \
        GTEST_SKIP() << "mosquitto is not installed";      \
    }

TEST(BrokerWire, ConnectsAndDisconnectsOnBothVersions) {
    REQUIRE_MOSQUITTO();
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    for (Version version : {Version::V5, Version::V311}) {
        auto result = run_attempt(plain_settings(broker.port(), version));
        // The streamed text is evaluated only when the assertion fails, which is when failure
        // holds a value to dereference.
        ASSERT_FALSE(result.failure) << result.failure->text;
        const ConnState& c = result.state;
        ASSERT_TRUE(c.negotiated);
        EXPECT_TRUE(std::holds_alternative<SessionStatus::Up>(c.status.value));
        EXPECT_FALSE(c.tls_info);
        // The whole session is three rows: CONNECT (type 1) out, CONNACK (2) in, DISCONNECT (14)
        // out. That gives two packets out and one in.
        ASSERT_EQ(c.packets.size(), 3u);
        EXPECT_EQ(c.packets[0].packet_type, 1);
        EXPECT_TRUE(c.packets[0].outbound);
        // Links are row numbers counted from 1, while the vector counts from 0: link 2 is
        // packets[1], and the CONNACK's link 1 is packets[0].
        EXPECT_EQ(c.packets[0].link, 2u) << "the CONNECT row points at its CONNACK";
        EXPECT_EQ(c.packets[1].packet_type, 2);
        EXPECT_EQ(c.packets[1].link, 1u);
        EXPECT_EQ(c.packets[1].code, 0);
        EXPECT_EQ(c.packets[2].packet_type, 14);
        EXPECT_EQ(c.packets_out, 2u);
        EXPECT_EQ(c.packets_in, 1u);
        // Without TLS the socket carries nothing but MQTT packets, so the sizes of the packets add
        // up to the bytes of both directions.
        EXPECT_EQ(c.packet_bytes, c.bytes_in + c.bytes_out);
    }
}

// A name goes through the system resolver. Where "localhost" also gives ::1 first, that address
// refuses (the broker listens on 127.0.0.1 only) and the next one is used.
TEST(BrokerWire, ANameIsTriedAddressByAddress) {
    REQUIRE_MOSQUITTO();
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    auto settings = plain_settings(broker.port());
    settings.host = "localhost";
    auto result = run_attempt(settings);
    EXPECT_FALSE(result.failure) << result.failure->text;
}

// The broker's own verdict proves which password went over the wire: the right one is accepted,
// the wrong one refused. The recorded state and the packet row must meanwhile hold only stars.
TEST(BrokerWire, PasswordReachesTheBrokerButTheLogShowsStars) {
    REQUIRE_MOSQUITTO();
    hvx_test::TempDir dir;
    const std::string password = "s3cret-pw";
    const auto file = dir / "passwords";
    // -c creates the file and -b takes the password from the command line, so the program does not
    // stop to prompt for it.
    ASSERT_EQ(run_program({"mosquitto_passwd", "-b", "-c", file.string(), "alice", password}), 0);
    Mosquitto broker("allow_anonymous false\npassword_file " + file.string() + "\n");
    ASSERT_TRUE(broker.running());

    for (Version version : {Version::V5, Version::V311}) {
        auto settings = plain_settings(broker.port(), version);
        settings.user_name = "alice";
        settings.password = hvx_core::Secret(password);
        auto accepted = run_attempt(settings);
        ASSERT_FALSE(accepted.failure) << accepted.failure->text;
        ASSERT_TRUE(accepted.state.last_connect);
        // The mask keeps the length: nine characters become nine stars. The length fields in the
        // recorded CONNECT therefore still fit, and the row decodes below as a valid packet.
        EXPECT_EQ(accepted.state.last_connect->password, mqtt_core::Bytes(password.size(), '*'));
        const auto& row = accepted.state.packets.front().bytes;
        auto decoded = mqtt_core::decode_packet(row, {std::nullopt, version, false});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::get<mqtt_core::Connect>(decoded->packet).password, mqtt_core::Bytes(password.size(), '*'));
        // Searching the raw bytes also finds a password left outside the decoded password field.
        EXPECT_EQ(std::string(row.begin(), row.end()).find(password), std::string::npos);

        // Only the password changes, so the refusal can come from nothing else. It must be final,
        // since repeating the same credentials would not help.
        settings.password = hvx_core::Secret("wrong");
        auto refused = run_attempt(settings);
        ASSERT_TRUE(refused.failure);
        EXPECT_EQ(refused.failure->kind, FailureKind::ConnackRefused);
        EXPECT_TRUE(refused.failure->final) << refused.failure->text;
        // Only the prefix is compared, because MQTT 3.1.1 and 5.0 use different code values for a
        // refused login.
        EXPECT_TRUE(refused.failure->text.starts_with("CONNACK 0x")) << refused.failure->text;
    }
}

// The broker's TLS listener lines for a PKI.
std::string tls_listener(const TestPki& pki, bool require_client_certificate) {
    std::string conf = "allow_anonymous true\ncafile " + pki.file("ca.crt").string() + "\ncertfile " +
                       pki.file("server.crt").string() + "\nkeyfile " + pki.file("server.key").string() + "\n";
    if (require_client_certificate) conf += "require_certificate true\n";
    return conf;
}

// One row of the TLS table. The set function turns default settings into the case, and failure
// decides which half of the test body runs.
struct TlsCase {
    const char* name;
    bool mutual;                           // the broker asks for a client certificate
    std::function<void(TlsSettings&, SessionSettings&, const TestPki&)> set;
    // A null pointer marks a case that must connect; kind and final are then not looked at. A row
    // with a text here must also give a kind, because the test dereferences it.
    const char* failure;                   // a part of the failure text; none: connects
    std::optional<FailureKind> kind;
    bool final = false;
};

const TlsCase tls_cases[] = {
    {"ca_file_verifies", false, [](TlsSettings& t, SessionSettings&, const TestPki& p) { t.ca = PemSource{p.file("ca.crt")}; },
     nullptr, {}},
    {"server_name_from_sni", false,
     [](TlsSettings& t, SessionSettings& s, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         // The server name is also the name the certificate is checked against, and the server's
         // certificate is issued to localhost.
         s.sni = "localhost";
     },
     nullptr, {}},
    {"ca_in_memory", false,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) { t.ca = PemSource{hvx_test::read_text(p.file("ca.crt"))}; },
     nullptr, {}},
    {"minimum_tls_1_3", false,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         t.min_version = TlsVersion::Tls13;
     },
     nullptr, {}},
    {"unknown_ca_is_final", false,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) { t.ca = PemSource{p.file("other-ca.crt")}; },
     "TLS handshake: certificate verify failed", FailureKind::TlsError, true},
    {"wrong_server_name_is_final", false,
     [](TlsSettings& t, SessionSettings& s, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         // The CA is the right one here, so the chain verifies and the name alone makes the
         // handshake fail.
         s.sni = "broker.example";
     },
     "hostname mismatch", FailureKind::TlsError, true},
    {"verify_off_accepts_any", false,
     [](TlsSettings& t, SessionSettings& s, const TestPki&) {
         t.verify = false;
         // Two things that would each stop a verifying client, a CA file that does not exist and a
         // name the certificate lacks, must not matter once verification is off.
         t.ca = PemSource{std::filesystem::path("/nonexistent/ca.pem")};
         s.sni = "broker.example";
     },
     nullptr, {}},
    {"mutual_plain_key", true,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         t.cert = PemSource{p.file("client.crt")};
         t.key = PemSource{p.file("client.key")};
     },
     nullptr, {}},
    {"mutual_encrypted_pkcs8", true,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         t.cert = PemSource{p.file("client.crt")};
         t.key = PemSource{p.file("client-pkcs8.key")};
         // The next case repeats this with a key in the older encrypted PEM form: the same
         // passphrase setting has to open both.
         t.key_passphrase = hvx_core::Secret(p.passphrase());
     },
     nullptr, {}},
    {"mutual_encrypted_legacy_pem", true,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         t.cert = PemSource{p.file("client.crt")};
         t.key = PemSource{p.file("client-legacy.key")};
         t.key_passphrase = hvx_core::Secret(p.passphrase());
     },
     nullptr, {}},
    {"encrypted_key_without_passphrase", true,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         t.cert = PemSource{p.file("client.crt")};
         // The key is encrypted and no passphrase is set. This is a fault in the profile, so the
         // kind is Config and not TlsError, and trying again is pointless.
         t.key = PemSource{p.file("client-pkcs8.key")};
     },
     "client key: the private key is encrypted", FailureKind::Config, true},
    {"encrypted_key_wrong_passphrase", true,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         t.cert = PemSource{p.file("client.crt")};
         t.key = PemSource{p.file("client-legacy.key")};
         // A wrong passphrase must be reported differently from a missing one, so the user can
         // tell which of the two to correct.
         t.key_passphrase = hvx_core::Secret("not-it");
     },
     "client key: the passphrase does not open the private key", FailureKind::Config, true},
    {"certificate_without_key", true,
     [](TlsSettings& t, SessionSettings&, const TestPki& p) {
         t.ca = PemSource{p.file("ca.crt")};
         // The certificate is set without its key. The expected text names the missing half of the
         // pair and not some later handshake error.
         t.cert = PemSource{p.file("client.crt")};
     },
     "mutual TLS needs both a client certificate and its key", FailureKind::Config, true},
};

// The cases share one PKI, made before the first and deleted after the last, so the keys are not
// generated again for each row. The set functions get it as const, so a case cannot change it for
// the next.
class TlsMatrix : public testing::TestWithParam<TlsCase> {
protected:
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    static TestPki* pki;
};
TestPki* TlsMatrix::pki = nullptr;

TEST_P(TlsMatrix, ConnectsOrFailsAsExpected) {
    REQUIRE_MOSQUITTO();
    ASSERT_TRUE(pki->ok()) << "the openssl command line could not make the test PKI";
    const auto& c = GetParam();
    Mosquitto broker(tls_listener(*pki, c.mutual));
    ASSERT_TRUE(broker.running());
    auto settings = plain_settings(broker.port());
    auto tls = std::make_shared<TlsSettings>();
    // The case runs after the defaults are filled in, so its changes win. It may alter the session
    // settings as well as the TLS ones, as the cases with a server name do.
    c.set(*tls, settings, *pki);
    settings.tls = tls;
    auto result = run_attempt(settings);
    if (!c.failure) {
        ASSERT_FALSE(result.failure) << result.failure->text;
        ASSERT_TRUE(result.state.tls_info);
        const TlsInfo& info = *result.state.tls_info;
        EXPECT_TRUE(info.version == "TLS 1.3" || info.version == "TLS 1.2") << info.version;
        // The other cases may settle on either version; a minimum of 1.3 leaves only one.
        if (tls->min_version == TlsVersion::Tls13) {
            EXPECT_EQ(info.version, "TLS 1.3");
        }
        EXPECT_FALSE(info.cipher_suite.empty());
        ASSERT_FALSE(info.certificates.empty());
        EXPECT_EQ(info.certificates.front().subject, "CN=localhost");
        // A SHA-256 digest has 32 bytes. Written as two hex digits each with a separator between
        // bytes, that is 32 * 3 - 1 = 95 characters.
        EXPECT_EQ(info.certificates.front().sha256.size(), 32u * 3 - 1);
        EXPECT_EQ(info.verify_off, !tls->verify);
        // The notice must appear exactly once with verification off and not at all with it on; a
        // repeated notice makes the comparison fail too.
        const bool noticed = std::count(result.state.notices.begin(), result.state.notices.end(),
                                                "TLS verification is off: any server certificate is accepted") == 1;
        EXPECT_EQ(noticed, !tls->verify);
        // The checks below read the expected text and kind, which a connecting case leaves empty.
        return;
    }
    ASSERT_TRUE(result.failure) << "connected where it should fail";
    EXPECT_NE(result.failure->text.find(c.failure), std::string::npos) << result.failure->text;
    EXPECT_EQ(result.failure->kind, *c.kind) << result.failure->text;
    EXPECT_EQ(result.failure->final, c.final) << result.failure->text;
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Mosquitto, TlsMatrix, testing::ValuesIn(tls_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Under TLS 1.3 the client's certificate is checked after the client's handshake has finished: the
// broker's "certificate required" alert and its closing of the socket race, so the session sees
// either the alert (final) or a reset (lost); it never comes up.
TEST(BrokerWire, MutualTlsWithoutClientCertificateNeverComesUp) {
    REQUIRE_MOSQUITTO();
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    Mosquitto broker(tls_listener(pki, true));
    ASSERT_TRUE(broker.running());
    auto settings = plain_settings(broker.port());
    auto tls = std::make_shared<TlsSettings>();
    tls->ca = PemSource{pki.file("ca.crt")};
    settings.tls = tls;
    auto result = run_attempt(settings);
    ASSERT_TRUE(result.failure);
    // Whichever side of the race is seen, no CONNACK may have been applied.
    EXPECT_FALSE(result.state.negotiated);
    if (result.failure->kind == FailureKind::TlsError) {
        EXPECT_NE(result.failure->text.find("certificate"), std::string::npos) << result.failure->text;
        EXPECT_TRUE(result.failure->final);
    } else {
        EXPECT_EQ(result.failure->kind, FailureKind::Lost) << result.failure->text;
        EXPECT_FALSE(result.failure->final);
    }
}

// With no CA in the settings, trust comes from the system store, which the environment variables
// redirect here: first to a missing bundle, then to the test CA.
TEST(BrokerWire, EmptySystemStoreFailsTheCertificateCheck) {
    REQUIRE_MOSQUITTO();
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    Mosquitto broker(tls_listener(pki, false));
    ASSERT_TRUE(broker.running());
    // SSL_CERT_FILE names exactly what is trusted: the distribution bundle is not tried.
    hvx_test::ScopedEnv file("SSL_CERT_FILE", "/nonexistent/bundle.pem");
    // Clearing the directory variable keeps a value from the surrounding environment from
    // supplying other trusted certificates.
    hvx_test::ScopedEnv dir("SSL_CERT_DIR", std::nullopt);
    auto settings = plain_settings(broker.port());
    settings.tls = std::make_shared<TlsSettings>();
    auto result = run_attempt(settings);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->kind, FailureKind::TlsError);
    EXPECT_TRUE(result.failure->final) << result.failure->text;

    // The same CA named by SSL_CERT_FILE is trusted.
    hvx_test::ScopedEnv trusted("SSL_CERT_FILE", pki.file("ca.crt").string());
    // The settings are the same object as before and only the environment has changed, so this
    // also shows that the store is looked up anew for each attempt.
    auto connected = run_attempt(settings);
    EXPECT_FALSE(connected.failure) << connected.failure->text;
}

// The broker comes back with a certificate of another CA: the attempt that fails its check leaves no
// TLS details of the session before, which the TLS card, the certificates page and the problems read.
TEST(BrokerWire, AFailedHandshakeLeavesNoTlsDetailsOfTheSessionBefore) {
    REQUIRE_MOSQUITTO();
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    Mosquitto broker(tls_listener(pki, false));
    ASSERT_TRUE(broker.running());
    auto settings = plain_settings(broker.port());
    auto tls = std::make_shared<TlsSettings>();
    tls->ca = PemSource{pki.file("ca.crt")};
    settings.tls = tls;
    // One bench runs both attempts, so the second starts with the state the first left behind.
    // Separate run_attempt calls on the settings would not show stale details.
    SessionBench bench(settings);
    const auto first = run_attempt(bench);
    ASSERT_FALSE(first) << first->text;
    // Without details from the first session, the final check that they are gone would prove
    // nothing.
    ASSERT_TRUE(bench.state().tls_info) << "the first session's stream";

    // The broker is stopped before its key and certificate files are overwritten, and reads the
    // new ones when it starts again.
    broker.kill();
    const auto p = [&](std::string_view name) { return pki.file(name).string(); };
    // Makes a new server key under the same file name, with a signing request for the same
    // subject.
    ASSERT_EQ(run_program({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                           p("server.key"), "-out", p("renewed.csr"), "-subj", "/CN=localhost"}),
              0);
    // Signs the request with the other CA and puts the result in place of the old server
    // certificate. The subject stays the same, so the issuer is what the client should reject.
    ASSERT_EQ(run_program({"openssl", "x509", "-req", "-in", p("renewed.csr"), "-CA", p("other-ca.crt"), "-CAkey",
                           p("other-ca.key"), "-CAcreateserial", "-out", p("server.crt"), "-days", "2", "-extfile",
                           p("server.ext")}),
              0);
    // The bench keeps the settings of the first attempt, so the restarted broker has to answer on
    // the same port.
    ASSERT_TRUE(broker.start()) << broker.log();
    const auto second = run_attempt(bench);
    ASSERT_TRUE(second) << "connected to a broker this client cannot verify";
    EXPECT_NE(second->text.find("certificate verify failed"), std::string::npos) << second->text;
    EXPECT_FALSE(bench.state().tls_info) << "no TLS details of the stream before";
}

// A TLS 1.2-only server on loopback that runs the server side of one handshake, asking for the
// client's certificate as `verify_mode` (SSL_VERIFY_* flags) says.
class Tls12Server {
public:
    // The TLS context is set up completely before the thread starts, since the thread uses it
    // without a lock. The acceptor is already listening by then, so a client may connect as soon
    // as the constructor returns.
    Tls12Server(const TestPki& pki, int verify_mode) {
        tls_.use_certificate_chain_file(pki.file("server.crt").string());
        tls_.use_private_key_file(pki.file("server.key").string(), asio::ssl::context::pem);
        tls_.load_verify_file(pki.file("ca.crt").string());
        SSL_CTX_set_max_proto_version(tls_.native_handle(), TLS1_2_VERSION);
        // SSL_VERIFY_NONE does not ask for a client certificate. SSL_VERIFY_PEER asks for one, and
        // together with SSL_VERIFY_FAIL_IF_NO_PEER_CERT its absence ends the handshake.
        SSL_CTX_set_verify(tls_.native_handle(), verify_mode, nullptr);
        // The calls block, so the io_context never needs to run. A handshake error stays in ec,
        // because the tests judge the outcome from the client's side.
        thread_ = std::thread([this] {
            std::error_code ec;
            asio::ssl::stream<asio::ip::tcp::socket> stream(context_, tls_);
            acceptor_.accept(stream.next_layer(), ec);
            if (!ec) stream.handshake(asio::ssl::stream_base::server, ec);
        });
    }
    // The thread leaves accept only when a client arrives, so a test has to connect once before
    // the server is destroyed; otherwise the join waits.
    ~Tls12Server() { thread_.join(); }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context context_{1};
    asio::ssl::context tls_{asio::ssl::context::tls_server};
    // Port 0 lets the system choose a free port, which port() reads back. The acceptor is declared
    // after the context because it is built from it.
    asio::ip::tcp::acceptor acceptor_{context_, {asio::ip::address_v4::loopback(), 0}};
    std::thread thread_;
};

// A profile that asks for TLS 1.3 at least must not connect to a TLS 1.2-only server.
TEST(BrokerWire, MinimumTlsVersionIsEnforced) {
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    // No client certificate is asked for, so the protocol version is the one thing the two sides
    // cannot agree on.
    Tls12Server server(pki, SSL_VERIFY_NONE);
    auto settings = plain_settings(server.port());
    auto tls = std::make_shared<TlsSettings>();
    tls->ca = PemSource{pki.file("ca.crt")};
    tls->min_version = TlsVersion::Tls13;
    settings.tls = tls;
    auto result = run_attempt(settings);
    ASSERT_TRUE(result.failure) << "connected over TLS 1.2 although the profile asks for 1.3";
    EXPECT_EQ(result.failure->kind, FailureKind::TlsError);
    EXPECT_TRUE(result.failure->text.starts_with("TLS handshake: ")) << result.failure->text;
}

// A profile with verification off and no client certificate, against a TLS 1.2 server that requires
// one: the server's alert is the reason, not the server certificate the profile accepts, and a
// handshake failure that names no certificate is tried again.
TEST(BrokerWire, VerificationOffBlamesNoServerCertificate) {
    TestPki pki;
    ASSERT_TRUE(pki.ok());
    // The flags make the missing client certificate fatal during the TLS 1.2 handshake itself, so
    // the client gets the alert before its handshake completes.
    Tls12Server server(pki, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT);
    auto settings = plain_settings(server.port());
    auto tls = std::make_shared<TlsSettings>();
    tls->verify = false;
    settings.tls = tls;
    auto result = run_attempt(settings);
    ASSERT_TRUE(result.failure) << "connected without the client certificate the server requires";
    const std::string& text = result.failure->text;
    EXPECT_EQ(result.failure->kind, FailureKind::TlsError) << text;
    EXPECT_TRUE(text.starts_with("TLS handshake: ")) << text;
    EXPECT_NE(text.find("alert handshake failure"), std::string::npos) << text;
    // None of these words may appear: they would point the user at the server certificate, which
    // this profile accepts whatever it is.
    for (const char* blame : {"issuer", "self-signed", "self signed", "certificate"})
        EXPECT_EQ(text.find(blame), std::string::npos) << text;
    EXPECT_FALSE(result.failure->final) << text;
}

// A first use of a topic would carry its new alias beside the full topic: a PUBLISH that fits the
// Maximum Packet Size only without one goes out without one, and the next use takes the alias.
TEST(BrokerWire, AnAliasIsLeftOffAPublishItWouldTakePastTheMaximumPacketSize) {
    REQUIRE_MOSQUITTO();
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    // Static storage lets the lambda below use the limit without capturing it.
    static constexpr std::uint32_t limit = 100;
    auto result = run_attempt(plain_settings(broker.port()), [](session::Session& s, Connection& link)
                                  -> asio::awaitable<std::optional<Failure>> {
        // Overwrites what the broker's CONNACK gave, on the client's side only, so the send path
        // works under limits the test chooses.
        s.negotiated->topic_alias_maximum = 2;
        s.negotiated->maximum_packet_size = limit;
        // QoS 0 on "t": 2 + 2 + 1 + 1 + payload bytes.
        for (const std::size_t payload : {std::size_t{limit - 6}, std::size_t{1}}) {
            // The first payload is 94 bytes, so the packet is exactly 100. An alias property adds
            // 3 bytes (identifier and a two-byte value) and would make it 103. The second packet
            // is 7 bytes and has room for it.
            Outgoing out;
            out.topic = "t";
            out.payload = mqtt_core::Bytes(payload, 'x');
            auto failed = co_await session::publish(s, link, std::move(out), std::nullopt);
            if (failed) co_return failed;
        }
        co_return std::nullopt;
    });
    ASSERT_FALSE(result.failure) << result.failure->text;
    const ConnState& c = result.state;
    // CONNECT and CONNACK come first, so the two publishes are the rows at index 2 and 3.
    ASSERT_GE(c.packets.size(), 4u);
    const std::optional<std::uint16_t> want[] = {std::nullopt, 1};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& row = c.packets[2 + i];
        EXPECT_LE(row.bytes.size(), limit) << i;
        auto decoded = mqtt_core::decode_packet(row.bytes, {std::nullopt, Version::V5, false});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::get<mqtt_core::Publish>(decoded->packet).props.first<mqtt_core::TopicAlias>(), want[i]) << i;
    }
    // The first publish must not use up an alias it did not send: the second use gets number 1,
    // and one alias is taken in total.
    EXPECT_EQ(c.aliases_in_use, 1);
}

// While up on a real broker: outbound topic aliases under a Topic Alias Maximum of 2, and the
// Receive Maximum window of 2 with five QoS 1 publishes.
TEST(BrokerWire, AliasesAndTheReceiveMaximumWindow) {
    REQUIRE_MOSQUITTO();
    Mosquitto broker("allow_anonymous true\n");
    ASSERT_TRUE(broker.running());
    auto result = run_attempt(plain_settings(broker.port()), [](session::Session& s, Connection& link)
                                  -> asio::awaitable<std::optional<Failure>> {
        // Both limits are lowered after the CONNACK and before the first publish, so the broker's
        // own larger values play no part.
        s.negotiated->topic_alias_maximum = 2;
        s.negotiated->receive_maximum = 2;
        // Two rounds over three topics with room for two aliases: a and b take 1 and 2, and c
        // finds none left. In the second round a and b can be sent by alias alone.
        for (const char* topic : {"a", "b", "c", "a", "b", "c"}) {
            Outgoing out;
            out.topic = topic;
            out.payload = {'1'};
            auto failed = co_await session::publish(s, link, std::move(out), std::nullopt);
            if (failed) co_return failed;
        }
        for (std::uint64_t i = 1; i <= 5; ++i) {
            Outgoing out;
            out.topic = "q";
            out.payload = {'x'};
            out.qos = mqtt_core::QoS::AtLeastOnce;
            // The number identifies the request, so its progress can be followed in the state; the
            // QoS 0 publishes above pass none and leave no entry in requests.
            auto failed = co_await session::publish(s, link, std::move(out), i);
            if (failed) co_return failed;
        }
        co_return std::nullopt;
    });
    ASSERT_FALSE(result.failure) << result.failure->text;
    const ConnState& c = result.state;
    EXPECT_EQ(c.aliases_in_use, 2);
    // Rows 3 to 8 are the six QoS 0 publishes (after CONNECT and CONNACK).
    struct Want {
        std::string wire_topic;
        std::optional<std::uint16_t> alias;
    };
    // A first use sends topic and alias together, and a repeat sends an empty topic with the
    // alias. The second c is again sent in full, so a full alias table does not give up an entry
    // for a new topic.
    const std::vector<Want> want{{"a", 1}, {"b", 2}, {"c", {}}, {"", 1}, {"", 2}, {"c", {}}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& row = c.packets[2 + i];
        auto decoded = mqtt_core::decode_packet(row.bytes, {std::nullopt, Version::V5, false});
        ASSERT_TRUE(decoded);
        const auto& p = std::get<mqtt_core::Publish>(decoded->packet);
        EXPECT_EQ(p.topic, want[i].wire_topic) << i;
        EXPECT_EQ(p.props.first<mqtt_core::TopicAlias>(), want[i].alias) << i;
        // The flag marks rows whose topic had to be looked up from the alias. A first use carries
        // an alias too, but its topic is on the wire, so the flag stays off.
        EXPECT_EQ(row.alias_topic, want[i].wire_topic.empty());
        EXPECT_EQ(row.topic, std::string(1, "abcabc"[i])) << "the row shows the resolved topic";
    }
    // Five QoS 1 publishes meet a window of 2, and no PUBACK has been applied yet: two are in
    // flight and 5 - 2 = 3 wait in the queue.
    EXPECT_EQ(c.in_flight, 2u);
    EXPECT_EQ(c.queued, 3u);
    ASSERT_EQ(c.requests.size(), 5u);
    EXPECT_EQ(c.requests[0].status, (std::variant<RequestStage, std::string>(RequestStage::Sent)));
    EXPECT_EQ(c.requests[0].packet_id, 1);
    EXPECT_EQ(c.requests[1].packet_id, 2);
    // The third request is the first one beyond the window, so it stays pending until an
    // acknowledgement frees a place.
    EXPECT_EQ(c.requests[2].status, (std::variant<RequestStage, std::string>(RequestStage::Pending)));
}

}  // namespace
