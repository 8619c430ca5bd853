// The bench server's set-up: the endpoints each choice offers, the logins it takes (a login made
// for the run, never logged; a user certificate when one is configured), its build information,
// the fault tunings, the expired certificate of the fault and the owner-only PKI folder of a run.
#include "bench_fixture.hpp"

#include <opc_engine/sim/expired_certificate.hpp>
#include <opc_engine_testing/folder_listing.hpp>

#include <ua/pki/own_identity.hpp>
#include <ua/pki/trust.hpp>
#include <ua/server/service_config.hpp>

#include <hvx_test/log_capture.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace opc_engine::sim;
using opc_core::Value;
using opc_core::Variant;
using sim_test::Mode;
namespace fs = std::filesystem;
using opc_engine_testing::mode_of;

constexpr const char* basic256sha256 = "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256";
constexpr const char* setup_none_policy = "http://opcfoundation.org/UA/SecurityPolicy#None";

sim_test::Bench bench_with(SimEndpoints endpoints, Tuning tuning = {}) {
    auto options = sim_test::test_options();
    options.endpoints = endpoints;
    options.tuning = tuning;
    return sim_test::Bench(options);
}

TEST(SimServerSetup, TheEndpointChoiceComesFromItsExactText) {
    const std::vector<std::pair<const char*, SimEndpoints>> cases{
        {"none", SimEndpoints::NoneOnly}, {"encrypted", SimEndpoints::EncryptedOnly}, {"NONE", SimEndpoints::All},
        {"", SimEndpoints::All},          {"all", SimEndpoints::All},                 {nullptr, SimEndpoints::All}};
    for (const auto& [text, want] : cases) EXPECT_EQ(endpoints_from_text(text), want) << (text ? text : "unset");
}

TEST(SimServerSetup, EachChoiceOffersItsEndpointsWithTheirLogins) {
    struct Case {
        SimEndpoints choice;
        std::vector<std::pair<std::string, Mode>> endpoints;
    };
    const std::vector<Case> cases{
        {SimEndpoints::All, {{setup_none_policy, Mode::None}, {basic256sha256, Mode::Sign}, {basic256sha256, Mode::SignAndEncrypt}}},
        {SimEndpoints::NoneOnly, {{setup_none_policy, Mode::None}}},
        {SimEndpoints::EncryptedOnly, {{basic256sha256, Mode::SignAndEncrypt}}},
    };
    for (const auto& c : cases) {
        auto bench = bench_with(c.choice);
        bench.client([&]() -> asio::awaitable<void> {
            const auto listed = co_await bench.endpoints();
            std::vector<std::pair<std::string, Mode>> got;
            for (const auto& e : listed) {
                got.emplace_back(e.security_policy_uri.value_or(""), e.security_mode);
                EXPECT_EQ(e.endpoint_url, bench.run->url());
                EXPECT_TRUE(e.endpoint_url->ends_with("/halvex"));
                EXPECT_EQ(e.server.application_uri, "urn:halvex:simulator");
                EXPECT_EQ(e.server.application_name.text, "Halvex simulator");
                std::vector<ua::wire::UserTokenType> tokens;
                for (const auto& t : e.user_identity_tokens) {
                    tokens.push_back(t.token_type);
                    // A policy id never carries the credential.
                    EXPECT_NE(t.policy_id, bench.run->setup().login.user_name);
                }
                // Passwords never go over the None endpoint unless the configuration lets them.
                if (e.security_mode == Mode::None)
                    EXPECT_EQ(tokens, (std::vector{ua::wire::UserTokenType::Anonymous}));
                else
                    EXPECT_EQ(tokens, (std::vector{ua::wire::UserTokenType::Anonymous, ua::wire::UserTokenType::UserName}));
            }
            EXPECT_EQ(got, c.endpoints) << static_cast<int>(c.choice);
        });
    }
}

