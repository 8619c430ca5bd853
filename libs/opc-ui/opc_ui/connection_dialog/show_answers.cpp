
/*
 * Applies the answers of background work to the dialog's state. Each lookup leaves the state alone
 * until its answer is there, then hands it to a step that changes the form, the status line or the
 * test's phase. A test goes from Running to Closing when its session is up, and to None when it
 * has closed or failed; the phase is what tells a finished test from a stopped one. A save or test
 * that waited for endpoints is not called from here: `resume` remembers it and `action` asks for
 * it again, so it passes all its checks once more.
 */
#include <opc_ui/connection_dialog/endpoints.hpp>

#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/trust/review.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/job_reply.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <opc_engine/stack/endpoints.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace opc_ui::connection_dialog {
namespace {

namespace shared = opc_engine::engine::shared;
namespace files = halvex::files;
using shared::ConnState;

// The view points into `secret`, so the optional must live as long as the view is used. No secret
// and an empty one look the same to the caller.
std::string_view secret_text(const std::optional<hvx_core::Secret>& secret) {
    return secret ? std::string_view(secret->reveal()) : std::string_view();
}

// The row the answer preselects: the recommended one, or for an edit on its way to a save or a
// test the one that matches the form's choice (the form keeps its choice when none does).
void preselect(NewConn& dialog, Resume resume) {
    // `endpoints` must be set: it is read without a test, and endpoint_list fills it just before
    // the call.
    const std::vector<EndpointRow>& rows = dialog.form.endpoints->rows;
    std::optional<std::size_t> row;
    // The recommended row may replace the form's choice only for a new connection or when the user
    // asked for the list or a pick. An edited profile that is being saved or tested must not have
    // its security changed unasked.
    if (resume == Resume::Nothing || resume == Resume::PickEndpoint || !dialog.editing()) {
        row = recommended_endpoint(rows);
    } else {
        const auto it = std::ranges::find_if(
            rows, [&](const EndpointRow& r) { return r.policy == dialog.form.policy && r.mode == dialog.form.mode; });
        if (it != rows.end()) row = static_cast<std::size_t>(it - rows.begin());
    }
    // With no matching row, nothing is selected: policy and mode stay as they are in the form, and
    // selected_endpoint stays empty.
    if (row) select_endpoint(dialog.form, *row);
}

// The remaining reasons need no second action: the list itself was wanted, the preselection has
// made the pick, or endpoint_list explains the refusal itself.
std::optional<DialogAction> resumed_action(Resume resume) {
    switch (resume) {
        case Resume::Save: return DialogAction::Save;
        case Resume::SaveAndConnect: return DialogAction::SaveAndConnect;
        case Resume::Test: return DialogAction::Test;
        default: return std::nullopt;
    }
}

void endpoint_list(NewConn& dialog, const shared::EndpointsReply& reply) {
    // Taken out at once, so that a later answer cannot resume the same save or test again.
    const Resume resume = std::exchange(dialog.resume, Resume::Nothing);
    dialog.form.endpoints = endpoints_from_reply(reply.url, reply);
    // The old index belongs to the old rows. It has to go before preselect, which may leave the
    // selection unset.
    dialog.form.selected_endpoint.reset();
    preselect(dialog, resume);
    clear_outcome(dialog);
    // Reads the selection, so it has to come after preselect.
    dialog.status = endpoints_status(dialog.form);
    if (resume == Resume::ExplainRefused) return explain_refused_security(dialog);
    const auto again = resumed_action(resume);
    // If the address was edited while the request was under way, the list is for another server
    // and the save or test is not resumed; the user has to ask again. Blanks around the address do
    // not count as an edit.
    if (again && hvx_core::unicode::trim(dialog.form.url) == reply.url) dialog.action = again;
}

// Whatever was waiting is forgotten here. A test or a save-and-connect ends with the failure in
// the status line; only a plain save goes on.
void endpoints_refused(NewConn& dialog, StatusLine status) {
    dialog.status = std::move(status);
    // A plain save does not need the endpoints: it goes on, and its notice says they were not checked.
    if (std::exchange(dialog.resume, Resume::Nothing) != Resume::Save) return;
    // Set together with the action: the resumed save must pass the endpoint step this once, or it
    // would ask for the list that has just failed to come.
    dialog.skip_endpoints_once = true;
    dialog.endpoints_failed = true;
    dialog.action = DialogAction::Save;
}

StatusLine status_of_failure(const std::optional<live::ConnectionFailure>& failure) {
    if (!failure) return StatusResult{"Connection failed", "", false};
    return failure_status(failure->kind, failure->text);
}

// The phase goes back to None first, whichever way the failure is explained, so the dialog stops
// polling this session and a new test can start.
TestFollowUp test_failed(NewConn& dialog, const TestSeen& seen) {
    dialog.test.phase = TestPhase::None;
    const std::optional<live::ConnectionFailure>& failure = seen.failure;
    if (failure && failure->kind == FailureKind::NotTrusted) dialog.untrusted_hint = true;
    if (failure && failure->kind == FailureKind::PolicyRefused) {
        // The refusal is explained with the help of the server's list. If the form has no current
        // one, it is fetched first and endpoint_list gives the explanation when it arrives.
        if (!endpoints_current(dialog.form)) return TestFollowUp::AskEndpoints;
        explain_refused_security(dialog);
        return TestFollowUp::Nothing;
    }
    dialog.status = status_of_failure(failure);
    const auto* result = std::get_if<StatusResult>(&dialog.status);
    // The title text decides here, compared without regard to ASCII case: if failure_status words
    // it differently, the dialog no longer turns to the Identity section.
    if (result && hvx_core::ascii::iequal(result->title, "Login refused")) dialog.section = Section::Identity;
    return TestFollowUp::Nothing;
}

void test_closed(NewConn& dialog, const TestSeen& seen) {
    // Must be read before the phase is reset. Closing is set only once the session was seen
    // connected, so any other phase means it closed without having come up.
    const bool was_up = dialog.test.phase == TestPhase::Closing;
    dialog.test.phase = TestPhase::None;
    if (!was_up) {
        dialog.status = StatusResult{"Test stopped",
                                     "the certificate was not trusted; nothing was written · session closed", false};
        return;
    }
    dialog.status = StatusResult{fmt::format("Session activated in {} ms", dialog.test.elapsed_ms),
                                 fmt::format("{} · {} · session closed", seen.policy, store::mode_text(seen.mode)), true};
}

}  // namespace

