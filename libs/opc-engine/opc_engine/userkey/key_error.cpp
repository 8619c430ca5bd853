/*
 * Turns a KeyError into the sentence the user reads and into the failure that session set-up
 * reports.
 */
#include <opc_engine/userkey/key_error.hpp>

namespace opc_engine::userkey {

std::string KeyError::text() const {
    switch (kind) {
        case Kind::Unreadable: return "the private key file cannot be read: " + payload;
        case Kind::NoPemKey: return "the file holds no PEM private key";
        case Kind::NeedsPassphrase: return "the private key is encrypted and needs its passphrase";
        case Kind::WrongPassphrase: return "the key passphrase is wrong";
        case Kind::Unsupported: return "the private key is not supported: " + payload;
        case Kind::Damaged: return "the private key file is damaged: " + payload;
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

// The sentence is set for every kind, while status keeps its default. The two passphrase kinds get
// failure kinds of their own.
KeyConnectFailure to_connect_failure(const KeyError& error) {
    KeyConnectFailure out;
    out.text = error.text();
    switch (error.kind) {
        case KeyError::Kind::NeedsPassphrase: out.failure.kind = stack::FailureKind::KeyNeedsPassphrase; break;
        case KeyError::Kind::WrongPassphrase: out.failure.kind = stack::FailureKind::KeyPassphraseWrong; break;
        default:
            out.failure.kind = stack::FailureKind::UserCertificateUnusable;
            // Several kinds share this failure, so the sentence goes along to tell them apart.
            out.failure.text = out.text;
            break;
    }
    return out;
}

}  // namespace opc_engine::userkey