TEST(SimServerSetup, TheRunsOwnLoginIsTakenAndNothingElse) {
    hvx_test::LogCapture log;
    auto bench = bench_with(SimEndpoints::All);
    const BenchLogin& login = bench.run->setup().login;
    EXPECT_NE(login.user_name, login.password.reveal());
    EXPECT_GE(login.password.reveal().size(), 20u);
    const BenchLogin other = generate_login();
    EXPECT_NE(other.user_name, login.user_name);
    EXPECT_NE(other.password.reveal(), login.password.reveal());
    struct Case {
        const char* what;
        ua::client::UserIdentity user;
        Mode mode;
        std::uint32_t failure;  // 0: accepted
    };
    const std::vector<Case> cases{
        {"anonymous on SignAndEncrypt", ua::client::AnonymousUser{}, Mode::SignAndEncrypt, 0},
        {"the run's login, None endpoint", ua::client::UserNameUser{login.user_name, login.password.reveal()}, Mode::None,
         ua::status::Bad_IdentityTokenInvalid},
        {"the run's login, signed channel", ua::client::UserNameUser{login.user_name, login.password.reveal()}, Mode::Sign, 0},
        {"the run's login, encrypted channel", ua::client::UserNameUser{login.user_name, login.password.reveal()},
         Mode::SignAndEncrypt, 0},
        {"another password", ua::client::UserNameUser{login.user_name, "lanterns"}, Mode::None,
         ua::status::Bad_IdentityTokenInvalid},
        {"another password, signed channel", ua::client::UserNameUser{login.user_name, "lanterns"}, Mode::Sign,
         ua::status::Bad_UserAccessDenied},
        {"the user name as password", ua::client::UserNameUser{login.user_name, login.user_name}, Mode::Sign,
         ua::status::Bad_UserAccessDenied},
        {"the old built-in word", ua::client::UserNameUser{"lanterns", "lanterns"}, Mode::SignAndEncrypt,
         ua::status::Bad_UserAccessDenied},
    };
    bench.client([&]() -> asio::awaitable<void> {
        for (const auto& c : cases) {
            std::uint32_t failed = 0;
            auto session = co_await bench.connect(c.user, c.mode, &failed);
            EXPECT_EQ(session != nullptr, c.failure == 0) << c.what;
            if (c.failure) {
                EXPECT_EQ(failed, c.failure) << c.what;
            }
            if (session) co_await session->disconnect();
        }
    });
    EXPECT_FALSE(log.matching("simulator started").empty());
    EXPECT_NE(log.all().find(login.user_name), std::string::npos);
    EXPECT_EQ(log.all().find(login.password.reveal()), std::string::npos);
}

TEST(SimServerSetup, TheServerTellsItsBuildInformation) {
    sim_test::Bench bench;
    bench.client([&]() -> asio::awaitable<void> {
        auto session = co_await bench.connect();
        EXPECT_TRUE(session);
        if (!session) co_return;
        std::vector<ua::wire::ReadValueId> items;
        for (std::uint32_t id : {2261u, 2262u, 2263u, 2264u, 2265u, 2266u, 2254u})
            items.push_back({ua::server::ns0(id), 13, {}, {}});
        auto values = co_await session->read(items);
        EXPECT_TRUE(values && values->size() == 7);
        if (!values || values->size() != 7) co_return;
        auto text = [](const char* s) { return Value(Variant(opc_core::NullableString(s))); };
        EXPECT_EQ((*values)[0].value, text("Halvex simulator"));
        EXPECT_EQ((*values)[1].value, text("urn:halvex:simulator"));
        EXPECT_EQ((*values)[2].value, text("Halvex"));
        EXPECT_EQ((*values)[3].value, text("0.2.0"));
        EXPECT_EQ((*values)[4].value, text("0.2.0"));
        EXPECT_EQ((*values)[5].value, Value(Variant(opc_core::DateTime{datetime_ticks(sim_test::wall_ms)})));
        co_await session->disconnect();
    });
}

