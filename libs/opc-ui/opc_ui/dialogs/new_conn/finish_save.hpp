// The last step of a save, once the profile's secrets are written: store the profile, make a trust
// decision taken during a test permanent (else keep the trust stored with the profile), connect when
// asked, and tell the user.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>

namespace opc_ui {
class OpcPlugin;
}

namespace opc_ui::dialogs::new_conn {

// True when the dialog closes; false when the store could not be written (`save_error` says why,
// and the form stays as it is for another try).
bool finish_save(NewConn& state, OpcPlugin& plugin, SaveRequest request);

}  // namespace opc_ui::dialogs::new_conn
