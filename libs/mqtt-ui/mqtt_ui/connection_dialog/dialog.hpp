// The new/edit connection dialog as the dialog host draws it: its form, one frame of the window
// around it, and saving the form.
#pragma once

#include <mqtt_ui/connection_dialog/form.hpp>

#include <mqtt_engine/engine_command.hpp>

#include <tessel_ui/context.hpp>

#include <vector>

namespace mqtt_ui::dialogs {
struct HostEnv;
class DialogHost;
}  // namespace mqtt_ui::dialogs

namespace mqtt_ui::connection_dialog {

struct ConnectionDialog {
    NewConnForm form;
};

// One frame of the connection dialog; true when it closes. `queue` receives its engine commands.
bool show_connection(tessel_ui::Context& ui, ConnectionDialog& dialog, dialogs::HostEnv& env, dialogs::DialogHost& host,
                     std::vector<mqtt_engine::EngineCommand>& queue);

// Saves the form's connection (both save buttons; `and_connect` for "Save and connect"); false when
// the store could not be written, which leaves the dialog open.
bool save_connection_form(NewConnForm& form, bool and_connect, dialogs::HostEnv& env, dialogs::DialogHost& host);

}  // namespace mqtt_ui::connection_dialog
