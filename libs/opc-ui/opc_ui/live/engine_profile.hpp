// A saved connection as the engine connects with it, and what a connect of a saved connection does
// first: connect at once (no secret), read the secret on the secret worker, or ask the user. A
// profile that logs in by user name never connects with a password nobody typed: a failed login on a
// plant's server can lock the account, so a missing password opens the connection's credentials.
#pragma once

#include <opc_ui/store/profile.hpp>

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

}  // namespace opc_ui::live
