/*
 * Runs the trust dialog from the waiting certificate to the end of the connection attempt.
 * next_prompt picks a certificate from the engine's shared state; show_trust_dialog is then called
 * once a frame and reads the connection's record into the prompt, records a permanent trust,
 * draws, and carries out the choice. Choices go to the engine as commands, and their effect comes
 * back through the record in a later frame. The prompt holds the state between frames: `decision`
 * is set by the press, `accepted` by the record, `finished` ends the polling and `remembered`
 * keeps the saving to one time.
 */
#include <opc_ui/trust/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/live/connect.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui/store/writer.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <opc_core/codec/text/status.hpp>

#include <opc_engine/stack/endpoints.hpp>
#include <opc_engine/wall_time.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace opc_ui::trust {

namespace {

namespace icons = tessel_ui::icons;
namespace shared = opc_engine::engine::shared;
namespace engine = opc_engine::engine;
using trust::TrustDecision;
using trust::TrustPrompt;

// Owns copies of what next_prompt needs from a record, so the prompt can be built after the read
// of the shared state has ended.
struct Waiting {
    opc_engine::ConnId conn;
    std::string name;
    std::string url;
    trust::CertificateReview review;
};

// Without an engine the command is dropped silently; the callers go on as if it had been sent.
void send(const live::LiveLink& live, engine::Command command) {
    if (live.engine) live.engine->send(std::move(command));
}

// A test keeps the thumbprint for its save; a saved connection records it in its profile, which is
// saved at once. A save refused at once is said: the user believes the trust is remembered.
void remember(const TrustPrompt& prompt, DecisionTarget target, std::string_view today) {
    live::LiveLink& live = target.live;
    // Tests are looked up first: a running test has its own entry, and neither the profile nor the
    // disk is touched for it.
    if (const auto test = live.test_connections.find(prompt.connection); test != live.test_connections.end()) {
        test->second.thumbprint_sha1 = prompt.certificate.sha1;
        return;
    }
    if (!prompt.profile) return;
    auto& profiles = live.store.profiles;
    const auto saved = std::ranges::find_if(profiles, [&](const store::Profile& p) { return p.id == *prompt.profile; });
    // The profile may have been deleted while the dialog was open; then there is nothing to
    // record.
    if (saved == profiles.end()) return;
    // Set in memory before the save and left in place when it fails, so the running program still
    // has the thumbprint and just the file lacks it.
    saved->last_trusted_thumbprint = prompt.certificate.sha1;
    saved->last_trusted_on = std::string(today);
    if (const auto done = store::save_workspace(live.store); !done)
        action::toast(target.requests, std::string(store::not_saved_title), done.error(), icons::x_circle);
}

// Sends the command and notes the decision, but does not claim success: `accepted` is left to
// follow_outcome. `finished` is cleared because an earlier refused attempt may have set it, and
// the polling in show_trust_dialog would otherwise stay off. Returns true to keep the dialog open
// for the outcome.
bool trust(TrustPrompt& prompt, bool permanent, DecisionTarget target) {
    send(target.live, engine::TrustCertificate{prompt.connection, permanent});
    prompt.decision = permanent ? TrustDecision::Permanent : TrustDecision::ForSession;
    prompt.finished = false;
    return true;
}

// A test is ended with a disconnect instead of a rejection, which is why the two toasts differ.
// `decision` stays None, and false closes the dialog.
bool reject(const TrustPrompt& prompt, DecisionTarget target) {
    if (prompt.test_session) {
        send(target.live, engine::Disconnect{prompt.connection});
        action::toast(target.requests, "Test stopped", "The certificate was not trusted; nothing was written",
                      icons::shield_close);
    } else {
        send(target.live, engine::RejectCertificate{prompt.connection});
        action::toast(target.requests, "Certificate rejected", "Kept in pki/rejected; no session opened",
                      icons::shield_close);
    }
    return false;
}

// The engine's record of the prompt's connection brought into its lines; read under the lock.
void follow(TrustPrompt& prompt, const live::LiveLink& live) {
    // A null record is a valid input: follow_outcome then shows a pending connection if a decision
    // was made.
    if (!live.engine || !live.shared) return follow_outcome(prompt, nullptr);
    live.shared->read([&](const shared::State& s) { follow_outcome(prompt, s.connection(prompt.connection)); });
}

}  // namespace

