// Why a user's private key file could not be used, in six kinds, each with its sentence.
#pragma once

#include <opc_engine/stack/failure.hpp>

#include <opc_core/codec/text/status_codes.hpp>

#include <cstdint>
#include <string>

namespace opc_engine::userkey {

struct KeyError {
    enum class Kind : std::uint8_t { Unreadable, NoPemKey, NeedsPassphrase, WrongPassphrase, Unsupported, Damaged };
    Kind kind = Kind::NoPemKey;
    std::string payload;  // Unreadable, Unsupported and Damaged only

    static KeyError unreadable(std::string why) { return {Kind::Unreadable, std::move(why)}; }
    static KeyError no_pem_key() { return {Kind::NoPemKey, {}}; }
    static KeyError needs_passphrase() { return {Kind::NeedsPassphrase, {}}; }
    static KeyError wrong_passphrase() { return {Kind::WrongPassphrase, {}}; }
    static KeyError unsupported(std::string why) { return {Kind::Unsupported, std::move(why)}; }
    static KeyError damaged(std::string why) { return {Kind::Damaged, std::move(why)}; }

    // The sentence the user reads, the payload appended where the kind has one.
    std::string text() const;

    friend bool operator==(const KeyError&, const KeyError&) = default;
};

// How the session set-up fails over a key that cannot be used.
struct KeyConnectFailure {
    std::string text;
    std::uint32_t status = opc_core::status_codes::Bad_IdentityTokenInvalid;
    stack::ConnectFailure failure;
};

KeyConnectFailure to_connect_failure(const KeyError& error);

}  // namespace opc_engine::userkey
