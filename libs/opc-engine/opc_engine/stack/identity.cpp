#include <opc_engine/stack/identity.hpp>

#include <opc_engine/stack/endpoints.hpp>
#include <opc_engine/userkey/user_key.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <memory>

namespace opc_engine::stack {
namespace {

constexpr const char* no_certificate_text = "the server offers no certificate to encrypt the password with";
constexpr const char* clear_password_text =
    "the password would be sent unencrypted: SecurityPolicy None and a user token policy None";

SetupFailure classified(std::string text, std::uint32_t status, FailureKind kind, std::string detail = {}) {
    ConnectFailure failure{kind, 0, std::move(detail)};
    return SetupFailure{std::move(text), status, std::move(failure)};
}

bool secured_uri(const std::optional<std::string>& uri) {
    return uri && !uri->empty() && *uri != policy_uri(SecurityPolicy::None);
}

// Whether the password of a UserName token would leave readable: the token policy's own security
// policy encrypts it when it names one, else the channel's; a channel that encrypts carries it
// unreadable either way.
bool password_in_clear(const ua::wire::EndpointDescription& chosen, bool secured) {
    for (const auto& token : chosen.user_identity_tokens) {
        if (token.token_type != ua::wire::UserTokenType::UserName) continue;
        if (chosen.security_mode == ua::wire::MessageSecurityMode::SignAndEncrypt) return false;
        if (secured_uri(token.security_policy_uri)) return false;
        const bool token_names_none = token.security_policy_uri && !token.security_policy_uri->empty();
        return !secured || token_names_none;
    }
    return false;
}

}  // namespace

SetupResult<void> check_policy_and_mode(SecurityPolicy policy, SecurityMode mode) {
    const bool none = policy == SecurityPolicy::None;
    if (none == (mode == SecurityMode::None)) return {};
    return std::unexpected(SetupFailure{
        "SecurityPolicy None goes with MessageSecurityMode None, and any other policy with Sign or SignAndEncrypt",
        ua::status::Bad_SecurityPolicyRejected, std::nullopt});
}

IdentityKind identity_kind(const UserIdentity& identity) {
    return std::visit(hvx_core::overloaded{[](const UserIdentity::Anonymous&) { return IdentityKind::Anonymous; },
                                           [](const UserIdentity::UserName&) { return IdentityKind::UserName; },
                                           [](const UserIdentity::Certificate&) { return IdentityKind::Certificate; }},
                      identity.value);
}

asio::awaitable<SetupResult<ua::client::UserIdentity>> prepare_identity(UserIdentity identity) {
    if (std::holds_alternative<UserIdentity::Anonymous>(identity.value)) co_return ua::client::AnonymousUser{};
    if (auto* user = std::get_if<UserIdentity::UserName>(&identity.value))
        co_return ua::client::UserNameUser{user->user, user->password};
    auto& login = std::get<UserIdentity::Certificate>(identity.value);
    auto certificate = ua::pki::Certificate::read_file(login.cert_path);
    if (!certificate) {
        std::string text = fmt::format("{}: {}", login.cert_path, certificate.error().text);
        co_return std::unexpected(
            classified(text, ua::status::Bad_IdentityTokenInvalid, FailureKind::UserCertificateUnusable, text));
    }
    std::optional<std::string> passphrase;
    if (!login.passphrase.empty()) passphrase = login.passphrase;
    auto key = co_await userkey::load_user_key_off_thread(login.key_path, std::move(passphrase));
    if (!key) {
        auto failure = userkey::to_connect_failure(key.error());
        co_return std::unexpected(SetupFailure{failure.text, failure.status, failure.failure});
    }
    auto pair = std::make_shared<const ua::pki::Identity>(ua::pki::Identity{std::move(*certificate), std::move(*key)});
    co_return ua::client::CertificateUser{std::move(pair)};
}

SetupResult<std::optional<CertificateNeed>> server_certificate_needed(
    std::span<const ua::wire::EndpointDescription> endpoints, const ua::wire::EndpointDescription& chosen,
    bool secured, IdentityKind identity) {
    if (identity == IdentityKind::UserName && password_in_clear(chosen, secured))
        return std::unexpected(
            classified(clear_password_text, ua::status::Bad_SecurityPolicyRejected, FailureKind::PasswordWouldTravelUnencrypted));
    if (!secured && identity == IdentityKind::Anonymous) return std::optional<CertificateNeed>{};

    const ua::wire::EndpointDescription* provider = has_certificate(chosen) ? &chosen : nullptr;
    if (!provider && !secured) {
        for (const auto& e : endpoints) {
            if (!has_certificate(e) || e.server.application_uri != chosen.server.application_uri) continue;
            if (!provider || e.security_level >= provider->security_level) provider = &e;
        }
    }
    if (!provider)
        return std::unexpected(
            classified(no_certificate_text, ua::status::Bad_CertificateInvalid, FailureKind::NoServerCertificateForPassword));

    CertificateNeed need;
    need.certificate = *provider->server_certificate;
    need.policy = policy_of_uri(provider->security_policy_uri.value_or("")).value_or(SecurityPolicy::Basic256Sha256);
    for (const auto& e : endpoints) {
        const auto mode = mode_of_wire(e.security_mode);
        if (!has_certificate(e) || !mode) continue;
        need.endpoints.push_back({e.security_policy_uri.value_or(""), *e.server_certificate, *mode});
    }
    return std::optional<CertificateNeed>{std::move(need)};
}

}  // namespace opc_engine::stack