// Each call yields at most one prompt, and the pair counts as asked before anything is drawn.
// Dismissing connection 3 with thumbprint A therefore does not reopen the dialog for A, but a new
// thumbprint B on connection 3 does.
std::optional<TrustPrompt> next_prompt(const live::LiveLink& live, AskedCertificates& asked) {
    if (!live.engine || !live.shared) return std::nullopt;
    std::optional<Waiting> found = live.shared->read([&](const shared::State& s) -> std::optional<Waiting> {
        for (const shared::ConnRecord& record : s.connections) {
            auto review = trust::certificate_checks(record);
            // Records without a review, or already asked about, are passed over so that they do
            // not hide a later one that waits.
            if (!review || asked.contains({record.conn, review->summary.sha1})) continue;
            return Waiting{record.conn, record.name, record.endpoint_url, std::move(*review)};
        }
        return std::nullopt;
    });
    if (!found) return std::nullopt;
    asked.emplace(found->conn, found->review.summary.sha1);
    // The pair is stored before this line because `found` is moved from here.
    return trust::review_state(live, found->conn, std::move(found->name), std::move(found->url),
                                         std::move(found->review));
}

// The result says whether the dialog stays open, which is the case just for a trust. std::visit
// needs a handler for each alternative of TrustChoice, so a new kind of choice has to be given one
// here.
bool carry_out(TrustPrompt& prompt, const TrustChoice& choice, DecisionTarget target) {
    return std::visit(hvx_core::overloaded{
                          [&](const Trust& t) { return trust(prompt, t.permanent, target); },
                          [&](const Reject&) { return reject(prompt, target); },
                          [](const Dismiss&) { return false; },
                          [&](const FixCredentials& f) {
                              // The settings dialog is requested as an action and not opened here;
                              // this dialog closes in the same frame.
                              target.actions.push_back(
                                  action::EditConnection{f.profile, action::DialogSection::Credentials, f.test});
                              return false;
                          },
                      },
                      choice);
}

namespace {

// Shared by drawing and forgetting, so that show_shell and forget_shell are given the same
// description of the dialog.
dialogs::ui::DialogShell trust_shell(const TrustPrompt& prompt, tessel_ui::Context& ctx) {
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("trust", fmt::format("Trust {}?", prompt.name), icons::shield_alert);
    shell.icon_colour = ctx.colours().bad;
    shell.width = 620;
    return shell;
}

}  // namespace

std::optional<TrustChoice> draw_trust_dialog(const TrustPrompt& prompt, tessel_ui::Context& ctx) {
    std::optional<TrustChoice> choice;
    const bool dismissed = dialogs::ui::show_shell(
        ctx, trust_shell(prompt, ctx), [&](tessel_ui::Ui& body) { certificate_body(body, prompt); },
        [&](tessel_ui::Ui& footer) { certificate_footer(footer, prompt, choice); });
    // A choice made in the footer wins over a dismissal in the same frame.
    if (!choice && dismissed) choice = Dismiss{};
    return choice;
}

// The order matters: the record is read first so that `accepted` is current, the trust is recorded
// next, and the choice comes last, so its effect on the lines shows from the next frame on.
bool show_trust_dialog(TrustPrompt& prompt, tessel_ui::Context& ctx, DecisionTarget target) {
    follow(prompt, target.live);
    const std::string today = trust::date_text(opc_engine::WallTime::now());
    // A permanent trust is remembered once the engine has carried it out, not on the press: a
    // certificate the trusted folder did not take is remembered nowhere.
    if (prompt.decision == TrustDecision::Permanent && prompt.accepted && !prompt.remembered) {
        remember(prompt, target, today);
        // Set whatever remember() managed to do; otherwise a failing save would be retried, and
        // its toast repeated, in each frame.
        prompt.remembered = true;
    }
    // The engine's progress arrives without user input, so the dialog asks for a frame every
    // quarter second until the outcome has reached an end.
    if (prompt.decision != TrustDecision::None && !prompt.finished) ctx.request_repaint_after(std::chrono::milliseconds(250));
    const std::optional<TrustChoice> choice = draw_trust_dialog(prompt, ctx);
    const bool open = !choice || carry_out(prompt, *choice, target);
    if (!open) dialogs::ui::forget_shell(ctx, trust_shell(prompt, ctx));
    return open;
}

