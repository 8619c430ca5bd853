// Why the engine gave up on a connection, in words a commissioning engineer can act on, and which
// kind of failure it is: the kind decides the row's status label and how the trust actions treat
// the connection.
#pragma once

#include <opc_engine/engine/shared.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace opc_ui::live {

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
