// The plug-in's one pending dialog, which the dialog host draws. Opening a dialog drops the one
// that was pending. Today it is the connection dialog: a new connection, or a saved one being
// edited, with the part it opens on.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/dialogs/new_conn_form.hpp>
#include <opc_ui/secrets.hpp>

#include <hvx_core/channel.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace opc_ui::plugin {

struct ConnectionDialog {
    dialogs::new_conn::Form form;
    action::DialogSection section = action::DialogSection::AsOpened;
    std::optional<std::string> message;
    // Which secrets the profile has saved, while the secret worker looks it up.
    std::optional<hvx_core::Receiver<secrets::Probe>> lookup;
};

using PendingDialog = std::variant<ConnectionDialog>;

// The form of a new profile with its defaults, no name, in `site` ("Unsorted" when none).
ConnectionDialog new_connection_dialog(std::optional<std::string> site);

// Why an imported user-name connection opens on its credentials instead of connecting.
std::string credentials_message(std::string_view connection_name);

// `name` in the home folder, or in "." without one: the paths that exports propose.
std::string home_file_path(std::string_view name, const std::optional<std::filesystem::path>& home);

}  // namespace opc_ui::plugin