// `saved` has two levels: an empty optional means no answer yet, and the Status inside it tells
// success from failure. A worker that ends without answering counts as a failure.
bool take_save_answer(NewConn& dialog, const FlowParts& parts) {
    if (!dialog.save_job) return false;
    std::optional<hvx_core::Status> saved =
        hvx_core::take_reply(dialog.save_job->reply, [] { return hvx_core::fail("The background work failed"); });
    if (!saved) return false;
    // The request is moved out before the job is cleared, because finish_save still needs it. From
    // then on the dialog no longer counts as saving, and Cancel works again.
    SaveRequest request = std::move(*dialog.save_job);
    dialog.save_job.reset();
    request.given_up.dismiss();
    dialog.status = StatusNone{};
    // On failure the form is kept and the profile is not stored: finish_save runs only after the
    // secrets were written.
    if (!*saved) {
        dialog.save_error = saved->error();
        return false;
    }
    return finish_save(dialog, parts, std::move(request));
}

void take_secret_states(NewConn& dialog) {
    const std::optional<secrets::Probe> probe = hvx_core::take_reply(dialog.secret_states_reply);
    // Until the probe answers, both states keep the value they had; then both are set together.
    if (!probe) return;
    dialog.form.password_state = probe->password ? SecretState::Present : SecretState::Absent;
    dialog.form.key_passphrase_state = probe->key_passphrase ? SecretState::Present : SecretState::Absent;
}

