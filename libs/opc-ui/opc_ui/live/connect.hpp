// Connecting a saved connection: the profile as the engine connects with it, and what a connect
// does first: connect at once (no secret), read the secret on the secret worker, or ask the user. A
// profile that logs in by user name never connects with a password nobody typed: a failed login on a
// plant's server can lock the account, so a missing password opens the connection's credentials.
//
// And why the engine gave up on a connection, in words a commissioning engineer can act on, and
// which kind of failure it is: the kind decides the row's status label and how the trust actions
// treat the connection.
#pragma once

#include <opc_ui/store/profile.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/profile.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace opc_ui::live {

// The security policy named `text`, compared exactly (case and blanks count); none when unknown.
std::optional<opc_engine::SecurityPolicy> policy_named(std::string_view text);

// The message size limit in bytes: `megabytes` MiB, the largest 32-bit value from 4096 MiB on.
std::uint32_t max_message_bytes(std::uint32_t megabytes);

// The engine's profile of `profile`: the password goes with a user-name login, the passphrase
// (when not empty) with a certificate login; the other text is ignored. Fails only for a policy
// name it does not know: "Halvex does not know the security policy <name>.".
hvx_core::Result<opc_engine::ConnectionProfile> resolve_policy(const store::Profile& profile, std::string_view password,
                                                               std::string_view passphrase);

// What the connect of a saved profile does before it asks the engine.
enum class ConnectRoute : std::uint8_t {
    Direct,          // an anonymous login: resolve_policy with two empty texts, no secret
    ReadSecret,      // the secret worker reads the password or passphrase, then connect_with decides
    AskCredentials,  // the password is known to be missing: the edit dialog opens at its credentials
};
ConnectRoute connect_route(const store::Profile& profile);

// The connect can go ahead with this engine profile.
struct Ready {
    opc_engine::ConnectionProfile profile;
};
// No password is saved for a user-name login: open the profile's edit dialog at its credentials
// instead of connecting.
struct AskCredentials {
    std::string profile_id;
    friend bool operator==(const AskCredentials&, const AskCredentials&) = default;
};
// The connect does not happen; the text is shown under "Could not connect".
struct Refused {
    std::string text;
    friend bool operator==(const Refused&, const Refused&) = default;
};
using ConnectReply = std::variant<Ready, AskCredentials, Refused>;

// The secret the store gave for the profile's login (none: no entry), or the store's error.
using SecretRead = hvx_core::Result<std::optional<hvx_core::Secret>>;

// The connect's decision once the secret was read: a store error is "The saved secret could not be
// read: <error>"; a user-name login without a saved password asks for it; a certificate login
// without a saved passphrase has a key without one.
ConnectReply connect_with(const store::Profile& profile, const SecretRead& secret);

// --- Why a connect failed

enum class FailureKind : std::uint8_t {
    Unreachable = 0,
    Rejected = 1,             // the user rejected this server's certificate earlier
    NotTrusted = 2,           // the server most likely does not trust this client yet
    LoginRefused = 3,         // the login, or the signature made with the user certificate
    PasswordUnprotected = 4,  // the password would travel unencrypted, so nothing was sent
    PolicyRefused = 5,
    KeyPassphrase = 6,        // the user key needs its passphrase, or it is wrong
    Other = 7,
};

struct ConnectionFailure {
    std::string text;
    std::optional<std::uint32_t> status;  // always the record's status code here
    FailureKind kind = FailureKind::Other;
    friend bool operator==(const ConnectionFailure&, const ConnectionFailure&) = default;
};

// The kind of an engine failure reason.
FailureKind failure_kind(opc_engine::stack::FailureKind reason);

// An engine error as the user reads it: the message alone, or with a status code
// "Bad_Timeout (0x800A0000): message".
std::string engine_error_text(const opc_engine::engine::shared::EngineError& error);

// None unless the record is Failed, whatever an earlier attempt left in it.
std::optional<ConnectionFailure> connection_failure(const opc_engine::engine::shared::ConnRecord& record);

}  // namespace opc_ui::live
