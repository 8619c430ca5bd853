// The plug-in's side of the connection dialog: its frame, and the dialog on a saved connection,
// whose form starts from what the secret cache knows of the saved secrets; when it does not know
// yet, the secret worker looks them up and the dialog takes the answer when it comes. A test
// connection's trust dialog sends the user back to the dialog that started the test, when it is
// still open, instead of opening a second one.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/notices.hpp>
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/connection_dialog/test_connection.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace opc_ui {

namespace {

connection_dialog::SecretState form_state(secrets::SecretState state) {
    return state == secrets::SecretState::Present ? connection_dialog::SecretState::Present : connection_dialog::SecretState::Absent;
}

}  // namespace

connection_dialog::Section plugin::opening_section(action::DialogSection section) {
    switch (section) {
        case action::DialogSection::Discovery: return connection_dialog::Section::Endpoint;
        case action::DialogSection::Credentials: return connection_dialog::Section::Identity;
        case action::DialogSection::AsOpened: break;
    }
    return connection_dialog::Section::General;
}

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
    connection_dialog::NewConn dialog = connection_dialog::NewConn::open_edit(*p, form_state(states.password),
                                                            form_state(states.key_passphrase),
                                                            plugin::opening_section(section), std::move(message));
    if (states.probe) {
        auto [reply, answer] = hvx_core::oneshot<secrets::Probe>();
        secrets::submit(live_.secrets, secrets::probe_job(std::move(reply), std::string(id), wake_.callback));
        dialog.secret_states_reply.emplace(std::move(answer));
    }
    dialog_ = std::move(dialog);
}

void OpcPlugin::edit_tested_connection(const action::EditConnection& edit) {
    if (dialog_) {
        auto* open = std::get_if<connection_dialog::NewConn>(&*dialog_);
        if (open && std::ranges::find(open->started_tests, *edit.test) != open->started_tests.end()) {
            open->section = plugin::opening_section(edit.section);
            return;
        }
    }
    std::string id = edit.conn;
    if (const auto test = live_.test_connections.find(*edit.test); id.empty() && test != live_.test_connections.end())
        id = test->second.profile_id.value_or("");
    if (!id.empty()) edit_connection(id, edit.section, std::nullopt);
}

// The connection dialog, drawn from its one state. When it closes, the test connections it
// started are forgotten and a protocol picked in its protocol row goes to the application, which
// opens that protocol's dialog.
bool OpcPlugin::show_connection_dialog(tessel_ui::Ui& ui, connection_dialog::NewConn& dialog) {
    if (connection_dialog::show(ui, *this, dialog)) return true;
    connection_dialog::forget_tests(dialog, live_);
    if (dialog.switch_protocol)
        app_requests_.push_back(halvex::request::NewConnection{static_cast<halvex::ProtocolKind>(*dialog.switch_protocol)});
    return false;
}

}  // namespace opc_ui
