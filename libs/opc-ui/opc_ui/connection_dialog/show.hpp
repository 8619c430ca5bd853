// The connection dialog's per-frame function, called by the plug-in's dialog host while the dialog
// is open. Each frame it takes in every answer it waits for, draws the modal (the frame and the
// open section), shows the nested certificate export on top, and last carries out the one action
// the user asked for. It never waits: slow steps are started and their answers polled.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>

#include <tessel_ui/ui.hpp>

#include <chrono>

namespace opc_ui {
class OpcPlugin;
}

namespace opc_ui::connection_dialog {

// True while the dialog stays open; the host drops the state when it returns false.
bool show(tessel_ui::Ui& ui, OpcPlugin& plugin, NewConn& dialog);

// The one action the user asked for in a frame, carried out after the dialog is drawn: Get
// endpoints, Test connection, Save, Save and connect, Cancel, and the actions on our own
// certificate and on the security advice.
//
// Takes `action` (it is none afterwards) and carries it out; true when the dialog closes.
bool carry_out_action(NewConn& dialog, OpcPlugin& plugin, std::chrono::steady_clock::time_point now);

// Stops a test or a save-and-connect that would send a password readable: the Identity section
// and the status say why. True when it stopped.
bool stop_plain_password(NewConn& dialog);

}  // namespace opc_ui::connection_dialog
