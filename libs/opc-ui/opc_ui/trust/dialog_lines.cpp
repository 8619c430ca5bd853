/*
 * Words the outcome of a trust decision as a short list of lines, each with a state that picks its
 * mark. follow_outcome is the entry: it puts down where the trust was kept, then add_record_lines
 * adds how the connection stands, with failure_line explaining a failed one. Besides the lines it
 * updates the prompt's `accepted`, `finished` and `credentials_failed`; it sends nothing and saves
 * nothing. The record is just read during the call and no pointer to it is kept.
 */
#include <opc_ui/trust/dialog_lines.hpp>

#include <opc_ui/live/failure.hpp>

#include <opc_core/codec/text/status.hpp>

#include <opc_engine/stack/endpoints.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace opc_ui::trust {

namespace {

namespace shared = opc_engine::engine::shared;
using trust::TrustDecision;
using trust::TrustLine;
using trust::TrustLineState;
using trust::TrustPrompt;

// A subject "CN=plc7, O=Acme" with SHA-1 "AB:CD" gives "Saved to `pki/trusted/certs/plc7
// [ABCD].der`". The backticks mark code spans for the box that draws the line.
std::string kept_line(const TrustPrompt& prompt) {
    if (prompt.decision == TrustDecision::ForSession) return "Trusted until Halvex quits; nothing written to disk";
    return fmt::format("Saved to `{}`", trusted_file(prompt.certificate.subject, prompt.certificate.sha1));
}

std::string session_line(const shared::ConnRecord& record) {
    std::string text = fmt::format("Session open \u00b7 `{}` \u00b7 `{}`", opc_engine::stack::policy_name(record.policy),
                                   opc_engine::stack::mode_name(record.mode));
    if (const auto timeout = record.traffic.revised_session_timeout_ms)
        text += fmt::format(" \u00b7 revised timeout {:.0f} min", *timeout / 60000);
    return text;
}

// The failed line; sets `credentials_failed` when the login was refused after the certificate
// had been accepted, which the user mends in the connection's settings.
TrustLine failure_line(TrustPrompt& prompt, const shared::ConnRecord& record) {
    const std::optional<live::ConnectionFailure> failure = live::connection_failure(record);
    // A failure without text counts as unexplained: the general sentence is used, with the
    // record's own status.
    const bool has_sentence = failure && !failure->text.empty();
    const std::string sentence =
        has_sentence ? failure->text
                     : fmt::format("The connection failed with {}.", opc_core::codec::text::status_code_text(record.status).view());
    const std::uint32_t code = has_sentence ? failure->status.value_or(record.status) : record.status;
    prompt.credentials_failed = has_sentence && failure->kind == live::FailureKind::LoginRefused;
    // Ends in a space, so the sentence can follow directly. The number is padded to eight hex
    // digits: 31 appears as `0x0000001F`.
    const std::string code_part =
        fmt::format("`{}` `0x{:08X}`. ", opc_core::codec::text::status_code_text(code).view(), code);
    if (prompt.credentials_failed)
        return {fmt::format("ActivateSession \u2192 {}{} The certificate is fine now.", code_part, sentence),
                TrustLineState::Failed};
    return {code_part + sentence, TrustLineState::Failed};
}

void add_record_lines(TrustPrompt& prompt, const shared::ConnRecord& record) {
    std::vector<TrustLine>& lines = prompt.lines;
    switch (record.state) {
    case shared::ConnState::Connected:
        lines.push_back({session_line(record), TrustLineState::Done});
        // A test session is closed by the connection dialog once it is open: it ends when closed.
        if (prompt.test_session) lines.push_back({"Closing the test session…", TrustLineState::Pending});
        // An open test session is not the end yet; its Closed state is, so a test goes through one
        // more line before it is finished.
        prompt.finished = !prompt.test_session;
        return;
    case shared::ConnState::Failed:
        lines.push_back(failure_line(prompt, record));
        prompt.finished = true;
        return;
    case shared::ConnState::Closed:
        lines.push_back({prompt.test_session ? "Test session closed" : "Disconnected", TrustLineState::Done});
        prompt.finished = true;
        return;
    default: lines.push_back({"Connecting…", TrustLineState::Pending});
    }
}

}  // namespace

std::string common_name(std::string_view subject) {
    // `<=` lets an empty subject make one pass, which finds no "CN=" and falls through to
    // returning the subject itself.
    for (std::size_t start = 0; start <= subject.size();) {
        const std::size_t comma = std::min(subject.find(',', start), subject.size());
        const std::string_view piece = hvx_core::unicode::trim(subject.substr(start, comma - start));
        if (piece.starts_with("CN=")) return std::string(piece.substr(3));
        start = comma + 1;
    }
    return std::string(subject);
}

// Builds the text alone and touches no file.
std::string trusted_file(std::string_view subject, std::string_view sha1) {
    std::string bare(sha1);
    std::erase(bare, ':');
    return fmt::format("pki/trusted/certs/{} [{}].der", common_name(subject), bare);
}

void follow_outcome(TrustPrompt& prompt, const shared::ConnRecord* record) {
    // Before a decision the prompt keeps the lines and flags it was created with.
    if (prompt.decision == TrustDecision::None) return;
    const bool waiting = record && record->state == shared::ConnState::AwaitingTrust;
    if (waiting && record->certificate_review && record->certificate_review->refused) {
        // The engine could not carry the decision out: nothing was kept, and the review still waits.
        prompt.lines = {{*record->certificate_review->refused, TrustLineState::Failed}};
        prompt.finished = true;
        return;
    }
    // The waiting test is needed because a record may already carry the server's certificate
    // before the trust has been carried out.
    prompt.accepted = prompt.accepted || (record && !waiting && record->server_certificate &&
                                          record->server_certificate->sha1 == prompt.certificate.sha1);
    prompt.lines = {{kept_line(prompt), prompt.accepted ? TrustLineState::Done : TrustLineState::Pending}};
    // Having no record is treated as not connected yet, not as a failure, and `finished` stays as
    // it was.
    if (!record) {
        prompt.lines.push_back({"Connecting…", TrustLineState::Pending});
        return;
    }
    add_record_lines(prompt, *record);
}

}  // namespace opc_ui::trust