void take_test_secret(NewConn& dialog, live::LiveLink& live, std::chrono::steady_clock::time_point now) {
    if (!dialog.test_secret_reply) return;
    // A worker gone without an answer: the test goes on with what was typed.
    const std::optional<SavedSecrets> use =
        hvx_core::take_reply(dialog.test_secret_reply->reply, [&] { return std::move(dialog.test_secret_reply->typed); });
    if (!use) return;
    // Moved out and cleared before the test starts: while test_secret_reply is set, a new Test is
    // refused and this function would look for the answer again.
    TestSecretWait wait = std::move(*dialog.test_secret_reply);
    dialog.test_secret_reply.reset();
    // The secrets are passed as views into `use`, which lives until the call returns.
    start_test(dialog, live, wait.profile, secret_text(use->password), secret_text(use->key_passphrase),
               dialog.editing_id(), now);
}

// With three rows and the second selected, the title is "3 endpoints" and the detail names that
// row's policy and mode. An empty or absent list gives "0 endpoints" without detail, still as a
// success.
StatusLine endpoints_status(const Form& form) {
    const std::size_t count = form.endpoints ? form.endpoints->rows.size() : 0;
    const std::string title = fmt::format("{} {}", count, count == 1 ? "endpoint" : "endpoints");
    std::string detail;
    // The index is checked against the row count, so a selection past the end only leaves the
    // detail empty.
    if (form.endpoints && form.selected_endpoint && *form.selected_endpoint < count) {
        const EndpointRow& row = form.endpoints->rows[*form.selected_endpoint];
        detail = fmt::format("preselected {} · {}", row.policy, store::mode_text(row.mode));
    }
    return StatusResult{title, std::move(detail), true};
}

void endpoints_answer(NewConn& dialog, const shared::Outcome& outcome) {
    // Every outcome, also a failure, ends the request; otherwise the dialog would go on polling
    // for it.
    dialog.endpoints_request.reset();
    std::visit(hvx_core::overloaded{
                   [&](const shared::EndpointsReply& reply) { endpoint_list(dialog, reply); },
                   [&](const shared::EndpointsFailed& failed) { endpoints_refused(dialog, endpoints_failure_status(failed)); },
                   [&](const shared::Failed& failed) {
                       endpoints_refused(dialog, failure_status(FailureKind::Other, live::engine_error_text(failed.error)));
                   },
                   [&](const auto&) {
                       // An outcome of any other type takes the same path as a failure, so a plain
                       // save that was waiting still goes on.
                       endpoints_refused(dialog, failure_status(FailureKind::Other,
                                                                "The engine answered with something else than endpoints."));
                   },
               },
               outcome);
}

void take_endpoints_answer(NewConn& dialog, live::LiveLink& live) {
    if (!dialog.endpoints_request || !live.engine || !live.shared) return;
    std::optional<shared::ResultEntry> entry = live.shared->take_result(*dialog.endpoints_request);
    if (entry) endpoints_answer(dialog, entry->outcome);
}

// Called while the shared state is being read, so the policy name is copied into a string of its
// own. The cast carries over the mode's number, so both enums must number the modes alike.
TestSeen test_seen(const shared::ConnRecord& record) {
    return TestSeen{record.state, live::connection_failure(record),
                    std::string(opc_engine::stack::policy_name(record.policy)), static_cast<store::SecurityMode>(record.mode)};
}

