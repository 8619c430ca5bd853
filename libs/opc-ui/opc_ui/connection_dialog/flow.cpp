/*
 * Opens the connection dialog on a new or saved connection, runs its frames and carries a
 * connection test from start to clean-up. Flow::edit builds the state and puts it in the shared
 * pending-dialog slot; Flow::show draws it and, once it closes, has forget_tests end what
 * start_test began. A test is known by its connection id, kept both in the live link's
 * test_connections and in the dialog's started_tests. edit_tested finds the open dialog through
 * the second list, and forget_tests walks it to erase entries from the first.
 */
#include <opc_ui/connection_dialog/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/secrets/secrets.hpp>

#include <opc_engine/stack/failure.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

namespace opc_ui::connection_dialog {

namespace {

// Everything but Present becomes Absent, so Flow::edit never starts a form in the Unknown state.
SecretState form_state(secrets::SecretState state) {
    return state == secrets::SecretState::Present ? SecretState::Present : SecretState::Absent;
}

}  // namespace

// The dialog's state as it opens: on a new connection, with the name field taking the keyboard, or
// on a saved one's form, at the section asked for.
NewConn NewConn::open_new(std::optional<std::string> site) {
    NewConn state;
    state.form = Form::new_connection(std::move(site));
    state.focus_name = true;
    return state;
}

NewConn NewConn::open_edit(const store::Profile& profile, SecretState password, SecretState key_passphrase, Section section,
                           std::optional<std::string> note) {
    NewConn state;
    state.form = Form::from_profile(profile, password, key_passphrase);
    state.section = section;
    state.note = std::move(note);
    return state;
}

// Empty for a new connection, whose form has no profile in `editing`.
std::optional<std::string> NewConn::editing_id() const {
    if (!form.editing) return std::nullopt;
    return form.editing->id;
}

Section opening_section(action::DialogSection section) {
    switch (section) {
        case action::DialogSection::Discovery: return Section::Endpoint;
        case action::DialogSection::Credentials: return Section::Identity;
        // Falls through to General below. Without a default label, compilers can warn when a new
        // enumerator is not handled.
        case action::DialogSection::AsOpened: break;
    }
    return Section::General;
}

void Flow::edit(std::string_view id, action::DialogSection section, std::optional<std::string> message) {
    live::LiveLink& live = parts_.live;
    const auto& profiles = live.store.profiles;
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
    if (p == profiles.end()) {
        action::toast(parts_.app_requests, "That connection is not saved",
                      "The bench simulator is built in and cannot be edited.", tessel_ui::icons::info);
        return;
    }
    const secrets::DialogStates states = secrets::dialog_states(*live.secrets, id);
    NewConn dialog = NewConn::open_edit(*p, form_state(states.password), form_state(states.key_passphrase),
                                        opening_section(section), std::move(message));
    // The reply half of the channel travels with the job and the answer half stays in the dialog.
    // The id is copied into a string because the job may outlive the view passed in.
    if (states.probe) {
        auto [reply, answer] = hvx_core::oneshot<secrets::Probe>();
        secrets::submit(live.secrets, secrets::probe_job(std::move(reply), std::string(id), parts_.window.wake.callback));
        dialog.secret_states_reply.emplace(std::move(answer));
    }
    // Replaces whatever dialog the slot held, so references into the old one are invalid from here
    // on.
    parts_.dialog = std::move(dialog);
}

// Requires asked.test to hold a value; it is dereferenced on both paths.
void Flow::edit_tested(const action::EditConnection& asked) {
    if (parts_.dialog) {
        auto* open = std::get_if<NewConn>(&*parts_.dialog);
        // Only the section changes when the dialog that started the test is still open, so the
        // text typed into its form is kept.
        if (open && std::ranges::find(open->started_tests, *asked.test) != open->started_tests.end()) {
            open->section = opening_section(asked.section);
            return;
        }
    }
    const live::LiveLink& live = parts_.live;
    std::string id = asked.conn;
    // An id given in the request wins. Otherwise the tested profile's id is used; a test of a new
    // connection has none, the id stays empty and no dialog opens.
    if (const auto test = live.test_connections.find(*asked.test); id.empty() && test != live.test_connections.end())
        id = test->second.profile_id.value_or("");
    if (!id.empty()) edit(id, asked.section, std::nullopt);
}

bool Flow::show(tessel_ui::Ui& ui, NewConn& dialog) {
    // While the dialog stays open nothing below runs: its tests must remain registered until the
    // frame that closes it.
    if (connection_dialog::show(ui, parts_, dialog)) return true;
    forget_tests(dialog, parts_.live);
    if (dialog.switch_protocol)
        parts_.app_requests.push_back(
            halvex::request::NewConnection{static_cast<halvex::ProtocolKind>(*dialog.switch_protocol)});
    return false;
}

namespace {

namespace engine = opc_engine::engine;

// The order must follow the values of FailureKind, since failure_title uses the value as index:
// value 3 gives "Login refused".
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

std::string_view failure_title(FailureKind kind) {
    // A value past the table, such as 9, gets the last title, "Connection failed", instead of
    // reading out of bounds.
    const auto index = static_cast<std::size_t>(kind);
    return index < failure_titles.size() ? failure_titles[index] : failure_titles.back();
}

StatusLine failure_status(FailureKind kind, std::string detail) {
    return StatusResult{std::string(failure_title(kind)), std::move(detail), false};
}

StatusLine endpoints_failure_status(const engine::shared::EndpointsFailed& failed) {
    return failure_status(live::failure_kind(failed.failure.kind), opc_engine::stack::explain_status(failed.failure));
}

// Both refusals come before a connection id is taken, so a refused start registers nothing and
// changes only the status line; an earlier test session stays as it was.
void start_test(NewConn& dialog, live::LiveLink& live, const store::Profile& profile, std::string_view password,
                std::string_view key_passphrase, std::optional<std::string> editing_id,
                std::chrono::steady_clock::time_point now) {
    if (!live.engine) return refuse_start(dialog, "Could not start the test", "The engine is not running.");
    auto resolved = live::resolve_policy(profile, password, key_passphrase);
    if (!resolved) return refuse_start(dialog, "Could not start the test", std::move(resolved.error()));
    const opc_engine::ConnId conn = live.engine->next_conn_id();
    // A stopped engine drops the command; the dialog then waits as if it were on its way.
    live.engine->send(engine::TestConnect{conn, std::move(*resolved)});
    // The saved profile's id is what edit_tested later reads back; it is none when the form is a
    // new connection.
    live.test_connections[conn] = live::TestConnection{std::move(editing_id)};
    // Earlier ids are kept beside the new one, because forget_tests has to erase an entry for each
    // test this dialog started.
    dialog.started_tests.push_back(conn);
    dialog.test = TestSession{TestPhase::Running, now, 0, conn};
    // Keeps the address that was really tested, as the user can change the one in the form while
    // the test runs.
    dialog.tested = TestedAddress{conn, profile.url};
    dialog.untrusted_hint = false;
    dialog.security_advice.reset();
    dialog.status = StatusBusy{"Connecting…"};
}

void forget_tests(NewConn& dialog, live::LiveLink& live) {
    // A dialog closed by Save while its test still connects ends the test here: no page follows it.
    if (dialog.test.phase == TestPhase::Running && live.engine) live.engine->send(opc_engine::engine::Disconnect{dialog.test.conn});
    // Must follow the check above, which reads the phase. Resetting it also means that a second
    // call sends no further Disconnect.
    dialog.test.phase = TestPhase::None;
    for (const opc_engine::ConnId conn : dialog.started_tests) live.test_connections.erase(conn);
    dialog.started_tests.clear();
}

void clear_outcome(NewConn& dialog) {
    // While a test or request is under way the status line is its busy text, so an edit in the
    // form must not wipe it.
    if (dialog.test.phase != TestPhase::None || dialog.endpoints_request) return;
    dialog.status = StatusNone{};
    dialog.untrusted_hint = false;
    dialog.security_advice.reset();
}

bool validate_and_show(NewConn& dialog) {
    // Replaces the whole list, so problems that have been corrected disappear without being
    // cleared one by one.
    dialog.problems = validate(dialog.form);
    if (dialog.problems.empty()) return false;
    dialog.section = section_of(dialog.problems.front().field);
    // An old result would otherwise stand beside the new field messages.
    dialog.status = StatusNone{};
    return true;
}


}  // namespace opc_ui::connection_dialog
