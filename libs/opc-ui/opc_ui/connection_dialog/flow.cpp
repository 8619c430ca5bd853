#include <opc_ui/connection_dialog/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/connection_dialog/test_connection.hpp>
#include <opc_ui/secrets/secrets.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace opc_ui::connection_dialog {

namespace {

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

std::optional<std::string> NewConn::editing_id() const {
    if (!form.editing) return std::nullopt;
    return form.editing->id;
}

Section opening_section(action::DialogSection section) {
    switch (section) {
        case action::DialogSection::Discovery: return Section::Endpoint;
        case action::DialogSection::Credentials: return Section::Identity;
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
    if (states.probe) {
        auto [reply, answer] = hvx_core::oneshot<secrets::Probe>();
        secrets::submit(live.secrets, secrets::probe_job(std::move(reply), std::string(id), parts_.window.wake.callback));
        dialog.secret_states_reply.emplace(std::move(answer));
    }
    parts_.dialog = std::move(dialog);
}

void Flow::edit_tested(const action::EditConnection& asked) {
    if (parts_.dialog) {
        auto* open = std::get_if<NewConn>(&*parts_.dialog);
        if (open && std::ranges::find(open->started_tests, *asked.test) != open->started_tests.end()) {
            open->section = opening_section(asked.section);
            return;
        }
    }
    const live::LiveLink& live = parts_.live;
    std::string id = asked.conn;
    if (const auto test = live.test_connections.find(*asked.test); id.empty() && test != live.test_connections.end())
        id = test->second.profile_id.value_or("");
    if (!id.empty()) edit(id, asked.section, std::nullopt);
}

bool Flow::show(tessel_ui::Ui& ui, NewConn& dialog) {
    if (connection_dialog::show(ui, parts_, dialog)) return true;
    forget_tests(dialog, parts_.live);
    if (dialog.switch_protocol)
        parts_.app_requests.push_back(
            halvex::request::NewConnection{static_cast<halvex::ProtocolKind>(*dialog.switch_protocol)});
    return false;
}

}  // namespace opc_ui::connection_dialog