TestFollowUp follow_test(NewConn& dialog, const TestSeen& seen, std::chrono::steady_clock::time_point now) {
    switch (seen.state) {
        case ConnState::AwaitingTrust:
            dialog.status = StatusBusy{"Waiting for your decision on the server's certificate…"};
            return TestFollowUp::Nothing;
        case ConnState::Connected:
            // The engine can report Connected for several frames while the session closes. The
            // phase lets only the first of them through, so the time is taken and the disconnect
            // sent once.
            if (dialog.test.phase != TestPhase::Running) return TestFollowUp::Nothing;
            // Counts from the start of the test to the frame that first sees the session up,
            // including any wait for the user's decision on the certificate. Started at 1000 ms
            // and seen at 1230 ms gives 230.
            dialog.test.elapsed_ms = static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - dialog.test.started).count());
            dialog.test.phase = TestPhase::Closing;
            dialog.status = StatusBusy{"Closing the test session…"};
            return TestFollowUp::Disconnect;
        case ConnState::Failed: return test_failed(dialog, seen);
        case ConnState::Closed: test_closed(dialog, seen); return TestFollowUp::Nothing;
        default:
            // In the Closing phase the status is left alone, so "Closing the test session…" is not
            // replaced by "Connecting…".
            if (dialog.test.phase == TestPhase::Running) dialog.status = StatusBusy{"Connecting…"};
            return TestFollowUp::Nothing;
    }
}

void take_test_progress(NewConn& dialog, live::LiveLink& live, std::chrono::steady_clock::time_point now) {
    if (dialog.test.phase == TestPhase::None || !live.engine || !live.shared) return;
    const opc_engine::ConnId conn = dialog.test.conn;
    // Only a copy of what is needed is made inside the read. The follow-up, which may send to the
    // engine, runs after it has returned.
    const std::optional<TestSeen> seen = live.shared->read([&](const shared::State& s) -> std::optional<TestSeen> {
        const shared::ConnRecord* record = s.connection(conn);
        return record ? std::optional(test_seen(*record)) : std::nullopt;
    });
    // The engine may not list the connection yet; the phase is left unchanged and the next frame
    // looks again.
    if (!seen) return;
    switch (follow_test(dialog, *seen, now)) {
        case TestFollowUp::Disconnect: live.engine->send(opc_engine::engine::Disconnect{conn}); break;
        case TestFollowUp::AskEndpoints: get_endpoints(dialog, live, Resume::ExplainRefused); break;
        case TestFollowUp::Nothing: break;
    }
}

bool waiting(const NewConn& dialog) {
    // A test counts until its phase is None, so polling goes on while its session closes.
    return dialog.save_job || dialog.test_secret_reply || dialog.endpoints_request || dialog.test.phase != TestPhase::None;
}

void take_file_answer(NewConn& dialog, std::vector<halvex::request::ShowToast>& notices) {
    if (!dialog.file_reply) return;
    files::DialogPoll polled = dialogs::file::poll(*dialog.file_reply);
    if (std::holds_alternative<files::Pending>(polled)) return;
    // Cleared for every final result. One that is neither a failure nor a picked file changes
    // nothing else, so the path in the form stays.
    dialog.file_reply.reset();
    std::visit(hvx_core::overloaded{
                   [&](files::Failed& f) {
                       notices.push_back(live::toast("No file dialog", fmt::format("{} · type the path instead", f.text),
                                                     tessel_ui::icons::alert_triangle));
                   },
                   [&](files::Picked& p) {
                       (dialog.file_target == FormField::KeyPath ? dialog.form.key_path : dialog.form.cert_path) =
                           p.path.string();
                       // The new path makes the old problem out of date. `file_target` names the
                       // same field that chose the path above: KeyPath for the key, anything else
                       // for the certificate.
                       clear_problems(dialog.problems, dialog.file_target);
                   },
                   [](auto&) {},
               },
               polled);
}

std::optional<std::string> our_thumbprint(const live::LiveLink& live) {
    if (!live.engine || !live.shared) return std::nullopt;
    // The thumbprint is made into a string inside the read, so nothing refers to the shared
    // certificate afterwards.
    return live.shared->read([](const shared::State& s) -> std::optional<std::string> {
        if (!s.own_certificate) return std::nullopt;
        return trust::cert_summary(*s.own_certificate).sha1;
    });
}

}  // namespace opc_ui::connection_dialog
