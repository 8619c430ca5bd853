// The connection dialog's per-frame function, called by the plug-in's dialog host while the dialog
// is open. Each frame it takes in every answer it waits for, draws the modal (the frame and the
// open section), shows the nested certificate export on top, and last carries out the one action
// the user asked for. It never waits: slow steps are started and their answers polled.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui {
class OpcPlugin;
}

namespace opc_ui::dialogs::new_conn {

// True while the dialog stays open; the host drops the state when it returns false.
bool show(tessel_ui::Ui& ui, OpcPlugin& plugin, NewConn& dialog);

}  // namespace opc_ui::dialogs::new_conn
