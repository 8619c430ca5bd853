// Save and Save and connect of the connection dialog: the checks, the profile with a trust taken
// during a test carried over, and the secret writes that must succeed before the profile is
// stored. A save that writes a secret waits for the worker's answer (taken by a later frame); one
// that only removes entries finishes at once.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>
#include <opc_ui/live/live_link.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui {
class OpcPlugin;
}

namespace opc_ui::dialogs::new_conn {

// The save asked for (`connect` for Save and connect); true when the dialog closes now.
bool save_action(NewConn& dialog, OpcPlugin& plugin, bool connect);

// The secret writes and removals a save of the form does, by its login kind; a removal is left
// out when `known_absent` says the entry is not there.
std::vector<SecretOp> save_secret_ops(const Form& form, const std::function<bool(store::SecretKind)>& known_absent);

// The thumbprint the user trusted permanently during the last test, while the form's address is
// still the tested one.
std::optional<std::string> carried_thumbprint(const NewConn& dialog, const live::LiveLink& live);

}  // namespace opc_ui::dialogs::new_conn
