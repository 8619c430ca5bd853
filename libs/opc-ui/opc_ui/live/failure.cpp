/*
 * Turns a failed connection record into the kind and wording the window shows. connection_failure
 * prefers the reason the engine named, sorted by failure_kind and worded by the engine; without
 * one it falls back to the record's error, then to the status code's name alone.
 */
#include <opc_ui/live/failure.hpp>

#include <opc_core/codec/text/status.hpp>

#include <fmt/format.h>

namespace opc_ui::live {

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
    // A reason without a case of its own lands here silently, including one added to the engine
    // later.
    default: return FailureKind::Other;
    }
}

std::string engine_error_text(const shared::EngineError& error) {
    // Tests that a code is present, not its value, so a code of 0 would still be printed, as
    // 0x00000000.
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
    // With a named reason, record.error is not consulted.
    out.kind = failure_kind(record.failure->kind);
    out.text = opc_engine::stack::explain_status(*record.failure);
    return out;
}

}  // namespace opc_ui::live
