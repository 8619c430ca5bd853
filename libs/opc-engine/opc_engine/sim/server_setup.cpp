#include <opc_engine/sim/server_setup.hpp>

#include <opc_engine/pki/pki_dirs.hpp>
#include <opc_engine/sim/expired_certificate.hpp>

#include <ua/pki/own_identity.hpp>
#include <ua/sec/crypto.hpp>

#include <fmt/format.h>

#include <cstring>

namespace opc_engine::sim {

namespace fs = std::filesystem;

namespace {

constexpr const char* application_name = "Halvex simulator";
constexpr const char* application_uri = "urn:halvex:simulator";
constexpr const char* version = "0.2.0";

// Letters and digits drawn without bias from the system's random source.
std::string random_text(std::string_view alphabet, std::size_t length) {
    std::string out;
    const std::size_t limit = 256 - 256 % alphabet.size();
    while (out.size() < length)
        for (std::uint8_t b : ua::sec::random_bytes(length))
            if (b < limit && out.size() < length) out.push_back(alphabet[b % alphabet.size()]);
    return out;
}

std::vector<ua::server::EndpointSecurity> endpoint_table(SimEndpoints endpoints) {
    using ua::sec::PolicyId;
    using Mode = ua::wire::MessageSecurityMode;
    const ua::server::EndpointSecurity none{PolicyId::None, Mode::None},
        sign{PolicyId::Basic256Sha256, Mode::Sign}, encrypt{PolicyId::Basic256Sha256, Mode::SignAndEncrypt};
    switch (endpoints) {
    case SimEndpoints::NoneOnly: return {none};
    case SimEndpoints::EncryptedOnly: return {encrypt};
    case SimEndpoints::All: break;
    }
    return {none, sign, encrypt};
}

// The server's own pair, made in the PKI folder when it holds none; or the expired pair of the fault.
hvx_core::Result<std::shared_ptr<const ua::pki::Identity>> server_identity(const SimSetup& setup, bool expired) {
    if (auto made = pki::PkiDirs::create(setup.pki_dir); !made) return hvx_core::fail(io_error("creating the PKI directory", made.error()));
    if (!expired) {
        auto own = ua::pki::load_or_create_identity(
            ua::pki::own_identity_files(setup.pki_dir),
            ua::pki::server_certificate_request(application_name, application_uri, setup.host));
        if (!own) return hvx_core::fail(start_error(own.error().text));
        return std::make_shared<const ua::pki::Identity>(std::move(*own));
    }
    const auto& pair = make_expired_certificate();
    if (!pair) return hvx_core::fail(start_error(pair.error()));
    auto certificate = ua::pki::Certificate::from_pem(pair->certificate_pem);
    auto key = ua::pki::PrivateKey::from_pem(pair->key_pem);
    if (!certificate) return hvx_core::fail(start_error(certificate.error().text));
    if (!key) return hvx_core::fail(start_error(key.error().text));
    auto identity = std::make_shared<const ua::pki::Identity>(ua::pki::Identity{std::move(*certificate), std::move(*key)});
    // Written through the identity writer: the key owner-only in an owner-only folder, created
    // new without following links.
    const ua::pki::IdentityFiles files{setup.pki_dir / "own" / "expired-cert.pem",
                                       setup.pki_dir / "private" / "expired-key.pem"};
    if (auto wrote = ua::pki::write_identity(*identity, files); !wrote)
        return hvx_core::fail(io_error("writing the expired certificate", wrote.error().text));
    return identity;
}

}  // namespace

SimEndpoints endpoints_from_text(const char* text) {
    if (!text) return SimEndpoints::All;
    if (std::strcmp(text, "none") == 0) return SimEndpoints::NoneOnly;
    if (std::strcmp(text, "encrypted") == 0) return SimEndpoints::EncryptedOnly;
    return SimEndpoints::All;
}

BenchLogin generate_login() {
    // Different alphabets and lengths, so the user name never equals the password.
    BenchLogin login;
    login.user_name = "bench-" + random_text("abcdefghijklmnopqrstuvwxyz", 6);
    login.password = hvx_core::Secret(random_text("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789", 24));
    return login;
}

std::string start_error(std::string_view message) { return fmt::format("simulator could not start: {}", message); }

std::string io_error(std::string_view doing, std::string_view error) {
    return fmt::format("simulator I/O error while {}: {}", doing, error);
}

std::string endpoint_address(std::string_view host, std::uint16_t port) {
    const bool v6 = host.find(':') != std::string_view::npos;
    return fmt::format("opc.tcp://{}{}{}:{}/halvex", v6 ? "[" : "", host, v6 ? "]" : "", port);
}

hvx_core::Result<BuiltServer> build_server(std::shared_ptr<const SimSetup> setup, const Tuning& tuning,
                                           std::shared_ptr<const FaultState> faults) {
    ua::server::ServiceConfig services;
    services.allow_anonymous = true;
    // Made for this run: never a word that came with the program.
    services.users = {{setup->login.user_name, setup->login.password.reveal(), false}};
    services.user_names_without_security = setup->password_policy_none;
    services.token_policy_ids = {"ANONYMOUS", "username", "certuser"};
    if (setup->user_cert) {
        auto user = ua::pki::Certificate::read_file(*setup->user_cert);
        if (!user) return hvx_core::fail(io_error("reading the user certificate", user.error().text));
        services.user_certificates = {std::move(*user)};
    }
    services.build_info = {std::string(application_uri), std::string("Halvex"), std::string(application_name),
                           std::string(version),         std::string(version),  {datetime_ticks(setup->clock.wall_ms())}};
    services.limits.max_monitored_items_per_call = setup->monitored_items_per_call;
    services.subscriptions.tick_ms = 10;
    services.subscriptions.min_sampling_ms = tuning.revise_sampling ? 1000 : 10;
    services.subscriptions.min_publishing_ms = 250;

    ua::server::ServerConfig config;
    config.application_name = application_name;
    config.application_uri = application_uri;
    config.product_uri = application_uri;
    config.host = setup->host;
    config.path = "/halvex";
    if (tuning.short_token) config.max_token_lifetime_ms = 10'000;
    config.security = endpoint_table(setup->endpoints);
    config.trust_clients = setup->trust_clients && !tuning.reject_clients;
    config.trusted_clients_dir = setup->pki_dir / "trusted";
    auto identity = server_identity(*setup, tuning.expired_certificate);
    if (!identity) return std::unexpected(identity.error());
    config.identity = std::move(*identity);

    BuiltServer built;
    built.plant = std::make_shared<nodes::PlantNodes>(std::move(faults), setup->alarm_state, setup->clock, setup->access);
    built.alarms = std::make_shared<alarms::AlarmNodeManager>(setup->alarm_state, setup->clock, setup->access);
    built.services = std::make_shared<ua::server::ServiceSet>(
        std::move(services), application_uri,
        std::vector<std::shared_ptr<ua::server::NodeManager>>{built.plant, built.alarms});
    if (!built.plant->model()) return hvx_core::fail(start_error("the simulator's node manager is missing"));
    built.alarms->attach(&built.services->subscriptions());
    config.services = built.services;
    built.server = std::make_shared<ua::server::Server>(std::move(config));
    return built;
}

}  // namespace opc_engine::sim
