/*
 * Runs the dialog's side of a connection test, from start through status line to clean-up.
 * start_test either leaves a refusal in dialog.status or sends the engine a TestConnect under a
 * fresh id, which forget_tests later uses to disconnect and to erase the live link's entry.
 * clear_outcome and validate_and_show work on the same dialog status, the first holding back while
 * a test or an endpoints request is pending.
 */
#include <opc_ui/connection_dialog/test_connection.hpp>

#include <opc_ui/connection_dialog/validation.hpp>

#include <opc_engine/stack/failure.hpp>

#include <array>

namespace opc_ui::connection_dialog {
namespace {

namespace engine = opc_engine::engine;

// Indexed by the numeric value of FailureKind, so the order here must follow that enum.
constexpr std::array<std::string_view, 8> failure_titles{
    "Unreachable",
    "Certificate rejected",
    "Not trusted by the server",
    "Login refused",
    "Not sent: a password in clear text",
    "Security not offered",
    "Key passphrase",
    "Connection failed",
};

void refuse_start(NewConn& dialog, std::string title, std::string detail) {
    dialog.status = StatusResult{std::move(title), std::move(detail), false};
}

}  // namespace

// A value past the table falls back to the last title: index 8 gives "Connection failed".
std::string_view failure_title(FailureKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < failure_titles.size() ? failure_titles[index] : failure_titles.back();
}

StatusLine failure_status(FailureKind kind, std::string detail) {
    return StatusResult{std::string(failure_title(kind)), std::move(detail), false};
}

StatusLine endpoints_failure_status(const engine::shared::EndpointsFailed& failed) {
    return failure_status(live::failure_kind(failed.failure.kind), opc_engine::stack::explain_status(failed.failure));
}

void start_test(NewConn& dialog, live::LiveLink& live, const store::Profile& profile, std::string_view password,
                std::string_view key_passphrase, std::optional<std::string> editing_id,
                std::chrono::steady_clock::time_point now) {
    // Both refusals return before an id is taken, so they register nothing and leave dialog.test
    // as it was.
    if (!live.engine) return refuse_start(dialog, "Could not start the test", "The engine is not running.");
    auto resolved = live::resolve_policy(profile, password, key_passphrase);
    if (!resolved) return refuse_start(dialog, "Could not start the test", std::move(resolved.error()));
    const opc_engine::ConnId conn = live.engine->next_conn_id();
    // A stopped engine drops the command; the dialog then waits as if it were on its way.
    live.engine->send(engine::TestConnect{conn, std::move(*resolved)});
    live.test_connections[conn] = live::TestConnection{std::move(editing_id)};
    dialog.started_tests.push_back(conn);
    dialog.test = TestSession{TestPhase::Running, now, 0, conn};
    dialog.tested = TestedAddress{conn, profile.url};
    dialog.untrusted_hint = false;
    dialog.security_advice.reset();
    dialog.status = StatusBusy{"Connecting…"};
}

void forget_tests(NewConn& dialog, live::LiveLink& live) {
    // A dialog closed by Save while its test still connects ends the test here: no page follows it.
    if (dialog.test.phase == TestPhase::Running && live.engine) live.engine->send(opc_engine::engine::Disconnect{dialog.test.conn});
    // Several tests may have been started, so the whole list is erased. After that
    // carried_thumbprint finds no entry for dialog.tested, so a save must read the thumbprint
    // first, as save_action does.
    dialog.test.phase = TestPhase::None;
    for (const opc_engine::ConnId conn : dialog.started_tests) live.test_connections.erase(conn);
    dialog.started_tests.clear();
}

void clear_outcome(NewConn& dialog) {
    if (dialog.test.phase != TestPhase::None || dialog.endpoints_request) return;
    dialog.status = StatusNone{};
    dialog.untrusted_hint = false;
    dialog.security_advice.reset();
}

bool validate_and_show(NewConn& dialog) {
    dialog.problems = validate(dialog.form);
    if (dialog.problems.empty()) return false;
    // validate orders the problems by section, so front() lies in the earliest section with one.
    dialog.section = section_of(dialog.problems.front().field);
    dialog.status = StatusNone{};
    return true;
}

}  // namespace opc_ui::connection_dialog
