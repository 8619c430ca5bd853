#include <opc_ui/live/connect.hpp>

#include <hvx_core/overloaded.hpp>

#include <opc_core/codec/text/status.hpp>

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>

namespace opc_ui::live {
namespace {

struct PolicyName {
    std::string_view text;
    opc_engine::SecurityPolicy policy;
};
constexpr std::array<PolicyName, 6> policy_names{{
    {"None", opc_engine::SecurityPolicy::None},
    {"Basic256Sha256", opc_engine::SecurityPolicy::Basic256Sha256},
    {"Basic128Rsa15", opc_engine::SecurityPolicy::Basic128Rsa15},
    {"Basic256", opc_engine::SecurityPolicy::Basic256},
    {"Aes128_Sha256_RsaOaep", opc_engine::SecurityPolicy::Aes128Sha256RsaOaep},
    {"Aes256_Sha256_RsaPss", opc_engine::SecurityPolicy::Aes256Sha256RsaPss},
}};

// The largest count of whole MiB that still fits 32 bits.
constexpr std::uint32_t largest_mib = 4095;
constexpr std::uint32_t bytes_per_mib = 1'048'576;
static_assert(std::uint64_t(largest_mib) * bytes_per_mib <= std::numeric_limits<std::uint32_t>::max());

opc_engine::SecurityMode engine_mode(store::SecurityMode mode) {
    switch (mode) {
        case store::SecurityMode::None: return opc_engine::SecurityMode::None;
        case store::SecurityMode::Sign: return opc_engine::SecurityMode::Sign;
        case store::SecurityMode::SignAndEncrypt: return opc_engine::SecurityMode::SignAndEncrypt;
    }
    return opc_engine::SecurityMode::None;
}

opc_engine::UserIdentity identity_of(const store::Login& login, std::string_view password, std::string_view passphrase) {
    return std::visit(hvx_core::overloaded{
                          [](const store::Anonymous&) { return opc_engine::UserIdentity{opc_engine::UserIdentity::Anonymous{}}; },
                          [&](const store::UserName& u) {
                              return opc_engine::UserIdentity{
                                  opc_engine::UserIdentity::UserName{u.user, std::string(password)}};
                          },
                          // The engine reads an empty passphrase as "the key has none".
                          [&](const store::Certificate& c) {
                              return opc_engine::UserIdentity{opc_engine::UserIdentity::Certificate{
                                  c.cert_path, c.key_path, std::string(passphrase)}};
                          },
                      },
                      login);
}

}  // namespace

std::optional<opc_engine::SecurityPolicy> policy_named(std::string_view text) {
    for (const auto& p : policy_names)
        if (p.text == text) return p.policy;
    return std::nullopt;
}

std::uint32_t max_message_bytes(std::uint32_t megabytes) {
    if (megabytes > largest_mib) return std::numeric_limits<std::uint32_t>::max();
    return megabytes * bytes_per_mib;
}

hvx_core::Result<opc_engine::ConnectionProfile> resolve_policy(const store::Profile& profile, std::string_view password,
                                                               std::string_view passphrase) {
    const auto policy = policy_named(profile.policy);
    if (!policy) return hvx_core::fail("Halvex does not know the security policy " + profile.policy + ".");
    opc_engine::ConnectionProfile out;
    out.name = profile.name;
    out.endpoint_url = profile.url;
    out.policy = *policy;
    out.mode = engine_mode(profile.mode);
    out.identity = identity_of(profile.login, password, passphrase);
    out.keep_typed_host = profile.keep_typed_host;
    const store::Advanced& a = profile.advanced;
    out.advanced.locale_ids = profile.locale_ids;
    out.advanced.session_timeout_ms = a.session_timeout_ms;
    out.advanced.request_timeout_ms = a.request_timeout_ms;
    out.advanced.publishing_ms = a.publishing_ms;
    out.advanced.keep_alive_count = a.keep_alive_count;
    out.advanced.lifetime_count = a.lifetime_count;
    out.advanced.max_message_size = max_message_bytes(a.max_message_mb);
    out.advanced.channel_lifetime_ms = a.channel_lifetime_ms;
    out.advanced.reconnect_initial_ms = a.reconnect_initial_ms;
    out.advanced.reconnect_max_ms = a.reconnect_max_ms;
    return out;
}

ConnectRoute connect_route(const store::Profile& profile) {
    if (std::holds_alternative<store::Anonymous>(profile.login)) return ConnectRoute::Direct;
    if (std::holds_alternative<store::UserName>(profile.login) && profile.password_missing)
        return ConnectRoute::AskCredentials;
    return ConnectRoute::ReadSecret;
}

ConnectReply connect_with(const store::Profile& profile, const SecretRead& secret) {
    if (!secret) return Refused{"The saved secret could not be read: " + secret.error()};
    const bool user_name = std::holds_alternative<store::UserName>(profile.login);
    if (user_name && !*secret) return AskCredentials{profile.id};
    const std::string_view text = *secret ? std::string_view((*secret)->reveal()) : std::string_view();
    auto resolved = user_name ? resolve_policy(profile, text, {}) : resolve_policy(profile, {}, text);
    if (!resolved) return Refused{std::move(resolved.error())};
    return Ready{std::move(*resolved)};
}

// --- Why a connect failed

namespace shared = opc_engine::engine::shared;
using Reason = opc_engine::stack::FailureKind;

FailureKind failure_kind(Reason reason) {
    switch (reason) {
    case Reason::Unreachable: return FailureKind::Unreachable;
    case Reason::ClientNotTrusted: return FailureKind::NotTrusted;
    case Reason::RejectedEarlier: return FailureKind::Rejected;
    case Reason::LoginRefused:
    case Reason::UserSignatureInvalid: return FailureKind::LoginRefused;
    case Reason::SecurityPolicyRejected: return FailureKind::PolicyRefused;
    case Reason::PasswordWouldTravelUnencrypted: return FailureKind::PasswordUnprotected;
    case Reason::KeyNeedsPassphrase:
    case Reason::KeyPassphraseWrong: return FailureKind::KeyPassphrase;
    default: return FailureKind::Other;
    }
}

std::string engine_error_text(const shared::EngineError& error) {
    if (!error.status) return error.text;
    return fmt::format("{} (0x{:08X}): {}", opc_core::codec::text::status_code_text(*error.status).view(),
                       *error.status, error.text);
}

std::optional<ConnectionFailure> connection_failure(const shared::ConnRecord& record) {
    if (record.state != shared::ConnState::Failed) return std::nullopt;
    ConnectionFailure out;
    out.status = record.status;
    if (!record.failure) {
        // The engine named no particular reason.
        out.text = record.error ? engine_error_text(*record.error)
                                : fmt::format("The connection failed with {}.",
                                              opc_core::codec::text::status_code_text(record.status).view());
        out.kind = FailureKind::Other;
        return out;
    }
    out.kind = failure_kind(record.failure->kind);
    out.text = opc_engine::stack::explain_status(*record.failure);
    return out;
}

}  // namespace opc_ui::live
