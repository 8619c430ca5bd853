// The one action the user asked for in a frame of the connection dialog, carried out after the
// dialog is drawn: Get endpoints, Test connection, Save, Save and connect, Cancel, and the actions
// on our own certificate and on the security advice.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>

#include <chrono>

namespace opc_ui {
class OpcPlugin;
}

namespace opc_ui::dialogs::new_conn {

// Takes `action` (it is none afterwards) and carries it out; true when the dialog closes.
bool carry_out_action(NewConn& dialog, OpcPlugin& plugin, std::chrono::steady_clock::time_point now);

// Stops a test or a save-and-connect that would send a password readable: the Identity section
// and the status say why. True when it stopped.
bool stop_plain_password(NewConn& dialog);

}  // namespace opc_ui::dialogs::new_conn