TEST(SimServerSetup, TuningsChangeTheServersLimitsAndTrust) {
    struct Case {
        Tuning tuning;
        double min_sampling;
        std::uint32_t token_lifetime;
        bool trust_clients;
    };
    const std::vector<Case> cases{
        {{}, 10, 3'600'000, true},
        {{.revise_sampling = true}, 1000, 3'600'000, true},
        {{.short_token = true}, 10, 10'000, true},
        {{.reject_clients = true}, 10, 3'600'000, false},
    };
    hvx_test::TempDir pki;
    for (const auto& c : cases) {
        auto setup = std::make_shared<SimSetup>();
        setup->pki_dir = pki.path();
        setup->alarm_state = opc_engine::sim::alarms::new_alarms(2, sim_test::wall_ms);
        setup->login = generate_login();
        setup->monitored_items_per_call = 77;
        setup->clock = sim_test::fake_clock;
        auto built = build_server(setup, c.tuning, std::make_shared<FaultState>());
        ASSERT_TRUE(built) << built.error();
        const auto& services = built->services->config();
        EXPECT_EQ(services.subscriptions.min_sampling_ms, c.min_sampling);
        EXPECT_EQ(services.subscriptions.min_publishing_ms, 250);
        EXPECT_EQ(services.subscriptions.tick_ms, 10);
        EXPECT_EQ(services.limits.max_monitored_items_per_call, 77u);
        EXPECT_EQ(built->server->config().max_token_lifetime_ms, c.token_lifetime);
        EXPECT_EQ(built->server->config().trust_clients, c.trust_clients);
        EXPECT_FALSE(built->services->accepts_built_in_credential());
    }
    // The same PKI folder keeps the server's own certificate from one build to the next.
    EXPECT_TRUE(fs::exists(pki.path() / "own" / "cert.der"));
}

TEST(SimServerSetup, TheUserCertificateAndThePasswordsOverNoneReachTheServer) {
    hvx_test::TempDir dir;
    ua::pki::SelfSignedRequest request;
    request.common_name = "Halvex bench user";
    const auto user = ua::pki::create_self_signed(request);
    ASSERT_TRUE(user);
    ASSERT_TRUE(ua::pki::write_identity(*user, {dir.path() / "user.der", dir.path() / "user-key.pem"}));
    ASSERT_TRUE(ua::pki::write_identity(*user, {dir.path() / "user.pem", dir.path() / "user-key2.pem"}));
    struct Case {
        std::optional<fs::path> user_cert;
        bool password_policy_none;
        std::string error;  // a prefix; empty: built
    };
    const std::vector<Case> cases{
        {std::nullopt, false, ""},
        {dir.path() / "user.der", true, ""},
        {dir.path() / "user.pem", false, ""},
        {dir.path() / "missing.der", false, "simulator I/O error while reading the user certificate: "},
    };
    for (const auto& c : cases) {
        auto setup = std::make_shared<SimSetup>();
        setup->pki_dir = dir.path() / "pki";
        setup->alarm_state = opc_engine::sim::alarms::new_alarms(2, sim_test::wall_ms);
        setup->login = generate_login();
        setup->clock = sim_test::fake_clock;
        setup->user_cert = c.user_cert;
        setup->password_policy_none = c.password_policy_none;
        const std::string note = c.user_cert ? c.user_cert->filename().string() : "no user certificate";
        auto built = build_server(setup, {}, std::make_shared<FaultState>());
        if (!c.error.empty()) {
            ASSERT_FALSE(built) << note;
            EXPECT_TRUE(built.error().starts_with(c.error)) << built.error();
            continue;
        }
        ASSERT_TRUE(built) << built.error();
        const auto& services = built->services->config();
        EXPECT_EQ(services.user_certificates, c.user_cert ? std::vector{user->certificate} : std::vector<ua::pki::Certificate>{})
            << note;
        EXPECT_EQ(services.user_names_without_security, c.password_policy_none) << note;
        EXPECT_EQ(services.token_policy_ids.anonymous, "ANONYMOUS");
        EXPECT_EQ(services.token_policy_ids.certificate, "certuser");
    }
}

TEST(SimServerSetup, TheExpiredCertificateIsSoundButOutOfDate) {
    const auto& pair = make_expired_certificate();
    ASSERT_TRUE(pair) << pair.error();
    EXPECT_EQ(&make_expired_certificate(), &pair);  // made once per process
    auto cert = ua::pki::Certificate::from_pem(pair->certificate_pem);
    ASSERT_TRUE(cert);
    EXPECT_TRUE(cert->self_signed());
    EXPECT_EQ(cert->not_before(), 1'577'836'800);
    EXPECT_EQ(cert->not_after(), 1'577'923'200);
    EXPECT_EQ(cert->common_name(), "Halvex simulator (expired)");
    EXPECT_EQ(cert->uris(), std::vector<std::string>{"urn:halvex:simulator"});
    EXPECT_EQ(cert->dns_names(), std::vector<std::string>{"localhost"});
    EXPECT_EQ(cert->ip_addresses(), (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_EQ(cert->key_bits(), 2048u);
    EXPECT_EQ(cert->signature_algorithm_oid(), "1.2.840.113549.1.1.11");  // sha256WithRSAEncryption
    const auto checked = ua::pki::check_signature_and_time(*cert, ua::pki::unix_now(), ua::status::Bad_CertificateInvalid);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().status, ua::status::Bad_CertificateTimeInvalid);
    EXPECT_TRUE(pair->key_pem.starts_with("-----BEGIN PRIVATE KEY-----\n"));
    EXPECT_EQ(pair->key_pem.find('\r'), std::string::npos);
}

TEST(SimServerSetup, TheFaultPresentsTheExpiredCertificateFromTheRunsFolder) {
    const auto& pair = make_expired_certificate();
    ASSERT_TRUE(pair);
    const auto expired = ua::pki::Certificate::from_pem(pair->certificate_pem);
    fs::path pki;
    {
        auto bench = bench_with(SimEndpoints::All, {.expired_certificate = true});
        pki = bench.run->setup().pki_dir;
        EXPECT_TRUE(pki.filename().string().starts_with("opc-sim-pki-"));
        EXPECT_EQ(pki.parent_path(), fs::temp_directory_path());
        EXPECT_EQ(mode_of(pki), 0700u);
        EXPECT_EQ(mode_of(pki / "private"), 0700u);
        EXPECT_EQ(mode_of(pki / "private" / "expired-key.pem"), 0600u);
        EXPECT_EQ(hvx_core::read_file(pki / "own" / "expired-cert.pem").value_or(""), pair->certificate_pem);
        EXPECT_EQ(hvx_core::read_file(pki / "private" / "expired-key.pem").value_or(""), pair->key_pem);
        bench.client([&]() -> asio::awaitable<void> {
            const auto listed = co_await bench.endpoints();
            EXPECT_EQ(listed.size(), 3u);
            for (const auto& e : listed) EXPECT_EQ(e.server_certificate, expired->der());
        });
    }
    EXPECT_FALSE(fs::exists(pki)) << "the run's PKI folder is removed with it";
    // Without the fault the server presents its own certificate.
    auto bench = bench_with(SimEndpoints::All);
    bench.client([&]() -> asio::awaitable<void> {
        const auto listed = co_await bench.endpoints();
        EXPECT_FALSE(listed.empty());
        for (const auto& e : listed) {
            EXPECT_NE(e.server_certificate, expired->der());
            EXPECT_EQ(e.server_certificate, bench.run->server().server->config().identity->certificate.der());
        }
    });
    EXPECT_EQ(mode_of(bench.run->setup().pki_dir / "own" / "private" / "key.pem"), 0600u);
}

TEST(SimServerSetup, ABenchListensOnLoopbackOnly) {
    asio::io_context io;
    auto options = sim_test::test_options();
    options.host = "192.0.2.10";
    auto refused = BenchRun::start(io, options, std::make_shared<FaultState>());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "simulator could not start: the bench server listens on loopback only");
    // A port that is taken is an I/O error of the bind.
    sim_test::Bench first;
    options.host = "127.0.0.1";
    options.port = first.run->port();
    auto taken = BenchRun::start(io, options, std::make_shared<FaultState>());
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), "simulator I/O error while binding the listening socket: Address already in use");
}

// A client whose loopback is the other family (a "localhost" that is ::1) reaches the same server,
// which names the address it listens on.
TEST(SimServerSetup, TheOtherLoopbackFamilyReachesTheSameServer) {
    sim_test::Bench bench;
    const auto other = bench.run->other_family_endpoint();
    if (!other) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_EQ(other->address().to_string(), "::1");
    EXPECT_EQ(other->port(), bench.run->port());
    const std::string v6_url = fmt::format("opc.tcp://[::1]:{}/halvex", bench.run->port());
    bench.client([&]() -> asio::awaitable<void> {
        const ua::client::ChannelOptions none;
        auto channel = co_await ua::client::Channel::open(bench.io.get_executor(), v6_url, none);
        EXPECT_TRUE(channel);
        if (!channel) co_return;
        auto answer = co_await (*channel)->get_endpoints(v6_url);
        co_await (*channel)->close();
        EXPECT_TRUE(answer);
        if (!answer) co_return;
        EXPECT_FALSE(answer->endpoints.empty());
        for (const auto& e : answer->endpoints) EXPECT_EQ(e.endpoint_url, bench.run->url());
    });
    // Once the run stops, the other family takes no more clients.
    EXPECT_FALSE(bench.run->other_family_endpoint());
}

}  // namespace

namespace {

// Runs the bench's runtime until `done` holds; false when it has not within 10 s.
template <class Done>
bool run_until(sim_test::Bench& bench, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        bench.io.run_one_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(SimServerSetup, TheRunsTasksMoveThePlantAndTheTankAlarm) {
    auto options = sim_test::test_options();
    options.run_tasks = true;
    sim_test::Bench bench(options);
    // The generator pushes the values of the wall clock's time.
    sim_test::wall_ms += 60'000;
    const auto pushed = datetime_ticks(sim_test::wall_ms);
    EXPECT_TRUE(run_until(bench, [&] {
        return bench.space().find(sim_test::plant("Intake.P101.Speed"))->value.server_timestamp == pushed;
    }));
    // The tank's level passes its limit: the alarm task raises the alarm.
    auto& state = *bench.run->setup().alarm_state;
    auto tank_active = [&] {
        std::lock_guard guard(state.lock);
        return state.alarms[0].active;
    };
    EXPECT_FALSE(tank_active());
    sim_test::wall_ms = 1'700'000'145'000;
    EXPECT_TRUE(run_until(bench, tank_active));
    bench.run->stop();
    bench.io.run_for(std::chrono::milliseconds(100));
}

}  // namespace