namespace {

using trust::TrustLine;
using trust::TrustLineState;

// The path is worded as saved even while the trust is pending; the line's state, chosen in
// follow_outcome, tells the two apart.
std::string kept_line(const TrustPrompt& prompt) {
    if (prompt.decision == TrustDecision::ForSession) return "Trusted until Halvex quits; nothing written to disk";
    return fmt::format("Saved to `{}`", trusted_file(prompt.certificate.subject, prompt.certificate.sha1));
}

std::string session_line(const shared::ConnRecord& record) {
    std::string text = fmt::format("Session open \u00b7 `{}` \u00b7 `{}`", opc_engine::stack::policy_name(record.policy),
                                   opc_engine::stack::mode_name(record.mode));
    // The timeout is in milliseconds and rounded to whole minutes: 1200000 gives "20 min". Without
    // a revised value the part is left out.
    if (const auto timeout = record.traffic.revised_session_timeout_ms)
        text += fmt::format(" \u00b7 revised timeout {:.0f} min", *timeout / 60000);
    return text;
}

// The failed line; sets `credentials_failed` when the login was refused after the certificate
// had been accepted, which the user mends in the connection's settings.
TrustLine failure_line(TrustPrompt& prompt, const shared::ConnRecord& record) {
    const std::optional<live::ConnectionFailure> failure = live::connection_failure(record);
    const bool has_sentence = failure && !failure->text.empty();
    const std::string sentence =
        has_sentence ? failure->text
                     : fmt::format("The connection failed with {}.", opc_core::codec::text::status_code_text(record.status).view());
    // The code has to belong to the sentence beside it: the failure's own status if it has one,
    // else the record's.
    const std::uint32_t code = has_sentence ? failure->status.value_or(record.status) : record.status;
    // Assigned on both outcomes, so a later failure of another kind clears an earlier login
    // refusal.
    prompt.credentials_failed = has_sentence && failure->kind == live::FailureKind::LoginRefused;
    const std::string code_part =
        fmt::format("`{}` `0x{:08X}`. ", opc_core::codec::text::status_code_text(code).view(), code);
    if (prompt.credentials_failed)
        return {fmt::format("ActivateSession \u2192 {}{} The certificate is fine now.", code_part, sentence),
                TrustLineState::Failed};
    return {code_part + sentence, TrustLineState::Failed};
}

// Appends to the line about where the trust was kept, so it must run after follow_outcome has
// replaced the list.
void add_record_lines(TrustPrompt& prompt, const shared::ConnRecord& record) {
    std::vector<TrustLine>& lines = prompt.lines;
    switch (record.state) {
    case shared::ConnState::Connected:
        lines.push_back({session_line(record), TrustLineState::Done});
        // A test session is closed by the connection dialog once it is open: it ends when closed.
        if (prompt.test_session) lines.push_back({"Closing the test session…", TrustLineState::Pending});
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
    // Also reached while the record still awaits trust, between the press and the engine's answer.
    // `finished` is left as it was.
    default: lines.push_back({"Connecting…", TrustLineState::Pending});
    }
}

}  // namespace

std::string common_name(std::string_view subject) {
    // A missing comma counts as the end of the text, so the last piece is examined too and `start`
    // then passes the end and stops the loop. "O=Acme, CN=plc7" yields "O=Acme" first, then
    // "CN=plc7" once trimmed.
    for (std::size_t start = 0; start <= subject.size();) {
        const std::size_t comma = std::min(subject.find(',', start), subject.size());
        const std::string_view piece = hvx_core::unicode::trim(subject.substr(start, comma - start));
        if (piece.starts_with("CN=")) return std::string(piece.substr(3));
        start = comma + 1;
    }
    return std::string(subject);
}

std::string trusted_file(std::string_view subject, std::string_view sha1) {
    std::string bare(sha1);
    std::erase(bare, ':');
    return fmt::format("pki/trusted/certs/{} [{}].der", common_name(subject), bare);
}

// Rebuilds the lines from nothing on each call, so calling it again with the same record does not
// pile them up.
void follow_outcome(TrustPrompt& prompt, const shared::ConnRecord* record) {
    if (prompt.decision == TrustDecision::None) return;
    const bool waiting = record && record->state == shared::ConnState::AwaitingTrust;
    if (waiting && record->certificate_review && record->certificate_review->refused) {
        // The engine could not carry the decision out: nothing was kept, and the review still waits.
        prompt.lines = {{*record->certificate_review->refused, TrustLineState::Failed}};
        prompt.finished = true;
        return;
    }
    // Once true it stays true, even if the record later disappears. The thumbprints must match, so
    // a different certificate on the same connection does not count as this one, and a record
    // still waiting does not count at all. show_trust_dialog relies on this before it saves a
    // permanent trust.
    prompt.accepted = prompt.accepted || (record && !waiting && record->server_certificate &&
                                          record->server_certificate->sha1 == prompt.certificate.sha1);
    prompt.lines = {{kept_line(prompt), prompt.accepted ? TrustLineState::Done : TrustLineState::Pending}};
    if (!record) {
        prompt.lines.push_back({"Connecting…", TrustLineState::Pending});
        return;
    }
    add_record_lines(prompt, *record);
}

}  // namespace opc_ui::trust
