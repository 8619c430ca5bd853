// The connection dialog on a saved connection. The form starts from what the secret cache knows of
// the saved secrets; when it does not know yet, the secret worker looks them up and the dialog
// takes the answer when it comes.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/notices.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace opc_ui {

namespace {

dialogs::new_conn::SecretState form_state(secrets::SecretState state) {
    return state == secrets::SecretState::Present ? dialogs::new_conn::SecretState::Present
                                                  : dialogs::new_conn::SecretState::Absent;
}

}  // namespace

void OpcPlugin::edit_connection(std::string_view id, action::DialogSection section,
                                std::optional<std::string> message) {
    const auto& profiles = live_.store.profiles;
    const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& x) { return x.id == id; });
    if (p == profiles.end()) {
        action::toast(app_requests_, "That connection is not saved",
                      "The bench simulator is built in and cannot be edited.", tessel_ui::icons::info);
        return;
    }
    const secrets::DialogStates states = secrets::dialog_states(*live_.secrets, id);
    plugin::ConnectionDialog dialog;
    dialog.form = dialogs::new_conn::Form::from_profile(*p, form_state(states.password),
                                                        form_state(states.key_passphrase));
    dialog.section = section;
    dialog.message = std::move(message);
    if (states.probe) {
        auto [reply, answer] = hvx_core::oneshot<secrets::Probe>();
        secrets::submit(live_.secrets, secrets::probe_job(std::move(reply), std::string(id), wake_.callback));
        dialog.lookup.emplace(std::move(answer));
    }
    dialog_ = std::move(dialog);
}

}  // namespace opc_ui
